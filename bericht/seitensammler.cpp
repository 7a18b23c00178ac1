#include "seitensammler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <sstream>
#include <system_error>

#include "eafehler.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using std::chrono::hours;
using std::chrono::local_seconds;

// A run over more than four days is drawn by the day.
constexpr auto StundenHoechstens = hours(4 * 24);

}  // namespace

void Seitensammler::Aufnehmen(const Download& download) {
    liste_.Einfuegen(download);
    auto stelle = clients_.find(download.Client);
    if (stelle == clients_.end()) stelle = clients_.emplace(std::string(download.Client), ClientSumme{}).first;
    ++stelle->second.downloads;
    stelle->second.bytes = Aufsummieren(stelle->second.bytes, download.Groesse);
}

void Seitensammler::ZeileGelesen(const Download& zeile, bool gelistet) {
    stunden_.Zeile(zeile.Zeit, zeile.Groesse, gelistet);
    if (!zeile.Zeit) return;
    const local_seconds wanduhr = zeile.Zeit.Wanduhr();
    if (!erste_ || wanduhr < *erste_) erste_ = wanduhr;
    if (!letzte_ || wanduhr > *letzte_) letzte_ = wanduhr;
}

Seitendaten Seitensammler::Daten(std::vector<SeitenLog> logs, std::int64_t grenze, const Zaehler& zaehler) {
    Seitendaten daten;
    daten.Logs = std::move(logs);
    if (erste_) daten.ZeitVon = ZeitText(*erste_);
    if (letzte_) daten.ZeitBis = ZeitText(*letzte_);
    daten.Grenze = grenze;
    daten.Kennzahlen = zaehler;

    const bool jeTag = erste_ && *letzte_ - *erste_ > StundenHoechstens;
    daten.VerlaufJe = jeTag ? Einteilung::Tag : Einteilung::Stunde;
    std::map<local_seconds, Zeitabschnitt> tage;
    stunden_.FuerJeden([&](const ZeitZahlen& zahlen) {
        const std::int64_t gelistet = zahlen.BytesUeberGrenze;
        const std::int64_t uebrige = zahlen.BytesGesamt - zahlen.BytesUeberGrenze;
        if (!zahlen.Beginn) {
            daten.OhneZeitGelistet = gelistet;
            daten.OhneZeitUebrige = uebrige;
            return;
        }
        const local_seconds beginn =
            jeTag ? local_seconds(std::chrono::floor<std::chrono::days>(*zahlen.Beginn)) : *zahlen.Beginn;
        Zeitabschnitt& abschnitt = tage[beginn];
        abschnitt.Beginn = beginn;
        abschnitt.BytesGelistet = Aufsummieren(abschnitt.BytesGelistet, gelistet);
        abschnitt.BytesUebrige = Aufsummieren(abschnitt.BytesUebrige, uebrige);
    });
    daten.Verlauf.reserve(tage.size());
    for (const auto& [beginn, abschnitt] : tage) daten.Verlauf.push_back(abschnitt);

    daten.Clients.reserve(clients_.size());
    for (const auto& [client, summe] : clients_) daten.Clients.push_back({client, summe.downloads, summe.bytes});
    const auto mehr = [](const SeitenClient& a, const SeitenClient& b) {
        if (a.BytesUeberGrenze != b.BytesUeberGrenze) return a.BytesUeberGrenze > b.BytesUeberGrenze;
        return a.Client < b.Client;
    };
    const std::size_t clients = std::min(daten.Clients.size(), SeitenClientsHoechstens);
    std::partial_sort(daten.Clients.begin(), daten.Clients.begin() + static_cast<std::ptrdiff_t>(clients),
                      daten.Clients.end(), mehr);
    daten.Clients.resize(clients);

    liste_.Einordnen();
    const std::size_t anzahl = liste_.Eingeordnet();
    daten.AnzahlDownloads = static_cast<std::int64_t>(anzahl);
    const std::size_t gezeigt = std::min(anzahl, SeitenDownloadsHoechstens);
    daten.Downloads.reserve(gezeigt);
    // the list ascends: the largest stand at its end
    for (std::size_t i = 0; i < gezeigt; ++i) {
        const Download eintrag = liste_.Eintrag(anzahl - 1 - i);
        daten.Downloads.push_back({eintrag.Groesse, eintrag.Zeit ? ZeitText(eintrag.Zeit.Wanduhr()) : std::string(),
                                   std::string(eintrag.Client), std::string(eintrag.Adresse)});
    }
    return daten;
}

std::string JetztText() {
    const auto jetzt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const Zeitpunkt ort = Ortszeitpunkt(jetzt);
    return ZeitText(ort ? ort.Wanduhr() : local_seconds(jetzt.time_since_epoch()));
}

std::optional<std::int64_t> LogGroesse(const std::filesystem::path& pfad) {
    std::error_code fehler;
    if (!std::filesystem::is_regular_file(pfad, fehler)) return std::nullopt;
    const std::uintmax_t groesse = std::filesystem::file_size(pfad, fehler);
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
    if (datei_ == nullptr) throw EAFehler::AusSystemfehler(errno, true);
}

Zieldatei::~Zieldatei() {
    if (datei_ != nullptr) std::fclose(datei_);
    if (!vorlaeufig_.empty()) {
        std::error_code fehler;
        std::filesystem::remove(vorlaeufig_, fehler);
    }
}

void Zieldatei::Abschliessen() {
    const bool geschrieben = std::fflush(datei_) == 0 && !std::ferror(datei_);
    int code = errno;
    const bool geschlossen = std::fclose(datei_) == 0;
    datei_ = nullptr;
    if (geschrieben && !geschlossen) code = errno;
    if (!geschrieben || !geschlossen) throw EAFehler::AusSystemfehler(code);
    std::error_code fehler;
    std::filesystem::rename(vorlaeufig_, ziel_, fehler);
    if (fehler) throw EAFehler::AusSystemfehler(fehler.value());
    vorlaeufig_.clear();
}

void HtmlSeiteSpeichern(const std::filesystem::path& ziel, const Seitendaten& daten) {
    std::ostringstream seite;
    HtmlSeiteSchreiben(seite, daten);
    const std::string text = std::move(seite).str();
    Zieldatei datei(ziel);
    if (std::fwrite(text.data(), 1, text.size(), datei.Datei()) != text.size())
        throw EAFehler::AusSystemfehler(errno);
    datei.Abschliessen();
}
