#pragma once
// Shared by the core tests: temporary logs, a sink that records what a run
// hands it, and running the console report as a script would.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "anzeigetexte.h"
#include "auswertung.h"

// One line of a combined log with this size and address, ended by CR LF.
std::string Logzeile(std::int64_t groesse, std::string_view adresse);

// A folder of its own per test, removed afterwards.
class TempOrdner {
public:
    TempOrdner();
    ~TempOrdner();
    const std::filesystem::path& Pfad() const { return pfad_; }
    std::filesystem::path Datei(const std::string& name, std::string_view inhalt) const;

private:
    std::filesystem::path pfad_;
};

// Half a request line: a run that reads it from a silent pipe waits inside it.
inline constexpr std::string_view HalbeZeile = "10.0.0.1 - - [15/Dec/2026:10:00:00 +0100] \"GET /";

#ifndef _WIN32
// A named pipe whose writer end the test holds open: a run reading it waits
// for more until the test writes or closes that end.
class Rohr {
public:
    explicit Rohr(std::filesystem::path pfad);
    ~Rohr();
    Rohr(const Rohr&) = delete;
    Rohr& operator=(const Rohr&) = delete;
    const std::filesystem::path& Pfad() const { return pfad_; }
    void Schreiben(std::string_view text);
    void Schliessen();

private:
    std::filesystem::path pfad_;
    int schreiber_ = -1;
};
#endif

// Records what a run hands over: the entries in list order as the window
// shows them, and the figures' texts.
class AufzeichnendeSenke : public Senke {
public:
    struct Eintrag {
        std::int64_t groesse;
        std::string adresse, client;
    };
    std::vector<std::string> aufrufe;  // "Eintrag <text>", "Zaehler <figures>"
    std::vector<Eintrag> eintraege;    // in list order
    std::array<std::string, 3> kennzahlen = {"0", "0", "0,00 %"};
    std::vector<std::string> hinweise;
    // runs for every change of the counters, with the counters
    std::function<void(const Zaehler&)> beiZaehlern;

    void Aufnehmen(const Download& download) override;
    void ZaehlerGeaendert(const Zaehler& zaehler) override;
    void Hinweis(std::string_view text) override { hinweise.emplace_back(text); }

    // the entries as the list shows them
    std::vector<std::string> Liste() const;
};

struct Programmlauf {
    int status = -1;  // exit status, or 128 + signal
    std::string ausgabe;
    std::string fehler;
};

// Runs the console report with these arguments and waits for it; standard
// output goes to ausgabeNach instead when one is given, into a pipe whose
// reader has gone where that is GeschlossenesRohr.
inline constexpr char GeschlossenesRohr[] = "|geschlossen";
Programmlauf BerichtAusfuehren(const std::vector<std::string>& argumente, const std::string& ausgabeNach = "");

// Lines of a text, as the list shows them, for readable mismatches.
std::string Zeilen(const std::vector<std::string>& zeilen);

int OffeneDateien();
