// netzkamm-bericht [OPTIONEN] LOGDATEI...: the window's analysis for scripts,
// on files or ("-") standard input, read as one run. Standard output: the
// figures as one sentence, then the list, one entry a line, or the figures
// per client (or the same as CSV or JSON). Failures go to standard error with
// exit status 1, a wrong call with 2; Ctrl-C stops the run like closing the
// window and prints what was found so far (status 130).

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
#include "clienttabelle.h"
#include "konsole.h"
#include "plattform.h"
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

// Keeps what the run lists, or its figures per client, and shows its
// progress on a terminal.
class KonsolenSenke final : public Senke {
public:
    // groessen: each log's size where it is a regular file
    KonsolenSenke(bool fortschritt, bool jeClient, std::vector<std::optional<std::uint64_t>> groessen)
        : fortschritt_(fortschritt), jeClient_(jeClient), groessen_(std::move(groessen)) {
        for (const auto& groesse : groessen_) gesamtBytes_ += groesse.value_or(0);
    }

    void Aufnehmen(const Download& download) override {
        if (!jeClient_) liste_.Einfuegen(download);
    }

    bool JedeZeile() const override { return jeClient_; }
    void ZeileGelesen(const Download& zeile, bool gelistet) override {
        clients_.Zeile(zeile.Client, zeile.Groesse, gelistet);
    }

    void ZaehlerGeaendert(const Zaehler& zaehler) override {
        zaehler_ = zaehler;
        if (!fortschritt_ || datei_ == nullptr) return;
        // the clock is asked only now and then: this runs for every listed line
        gelesen_ = datei_->GeleseneBytes();
        if ((++aufrufe_ & 1023) != 0 && gelesen_ < naechsteBytes_) return;
        naechsteBytes_ = gelesen_ + (std::uint64_t{8} << 20);
        auto jetzt = std::chrono::steady_clock::now();
        if (jetzt - zuletzt_ < std::chrono::milliseconds(100)) return;
        zuletzt_ = jetzt;
        FortschrittZeigen(jetzt);
    }

    void DateiGeoeffnet(const Logdatei& datei) override {
        if (datei_ == nullptr) {
            beginn_ = zuletzt_ = std::chrono::steady_clock::now();
        } else {
            // the log before is read (a pipe as far as it was last seen)
            fertigBytes_ += groessen_[offen_].value_or(gelesen_);
            ++offen_;
        }
        datei_ = &datei;
        gelesen_ = naechsteBytes_ = 0;
        // a file changed since it was measured counts as it is now
        if (auto& groesse = groessen_[offen_]) {
            gesamtBytes_ = gesamtBytes_ - *groesse + datei.Dateigroesse();
            groesse = datei.Dateigroesse();
        }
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

    Berichtsstand Stand(std::int64_t grenze) {
        Berichtsstand stand;
        stand.zaehler = zaehler_;
        stand.grenze = grenze;
        stand.eintraege = [this](const std::function<void(const Download&)>& f) { liste_.FuerJeden(f); };
        if (jeClient_) {
            clients_.Ordnen();
            stand.clients = [this](const std::function<void(const ClientZahlen&)>& f) { clients_.FuerJeden(f); };
        }
        return stand;
    }

private:
    void FortschrittZeigen(std::chrono::steady_clock::time_point jetzt) {
        double sekunden = std::chrono::duration<double>(jetzt - beginn_).count();
        double megabyte = static_cast<double>(fertigBytes_ + gelesen_) / 1e6;
        double rate = sekunden > 0 ? megabyte / sekunden : 0;
        // a share only where every log's size is known
        if (std::find(groessen_.begin(), groessen_.end(), std::nullopt) == groessen_.end() && gesamtBytes_ > 0) {
            double prozent = 100.0 * static_cast<double>(fertigBytes_ + gelesen_) / static_cast<double>(gesamtBytes_);
            Drucken(stderr, "\r%.1f von %.1f MB gelesen (%.0f %%), %.1f MB/s\033[K", megabyte,
                    static_cast<double>(gesamtBytes_) / 1e6, prozent, rate);
        } else {
            Drucken(stderr, "\r%.1f MB gelesen, %.1f MB/s\033[K", megabyte, rate);
        }
        std::fflush(stderr);
        gezeigt_ = true;
    }

    bool fortschritt_;
    bool jeClient_;
    Zaehler zaehler_;
    SortierteListe liste_;
    ClientTabelle clients_;
    std::vector<std::optional<std::uint64_t>> groessen_;
    std::uint64_t gesamtBytes_ = 0;
    std::uint64_t fertigBytes_ = 0;  // of the logs before the open one
    std::uint64_t gelesen_ = 0;      // of the open one
    std::size_t offen_ = 0;
    const Logdatei* datei_ = nullptr;
    std::uint64_t aufrufe_ = 0;
    std::uint64_t naechsteBytes_ = 0;
    bool gezeigt_ = false;
    std::chrono::steady_clock::time_point beginn_, zuletzt_;
};

struct Aufrufdaten {
    std::vector<std::string> logdateien;  // as given, "-" for standard input
    std::int64_t grenze = 1000000;
    Format format = Format::Text;
    bool jeClient = false;
};

// A log's name as given (UTF-8) as the file system's path.
std::filesystem::path LogPfad(const std::string& name);

// The logs' sizes up front, for the progress line; none for one that is not
// a regular file (or not there: the run tells).
std::vector<std::optional<std::uint64_t>> Groessen(const std::vector<Logquelle>& logs) {
    std::vector<std::optional<std::uint64_t>> groessen;
    for (const Logquelle& log : logs) {
        std::error_code fehler;
        const std::filesystem::path pfad = LogPfad(log.Name);
        std::optional<std::uint64_t> groesse;
        if (log.Name != "-" && std::filesystem::is_regular_file(pfad, fehler)) {
            const std::uintmax_t bytes = std::filesystem::file_size(pfad, fehler);
            if (!fehler) groesse = bytes;
        }
        groessen.push_back(groesse);
    }
    return groessen;
}

int Bericht(const Aufrufdaten& daten) {
    std::vector<Logquelle> logs;
    for (const std::string& name : daten.logdateien) {
        logs.push_back(name == "-" ? StandardeingabeQuelle() : DateiQuelle(LogPfad(name)));
        logs.back().Name = name;  // messages name it as the user wrote it
    }
    KonsolenSenke senke(isatty(2) != 0, daten.jeClient, Groessen(logs));
    std::signal(SIGINT, BeiUnterbrechung);
    try {
        Auswertung(logs, daten.grenze, abbruch, senke);
    } catch (const Logfehler& fehler) {
        senke.FortschrittLoeschen();
        Drucken(stderr, "%s: %s\n", fehler.Datei().c_str(), MitSchlusspunkt(Fehlertext(fehler)).c_str());
        return 1;
    } catch (const std::exception& fehler) {
        senke.FortschrittLoeschen();
        Drucken(stderr, "%s\n", MitSchlusspunkt(Fehlertext(fehler)).c_str());
        return 1;
    }
    senke.FortschrittLoeschen();
    static char puffer[1 << 16];
    std::setvbuf(stdout, puffer, _IOFBF, sizeof puffer);
    const bool terminal = isatty(1) != 0;
    try {
        const Berichtsstand stand = senke.Stand(daten.grenze);
        switch (daten.format) {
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

constexpr const char* Aufruf = "Aufruf: netzkamm-bericht [OPTIONEN] LOGDATEI...\n";

constexpr const char* Hilfe =
    "Wertet Netzkamm-Logdateien aus: Anzahl der WWW-Anfragen, Gesamtdownload und\n"
    "alle Downloads über der Dateigrenzgröße, nach Größe sortiert. Mehrere\n"
    "Logdateien ergeben eine Auswertung, als wären sie eine Datei.\n"
    "\n"
    "Argumente:\n"
    "  LOGDATEI...       die Logdateien, auch komprimiert; \"-\" liest die\n"
    "                    Standardeingabe (höchstens einmal)\n"
    "\n"
    "Optionen:\n"
    "  -g, --grenze=N    Dateigrenzgröße in Byte, Vorgabe 1000000: Ziffern, in\n"
    "                    Dreiergruppen mit Punkten erlaubt (1.000.000), dahinter\n"
    "                    eine Einheit: k, M, G, T (Tausender, mit oder ohne B)\n"
    "                    oder KiB, MiB, GiB, TiB (1024er); Groß- und\n"
    "                    Kleinschreibung gleich (10MB, 10mb, 10M, 2GiB)\n"
    "  --je-client       statt der Liste je Client: Anfragen, Byte gesamt,\n"
    "                    Downloads und Byte über der Grenze, geordnet nach Byte\n"
    "                    über der Grenze, dann Byte gesamt\n"
    "  --format=FORMAT   text (Vorgabe): die Kennzahlen als ein Satz, dann je\n"
    "                    Zeile ein Eintrag der Liste (oder ein Client)\n"
    "                    csv: Kopfzeile groesse,adresse,client (oder client,\n"
    "                    anfragen,bytes_gesamt,downloads,bytes_ueber_grenze),\n"
    "                    dann je Eintrag eine Zeile\n"
    "                    json: ein Objekt mit anfragen, bytes_gesamt,\n"
    "                    bytes_ueber_grenze, grenze, prozent und eintraege\n"
    "                    (oder clients)\n"
    "  -h, --help        diese Hilfe zeigen\n"
    "  --version         die Version zeigen\n"
    "\n"
    "Wie früher: netzkamm-bericht LOGDATEI GRENZWERT, mit genau zwei Argumenten,\n"
    "deren zweites nur aus Ziffern und Punkten besteht, ist dasselbe wie\n"
    "netzkamm-bericht --grenze=GRENZWERT LOGDATEI.\n"
    "\n"
    "Exit-Status: 0 fertig; 1 Fehler (Meldung auf der Standardfehlerausgabe);\n"
    "2 falscher Aufruf; 130 nach Strg+C, mit dem bis dahin Gefundenen.\n";

// A wrong call: what was wrong and how it is done, on standard error.
int FalscherAufruf(const std::string& grund) {
    Drucken(stderr, "netzkamm-bericht: %s\n%sMehr mit „netzkamm-bericht --help“.\n", grund.c_str(), Aufruf);
    return 2;
}

// Digits and points only: the limit of the call of old, LOGDATEI GRENZWERT.
// A name of points alone is a folder, not a number.
bool SchlichteZahl(const std::string& text) {
    return text.find_first_not_of("0123456789.") == std::string::npos &&
           text.find_first_of("0123456789") != std::string::npos;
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
    app.add_flag("--je-client", daten.jeClient);
    app.add_option("--format", format);
    app.add_option("positionen", positionen);
    // after "--" everything is an argument, e.g. a log named "-x.log"
    const auto trenner = std::find(argumente.begin(), argumente.end(), "--");
    std::vector<std::string> nachTrenner;
    if (trenner != argumente.end()) {
        nachTrenner.assign(trenner + 1, argumente.end());
        argumente.erase(trenner, argumente.end());
    }
    // The limit is taken here, as it stands, whatever it looks like: "-g -1"
    // and "--grenze=" are wrong limits, not an unknown option and a limit
    // that takes the next argument.
    std::optional<std::string> grenzwert;
    for (std::size_t i = 0; i < argumente.size();) {
        const std::string& argument = argumente[i];
        std::size_t laenge = 1;
        std::string wert;
        if (argument == "-g" || argument == "--grenze") {
            if (i + 1 == argumente.size()) return FalscherAufruf("Option ohne Wert oder doppelt angegeben.");
            wert = argumente[i + 1];
            laenge = 2;
        } else if (argument.starts_with("--grenze=")) {
            wert = argument.substr(9);
        } else if (argument.starts_with("-g")) {
            wert = argument.substr(2);
        } else {
            ++i;
            continue;
        }
        if (grenzwert) return FalscherAufruf("Dateigrenzgröße doppelt angegeben.");
        grenzwert = wert;
        argumente.erase(argumente.begin() + static_cast<std::ptrdiff_t>(i),
                        argumente.begin() + static_cast<std::ptrdiff_t>(i + laenge));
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
    if (format == "text")
        daten.format = Format::Text;
    else if (format == "csv")
        daten.format = Format::Csv;
    else if (format == "json")
        daten.format = Format::Json;
    else
        return FalscherAufruf("Unbekanntes Format: " + format + " (text, csv oder json).");
    if (positionen.size() == 2 && SchlichteZahl(positionen[1])) {
        if (grenzwert) return FalscherAufruf("Dateigrenzgröße doppelt angegeben.");
        grenzwert = positionen[1];
        positionen.pop_back();
    }
    if (grenzwert) {
        const std::optional<std::int64_t> wert = GroesseStrengLesen(*grenzwert);
        if (!wert) return FalscherAufruf("Ungültige Dateigrenzgröße „" + *grenzwert + "“.");
        daten.grenze = *wert;
    }
    if (std::count(positionen.begin(), positionen.end(), "-") > 1)
        return FalscherAufruf("Die Standardeingabe („-“) ist mehrfach angegeben.");
    daten.logdateien = std::move(positionen);
    return std::nullopt;
}

}  // namespace

#ifdef _WIN32
namespace {
std::filesystem::path LogPfad(const std::string& name) { return std::filesystem::path(Breit(name)); }
}  // namespace

int wmain(int argc, wchar_t** argv) {
    // lines end in LF here too: scripts parse the output byte for byte
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    KonsoleEinrichten();
    std::vector<std::string> argumente;
    for (int i = 1; i < argc; ++i) argumente.push_back(Schmal(argv[i]));
    Aufrufdaten daten;
    if (auto status = AufrufLesen(std::move(argumente), daten)) return *status;
    return Bericht(daten);
}
#else
namespace {
std::filesystem::path LogPfad(const std::string& name) { return name; }
}  // namespace

int main(int argc, char** argv) {
    Aufrufdaten daten;
    if (auto status = AufrufLesen(std::vector<std::string>(argv + 1, argv + argc), daten)) return *status;
    return Bericht(daten);
}
#endif
