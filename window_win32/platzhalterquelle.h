#pragma once
// Stands in for the shared session layer until the window is wired to it:
// made-up rows (none for the program), the figures before a run, and the
// chosen logs kept rather than analysed.

#include <utility>

#include "fensterquelle.h"

class Platzhalterquelle final : public Fensterquelle {
public:
    explicit Platzhalterquelle(std::size_t zeilen = 0) : zeilen_(zeilen) {}

    std::size_t Zeilenzahl() const override { return zeilen_; }
    std::string Zeilentext(std::size_t zeile) const override;
    std::array<std::string, 3> Kennzahlen() const override;
    std::optional<std::size_t> Suchen(std::string_view, std::size_t) const override { return std::nullopt; }
    std::string Adresse(std::size_t zeile) const override;
    bool ImBrowserOeffenbar(std::size_t) const override { return false; }
    void LogdateienGewaehlt(Herkunft herkunft, std::vector<std::filesystem::path> pfade) override;
    void Schliessen() override {}

    const std::vector<std::pair<Herkunft, std::filesystem::path>>& Gewaehlt() const { return gewaehlt_; }

private:
    std::size_t zeilen_;
    std::vector<std::pair<Herkunft, std::filesystem::path>> gewaehlt_;
};
