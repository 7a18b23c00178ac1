#pragma once
// The runs of one window, whatever toolkit draws it:
//
//   Starten / Laufen   a run over logs starts on a worker thread of its own; a
//                      run in progress is stopped first, without its completion,
//                      and the list is cleared once the new run's log is open
//   Abholen            on the face's timer: takes what the run found since the
//                      last call into the list and tells the face what to draw,
//                      and when the run has ended (completion or error box)
//   GrenzeGeaendert    Enter in the limit field: the last run's logs again
//                      with the new limit, or, where that run read its logs
//                      whole and the new limit is not lower, its list narrowed
//                      without reading again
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
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "auswertung.h"
#include "gleichlauf.h"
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
    // Returns whether a run started. Its time range (--von, --bis) holds for
    // every run of the window; a wrong one throws std::invalid_argument with
    // the error box's text, and nothing starts.
    bool Starten(const std::vector<std::filesystem::path>& parameter, std::string_view grenzwertText);
    // The limit is read from the field's text once (GrenzwertLesen).
    void Laufen(std::vector<std::filesystem::path> logs, std::string_view grenzwertText);

    enum class Neuwert { Nichts, Gelesen, Eingegrenzt };
    // Nichts without a last run; Gelesen: a run has started as by Laufen;
    // Eingegrenzt: the list and the figures hold the new limit's result now.
    // Throws, changing nothing, when the list is refused the memory.
    Neuwert GrenzeGeaendert(std::string_view grenzwertText);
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

    // The HTML page of the last run's logs and limit, read anew as the report
    // reads them: proposed as bericht.html beside the first log; the job
    // writes it whole to ziel or not at all, on a thread of its own, keeping
    // copies of what it needs (a run may begin meanwhile), and writes nothing
    // once abbruch is set. The job throws an EAFehler or a Logfehler.
    std::filesystem::path BerichtVorschlag() const;
    std::function<void(const std::atomic<bool>& abbruch)> BerichtAuftrag(std::filesystem::path ziel) const;
    // The error box's text for the job's failure: the log or the target named.
    static std::string BerichtFehlertext(std::exception_ptr fehler, const std::filesystem::path& ziel);
    // Whether a run has begun, whose logs a page can be made of.
    bool HatLetztenLauf() const noexcept { return !letzteLogs_.empty(); }

    // The figures' texts of the latest counters.
    std::array<std::string, 3> Kennzahlen() const;
    const Zaehler& Stand() const noexcept { return zaehler_; }

    enum class Schliessen { Beenden, Verstecken };
    Schliessen SchliessenAngefragt();
    enum class NachDemEnde { Weiter, WiederZeigen, Beenden };
    NachDemEnde EndeBestaetigt();

    // Until the next call of Abholen (unless Neues::mehr), given what the last
    // one cost the face, the drawing it caused included (takt.h).
    Takt::Uhr::duration NaechstesAbholen(Takt::Uhr::duration kosten) const noexcept;

private:
    class Uebergabe;
    // What the worker hands the face, swapped as a whole under the lock.
    struct Eingang {
        std::vector<char> eintraege;  // packed
        std::size_t anzahl = 0;
        std::optional<Zaehler> zaehler;  // only once the run has counted: until then the last run's stay
        bool geoeffnet = false;          // the run has opened a log
        bool beendet = false;
        bool ganz = false;               // ended having read every log to its end
        std::string fehler;              // the error box's text when the run failed
        std::vector<std::string> hinweise;
        void Leeren() noexcept;          // keeps the buffers
    };
    void Anhalten();
    void Arbeiten(std::vector<Logquelle> logs, std::int64_t grenze, Zeitraum zeitraum);
    // the steps of Abholen
    void Holen();
    std::string ListeFuellen(Neues& neues);
    void Abschliessen(Neues& neues, std::string listenfehler);
    void Uebernehmen(std::vector<char>& eintraege);

    Listenstand& liste_;
    std::function<void()> wecken_;
    Takt takt_;

    // shared with the worker, under mutex_
    Sperre mutex_;
    Bedingung platz_;  // the worker waits for the face to take its entries
    Eingang eingang_;

    std::atomic<bool> abbruch_{false};
    std::thread arbeiter_;

    // the face's side
    Eingang geholt_;
    Zaehler zaehler_;
    bool aktiv_ = false;
    bool startlauf_ = false;
    bool schliessen_ = false;
    bool endeGemeldet_ = false;
    Zeitraum zeitraum_;  // of the command line
    bool leeren_ = false;  // the list waits to be cleared for the new run
    std::string meldungHinweise_;  // notices for the completion box
    // the last run, for a new limit
    std::vector<std::filesystem::path> letzteLogs_;
    std::int64_t letzteGrenze_ = 0;
    bool letzterGanz_ = false;  // it read its logs whole, and the list holds all it listed
};

// The limit field's text: what -g reads (points, k/M/G/T, KiB...TiB in any
// case); any other text is read leniently, as a number where it can be.
std::int64_t GrenzwertLesen(std::string_view text);
