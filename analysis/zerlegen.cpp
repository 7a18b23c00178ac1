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
    explicit Marken(std::string_view zeile) noexcept : zeile_(zeile) { Bilden(); }

    // The first mark at or after ab (and before bis), or npos.
    std::size_t Leer(std::size_t ab) noexcept { return Naechstes(leer_, ab, zeile_.size()); }
    std::size_t Quote(std::size_t ab) noexcept { return Naechstes(quote_, ab, zeile_.size()); }
    std::size_t Frage(std::size_t ab, std::size_t bis) noexcept { return Naechstes(frage_, ab, bis); }

private:
    static constexpr std::size_t Bloecke = (FeldFenster + 1 + 63) / 64;

    std::size_t Naechstes(const std::uint64_t* maske, std::size_t ab, std::size_t bis) noexcept {
        if (ab < 64) {
            const std::uint64_t rest = maske[0] >> ab;
            if (rest != 0) return ab + static_cast<std::size_t>(std::countr_zero(rest));
            ab = 64;
        }
        if (bis <= ab) return npos;
        if (ab < 128) {
            if (gebildet_ < 2) Bilden();
            const std::uint64_t rest = maske[1] >> (ab - 64);
            if (rest != 0) return ab + static_cast<std::size_t>(std::countr_zero(rest));
            ab = 128;
        }
        return bis <= ab ? npos : Weiter(maske, ab, bis);
    }

    // Rarely needed: a mark more than 128 bytes into the line.
    [[gnu::noinline]] std::size_t Weiter(const std::uint64_t* maske, std::size_t ab, std::size_t bis) noexcept {
        for (std::size_t block = ab / 64; block * 64 < bis; ++block) {
            while (block >= gebildet_) Bilden();
            std::uint64_t rest = maske[block];
            if (block == ab / 64) rest &= ~std::uint64_t{0} << (ab % 64);
            if (rest != 0) return block * 64 + static_cast<std::size_t>(std::countr_zero(rest));
        }
        return npos;
    }

    // The next block; its end may lie in the padding behind the line, whose
    // bytes are not part of it.
    void Bilden() noexcept {
        const std::size_t anfang = gebildet_ * 64;
        const Zeichenmasken m = ZeichenMasken(zeile_.data() + anfang);
        const std::size_t gueltig = zeile_.size() - std::min(zeile_.size(), anfang);
        const std::uint64_t maske = gueltig >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << gueltig) - 1;
        leer_[gebildet_] = m.leer & maske;
        quote_[gebildet_] = m.quote & maske;
        frage_[gebildet_] = m.frage & maske;
        ++gebildet_;
    }

    std::string_view zeile_;
    std::size_t gebildet_ = 0;
    std::uint64_t leer_[Bloecke], quote_[Bloecke], frage_[Bloecke];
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
    if (adresseEnde != npos) anfrage.Adresse = {zeile.data() + rest, std::min(m.Frage(rest, adresseEnde), adresseEnde) - rest};

    const std::size_t anfrageEnde = m.Quote(rest);
    rest = std::min(zeile.size(), anfrageEnde == npos ? rest + 1 : anfrageEnde + 2);

    const std::size_t statusEnde = m.Leer(rest);
    if (statusEnde != npos) rest = statusEnde + 1;

    const std::size_t groesseEnde = m.Leer(rest);
    if (groesseEnde != npos) anfrage.Groesse = ZahlLesen({zeile.data() + rest, groesseEnde + 1 - rest});
    return anfrage;
}
