#pragma once
// What the HTML page needs of a run, gathered in one place for the report and
// the windows alike, so that both make the same page of the same logs:
//
//   Seitensammler   a sink that takes every line with its time (the traffic
//                   per hour, the time range) and keeps the listed lines
//                   (the biggest downloads, the clients above the limit)
//   SeiteAuswerten  a whole run into the page's data, for the windows
//   Zieldatei       an output file written beside its place and renamed
//                   there only when whole, so a failed run leaves no half file

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "auswertung.h"
#include "htmlseite.h"
#include "sortierteliste.h"

class Seitensammler final : public Senke {
public:
    void Aufnehmen(const Download& download) override;
    bool JedeZeile() const override { return true; }
    bool ZeitJedeZeile() const override { return true; }
    void ZeileGelesen(const Download& zeile, bool gelistet) override;
    void ZaehlerGeaendert(const Zaehler& zaehler) override { zaehler_ = zaehler; }

    // The page's data, but for Erstellt. logs: the names as given with their
    // sizes.
    Seitendaten Daten(std::vector<SeitenLog> logs, std::int64_t grenze, const Zaehler& zaehler);
    const Zaehler& Stand() const noexcept { return zaehler_; }

private:
    struct ClientSumme {
        std::int64_t downloads = 0, bytes = 0;
    };
    struct Bytes {
        std::int64_t gelistet = 0, uebrige = 0;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    void StundeAbschliessen();

    Zaehler zaehler_;
    // by the hour since 1970 of the wall clock; lines in a row mostly share
    // their hour, which is summed here until another comes
    std::map<std::int64_t, Bytes> stunden_;
    std::int64_t stundeBeginn_ = 0;  // its first second
    Bytes stunde_;
    bool stundeOffen_ = false;
    Bytes ohneZeit_;
    std::int64_t erste_ = std::numeric_limits<std::int64_t>::max(), letzte_ = std::numeric_limits<std::int64_t>::min();  // seconds of the wall clock
    SortierteListe liste_;
    std::unordered_map<std::string, ClientSumme, Hash, std::equal_to<>> clients_;
};

// every line of the run passes here: inline, so the report's sink calls it directly
inline void Seitensammler::ZeileGelesen(const Download& zeile, bool gelistet) {
    if (!zeile.Zeit) {
        std::int64_t& summe = gelistet ? ohneZeit_.gelistet : ohneZeit_.uebrige;
        summe = Aufsummieren(summe, zeile.Groesse);
        return;
    }
    const std::int64_t sekunde = zeile.Zeit.Wanduhr().time_since_epoch().count();
    if (sekunde < erste_) erste_ = sekunde;
    if (sekunde > letzte_) letzte_ = sekunde;
    if (!stundeOffen_ || sekunde - stundeBeginn_ >= 3600 || sekunde < stundeBeginn_) {
        StundeAbschliessen();
        stundeBeginn_ = std::chrono::floor<std::chrono::hours>(std::chrono::seconds(sekunde)).count() * 3600;
        stundeOffen_ = true;
    }
    std::int64_t& summe = gelistet ? stunde_.gelistet : stunde_.uebrige;
    summe = Aufsummieren(summe, zeile.Groesse);
}

// "14.12.2026, 08:03:12" of the machine's clock now.
std::string JetztText();

// A log's size where it is a regular file.
std::optional<std::int64_t> LogGroesse(const std::filesystem::path& pfad);

// The run over the logs, as the report makes it; throws as Auswertung does.
// Erstellt is set to now.
Seitendaten SeiteAuswerten(std::span<const Logquelle> logs, std::span<const std::optional<std::int64_t>> groessen,
                           std::int64_t grenze, const std::atomic<bool>& abbruch, const Zeitraum& zeitraum = {});

class Zieldatei {
public:
    // Opens a new file beside ziel; throws an EAFehler.
    explicit Zieldatei(std::filesystem::path ziel);
    ~Zieldatei();  // removes it unless Abschliessen succeeded
    Zieldatei(const Zieldatei&) = delete;
    Zieldatei& operator=(const Zieldatei&) = delete;

    std::FILE* Datei() const noexcept { return datei_; }
    // Flushes, closes and puts it at ziel; throws an EAFehler.
    void Abschliessen();

private:
    std::filesystem::path ziel_, vorlaeufig_;
    std::FILE* datei_ = nullptr;
};

// The page whole in a file at ziel.
void HtmlSeiteSpeichern(const std::filesystem::path& ziel, const Seitendaten& daten);
