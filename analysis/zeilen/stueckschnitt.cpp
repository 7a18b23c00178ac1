#include "stueckschnitt.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "bytequelle.h"
#include "bytesuche.h"
#include "feldformen.h"
#include "logleser.h"
#include "zahltext.h"

namespace {

// What one walk over a piece reads and writes.
struct Gang {
    const char* text;
    std::size_t laenge;
    Stueckmarken marken;
    std::int64_t grenze;
    std::int64_t* groessen;
    std::uint8_t* erkannt;
    std::vector<Stueckschnitt::Sonderzeile>& sonderzeilen;
};

// The marks from p on, at least 57 of them: the word at p's byte of the
// marks, shifted by p's place in that byte. (The marks are little-endian
// words, so their bytes lie in order.)
[[gnu::always_inline]] inline std::uint64_t Fenster(const std::uint64_t* marken, std::size_t p) noexcept {
    std::uint64_t wort;
    std::memcpy(&wort, reinterpret_cast<const unsigned char*>(marken) + p / 8, sizeof wort);
    return wort >> (p % 8);
}

// Where the window from p ends: the first place it does not cover.
[[gnu::always_inline]] inline std::size_t FensterEnde(std::size_t p) noexcept { return (p & ~std::size_t{7}) + 64; }

// The first mark at or after p and before bis, or bis, when the window from
// p holds none, so that it lies beyond the marks the window covered.
[[gnu::noinline]] std::size_t WeiterWeg(const std::uint64_t* marken, std::size_t p, std::size_t bis) noexcept {
    const std::size_t ab = FensterEnde(p);
    if (ab >= bis) return bis;
    std::size_t block = ab / 64;
    std::uint64_t rest = marken[block] & (~std::uint64_t{0} << (ab % 64));
    while (rest == 0) {
        if (64 * ++block >= bis) return bis;
        rest = marken[block];
    }
    return std::min(bis, 64 * block + static_cast<std::size_t>(std::countr_zero(rest)));
}

// The first mark at or after p, or from bis on, where it lies past bis:
// the walk asks only within a line.
[[gnu::always_inline]] inline std::size_t Naechste(const std::uint64_t* marken, std::size_t p,
                                                   std::size_t bis) noexcept {
    const std::uint64_t fenster = Fenster(marken, p);
    if (fenster != 0) [[likely]]
        return p + static_cast<std::size_t>(std::countr_zero(fenster));
    return WeiterWeg(marken, p, bis);
}

// The second mark at or after p, given the first, where that lies before
// ende; the first otherwise.
[[gnu::noinline]] std::size_t ZweiteWeiterWeg(const std::uint64_t* marken, std::size_t erste, std::size_t ende) noexcept {
    return erste < ende ? Naechste(marken, erste + 1, ende) : erste;
}

// The first two marks at or after p, the second where the first lies before ende.
[[gnu::always_inline]] inline void ZweiNaechste(const std::uint64_t* marken, std::size_t p, std::size_t ende,
                                                std::size_t& erste, std::size_t& zweite) noexcept {
    const std::uint64_t fenster = Fenster(marken, p);
    erste = p + static_cast<std::size_t>(std::countr_zero(fenster));
    zweite = p + static_cast<std::size_t>(std::countr_zero(fenster & (fenster - 1)));
    if ((fenster & (fenster - 1)) == 0) [[unlikely]] {
        if (fenster == 0) erste = WeiterWeg(marken, p, ende);
        zweite = ZweiteWeiterWeg(marken, erste, ende);
    }
}

// A size field of one to eight plain digits as a word of eight digits,
// '0's in front; 0 for any other field, which ZahlLesen reads.
[[gnu::always_inline]] inline std::uint64_t AchtZiffern(const char* p, std::size_t laenge) noexcept {
    if constexpr (std::endian::native != std::endian::little) return 0;
    if (laenge - 1 >= 8) return 0;
    std::uint64_t wort;
    std::memcpy(&wort, p, 8);
    // the digits moved to the top, '0's in front of them
    const auto frei = static_cast<unsigned>(8 * (8 - laenge));
    constexpr std::uint64_t Nullen = 0x3030303030303030;
    if (frei != 0) wort = (wort << frei) | (Nullen >> (64 - frei));
    constexpr std::uint64_t Oben = 0xF0F0F0F0F0F0F0F0;
    if ((wort & Oben) != Nullen || ((wort + 0x0606060606060606) & Oben) != Nullen) return 0;
    return wort;
}

// Such a word's value: pairs, fours, then all eight digits, each step one
// multiplication.
[[gnu::always_inline]] inline std::int64_t AchtZiffernWert(std::uint64_t wort) noexcept {
    wort = ((wort & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
    wort = ((wort & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    return static_cast<std::int64_t>(((wort & 0x0000FFFF0000FFFF) * 42949672960001) >> 32);
}

// The rarer ways, kept out of the walk's loop so its own values stay in registers.
[[gnu::noinline]] std::int64_t ZahlLesenAbseits(const char* p, std::size_t laenge) noexcept {
    return ZahlLesen({p, laenge});
}
[[gnu::noinline]] void Merken(std::vector<Stueckschnitt::Sonderzeile>& sonderzeilen, std::uint32_t nummer,
                              std::size_t anfang, std::size_t ende, std::size_t quote) noexcept {
    // (never grows: the room was made before the walk)
    sonderzeilen.push_back({nummer, static_cast<std::uint32_t>(anfang), static_cast<std::uint32_t>(ende),
                            static_cast<std::uint32_t>(quote)});
}

// What the walk's first pass leaves in a line's erkannt for the second,
// beside what it leaves in its groessen.
namespace befund {
constexpr std::uint8_t MitAnfrage = 1;
constexpr std::uint8_t Ziffern = 2;  // groessen holds the size field's AchtZiffern, else the size
constexpr std::uint8_t Sonder = 4;   // a Sonderzeile already
}  // namespace befund

// What the second pass sums up, in locals of its loop.
struct Lauf {
    std::int64_t summe = 0, ohneAnfrage = 0;
    bool negativ = false;
};

// Where the line after the break at ende begins.
[[gnu::always_inline]] inline std::size_t NaechsterAnfang(const char* d, std::size_t ende, std::size_t laenge) noexcept {
    std::size_t anfang = ende + 1;
    if (d[ende] == bytesuche::CR && anfang < laenge && d[anfang] == bytesuche::LF) ++anfang;
    return anfang;
}

// Where line nummer begins, by the breaks listed before it.
[[gnu::always_inline]] inline std::size_t ZeilenAnfang(const char* d, const std::uint32_t* enden, std::uint32_t nummer,
                                                       std::size_t laenge) noexcept {
    return nummer == 0 ? 0 : NaechsterAnfang(d, enden[nummer - 1], laenge);
}

// The first pass over the marked piece: each line's fields found by the
// marks, a chain of searches each waiting for the one before, its size left
// as the field's digits where they are plain. Lines without a quote become
// Sonderzeilen here. The number of lines.
[[gnu::always_inline]] inline std::uint32_t FelderSuchen(const Gang& gang) noexcept {
    const char* const d = gang.text;
    const std::size_t laenge = gang.laenge;
    const std::uint64_t* const quotes = gang.marken.quote;
    const std::uint64_t* const leer = gang.marken.leer;
    const std::uint32_t* const enden = gang.marken.enden;
    // in locals: the stores of a line's flag, a byte, might otherwise alias
    // gang, which the compiler would then load again for every line
    std::int64_t* const groessen = gang.groessen;
    std::uint8_t* const erkannt = gang.erkannt;
    std::vector<Stueckschnitt::Sonderzeile>& sonderzeilen = gang.sonderzeilen;

    std::size_t anfang = 0;
    std::uint32_t n = 0;
    for (; anfang < laenge; ++n) {
        const std::size_t ende = enden[n];
        const std::size_t quote = Naechste(quotes, anfang, ende);
        if (quote >= ende) {
            // no quote: Squid's shape, or no request
            Merken(sonderzeilen, n, anfang, ende, ende);
            erkannt[n] = befund::Sonder;
        } else {
            // "METHOD address PROTOCOL" status size, from the quote on
            std::int64_t groesse = 0;
            std::uint8_t art = 0;
            std::size_t methodeEnde, adresseEnde;
            ZweiNaechste(leer, quote + 1, ende, methodeEnde, adresseEnde);
            if (methodeEnde < ende) {
                // The request ends at the first quote from the address on: in
                // the window after the first quote, or, where that window
                // holds none and reaches the address's end, in the one from
                // there. (Both are read for every line: which one holds it
                // turns on the address's length, which a branch would guess
                // wrong often.)
                const std::size_t adresse = methodeEnde + 1;
                const std::size_t versatz = adresse - (quote + 1);
                const std::uint64_t quotesDanach = versatz < 64 ? Fenster(quotes, quote + 1) >> versatz : 0;
                const std::size_t ab = std::min(adresseEnde, ende);
                const std::uint64_t quotesAb = Fenster(quotes, ab);
                std::size_t anfrageEnde = quotesDanach != 0 ? adresse + static_cast<std::size_t>(std::countr_zero(quotesDanach))
                                                            : ab + static_cast<std::size_t>(std::countr_zero(quotesAb));
                if (quotesDanach == 0 && (ab >= FensterEnde(quote + 1) || quotesAb == 0)) [[unlikely]]
                    anfrageEnde = Naechste(quotes, adresse, ende);
                // an address is there where a space ends it and a '?' does not begin it
                if (adresseEnde < ende && adresseEnde != adresse && d[adresse] != '?' && methodeEnde > quote + 1 &&
                    IstBuchstabe(d[quote + 1]) && IstBuchstabe(d[methodeEnde - 1]))
                    art = befund::MitAnfrage;
                const std::size_t status = std::min(ende, anfrageEnde < ende ? anfrageEnde + 2 : adresse + 1);
                std::size_t statusEnde, feldEnde;
                ZweiNaechste(leer, status, ende, statusEnde, feldEnde);
                if (statusEnde < ende) {
                    const std::size_t feld = statusEnde + 1;
                    const std::uint64_t ziffern = AchtZiffern(d + feld, std::min(feldEnde, ende) - feld);
                    if (ziffern != 0) [[likely]] {
                        groesse = static_cast<std::int64_t>(ziffern);
                        art |= befund::Ziffern;
                    } else {
                        // the size field runs up to and including its space
                        groesse = ZahlLesenAbseits(d + feld, (feldEnde < ende ? feldEnde + 1 : ende) - feld);
                    }
                }
            }
            groessen[n] = groesse;
            erkannt[n] = art;
        }
        anfang = NaechsterAnfang(d, ende, laenge);
    }
    return n;
}

// Line nummer, whose size is above the limit, a Sonderzeile.
[[gnu::noinline]] void UeberGrenzeMerken(const Gang& gang, std::uint32_t nummer) noexcept {
    const std::size_t anfang = ZeilenAnfang(gang.text, gang.marken.enden, nummer, gang.laenge);
    const std::size_t ende = gang.marken.enden[nummer];
    Merken(gang.sonderzeilen, nummer, anfang, ende, Naechste(gang.marken.quote, anfang, ende));
}

// The second pass's work on line k.
[[gnu::always_inline]] inline void Abschliessen(const Gang& gang, std::uint32_t k, Lauf& lauf) noexcept {
    const std::uint8_t art = gang.erkannt[k];
    if (art & befund::Sonder) [[unlikely]]
        return;
    const std::int64_t groesse =
        art & befund::Ziffern ? AchtZiffernWert(static_cast<std::uint64_t>(gang.groessen[k])) : gang.groessen[k];
    if (groesse > gang.grenze) [[unlikely]] {
        UeberGrenzeMerken(gang, k);
        return;
    }
    const bool mitAnfrage = (art & befund::MitAnfrage) != 0;
    gang.groessen[k] = groesse;
    gang.erkannt[k] = mitAnfrage ? 1 : 0;
    lauf.summe = Aufsummieren(lauf.summe, groesse);
    lauf.ohneAnfrage += mitAnfrage ? 0 : 1;
    lauf.negativ = lauf.negativ || groesse < 0;
}

// The lines above the limit come as Sonderzeilen after those without a
// quote; each in order, so they are merged.
void Einordnen(std::vector<Stueckschnitt::Sonderzeile>& sonderzeilen, std::size_t ohneQuote) noexcept {
    if (ohneQuote == 0 || ohneQuote == sonderzeilen.size()) return;
    std::inplace_merge(sonderzeilen.begin(), sonderzeilen.begin() + static_cast<std::ptrdiff_t>(ohneQuote), sonderzeilen.end(),
                       [](const Stueckschnitt::Sonderzeile& a, const Stueckschnitt::Sonderzeile& b) { return a.Nummer < b.Nummer; });
}

[[gnu::always_inline]] inline Stueckschnitt::Summen Ergebnis(std::uint32_t zeilen, const Lauf& lauf) noexcept {
    Stueckschnitt::Summen summen;
    summen.Zeilen = zeilen;
    summen.Summe = lauf.summe;
    summen.OhneAnfrage = lauf.ohneAnfrage;
    summen.Negativ = lauf.negativ;
    return summen;
}

// The walk: the fields found, then the sizes read and summed, each line on
// its own, so that the processor overlaps them and they do not lengthen the
// first pass's chain. The same for every processor; each way below compiles
// it with its own instructions.
[[gnu::always_inline]] inline Stueckschnitt::Summen Gehen(const Gang& gang) noexcept {
    const std::uint32_t zeilen = FelderSuchen(gang);
    Lauf lauf;
    const std::size_t ohneQuote = gang.sonderzeilen.size();
    for (std::uint32_t k = 0; k < zeilen; ++k) Abschliessen(gang, k, lauf);
    Einordnen(gang.sonderzeilen, ohneQuote);
    return Ergebnis(zeilen, lauf);
}

Stueckschnitt::Summen GehenAllgemein(const Gang& gang) noexcept { return Gehen(gang); }

#if defined(NETZKAMM_AVX2)
// The second pass four lines at a time: the digits' values by
// multiply-adds of neighbouring bytes, then of neighbouring pairs, then the
// two fours of each line put together. Lines of any other kind, or above the
// limit, go one by one.
__attribute__((target("avx2,bmi,bmi2,popcnt"))) Stueckschnitt::Summen GehenMitBits(const Gang& gang) noexcept {
    const std::uint32_t zeilen = FelderSuchen(gang);
    Lauf lauf;
    const std::size_t ohneQuote = gang.sonderzeilen.size();
    const __m256i grenze = _mm256_set1_epi64x(gang.grenze);
    __m256i summe = _mm256_setzero_si256();
    std::uint32_t k = 0;
    for (; k + 4 <= zeilen; k += 4) {
        std::uint32_t arten;
        std::memcpy(&arten, gang.erkannt + k, 4);
        // all four plain digits (only then may their sum go without the bound)
        if ((arten & 0x02020202) != 0x02020202) [[unlikely]] {
            for (std::uint32_t j = k; j < k + 4; ++j) Abschliessen(gang, j, lauf);
            continue;
        }
        const __m256i wort = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gang.groessen + k));
        const __m256i ziffern = _mm256_and_si256(wort, _mm256_set1_epi8(0x0F));
        const __m256i paare = _mm256_maddubs_epi16(ziffern, _mm256_set1_epi16(0x010A));
        const __m256i vierer = _mm256_madd_epi16(paare, _mm256_set1_epi32(0x00010064));
        const __m256i wert = _mm256_add_epi64(_mm256_mul_epu32(vierer, _mm256_set1_epi64x(10000)), _mm256_srli_epi64(vierer, 32));
        const __m256i ueber = _mm256_cmpgt_epi64(wert, grenze);
        if (!_mm256_testz_si256(ueber, ueber)) [[unlikely]] {
            for (std::uint32_t j = k; j < k + 4; ++j) Abschliessen(gang, j, lauf);
            continue;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(gang.groessen + k), wert);
        const std::uint32_t mitAnfrage = arten & 0x01010101;
        std::memcpy(gang.erkannt + k, &mitAnfrage, 4);
        summe = _mm256_add_epi64(summe, wert);
        lauf.ohneAnfrage += 4 - std::popcount(mitAnfrage);
    }
    for (; k < zeilen; ++k) Abschliessen(gang, k, lauf);
    // (at most eight digits a line, fewer than 2^32 lines: summed apart, no bound is reached)
    alignas(32) std::int64_t teile[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(teile), summe);
    lauf.summe = Aufsummieren(lauf.summe, teile[0] + teile[1] + teile[2] + teile[3]);
    Einordnen(gang.sonderzeilen, ohneQuote);
    return Ergebnis(zeilen, lauf);
}
#endif

}  // namespace

Stueckschnitt::Summen Stueckschnitt::Schneiden(std::string_view stueck, std::int64_t grenze,
                                               std::vector<std::int64_t>& groessen,
                                               std::vector<std::uint8_t>& erkannt) {
    static_assert(ZeilenPolster >= 64, "the marks are made of whole blocks of 64 bytes");
    std::size_t laenge = stueck.size();
    // a word of each mark for every 64 bytes, the end's own and the one a window reads past it
    quote_.resize(laenge / 64 + 2);
    leer_.resize(laenge / 64 + 2);
    // a place for every break, the end's, and the two the quick way writes ahead
    if (endenPlatz_ < laenge + 3) {
        const std::size_t platz = std::max(laenge + 3, 2 * endenPlatz_);
        enden_.reset(new std::uint32_t[platz]);
        endenPlatz_ = platz;
    }
#if defined(NETZKAMM_AVX2)
    const bool mitBits = weg_ == Weg::Schnellster && bytesuche::mitAvx2Bits;
#else
    const bool mitBits = false;
#endif
    const Stueckmarken marken{quote_.data(), leer_.data(), enden_.get()};
    auto markieren = [&] {
#if defined(NETZKAMM_AVX512)
        if (mitBits && bytesuche::mitAvx512) return bytesuche::StueckmarkenAvx512(stueck.data(), laenge, marken);
#endif
#if defined(NETZKAMM_AVX2)
        if (mitBits) return bytesuche::StueckmarkenAvx2(stueck.data(), laenge, marken);
#endif
#if defined(__SSE2__)
        return bytesuche::StueckmarkenSse2(stueck.data(), laenge, marken);
#else
        return bytesuche::StueckmarkenSchlicht(stueck.data(), laenge, marken);
#endif
    };
    Markenbefund befund = markieren();
    const bool ctrlZ = befund.ctrlZ;
    if (ctrlZ) {
        // the file ends at it, and the line before it there
        laenge = static_cast<std::size_t>(ErstesVon(stueck.data(), stueck.data() + laenge, bytesuche::CtrlZ,
                                                    bytesuche::CtrlZ) - stueck.data());
        befund = markieren();
    }
    const std::size_t anzahl = befund.umbrueche;
    laenge_ = laenge;
    // the piece's end ends its last line and every search
    marken.enden[anzahl] = static_cast<std::uint32_t>(laenge);
    const std::size_t schluss = laenge / 64;
    for (std::uint64_t* art : {marken.quote, marken.leer}) {
        if (laenge % 64 == 0) art[schluss] = 0;
        art[schluss] |= std::uint64_t{1} << (laenge % 64);
        art[schluss + 1] = 0;
    }

    // at most a line for each break and one behind the last
    groessen.resize(anzahl + 1);
    erkannt.resize(anzahl + 1);
    sonderzeilen_.clear();
    // the walk itself asks for no memory
    sonderzeilen_.reserve(anzahl + 1);
    const Gang gang{stueck.data(), laenge, marken, grenze, groessen.data(), erkannt.data(), sonderzeilen_};
#if defined(NETZKAMM_AVX2)
    Summen summen = mitBits ? GehenMitBits(gang) : GehenAllgemein(gang);
#else
    Summen summen = GehenAllgemein(gang);
#endif
    groessen.resize(summen.Zeilen);
    erkannt.resize(summen.Zeilen);
    summen.CtrlZ = ctrlZ;
    return summen;
}

std::string_view Stueckschnitt::Client(std::string_view stueck, std::uint32_t nummer) const noexcept {
    const std::size_t anfang = ZeilenAnfang(stueck.data(), enden_.get(), nummer, laenge_);
    const std::size_t quote = Naechste(quote_.data(), anfang, enden_[nummer]);
    const std::size_t bis = anfang + std::min(quote - anfang, ClientHoechstens);
    return stueck.substr(anfang, std::min(Naechste(leer_.data(), anfang, bis), bis) - anfang);
}

GepolsterteZeile Stueckschnitt::Zeile(std::string_view stueck, const Sonderzeile& zeile) noexcept {
    return Logdatei::GanzeZeile(stueck.substr(zeile.Anfang, zeile.Ende - zeile.Anfang),
                                zeile.Quote == zeile.Ende ? std::string_view::npos : zeile.Quote - zeile.Anfang);
}
