// netzkamm-bericht [OPTIONEN] LOGDATEI...: the window's analysis for scripts,
// on files or ("-") standard input, read as one run. Standard output: the
// figures as one sentence, then the list, one entry a line, or the figures
// per client, day or hour (or the same as CSV or JSON), of all lines or of a
// time range, or one HTML page; with -o in a file instead, which appears only
// once it is whole. Failures go to standard error with
// exit status 1, a wrong call with 2; Ctrl-C stops the run like closing the
// window and prints what was found so far (status 130).
//
//   aufruf.*         the call read into what the run needs
//   konsolensenke.*  what the run hands over, kept; the progress line
//   ausgabe.*        the output formats
//   seitensammler.*  what the HTML page needs of the run; the output file
//   konsole.*        standard output and error, a Windows console too

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "anzeigetexte.h"
#include "aufruf.h"
#include "ausgabe.h"
#include "auswertung.h"
#include "bytequelle.h"
#include "eafehler.h"
#include "konsole.h"
#include "konsolensenke.h"
#include "plattform.h"
#include "seitensammler.h"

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

// A failure's message on standard error; on a terminal its control bytes
// masked, as a log's name may hold any.
int Fehlschlag(const std::string& meldung) {
    std::string zeile = isatty(2) != 0 ? SteuerzeichenMaskiert(meldung) : meldung;
    zeile.push_back('\n');
    Ausgeben(stderr, zeile);
    return 1;
}

// Standard output written whole, or the failure that kept it from it: a full
// disk or a closed output must not pass for a complete report.
int AusgabeAbschliessen(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Fehlschlag(MitSchlusspunkt(EAFehler::AusAusgabefehler().what()));
    return status;
}

// The run's page, made now.
void SeiteSchreiben(std::FILE* aus, Seitensammler& seite, const std::vector<Logquelle>& logs,
                    const std::vector<std::optional<std::uint64_t>>& groessen, std::int64_t grenze,
                    const Zaehler& zaehler) {
    std::vector<SeitenLog> namen;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        std::optional<std::int64_t> groesse;
        if (groessen[i]) groesse = static_cast<std::int64_t>(*groessen[i]);
        namen.push_back({logs[i].Name, groesse});
    }
    Seitendaten daten = seite.Daten(std::move(namen), grenze, zaehler);
    daten.Erstellt = JetztText();
    std::ostringstream text;
    HtmlSeiteSchreiben(text, daten);
    const std::string html = std::move(text).str();
    if (std::fwrite(html.data(), 1, html.size(), aus) != html.size()) throw EAFehler::AusAusgabefehler();
}

int Bericht(const Aufrufdaten& daten) {
    std::vector<Logquelle> logs;
    for (const std::string& name : daten.logdateien) {
        logs.push_back(name == "-" ? StandardeingabeQuelle() : DateiQuelle(LogPfad(name)));
        logs.back().Name = name;  // messages name it as the user wrote it
    }
    const std::vector<std::optional<std::uint64_t>> groessen = Groessen(logs);
    KonsolenSenke senke(isatty(2) != 0, daten.jeClient, groessen, daten.einteilung);
    Seitensammler seite;
    if (daten.format == Format::Html) senke.SeiteSammeln(seite);
    // the output file's folder is known to be writable before the run
    std::optional<Zieldatei> datei;
    try {
        if (!daten.ausgabe.empty()) datei.emplace(LogPfad(daten.ausgabe));
    } catch (const EAFehler& fehler) {
        return Fehlschlag(daten.ausgabe + ": " + MitSchlusspunkt(Fehlertext(fehler)));
    }
    std::signal(SIGINT, BeiUnterbrechung);
    try {
        Auswertung(logs, daten.grenze, abbruch, senke, daten.zeitraum);
    } catch (const Logfehler& fehler) {
        senke.FortschrittLoeschen();
        return Fehlschlag(fehler.Datei() + ": " + MitSchlusspunkt(Fehlertext(fehler)));
    } catch (const std::exception& fehler) {
        senke.FortschrittLoeschen();
        return Fehlschlag(MitSchlusspunkt(Fehlertext(fehler)));
    }
    senke.FortschrittLoeschen();
    static char puffer[1 << 16];
    std::setvbuf(stdout, puffer, _IOFBF, sizeof puffer);
    try {
        std::FILE* aus = datei ? datei->Datei() : stdout;
        const bool terminal = !datei && isatty(1) != 0;
        const Berichtsstand stand = senke.Stand(daten.grenze);
        switch (daten.format) {
            case Format::Text: TextSchreiben(aus, stand, terminal); break;
            case Format::Csv: CsvSchreiben(aus, stand, terminal); break;
            case Format::Json: JsonSchreiben(aus, stand); break;
            case Format::Html: SeiteSchreiben(aus, seite, logs, groessen, daten.grenze, stand.zaehler); break;
        }
        if (datei) datei->Abschliessen();
    } catch (const EAFehler& fehler) {
        return Fehlschlag((datei ? daten.ausgabe + ": " : "") + MitSchlusspunkt(Fehlertext(fehler)));
    } catch (const std::exception& fehler) {
        // memory short, or too many clients found only while they are ordered
        return Fehlschlag(MitSchlusspunkt(Fehlertext(fehler)));
    }
    return AusgabeAbschliessen(unterbrochen ? 130 : 0);
}

// The call read, then the report; help, version and a wrong call end here.
int Ausfuehren(std::vector<std::string> argumente) {
    auto aufruf = AufrufLesen(std::move(argumente), isatty(2) != 0);
    if (const auto* daten = std::get_if<Aufrufdaten>(&aufruf)) return Bericht(*daten);
    const Aufrufende& ende = std::get<Aufrufende>(aufruf);
    Ausgeben(stderr, ende.fehler);
    if (ende.ausgabe.empty()) return ende.status;
    Ausgeben(stdout, ende.ausgabe);
    return AusgabeAbschliessen(ende.status);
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
    return Ausfuehren(std::move(argumente));
}
#else
namespace {
std::filesystem::path LogPfad(const std::string& name) { return name; }
}  // namespace

int main(int argc, char** argv) { return Ausfuehren(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
