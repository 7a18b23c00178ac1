#pragma once
// Shared by the core tests: temporary logs, a display that records what a run
// does to it, and running the console report as a script would.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "auswertung.h"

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

// Records every display operation as one text line, e.g. "Kennzahl 0 10.000".
class AufzeichnendeAnzeige : public Anzeige {
public:
    std::string grenzwert = "1000000";
    std::vector<std::string> aufrufe;
    std::vector<std::string> liste;
    std::string kennzahlen[3] = {"0", "0", "0,00 %"};
    int ereignisse = 0;
    // runs inside "service events", with the number of that call
    std::function<void(int)> beiEreignissen;

    void FensterZeigen() override;
    void ListeLeeren() override;
    std::string GrenzwertText() override;
    void KennzahlSetzen(Kennzahl welche, std::string_view text) override;
    void EintragHinzufuegen(std::string_view eintrag) override;
    void EreignisseVerarbeiten() override;
    void FertigMelden() override;
};

struct Programmlauf {
    int status = -1;  // exit status, or 128 + signal
    std::string ausgabe;
    std::string fehler;
};

// Runs the console report with these arguments and waits for it; standard
// output goes to ausgabeNach instead when one is given.
Programmlauf BerichtAusfuehren(const std::vector<std::string>& argumente, const std::string& ausgabeNach = "");

// Lines of a text, as the list shows them, for readable mismatches.
std::string Zeilen(const std::vector<std::string>& zeilen);

int OffeneDateien();
