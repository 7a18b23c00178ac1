#include "zerlegen.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "bytequelle.h"
#include "bytesuche.h"
#include "zahltext.h"

namespace {

constexpr auto npos = std::string_view::npos;

const char* Finde(const char* p, const char* ende, char c) noexcept {
    const void* treffer = p == ende ? nullptr : std::memchr(p, c, static_cast<std::size_t>(ende - p));
    return treffer != nullptr ? static_cast<const char*>(treffer) : ende;
}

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
        Zeichenmasken m = ZeichenMasken(zeile_.data() + 64 * haelfte);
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

bool IstZiffer(char c) noexcept { return static_cast<unsigned char>(c - '0') < 10; }
bool IstBuchstabe(char c) noexcept {
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || c == '_';
}
const char* ZiffernEnde(const char* p, const char* ende) noexcept {
    while (p != ende && IstZiffer(*p)) ++p;
    return p;
}
const char* BuchstabenEnde(const char* p, const char* ende) noexcept {
    while (p != ende && IstBuchstabe(*p)) ++p;
    return p;
}

// The forms of a Squid line's checked fields, the one place they are written
// down: time "digits.digits", elapsed "digits" after an optional minus,
// result "letters/digits", size "digits". Checked byte by byte, so a field
// may come in parts: z tells how far the bytes so far match the form (0:
// none yet) and carries over to the field's next bytes; false once they
// break it. Runs of digits and letters are taken whole.
template <int feld>
inline bool FormWeiter(int& z, const char* p, const char* ende) noexcept {
    const char* lauf;
    if constexpr (feld == 1) {  // 1 digits, 2 the point, 3 digits after it
        while (p != ende) {
            if ((lauf = ZiffernEnde(p, ende)) != p) {
                if (z == 0 || z == 2) ++z;
                p = lauf;
            } else if (*p == '.' && z == 1) {
                z = 2;
                ++p;
            } else {
                return false;
            }
        }
    } else if constexpr (feld == 2) {  // 1 the minus, 2 digits
        if (p != ende && *p == '-' && z == 0) {
            z = 1;
            ++p;
        }
        if ((lauf = ZiffernEnde(p, ende)) != p) z = 2;
        return lauf == ende;
    } else if constexpr (feld == 4) {  // 1 letters, 2 the slash, 3 digits
        while (p != ende) {
            if (z <= 1 && (lauf = BuchstabenEnde(p, ende)) != p) {
                z = 1;
                p = lauf;
            } else if (*p == '/' && z == 1) {
                z = 2;
                ++p;
            } else if (z >= 2 && (lauf = ZiffernEnde(p, ende)) != p) {
                z = 3;
                p = lauf;
            } else {
                return false;
            }
        }
    } else if constexpr (feld == 5) {  // 1 digits
        if (p != ende) z = 1;
        return ZiffernEnde(p, ende) == ende;
    }
    return true;
}

// Whether a field that reached z is whole; a field without a form always is.
constexpr bool FormGanz(int feld, int z) noexcept {
    switch (feld) {
        case 1: return z == 3;
        case 2: return z == 2;
        case 4: return z == 3;
        case 5: return z == 1;
        default: return true;
    }
}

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
    anfrage.Squid = true;
    return true;
}

}  // namespace

bool SquidFeldform::Weiter(const char* p, const char* ende) noexcept {
    switch (feld_) {
        case 1: return FormWeiter<1>(zustand_, p, ende);
        case 2: return FormWeiter<2>(zustand_, p, ende);
        case 4: return FormWeiter<4>(zustand_, p, ende);
        case 5: return FormWeiter<5>(zustand_, p, ende);
        default: return true;
    }
}

bool SquidFeldform::Ganz() const noexcept { return FormGanz(feld_, zustand_); }

static_assert(ZeilenPolster >= 64, "the masks read 64 bytes from a block's start");

namespace {

// A whole line the long way, as one piece.
Anfrage Langsam(std::string_view zeile) noexcept {
    Feldschnitt schnitt;
    return schnitt.Letztes(zeile);
}

// The request of a line from its first quote on (at its start), found by the
// masks in the usual case.
Anfrage AbQuote(std::string_view zeile, Marken& m) noexcept {
    std::size_t rest = 1;

    const std::size_t methodeEnde = m.Leer(rest);
    if (methodeEnde == npos) return m.Ganz() ? Anfrage{} : Langsam(zeile);
    rest = methodeEnde + 1;

    const std::size_t adresseEnde = m.Leer(rest);
    const std::size_t anfrageEnde = m.Quote(rest);
    if ((adresseEnde == npos || anfrageEnde == npos) && !m.Ganz()) return Langsam(zeile);

    Anfrage anfrage;
    if (adresseEnde != npos) anfrage.Adresse = {zeile.data() + rest, std::min(m.Frage(rest, adresseEnde), adresseEnde) - rest};

    rest = std::min(zeile.size(), anfrageEnde == npos ? rest + 1 : anfrageEnde + 2);
    const std::size_t statusEnde = m.Leer(rest);
    if (statusEnde == npos && !m.Ganz()) return Langsam(zeile);
    if (statusEnde == npos) return anfrage;
    rest = statusEnde + 1;

    // A size field whose closing space lies beyond the masks reads the same
    // from the rest of the line: reading stops at that space at the latest.
    const std::size_t groesseEnde = m.Leer(rest);
    anfrage.Groesse = ZahlLesen({zeile.data() + rest, (groesseEnde == npos ? zeile.size() : groesseEnde + 1) - rest});
    return anfrage;
}

}  // namespace

Anfrage ZeileZerlegen(const GepolsterteZeile& gepolstert) noexcept {
    if (gepolstert.geschnitten_ != nullptr) return *gepolstert.geschnitten_;
    const std::string_view zeile = gepolstert.Text();
    Marken m(zeile);

    // The reader hands a line out from its first quote on: one that does not
    // begin with a quote has none, and may be a Squid line.
    const bool mitQuote = m.Quote(0) != npos;
    if (!mitQuote) {
        if (Anfrage squid; SquidzeileGanz(zeile, m, squid)) return squid;
    }
    Anfrage anfrage = mitQuote ? AbQuote(zeile, m) : Langsam(zeile);
    anfrage.Client = gepolstert.client_;
    return anfrage;
}

// ---------------------------------------------------------------- pieces

template <std::size_t Platz, bool Zahl>
void Feldschnitt::Erfassung<Platz, Zahl>::Beginnen(const char* p) noexcept {
    stand_ = Stand::Laeuft;
    anfang_ = p;
    kopiert_ = false;
    laenge_ = 0;
    ziffernanfang_ = true;
    nullen_ = 0;
}

template <std::size_t Platz, bool Zahl>
void Feldschnitt::Erfassung<Platz, Zahl>::Stueckanfang(const char* p) noexcept {
    if (stand_ == Stand::Laeuft) anfang_ = p;
}

template <std::size_t Platz, bool Zahl>
void Feldschnitt::Erfassung<Platz, Zahl>::Beenden(const char* p) noexcept {
    if (stand_ != Stand::Laeuft) return;
    stand_ = Stand::Fertig;
    if (kopiert_) {
        Anhaengen(std::string_view(anfang_, static_cast<std::size_t>(p - anfang_)));
        ergebnis_ = std::string_view(kopie_, laenge_);
    } else {
        ergebnis_ = std::string_view(anfang_, std::min(static_cast<std::size_t>(p - anfang_), Zahl ? npos : Platz));
    }
}

template <std::size_t Platz, bool Zahl>
void Feldschnitt::Erfassung<Platz, Zahl>::Stueckende(const char* ende) noexcept {
    if (stand_ == Stand::Laeuft) {
        Anhaengen(std::string_view(anfang_, static_cast<std::size_t>(ende - anfang_)));
        kopiert_ = true;
    } else if (stand_ == Stand::Fertig && !kopiert_) {
        Anhaengen(ergebnis_);
        kopiert_ = true;
        ergebnis_ = std::string_view(kopie_, laenge_);
    }
}

template <std::size_t Platz, bool Zahl>
void Feldschnitt::Erfassung<Platz, Zahl>::Anhaengen(std::string_view teil) noexcept {
    if constexpr (!Zahl) {
        const std::size_t n = std::min(teil.size(), Platz - laenge_);
        if (n != 0) std::memcpy(kopie_ + laenge_, teil.data(), n);
        laenge_ += n;
    } else {
        // ZahlLesen reads the same from this copy: leading zeros beyond two
        // change no value and keep "00x" from becoming a hexadecimal "0x";
        // reading always stops well within Platz bytes (prefix, two zeros,
        // then at most 20 digits before the bound), so what is cut off behind
        // them cannot matter.
        for (char c : teil) {
            if (laenge_ == Platz) return;
            if (ziffernanfang_ && c == '0') {
                if (nullen_ == 2) continue;
                ++nullen_;
            } else {
                const bool praefix = (laenge_ == 0 && (c == '-' || c == '+' || c == '$' || c == 'x' || c == 'X')) ||
                                     (laenge_ == 1 && kopie_[0] == '0' && (c == 'x' || c == 'X'));
                ziffernanfang_ = praefix;
                nullen_ = 0;
            }
            kopie_[laenge_++] = c;
        }
    }
}

// ---------------------------------------------------------------- the steps

void Feldschnitt::Schritte::Neu() noexcept {
    methodeGedroppt_ = false;
    adresse_.Verwerfen();
    groesse_.Verwerfen();
}

void Feldschnitt::Schritte::Weiter(const char* p, const char* ende) noexcept {
    adresse_.Stueckanfang(p);
    groesse_.Stueckanfang(p);
    if (!methodeGedroppt_) {
        p = Finde(p, ende, ' ');
        if (p == ende) return;
        ++p;
        methodeGedroppt_ = true;
        adresseStand_ = Adressstand::Erfassen;
        adresse_.Beginnen(p);
        quoteGefunden_ = false;
        RestNeu();
    }
    AdresseWeiter(p, ende);
    if (!quoteGefunden_) {
        const char* quote = Finde(p, ende, '"');
        if (quote != ende) {
            quoteGefunden_ = true;
            RestNeu();
            p = quote + 1;
        }
    }
    RestWeiter(p, ende);
}

void Feldschnitt::Schritte::AdresseWeiter(const char* p, const char* ende) noexcept {
    if (adresseStand_ == Adressstand::Erfassen) {
        p = ErstesVon(p, ende, ' ', '?');
        if (p == ende) return;
        adresse_.Beenden(p);
        adresseStand_ = *p == ' ' ? Adressstand::Fertig : Adressstand::BisLeer;
        ++p;
    }
    // the address counts only where a space ends it
    if (adresseStand_ == Adressstand::BisLeer && Finde(p, ende, ' ') != ende) adresseStand_ = Adressstand::Fertig;
}

void Feldschnitt::Schritte::RestNeu() noexcept {
    ueberspringen_ = true;
    rest_ = Reststand::Status;
    groesse_.Verwerfen();
}

void Feldschnitt::Schritte::RestWeiter(const char* p, const char* ende) noexcept {
    if (p == ende) return;
    if (ueberspringen_) {
        ++p;
        ueberspringen_ = false;
    }
    if (rest_ == Reststand::Status) {
        p = Finde(p, ende, ' ');
        if (p == ende) return;
        ++p;
        rest_ = Reststand::Groesse;
        groesse_.Beginnen(p);
    }
    if (rest_ == Reststand::Groesse) {
        p = Finde(p, ende, ' ');
        if (p == ende) return;
        groesse_.Beenden(p + 1);
        rest_ = Reststand::Fertig;
    }
}

void Feldschnitt::Schritte::Stueckende(const char* ende) noexcept {
    adresse_.Stueckende(ende);
    groesse_.Stueckende(ende);
}

Anfrage Feldschnitt::Schritte::Ende(const char* ende) noexcept {
    Anfrage anfrage;
    if (!methodeGedroppt_) return anfrage;
    if (adresseStand_ == Adressstand::Fertig) anfrage.Adresse = adresse_.Ergebnis();
    // a size that ends the line counts once a status was dropped before it
    if (rest_ == Reststand::Groesse) {
        groesse_.Beenden(ende);
        rest_ = Reststand::Fertig;
    }
    if (rest_ == Reststand::Fertig) anfrage.Groesse = ZahlLesen(groesse_.Ergebnis());
    return anfrage;
}

// ---------------------------------------------------------------- Squid lines

void Feldschnitt::Squidzeile::Neu() noexcept {
    feld_ = 0;
    imFeld_ = false;
    verworfen_ = false;
    fertig_ = false;
    adresse_.Verwerfen();
    groesse_.Verwerfen();
    client_.Verwerfen();
}

void Feldschnitt::Squidzeile::Weiter(const char* p, const char* ende) noexcept {
    adresse_.Stueckanfang(p);
    groesse_.Stueckanfang(p);
    client_.Stueckanfang(p);
    while (p != ende && !verworfen_ && !fertig_) {
        if (!imFeld_) {
            while (p != ende && *p == ' ') ++p;
            if (p == ende) return;
            ++feld_;
            imFeld_ = true;
            form_.Neu(feld_);
            if (feld_ == 3) client_.Beginnen(p);
            if (feld_ == 5) groesse_.Beginnen(p);
            if (feld_ == 7) adresse_.Beginnen(p);
        }
        switch (feld_) {
            case 3:
            case 6:
                p = Finde(p, ende, ' ');
                break;
            case 7:
                // nothing after the address matters
                p = ErstesVon(p, ende, ' ', '?');
                if (p == ende) return;
                adresse_.Beenden(p);
                fertig_ = true;
                return;
            default: {
                const char* feldende = Finde(p, ende, ' ');
                if (!form_.Weiter(p, feldende)) {
                    verworfen_ = true;
                    return;
                }
                p = feldende;
                break;
            }
        }
        if (p == ende) return;
        if (!form_.Ganz()) {
            verworfen_ = true;
            return;
        }
        if (feld_ == 3) client_.Beenden(p);
        if (feld_ == 5) groesse_.Beenden(p);
        imFeld_ = false;
    }
}

void Feldschnitt::Squidzeile::Stueckende(const char* ende) noexcept {
    adresse_.Stueckende(ende);
    groesse_.Stueckende(ende);
    client_.Stueckende(ende);
}

Anfrage Feldschnitt::Squidzeile::Ende(const char* ende) noexcept {
    adresse_.Beenden(ende);
    return Anfrage{adresse_.Ergebnis(), ZahlLesen(groesse_.Ergebnis()), client_.Ergebnis(), true};
}

// ---------------------------------------------------------------- the line

void Feldschnitt::Teil(const char* p, const char* ende, bool letztes) noexcept {
    if (beendet_) {
        beendet_ = false;
        quoteGesehen_ = false;
        schritte_.Neu();
        squid_.Neu();
    }
    if (!fortsetzung_) client_.Beginnen(p);
    client_.Stueckanfang(p);
    if (client_.Laeuft()) {
        const char* clientEnde = ErstesVon(p, ende, ' ', '"');
        if (clientEnde != ende) client_.Beenden(clientEnde);
    }
    if (!quoteGesehen_) {
        const char* quote = Finde(p, ende, '"');
        if (quote == ende) {
            squid_.Weiter(p, ende);
            // a Squid line seen whole needs no steps
            if (!letztes || fortsetzung_ || !squid_.Erkannt()) schritte_.Weiter(p, ende);
            return;
        }
        // no Squid line, and the cut starts over after this quote
        quoteGesehen_ = true;
        schritte_.Neu();
        p = quote + 1;
    }
    schritte_.Weiter(p, ende);
}

void Feldschnitt::Weiter(std::string_view stueck) noexcept {
    const char* ende = stueck.data() + stueck.size();
    Teil(stueck.data(), ende, false);
    fortsetzung_ = true;
    schritte_.Stueckende(ende);
    if (!quoteGesehen_) squid_.Stueckende(ende);
    client_.Stueckende(ende);
}

Anfrage Feldschnitt::Letztes(std::string_view stueck) noexcept {
    const char* ende = stueck.data() + stueck.size();
    Teil(stueck.data(), ende, true);
    beendet_ = true;
    fortsetzung_ = false;
    if (!quoteGesehen_ && squid_.Erkannt()) return squid_.Ende(ende);
    Anfrage anfrage = schritte_.Ende(ende);
    client_.Beenden(ende);
    anfrage.Client = client_.Ergebnis();
    return anfrage;
}
