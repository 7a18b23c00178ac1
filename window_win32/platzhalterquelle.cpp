/*
 * Derives each row from its number alone, so millions of rows take no storage. Sizes fall by one
 * byte per row, so row 5 gets 3,999,999,995.
 */
#include "platzhalterquelle.h"

#include "anzeigetexte.h"

namespace {
constexpr std::int64_t GroessteDatei = 4'000'000'000;
}

std::string Platzhalterquelle::Zeilentext(std::size_t zeile) const {
    const auto nummer = static_cast<std::int64_t>(zeile);
    return EintragText(GroessteDatei - nummer, Adresse(zeile));
}

std::string Platzhalterquelle::Adresse(std::size_t zeile) const {
    return "http://www" + std::to_string(zeile % 9) + ".example.com/pub/datei" + std::to_string(zeile) + ".iso";
}

std::array<std::string, 3> Platzhalterquelle::Kennzahlen() const {
    if (zeilen_ == 0) return {"0", "0", "0,00 %"};  // as before any run
    Zaehler zaehler;
    zaehler.Zeilennummer = static_cast<std::int64_t>(zeilen_);
    return KennzahlTexte(zaehler);
}

void Platzhalterquelle::LogdateienGewaehlt(Herkunft herkunft, std::vector<std::filesystem::path> pfade) {
    for (auto& pfad : pfade) gewaehlt_.emplace_back(herkunft, std::move(pfad));
}
