#pragma once
// The console report's sink: keeps what the run lists, or its figures per
// client, day or hour, and on a terminal shows the run's progress on standard error.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "auswertung.h"
#include "ausgabe.h"
#include "clienttabelle.h"
#include "seitensammler.h"
#include "sortierteliste.h"
#include "zeittabelle.h"

class KonsolenSenke final : public Senke {
public:
    // terminal: standard error is one (progress shown, notices masked);
    // groessen: each log's size where it is a regular file
    // einteilung: figures per day or hour instead of the list
    KonsolenSenke(bool terminal, bool jeClient, std::vector<std::optional<std::uint64_t>> groessen,
                  std::optional<Zeiteinteilung> einteilung = std::nullopt);

    void Aufnehmen(const Download& download) override;
    bool JedeZeile() const override { return jeClient_ || zeiten_ || seite_ != nullptr; }
    bool ZeitJedeZeile() const override { return zeiten_.has_value() || seite_ != nullptr; }
    ClientTabelle* NurClients() override { return jeClient_ && !zeiten_ && seite_ == nullptr ? &clients_ : nullptr; }
    void ZeileGelesen(const Download& zeile, bool gelistet) override;
    void ZaehlerGeaendert(const Zaehler& zaehler) override;
    void DateiGeoeffnet(const Logdatei& datei) override;
    void Hinweis(std::string_view text) override;

    // before the report or a failure: the progress line must not stay above it
    void FortschrittLoeschen();

    Berichtsstand Stand(std::int64_t grenze);

    // For the HTML page: what the run hands over goes there instead.
    void SeiteSammeln(Seitensammler& seite) { seite_ = &seite; }

private:
    void FortschrittZeigen(std::chrono::steady_clock::time_point jetzt);

    bool terminal_;
    bool jeClient_;
    Zaehler zaehler_;
    SortierteListe liste_;
    ClientTabelle clients_;
    std::optional<ZeitTabelle> zeiten_;
    Seitensammler* seite_ = nullptr;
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
