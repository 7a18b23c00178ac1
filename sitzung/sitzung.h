#pragma once
// The runs of one window, whatever toolkit draws it:
//
//   Starten / Laufen   a run over logs starts on a worker thread of its own; a
//                      run in progress is stopped first, without its completion,
//                      and the list is cleared once the new run's log is open
//   Abholen            on the face's timer: takes what the run found since the
//                      last call into the list and tells the face what to draw,
//                      and when the run has ended (completion or error box)
//   SchliessenAngefragt / EndeBestaetigt
//                      what closing the window means: during the start-up run it
//                      only hides the window until the run's box is confirmed;
//                      later it ends the program, after a run in progress has
//                      stopped and its box has been confirmed
//
// The worker hands its entries over in batches; when the face falls behind,
// the worker waits, so memory stays bounded and the face answers between two
// batches.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "auswertung.h"
#include "listenstand.h"
#include "takt.h"

class Sitzung {
public:
    // wecken is called from the worker's thread when a run has ended, so that
    // the face need not wait for its next tick to show it (a face posts
    // itself a message there).
    explicit Sitzung(Listenstand& liste, std::function<void()> wecken = {});
    ~Sitzung();
    Sitzung(const Sitzung&) = delete;
    Sitzung& operator=(const Sitzung&) = delete;

    // The logs named on the command line, analysed at start; none: nothing.
    // Returns whether a run started.
    bool Starten(const std::vector<std::filesystem::path>& parameter, std::string_view grenzwertText);
    // The limit is read from the field's text once, with points allowed.
    void Laufen(std::vector<std::filesystem::path> logs, std::string_view grenzwertText);
    // From the start of a run until its box is confirmed.
    bool Aktiv() const noexcept { return aktiv_; }

    struct Neues {
        bool kennzahlen = false;  // the figures changed: Kennzahlen()
        bool liste = false;       // rows were taken in
        bool mehr = false;        // more is waiting: call again at once
        enum class Ende { Keins, Fertig, Fehler } ende = Ende::Keins;
        // Fertig: what the completion box says, "Fertig!" and any notice;
        // Fehler: the error box's text with its full stop
        std::string meldung;
    };
    Neues Abholen();

    // The figures' texts of the latest counters.
    std::array<std::string, 3> Kennzahlen() const;
    const Zaehler& Stand() const noexcept { return zaehler_; }

    enum class Schliessen { Beenden, Verstecken };
    Schliessen SchliessenAngefragt();
    enum class NachDemEnde { Weiter, WiederZeigen, Beenden };
    NachDemEnde EndeBestaetigt();

    // Between two calls of Abholen while a run goes on.
    static constexpr auto Abholabstand = Takt::Bildabstand;

private:
    class Uebergabe;
    void Anhalten();
    void Arbeiten(std::vector<Logquelle> logs, std::int64_t grenze);
    std::size_t Uebernehmen(std::vector<char>& eingang);

    Listenstand& liste_;
    std::function<void()> wecken_;
    Takt takt_;

    // shared with the worker, under mutex_
    std::mutex mutex_;
    std::condition_variable platz_;  // the worker waits for the face to take its entries
    std::vector<char> eingang_;      // entries handed over, packed
    std::size_t eingangAnzahl_ = 0;
    Zaehler eingangZaehler_;
    bool zaehlerNeu_ = false;
    bool beendet_ = false;
    bool fehler_ = false;
    bool geoeffnet_ = false;  // the run has opened a log
    std::string meldung_;
    std::vector<std::string> hinweise_;

    std::atomic<bool> abbruch_{false};
    std::thread arbeiter_;

    // the face's side
    std::vector<char> geholt_;
    Zaehler zaehler_;
    bool kennzahlenAnfang_ = true;  // no run has shown figures yet
    bool aktiv_ = false;
    bool startlauf_ = false;
    bool schliessen_ = false;
    bool endeGemeldet_ = false;
    bool leeren_ = false;  // the list waits to be cleared for the new run
    std::string meldungHinweise_;  // notices for the completion box
};
