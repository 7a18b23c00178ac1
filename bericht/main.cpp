// netzkamm-bericht LOGDATEI [GRENZWERT] [--format=text|csv|json]: the
// window's analysis for scripts, on a file or ("-") standard input. Standard
// output: the figures as one sentence, then the list, one entry a line (or the
// same as CSV or JSON). Failures go to standard error with exit status 1, a
// wrong call with 2; Ctrl-C stops the run like closing the window and prints
// what was found so far (status 130).

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "ausgabe.h"
#include "anzeigetexte.h"
#include "auswertung.h"
#include "bytequelle.h"
#include "konsole.h"
#include "sortierteliste.h"
#include "zahltext.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace {

// Ctrl-C stops the run after its current line, like closing the window
std::atomic<bool> abbruch{false};
volatile std::sig_atomic_t unterbrochen = 0;

extern "C" void BeiUnterbrechung(int) {
    unterbrochen = 1;
    abbruch = true;
}

// Keeps what the run lists, and shows its progress on a terminal.
class KonsolenSenke final : public Senke {
public:
    explicit KonsolenSenke(bool fortschritt) : fortschritt_(fortschritt) {}

    void Aufnehmen(const Download& download) override { liste_.Einfuegen(download); }

    void ZaehlerGeaendert(const Zaehler& zaehler) override {
        zaehler_ = zaehler;
        if (!fortschritt_ || datei_ == nullptr) return;
        // the clock is asked only now and then: this runs for every listed line
        if ((++aufrufe_ & 1023) != 0 && datei_->GeleseneBytes() < naechsteBytes_) return;
        naechsteBytes_ = datei_->GeleseneBytes() + (std::uint64_t{8} << 20);
        auto jetzt = std::chrono::steady_clock::now();
        if (jetzt - zuletzt_ < std::chrono::milliseconds(100)) return;
        zuletzt_ = jetzt;
        FortschrittZeigen(jetzt);
    }

    void DateiGeoeffnet(const Logdatei& datei) override {
        datei_ = &datei;
        beginn_ = zuletzt_ = std::chrono::steady_clock::now();
    }

    void Hinweis(std::string_view text) override {
        FortschrittLoeschen();
        Drucken(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }

    // before the report or a failure: the progress line must not stay above it
    void FortschrittLoeschen() {
        if (gezeigt_) Ausgeben(stderr, "\r\033[K");
        gezeigt_ = false;
    }

    Berichtsstand Stand(std::int64_t grenze) const {
        Berichtsstand stand;
        stand.zaehler = zaehler_;
        stand.grenze = grenze;
        stand.eintraege = [this](const std::function<void(const Download&)>& f) { liste_.FuerJeden(f); };
        return stand;
    }

private:
    void FortschrittZeigen(std::chrono::steady_clock::time_point jetzt) {
        double sekunden = std::chrono::duration<double>(jetzt - beginn_).count();
        double megabyte = static_cast<double>(datei_->GeleseneBytes()) / 1e6;
        double rate = sekunden > 0 ? megabyte / sekunden : 0;
        if (datei_->Dateigroesse() > 0) {
            double prozent = 100.0 * static_cast<double>(datei_->GeleseneBytes()) /
                             static_cast<double>(datei_->Dateigroesse());
            Drucken(stderr, "\r%.1f von %.1f MB gelesen (%.0f %%), %.1f MB/s\033[K", megabyte,
                    static_cast<double>(datei_->Dateigroesse()) / 1e6, prozent, rate);
        } else {
            Drucken(stderr, "\r%.1f MB gelesen, %.1f MB/s\033[K", megabyte, rate);
        }
        std::fflush(stderr);
        gezeigt_ = true;
    }

    bool fortschritt_;
    Zaehler zaehler_;
    SortierteListe liste_;
    const Logdatei* datei_ = nullptr;
    std::uint64_t aufrufe_ = 0;
    std::uint64_t naechsteBytes_ = 0;
    bool gezeigt_ = false;
    std::chrono::steady_clock::time_point beginn_, zuletzt_;
};

// The log "-" is standard input (zcat alt.log.gz | netzkamm-bericht -).
int Bericht(const std::filesystem::path& logdatei, const std::string& grenzwert, Format format) {
    KonsolenSenke senke(isatty(2) != 0);
    std::signal(SIGINT, BeiUnterbrechung);
    const std::int64_t grenze = ZahlLesen(PunkteEntfernen(grenzwert));
    try {
        Auswertung(logdatei == "-" ? StandardeingabeQuelle() : DateiQuelle(logdatei), grenze, abbruch, senke);
    } catch (const std::exception& fehler) {
        senke.FortschrittLoeschen();
        Drucken(stderr, "%s\n", MitSchlusspunkt(Fehlertext(fehler)).c_str());
        return 1;
    }
    senke.FortschrittLoeschen();
    static char puffer[1 << 16];
    std::setvbuf(stdout, puffer, _IOFBF, sizeof puffer);
    const Berichtsstand stand = senke.Stand(grenze);
    const bool terminal = isatty(1) != 0;
    try {
        switch (format) {
            case Format::Text: TextSchreiben(stdout, stand, terminal); break;
            case Format::Csv: CsvSchreiben(stdout, stand, terminal); break;
            case Format::Json: JsonSchreiben(stdout, stand); break;
        }
    } catch (const std::bad_alloc& fehler) {
        Drucken(stderr, "%s\n", MitSchlusspunkt(Fehlertext(fehler)).c_str());
        return 1;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // a full disk must not pass for a complete report
        Drucken(stderr, "%s\n", MitSchlusspunkt(EAFehler::AusSystemfehler(errno).what()).c_str());
        return 1;
    }
    return unterbrochen ? 130 : 0;
}

constexpr const char* Aufruf = "Aufruf: netzkamm-bericht LOGDATEI [GRENZWERT] [--format=text|csv|json]\n";

constexpr const char* Hilfe =
    "Wertet eine Netzkamm-Logdatei aus: Anzahl der WWW-Anfragen, Gesamtdownload und\n"
    "alle Downloads über GRENZWERT Byte, nach Größe sortiert.\n"
    "\n"
    "Argumente:\n"
    "  LOGDATEI          die Logdatei; \"-\" liest die Standardeingabe\n"
    "  GRENZWERT         Dateigrenzgröße in Byte, wie im Fenster: Punkte erlaubt,\n"
    "                    Vorgabe 1000000\n"
    "\n"
    "Optionen:\n"
    "  --format=FORMAT   text (Vorgabe): die Kennzahlen als ein Satz, dann je\n"
    "                    Zeile ein Eintrag der Liste\n"
    "                    csv: Kopfzeile groesse,adresse, dann je Eintrag eine Zeile\n"
    "                    json: ein Objekt mit anfragen, bytes_gesamt,\n"
    "                    bytes_ueber_grenze, grenze, prozent und eintraege\n"
    "  -h, --help        diese Hilfe zeigen\n"
    "  --version         die Version zeigen\n"
    "\n"
    "Exit-Status: 0 fertig; 1 Fehler (Meldung auf der Standardfehlerausgabe);\n"
    "2 falscher Aufruf; 130 nach Strg+C, mit dem bis dahin Gefundenen.\n";

struct Aufrufdaten {
    std::string logdatei;
    std::string grenzwert = "1000000";
    Format format = Format::Text;
};

// A wrong call: what was wrong and how it is done, on standard error.
int FalscherAufruf(const std::string& grund) {
    Drucken(stderr, "netzkamm-bericht: %s\n%sMehr mit „netzkamm-bericht --help“.\n", grund.c_str(), Aufruf);
    return 2;
}

// The arguments after the program's name, in UTF-8. Returns the exit status
// when the call ends here (help, version, a wrong call), else nothing and
// fills daten.
std::optional<int> AufrufLesen(std::vector<std::string> argumente, Aufrufdaten& daten) {
    CLI::App app("netzkamm-bericht");
    app.set_help_flag();  // ours, in German
    app.allow_extras();   // unknown options reported below, in German
    // a path such as /logs/a.log is an argument on Windows too, not an option
    app.allow_windows_style_options(false);
    bool hilfe = false, version = false;
    std::string format = "text";
    std::vector<std::string> positionen;
    app.add_flag("-h,--help", hilfe);
    app.add_flag("--version", version);
    app.add_option("--format", format);
    app.add_option("positionen", positionen);
    // after "--" everything is an argument, e.g. a log named "-x.log"
    const auto trenner = std::find(argumente.begin(), argumente.end(), "--");
    std::vector<std::string> nachTrenner;
    if (trenner != argumente.end()) {
        nachTrenner.assign(trenner + 1, argumente.end());
        argumente.erase(trenner, argumente.end());
    }
    std::reverse(argumente.begin(), argumente.end());  // CLI11 takes them last first
    try {
        app.parse(argumente);
    } catch (const CLI::ArgumentMismatch&) {
        return FalscherAufruf("Option ohne Wert oder doppelt angegeben.");
    } catch (const CLI::ParseError&) {
        return FalscherAufruf("Ungültiger Aufruf.");
    }
    if (hilfe) {
        Ausgeben(stdout, Aufruf);
        Ausgeben(stdout, Hilfe);
        return 0;
    }
    if (version) {
        Ausgeben(stdout, "netzkamm-bericht " NETZKAMM_VERSION "\n");
        return 0;
    }
    positionen.insert(positionen.end(), nachTrenner.begin(), nachTrenner.end());
    if (!app.remaining().empty()) return FalscherAufruf("Unbekannte Option: " + app.remaining().front());
    if (positionen.empty()) return FalscherAufruf("LOGDATEI fehlt.");
    if (positionen.size() > 2) return FalscherAufruf("Zu viele Argumente: " + positionen[2]);
    if (format == "text")
        daten.format = Format::Text;
    else if (format == "csv")
        daten.format = Format::Csv;
    else if (format == "json")
        daten.format = Format::Json;
    else
        return FalscherAufruf("Unbekanntes Format: " + format + " (text, csv oder json).");
    daten.logdatei = positionen[0];
    if (positionen.size() > 1) daten.grenzwert = positionen[1];
    return std::nullopt;
}

}  // namespace

#ifdef _WIN32
namespace {
std::string Umwandeln(UINT codeseite, const std::wstring& text) {
    int n = WideCharToMultiByte(codeseite, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ergebnis(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(codeseite, 0, text.c_str(), -1, ergebnis.data(), n, nullptr, nullptr);
    return ergebnis;
}
std::wstring Breit(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring ergebnis(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, ergebnis.data(), n);
    return ergebnis;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    // lines end in LF here too: scripts parse the output byte for byte
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    KonsoleEinrichten();
    std::vector<std::string> argumente;
    for (int i = 1; i < argc; ++i) argumente.push_back(Umwandeln(CP_UTF8, argv[i]));
    Aufrufdaten daten;
    if (auto status = AufrufLesen(std::move(argumente), daten)) return *status;
    // the limit as the window would hold it: in the ANSI code page
    return Bericht(std::filesystem::path(Breit(daten.logdatei)), Umwandeln(CP_ACP, Breit(daten.grenzwert)),
                   daten.format);
}
#else
int main(int argc, char** argv) {
    Aufrufdaten daten;
    if (auto status = AufrufLesen(std::vector<std::string>(argv + 1, argv + argc), daten)) return *status;
    return Bericht(std::filesystem::path(daten.logdatei), daten.grenzwert, daten.format);
}
#endif
