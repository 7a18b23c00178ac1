/*
 * Turns a run's lines into the page's data and puts output files in place. During the run the sink
 * only adds up: listed lines go into a list and per-client sums, and the traffic of timed lines
 * goes into one open hour. Daten then closes that hour, groups the hours for the chart, ranks
 * clients and downloads and cuts both to their limits, so it belongs after the last line.
 * Zieldatei is separate: write through its handle, then call Abschliessen, or the destructor
 * discards the file.
 */
#include "seitensammler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <sstream>
#include <system_error>

#include "eafehler.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The failure just seen, in the code the platform's file layer maps.
int LetzterFehler() {
#ifdef _WIN32
    return static_cast<int>(GetLastError());
#else
    return errno;
#endif
}

using std::chrono::hours;
using std::chrono::local_seconds;

// A run over more than four days is drawn by the day.
constexpr auto StundenHoechstens = hours(4 * 24);

}  // namespace

void Seitensammler::Aufnehmen(const Download& download) {
    liste_.Einfuegen(download);
    auto stelle = clients_.find(download.Client);
    // The lookup works on the view; a string is built only for a client not seen before.
    if (stelle == clients_.end()) stelle = clients_.emplace(std::string(download.Client), ClientSumme{}).first;
    ++stelle->second.downloads;
    stelle->second.bytes = Aufsummieren(stelle->second.bytes, download.Groesse);
}

void Seitensammler::StundeAbschliessen() {
    // Without this check, a run with no timed line would gain an empty hour at second 0.
    if (!stundeOffen_) return;
    Bytes& ziel = stunden_[stundeBeginn_];
    // Added, not assigned: an hour can come back after another one, as when a second log covers
    // the same time.
    ziel.gelistet = Aufsummieren(ziel.gelistet, stunde_.gelistet);
    ziel.uebrige = Aufsummieren(ziel.uebrige, stunde_.uebrige);
    stunde_ = {};
    stundeOffen_ = false;
}

Seitendaten Seitensammler::Daten(std::vector<SeitenLog> logs, std::int64_t grenze, const Zaehler& zaehler) {
    Seitendaten daten;
    daten.Logs = std::move(logs);
    StundeAbschliessen();
    // The bounds start crossed (maximum, minimum), so this holds only once a timed line was seen.
    const bool mitZeit = erste_ <= letzte_;
    if (mitZeit) {
        daten.ZeitVon = ZeitText(local_seconds(std::chrono::seconds(erste_)));
        daten.ZeitBis = ZeitText(local_seconds(std::chrono::seconds(letzte_)));
    }
    daten.Grenze = grenze;
    daten.Kennzahlen = zaehler;
    daten.OhneZeitGelistet = ohneZeit_.gelistet;
    daten.OhneZeitUebrige = ohneZeit_.uebrige;

    // Exactly 96 hours (345600 s) is still drawn by the hour, 345601 s by the day. mitZeit comes
    // first, as the crossed start values would overflow the subtraction.
    const bool jeTag = mitZeit && std::chrono::seconds(letzte_ - erste_) > StundenHoechstens;
    daten.VerlaufJe = jeTag ? Einteilung::Tag : Einteilung::Stunde;
    std::map<local_seconds, Zeitabschnitt> tage;
    for (const auto& [stunde, bytes] : stunden_) {
        const local_seconds beginn(std::chrono::seconds{stunde});
        // Second 90000 (01:00 on the second day) falls to 86400; floor also keeps times before
        // 1970 in their own day.
        const local_seconds abschnittBeginn = jeTag ? local_seconds(std::chrono::floor<std::chrono::days>(beginn)) : beginn;
        Zeitabschnitt& abschnitt = tage[abschnittBeginn];
        abschnitt.Beginn = abschnittBeginn;
        abschnitt.BytesGelistet = Aufsummieren(abschnitt.BytesGelistet, bytes.gelistet);
        abschnitt.BytesUebrige = Aufsummieren(abschnitt.BytesUebrige, bytes.uebrige);
    }
    daten.Verlauf.reserve(tage.size());
    // The map yields the sections in time order; an hour or day without lines gets no entry.
    for (const auto& [beginn, abschnitt] : tage) daten.Verlauf.push_back(abschnitt);

    daten.Clients.reserve(clients_.size());
    for (const auto& [client, summe] : clients_) daten.Clients.push_back({client, summe.downloads, summe.bytes});
    const auto mehr = [](const SeitenClient& a, const SeitenClient& b) {
        if (a.BytesUeberGrenze != b.BytesUeberGrenze) return a.BytesUeberGrenze > b.BytesUeberGrenze;
        // Names are unique here, so equal sums still give one fixed order, whatever the hash
        // map's.
        return a.Client < b.Client;
    };
    const std::size_t clients = std::min(daten.Clients.size(), SeitenClientsHoechstens);
    // Only the part that is kept gets ordered; the rest is cut off next.
    std::partial_sort(daten.Clients.begin(), daten.Clients.begin() + static_cast<std::ptrdiff_t>(clients),
                      daten.Clients.end(), mehr);
    daten.Clients.resize(clients);

    liste_.Einordnen();
    const std::size_t anzahl = liste_.Eingeordnet();
    // The full count, even where fewer downloads are shown.
    daten.AnzahlDownloads = static_cast<std::int64_t>(anzahl);
    const std::size_t gezeigt = std::min(anzahl, SeitenDownloadsHoechstens);
    daten.Downloads.reserve(gezeigt);
    // the list ascends: the largest stand at its end
    for (std::size_t i = 0; i < gezeigt; ++i) {
        // With 5 entries and 3 shown, this reads 4, 3, 2.
        const Download eintrag = liste_.Eintrag(anzahl - 1 - i);
        daten.Downloads.push_back({eintrag.Groesse, eintrag.Zeit ? ZeitText(eintrag.Zeit.Wanduhr()) : std::string(),
                                   std::string(eintrag.Client), std::string(eintrag.Adresse)});
    }
    return daten;
}

std::string JetztText() {
    const auto jetzt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const Zeitpunkt ort = Ortszeitpunkt(jetzt);
    // Without a local time, the UTC seconds are shown as they are.
    return ZeitText(ort ? ort.Wanduhr() : local_seconds(jetzt.time_since_epoch()));
}

std::optional<std::int64_t> LogGroesse(const std::filesystem::path& pfad) {
    std::error_code fehler;
    if (!std::filesystem::is_regular_file(pfad, fehler)) return std::nullopt;
    const std::uintmax_t groesse = std::filesystem::file_size(pfad, fehler);
    // The file may vanish between the two calls.
    if (fehler) return std::nullopt;
    return static_cast<std::int64_t>(groesse);
}

Seitendaten SeiteAuswerten(std::span<const Logquelle> logs, std::span<const std::optional<std::int64_t>> groessen,
                           std::int64_t grenze, const std::atomic<bool>& abbruch, const Zeitraum& zeitraum) {
    Seitensammler sammler;
    const Zaehler zaehler = Auswertung(logs, grenze, abbruch, sammler, zeitraum);
    std::vector<SeitenLog> namen;
    for (std::size_t i = 0; i < logs.size(); ++i)
        namen.push_back({logs[i].Name, i < groessen.size() ? groessen[i] : std::nullopt});
    Seitendaten daten = sammler.Daten(std::move(namen), grenze, zaehler);
    daten.Erstellt = JetztText();
    return daten;
}

Zieldatei::Zieldatei(std::filesystem::path ziel) : ziel_(std::move(ziel)) {
    // Same folder as the target, so the final rename stays within one file system. Here "a.html"
    // becomes "a.html.teil", elsewhere "a.html.4711.teil" for process 4711, which keeps parallel
    // runs apart.
    vorlaeufig_ = ziel_;
#ifdef _WIN32
    vorlaeufig_ += L".teil";
    datei_ = _wfopen(vorlaeufig_.c_str(), L"wb");
#else
    vorlaeufig_ += ".";
    vorlaeufig_ += std::to_string(getpid());
    vorlaeufig_ += ".teil";
    datei_ = std::fopen(vorlaeufig_.c_str(), "wb");
#endif
    if (datei_ == nullptr) throw EAFehler::AusSystemfehler(LetzterFehler(), true);
}

Zieldatei::~Zieldatei() {
    if (datei_ != nullptr) std::fclose(datei_);
    // An empty path means the file already stands at its target.
    if (!vorlaeufig_.empty()) {
        std::error_code fehler;
        std::filesystem::remove(vorlaeufig_, fehler);
    }
}

void Zieldatei::Abschliessen() {
    // ferror also catches an earlier write that failed unnoticed.
    const bool geschrieben = std::fflush(datei_) == 0 && !std::ferror(datei_);
    // Taken before fclose, which could overwrite it; the first failure is the one reported.
    int code = LetzterFehler();
    const bool geschlossen = std::fclose(datei_) == 0;
    // Cleared before any throw, so the destructor can't close it twice.
    datei_ = nullptr;
    if (geschrieben && !geschlossen) code = LetzterFehler();
    if (!geschrieben || !geschlossen) throw EAFehler::AusSystemfehler(code);
#ifdef _WIN32
    if (!MoveFileExW(vorlaeufig_.c_str(), ziel_.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw EAFehler::AusSystemfehler(LetzterFehler());
#else
    if (std::rename(vorlaeufig_.c_str(), ziel_.c_str()) != 0) throw EAFehler::AusSystemfehler(errno);
#endif
    // Only after the rename: if that throws, the path is still set and the destructor removes the
    // file.
    vorlaeufig_.clear();
}

void HtmlSeiteSpeichern(const std::filesystem::path& ziel, const Seitendaten& daten) {
    std::ostringstream seite;
    HtmlSeiteSchreiben(seite, daten);
    // The page is complete in memory before the file is opened, so a failure while building it
    // touches no file.
    const std::string text = std::move(seite).str();
    Zieldatei datei(ziel);
    if (std::fwrite(text.data(), 1, text.size(), datei.Datei()) != text.size())
        throw EAFehler::AusSystemfehler(LetzterFehler());
    datei.Abschliessen();
}
