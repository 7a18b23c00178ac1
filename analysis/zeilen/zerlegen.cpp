#include "zerlegen.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "bytequelle.h"
#include "bytesuche.h"
#include "feldformen.h"
#include "feldschnitt.h"
#include "zahltext.h"

namespace {

constexpr auto npos = std::string_view::npos;


// Where a line's storage may be read past its end, one pass of vector
// compares marks every space, quote and question mark of 64 bytes at a time,
// and each step of the cut is a bit search. The usual request, status and size
// lie within the first 64 bytes from the quote; the next 64 are looked at only
// when needed.
class Marken {
public:
    explicit Marken(std::string_view zeile) noexcept : zeile_(zeile) { Bilden(0); }

    // The first mark at or after ab and before bis, within the first 128
    // bytes, or npos.
    std::size_t Leer(std::size_t ab) noexcept { return Naechstes(leer_, ab, 128); }
    std::size_t Quote(std::size_t ab) noexcept { return Naechstes(quote_, ab, 128); }
    std::size_t Frage(std::size_t ab, std::size_t bis) noexcept { return Naechstes(frage_, ab, bis); }

    // A mark not found is surely absent only where the masks saw the whole line.
    bool Ganz() const noexcept { return zeile_.size() <= 128; }

private:
    void Bilden(int haelfte) noexcept {
        Zeichenmasken m = ZeichenmaskenBilden(zeile_.data() + 64 * haelfte);
        // bytes past the line's end are not part of it
        std::size_t gueltig = zeile_.size() - std::min(zeile_.size(), std::size_t{64} * static_cast<std::size_t>(haelfte));
        std::uint64_t maske = gueltig >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << gueltig) - 1;
        leer_[haelfte] = m.leer & maske;
        quote_[haelfte] = m.quote & maske;
        frage_[haelfte] = m.frage & maske;
        gebildet_ = haelfte + 1;
    }

    std::size_t Naechstes(const std::uint64_t* maske, std::size_t ab, std::size_t bis) noexcept {
        std::size_t stelle = npos;
        if (ab < 64) {
            const std::uint64_t rest = maske[0] >> ab;
            if (rest != 0) stelle = ab + static_cast<std::size_t>(std::countr_zero(rest));
            ab = 64;
        }
        if (stelle == npos && ab < std::min<std::size_t>(bis, 128) && zeile_.size() > 64) {
            if (gebildet_ < 2) Bilden(1);
            const std::uint64_t rest = maske[1] >> (ab - 64);
            if (rest != 0) stelle = ab + static_cast<std::size_t>(std::countr_zero(rest));
        }
        return stelle < bis ? stelle : npos;
    }

    std::string_view zeile_;
    std::uint64_t leer_[2] = {}, quote_[2] = {}, frage_[2] = {};
    int gebildet_ = 0;
};

// A whole field against its form.
template <int feld>
bool SquidFeldGueltig(std::string_view text) noexcept {
    int z = 0;
    return FormWeiter<feld>(z, text.data(), text.data() + text.size()) && FormGanz(feld, z);
}

// A whole line without a quote, cut as a line of Squid's native log in one
// pass over its first seven fields. False where it is no such line.
bool SquidzeileGanz(std::string_view zeile, Marken& m, Anfrage& anfrage) noexcept {
    const char* const anfang = zeile.data();
    const char* const ende = anfang + zeile.size();
    std::size_t p = 0;
    // The next of the first six fields; empty where no seventh could follow.
    // (Inlined by force: left to itself the compiler calls it, at a cost
    // the Squid benchmark shows.)
    auto naechstes = [&]() __attribute__((always_inline)) {
        while (p != zeile.size() && zeile[p] == ' ') ++p;
        std::size_t feldEnde = m.Leer(p);
        if (feldEnde == npos)
            feldEnde = m.Ganz() ? zeile.size()
                                : static_cast<std::size_t>(Finde(anfang + std::max<std::size_t>(p, 128), ende, ' ') - anfang);
        if (feldEnde == zeile.size()) return std::string_view();
        const std::string_view text = zeile.substr(p, feldEnde - p);
        p = feldEnde;
        return text;
    };
    std::string_view feld = naechstes();
    if (feld.empty() || !SquidFeldGueltig<1>(feld)) return false;
    feld = naechstes();
    if (feld.empty() || !SquidFeldGueltig<2>(feld)) return false;
    const std::string_view client = naechstes();
    if (client.empty()) return false;
    feld = naechstes();
    if (feld.empty() || !SquidFeldGueltig<4>(feld)) return false;
    const std::string_view groesse = naechstes();
    if (groesse.empty() || !SquidFeldGueltig<5>(groesse)) return false;
    if (naechstes().empty()) return false;

    while (p != zeile.size() && zeile[p] == ' ') ++p;
    if (p == zeile.size()) return false;
    std::size_t adresseEnde = std::min(m.Leer(p), m.Frage(p, 128));
    if (adresseEnde == npos)
        adresseEnde = m.Ganz() ? zeile.size()
                               : static_cast<std::size_t>(ErstesVon(anfang + std::max<std::size_t>(p, 128), ende, ' ', '?') - anfang);
    anfrage.Adresse = zeile.substr(p, std::min(adresseEnde - p, AdresseHoechstens));
    anfrage.Groesse = ZahlLesen(groesse);
    anfrage.Client = client.substr(0, ClientHoechstens);
    anfrage.Erkannt = true;
    anfrage.Squid = true;
    return true;
}

}  // namespace

static_assert(ZeilenPolster >= 64, "the masks read 64 bytes from a block's start");

namespace {

// A whole line the long way, as one piece.
Anfrage Langsam(std::string_view zeile) noexcept {
    Feldschnitt schnitt;
    return schnitt.Letztes(zeile);
}

// The request of a line from its first quote on (at its start), found by the
// masks in the usual case, into anfrage (as it comes, empty). (Filled in
// place: a second Anfrage returned and copied cost store-forwarding stalls
// on every line.)
void AbQuote(std::string_view zeile, Marken& m, Anfrage& anfrage) noexcept {
    std::size_t rest = 1;

    const std::size_t methodeEnde = m.Leer(rest);
    if (methodeEnde == npos) {
        if (!m.Ganz()) anfrage = Langsam(zeile);
        return;
    }
    rest = methodeEnde + 1;

    const std::size_t adresseEnde = m.Leer(rest);
    const std::size_t anfrageEnde = m.Quote(rest);
    if ((adresseEnde == npos || anfrageEnde == npos) && !m.Ganz()) {
        anfrage = Langsam(zeile);
        return;
    }

    if (adresseEnde != npos) {
        anfrage.Adresse = {zeile.data() + rest, std::min(m.Frage(rest, adresseEnde), adresseEnde) - rest};
        // a method's first and last bytes are enough to tell "-" and binary data from it
        anfrage.Erkannt = !anfrage.Adresse.empty() && methodeEnde > 1 && IstBuchstabe(zeile[1]) &&
                          IstBuchstabe(zeile[methodeEnde - 1]);
    }

    rest = std::min(zeile.size(), anfrageEnde == npos ? rest + 1 : anfrageEnde + 2);
    const std::size_t statusEnde = m.Leer(rest);
    if (statusEnde == npos) {
        if (!m.Ganz()) anfrage = Langsam(zeile);
        return;
    }
    rest = statusEnde + 1;

    // A size field whose closing space lies beyond the masks reads the same
    // from the rest of the line: reading stops at that space at the latest.
    // One that begins past the masks may be that space alone, which ZahlLesen
    // would skip as a leading one.
    std::size_t groesseEnde = m.Leer(rest);
    if (groesseEnde == npos && rest < zeile.size() && zeile[rest] == ' ') groesseEnde = rest;
    anfrage.Groesse = ZahlLesen({zeile.data() + rest, (groesseEnde == npos ? zeile.size() : groesseEnde + 1) - rest});
}

}  // namespace

Anfrage ZeileZerlegen(const GepolsterteZeile& gepolstert) noexcept {
    // one Anfrage, returned from every path, is made right where the caller wants it
    Anfrage anfrage;
    if (gepolstert.geschnitten_ != nullptr) {
        anfrage = *gepolstert.geschnitten_;
        return anfrage;
    }
    const std::string_view zeile = gepolstert.Text();
    Marken m(zeile);

    // The reader hands a line out from its first quote on: one that does not
    // begin with a quote has none, and may be a Squid line.
    if (m.Quote(0) != npos) {
        AbQuote(zeile, m, anfrage);
    } else {
        if (SquidzeileGanz(zeile, m, anfrage)) return anfrage;
        anfrage = Langsam(zeile);
    }
    anfrage.Client = gepolstert.client_;
    return anfrage;
}
