#pragma once
// One analysis run over a log file:
//
//   Auswertung  shows the window, opens the log, reads the limit, then line by
//               line: count, refresh every 10000th line, cut, sum, list the
//               lines above the limit, service events; at the end close, refresh
//               and report completion.
//
// The run drives its display only through Anzeige, on the caller's thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "logleser.h"

enum class Kennzahl { ZeilenNummer, BytesGesamt, Prozent };

struct Zaehler {
    std::int64_t Zeilennummer = 0;
    std::int64_t BytesGesamt = 0;
    std::int64_t BytesUeberGrenze = 0;
};

class Anzeige {
public:
    virtual ~Anzeige() = default;
    virtual void FensterZeigen() = 0;
    virtual void ListeLeeren() = 0;
    virtual std::string GrenzwertText() = 0;
    virtual void KennzahlSetzen(Kennzahl welche, std::string_view text) = 0;
    virtual void EintragHinzufuegen(std::string_view eintrag) = 0;
    virtual void EreignisseVerarbeiten() = 0;
    virtual void FertigMelden() = 0;

    // The log is open and about to be read (for a progress display); the
    // file lives until the run ends.
    virtual void DateiGeoeffnet(const Logdatei& /*datei*/) {}

    // The counters behind the figures just set, for a display that needs the
    // numbers themselves rather than their texts (the console report's
    // machine-readable formats).
    virtual void ZaehlerGezeigt(const Zaehler& /*zaehler*/) {}

    // The counters changed. Sets the three figures (KennzahlSetzen with the
    // texts of KennzahlTexte), then ZaehlerGezeigt. A display that draws less
    // often than the counters change may keep the counters instead and make
    // the texts of the latest ones only when it draws.
    virtual void ZaehlerAktualisieren(const Zaehler& zaehler);
};

// The process-wide stop flag: set by a close request (or Ctrl-C), tested
// before every line. Lock-free, so a signal handler may set it.
extern std::atomic<bool> Abbruch;

// Sums stay at the 64-bit bounds instead of wrapping.
std::int64_t Aufsummieren(std::int64_t summe, std::int64_t wert) noexcept;

std::string ListenEintrag(std::int64_t groesse, std::string_view adresse);
std::string ProzentVon(const Zaehler& zaehler);

// The figures' texts, in the order of Kennzahl.
std::array<std::string, 3> KennzahlTexte(const Zaehler& zaehler);

void AnzeigeAktualisieren(const Zaehler& zaehler, Anzeige& anzeige);

// Returns once the completion box is confirmed; a failed open or read ends the
// run with EAFehler, the file closed. oeffnen is called once, after the window
// is shown (a file, standard input).
void Auswertung(const std::function<std::unique_ptr<Bytequelle>()>& oeffnen, Anzeige& anzeige);
void Auswertung(const std::filesystem::path& pfad, Anzeige& anzeige);

// The text of the error box: the message, with a full stop added when its
// last byte has a greater code than the full stop.
std::string MitSchlusspunkt(std::string meldung);
