#include "zerlegen.h"

#include <algorithm>
#include <bit>

#include "bytequelle.h"
#include "bytesuche.h"
#include "zahltext.h"

namespace {

constexpr auto npos = std::string_view::npos;

// Every space, quote and question mark of the line as bits, 64 bytes at a
// time and only as far as a cut asks, so each cut is a bit search. The usual
// request, status and size lie within the first 64 bytes from the quote.
class Marken {
public:
    explicit Marken(std::string_view zeile) noexcept : zeile_(zeile) {}

    // The first mark at or after ab, or npos.
    std::size_t Leer(std::size_t ab) noexcept { return Naechstes(&Zeichenmasken::leer, ab); }
    std::size_t Quote(std::size_t ab) noexcept { return Naechstes(&Zeichenmasken::quote, ab); }
    std::size_t Frage(std::size_t ab) noexcept { return Naechstes(&Zeichenmasken::frage, ab); }

private:
    static constexpr std::size_t Bloecke = (FeldFenster + 1 + 63) / 64;

    std::size_t Naechstes(std::uint64_t Zeichenmasken::*art, std::size_t ab) noexcept {
        for (std::size_t block = ab / 64; block * 64 < zeile_.size(); ++block) {
            if (block == gebildet_) Bilden();
            std::uint64_t rest = masken_[block].*art;
            if (block == ab / 64) rest &= ~std::uint64_t{0} << (ab % 64);
            if (rest != 0) return block * 64 + static_cast<std::size_t>(std::countr_zero(rest));
        }
        return npos;
    }

    // The next block; its end may lie in the padding behind the line, whose
    // bytes are not part of it.
    void Bilden() noexcept {
        const std::size_t anfang = gebildet_ * 64;
        Zeichenmasken m = ZeichenMasken(zeile_.data() + anfang);
        const std::size_t gueltig = zeile_.size() - anfang;
        if (gueltig < 64) {
            const std::uint64_t maske = (std::uint64_t{1} << gueltig) - 1;
            m.leer &= maske;
            m.quote &= maske;
            m.frage &= maske;
        }
        masken_[gebildet_++] = m;
    }

    std::string_view zeile_;
    std::size_t gebildet_ = 0;
    Zeichenmasken masken_[Bloecke];
};

static_assert(ZeilenPolster >= 64, "a block of marks may reach 63 bytes past the line's end");

}  // namespace

Anfrage ZeileZerlegen(GepolsterteZeile gepolstert) noexcept {
    // The reader's line starts at the mark of the first step and is at most
    // FeldFenster bytes longer, so every later window reaches the line's end.
    const std::string_view zeile = gepolstert.Text();
    Marken m(zeile);

    const std::size_t quote = m.Quote(0);
    std::size_t rest = quote == npos ? 0 : quote + 1;

    const std::size_t methodeEnde = m.Leer(rest);
    if (methodeEnde != npos) rest = methodeEnde + 1;

    Anfrage anfrage;
    const std::size_t adresseEnde = m.Leer(rest);
    if (adresseEnde != npos) anfrage.Adresse = zeile.substr(rest, std::min(m.Frage(rest), adresseEnde) - rest);

    const std::size_t anfrageEnde = m.Quote(rest);
    rest = std::min(zeile.size(), anfrageEnde == npos ? rest + 1 : anfrageEnde + 2);

    const std::size_t statusEnde = m.Leer(rest);
    if (statusEnde != npos) rest = statusEnde + 1;

    const std::size_t groesseEnde = m.Leer(rest);
    if (groesseEnde != npos) anfrage.Groesse = ZahlLesen(zeile.substr(rest, groesseEnde + 1 - rest));
    return anfrage;
}
