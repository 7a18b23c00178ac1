#pragma once
// The byte searches every byte of a log passes through, and the one place
// where the processor's vector instructions are chosen:
//
//   ZeilenendeSuchen         the first CR, LF or Ctrl-Z
//   ZeilenendeUndQuoteSuchen   the same, noting the first double quote before it
//   ZeichenmaskenBilden            spaces, quotes and question marks of 64 bytes as bits
//   ErstesVon                the first of two bytes, through a long line's fields
//   LeerzeichenSuchen        the first space among a line's first few bytes
//   Stueckmarken...          a whole piece's quotes and spaces as bits, its
//                            breaks as a list of their places, and whether a
//                            Ctrl-Z is among its bytes
//
// Each comes in up to three ways that give the same answers: AVX2 where the
// processor has it (checked once at start), else SSE2, else plain loops; a
// piece's marks also with AVX-512. The ways are callable one by one
// (...Schlicht, ...Sse2, ...Avx2, ...Avx512), so the tests try each of them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define NETZKAMM_AVX2 1
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct Zeichenmasken {
    std::uint64_t leer = 0, quote = 0, frage = 0;  // bit i: byte i is ' ', '"', '?'
};

// Where the marks of a piece go: bit i of word b of quote and leer tells
// whether byte 64 b + i is '"' or ' ', one word for each 64 bytes begun; enden
// takes the places of the line breaks in order (a CR LF's CR alone), with
// room for two more places than there are bytes.
struct Stueckmarken {
    std::uint64_t* quote;
    std::uint64_t* leer;
    std::uint32_t* enden;
};

// What the marks found besides: the count of places in enden, and whether
// a Ctrl-Z is among the bytes.
struct Markenbefund {
    std::size_t umbrueche = 0;
    bool ctrlZ = false;
};

namespace bytesuche {

inline constexpr char CR = 13;
inline constexpr char LF = 10;
inline constexpr char CtrlZ = 26;
inline constexpr char VT = 11;  // the first byte after LF; CR and Ctrl-Z lie in [VT, Ctrl-Z]

template <bool mitQuote>
inline bool IstMarke(char c) noexcept {
    return c == CR || c == LF || c == CtrlZ || (mitQuote && c == '"');
}

template <bool mitQuote>
inline const char* SucheSchlicht(const char* p, const char* ende) noexcept {
    for (; p != ende; ++p)
        if (IstMarke<mitQuote>(*p)) return p;
    return ende;
}

inline const char* ErstesVonSchlicht(const char* p, const char* ende, char a, char b) noexcept {
    for (; p != ende; ++p)
        if (*p == a || *p == b) return p;
    return ende;
}

// ZeilenendeUndQuoteSuchen in steps that are the same for every way, given
// its searches for a break and for a break or a quote.
template <const char* (*Umbruch)(const char*, const char*) noexcept,
          const char* (*UmbruchOderQuote)(const char*, const char*) noexcept>
[[gnu::always_inline]] inline const char* ZeilenendeUndQuoteMit(const char* zeile, const char* p, const char* ende,
                                                               std::size_t& quote) noexcept {
    if (quote == std::string_view::npos) {
        p = UmbruchOderQuote(p, ende);
        if (p == ende || *p != '"') return p;
        quote = static_cast<std::size_t>(p - zeile);
        ++p;
    }
    return Umbruch(p, ende);
}

inline const char* ZeilenendeUndQuoteSchlicht(const char* zeile, const char* p, const char* ende,
                                              std::size_t& quote) noexcept {
    return ZeilenendeUndQuoteMit<SucheSchlicht<false>, SucheSchlicht<true>>(zeile, p, ende, quote);
}

inline const char* LeerzeichenSchlicht(const char* p, const char* ende) noexcept {
    for (; p != ende; ++p)
        if (*p == ' ') return p;
    return ende;
}

inline Zeichenmasken MaskenSchlicht(const char* daten) noexcept {
    Zeichenmasken m;
    for (int i = 0; i < 64; ++i) {
        m.leer |= std::uint64_t{daten[i] == ' '} << i;
        m.quote |= std::uint64_t{daten[i] == '"'} << i;
        m.frage |= std::uint64_t{daten[i] == '?'} << i;
    }
    return m;
}

// One block's marks into ziel, the bits past the piece's end cleared, its
// breaks' places appended at n. The quick way takes two places without a
// look and counts them with one instruction, for processors that have it.
template <bool schnell>
[[gnu::always_inline]] inline void BlockAblegen(std::size_t block, std::size_t laenge, std::uint64_t cr,
                                                std::uint64_t lf, std::uint64_t quote, std::uint64_t leer,
                                                std::uint64_t ctrlZ, const Stueckmarken& ziel, std::size_t& n,
                                                std::uint64_t& ctrlZs, std::uint64_t& crDavor) noexcept {
    if (laenge - 64 * block < 64) {
        const std::uint64_t gueltig = (std::uint64_t{1} << (laenge % 64)) - 1;
        cr &= gueltig;
        lf &= gueltig;
        quote &= gueltig;
        leer &= gueltig;
        ctrlZ &= gueltig;
    }
    ctrlZs |= ctrlZ;
    // the LF of a CR LF ends no line of its own
    std::uint64_t umbruch = cr | (lf & ~((cr << 1) | crDavor));
    crDavor = cr >> 63;
    ziel.quote[block] = quote;
    ziel.leer[block] = leer;
    const auto basis = static_cast<std::uint32_t>(64 * block);
    if constexpr (schnell) {
        // (countr_zero of no bits is 64: a place past the block, beyond the count)
        const auto anzahl = static_cast<std::size_t>(std::popcount(umbruch));
        ziel.enden[n] = basis + static_cast<std::uint32_t>(std::countr_zero(umbruch));
        umbruch &= umbruch - 1;
        ziel.enden[n + 1] = basis + static_cast<std::uint32_t>(std::countr_zero(umbruch));
        umbruch &= umbruch - 1;
        for (std::size_t k = n + 2; umbruch != 0; umbruch &= umbruch - 1)
            ziel.enden[k++] = basis + static_cast<std::uint32_t>(std::countr_zero(umbruch));
        n += anzahl;
    } else {
        for (; umbruch != 0; umbruch &= umbruch - 1)
            ziel.enden[n++] = basis + static_cast<std::uint32_t>(std::countr_zero(umbruch));
    }
}

// The marks of laenge bytes from daten on, in whole blocks of 64 (up to 63
// bytes past the end are read).
inline Markenbefund StueckmarkenSchlicht(const char* daten, std::size_t laenge, const Stueckmarken& ziel) noexcept {
    std::size_t n = 0;
    std::uint64_t ctrlZs = 0, crDavor = 0;
    for (std::size_t block = 0; 64 * block < laenge; ++block) {
        std::uint64_t cr = 0, lf = 0, quote = 0, leer = 0, ctrlZ = 0;
        for (int i = 0; i < 64; ++i) {
            const char c = daten[64 * block + static_cast<std::size_t>(i)];
            cr |= std::uint64_t{c == CR} << i;
            lf |= std::uint64_t{c == LF} << i;
            quote |= std::uint64_t{c == '"'} << i;
            leer |= std::uint64_t{c == ' '} << i;
            ctrlZ |= std::uint64_t{c == CtrlZ} << i;
        }
        BlockAblegen<false>(block, laenge, cr, lf, quote, leer, ctrlZ, ziel, n, ctrlZs, crDavor);
    }
    return {n, ctrlZs != 0};
}

#if defined(__SSE2__)
template <bool mitQuote>
inline const char* SucheSse2(const char* p, const char* ende) noexcept {
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i ctrlz = _mm_set1_epi8(CtrlZ);
    const __m128i quote = _mm_set1_epi8('"');
    for (; ende - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i treffer = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                       _mm_cmpeq_epi8(v, ctrlz));
        if (mitQuote) treffer = _mm_or_si128(treffer, _mm_cmpeq_epi8(v, quote));
        auto maske = static_cast<std::uint32_t>(_mm_movemask_epi8(treffer));
        if (maske != 0) return p + std::countr_zero(maske);
    }
    return SucheSchlicht<mitQuote>(p, ende);
}

// (Not inlined: inlined into the reader, its constants would be loaded for
// each line on the AVX2 way too.)
[[gnu::noinline]] inline const char* ZeilenendeUndQuoteSse2(const char* zeile, const char* p, const char* ende,
                                          std::size_t& quote) noexcept {
    return ZeilenendeUndQuoteMit<SucheSse2<false>, SucheSse2<true>>(zeile, p, ende, quote);
}

inline const char* ErstesVonSse2(const char* p, const char* ende, char a, char b) noexcept {
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
    for (; ende - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto maske = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
        if (maske != 0) return p + std::countr_zero(maske);
    }
    return ErstesVonSchlicht(p, ende, a, b);
}

// 16 bytes at a time from p on, the last of them up to 15 bytes past ende,
// which are looked at but not counted.
inline const char* LeerzeichenSse2(const char* p, const char* ende) noexcept {
    const __m128i leer = _mm_set1_epi8(' ');
    for (;; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto maske = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, leer)));
        const std::ptrdiff_t rest = ende - p;
        if (rest < 16) maske &= (std::uint32_t{1} << rest) - 1;
        if (maske != 0) return p + std::countr_zero(maske);
        if (rest <= 16) return ende;
    }
}

inline Zeichenmasken MaskenSse2(const char* daten) noexcept {
    Zeichenmasken m;
    const __m128i leerzeichen = _mm_set1_epi8(' ');
    const __m128i anfuehrung = _mm_set1_epi8('"');
    const __m128i fragezeichen = _mm_set1_epi8('?');
    for (int block = 0; block < 4; ++block) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(daten + 16 * block));
        auto bits = [&](__m128i zeichen) {
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zeichen)))}
                   << (16 * block);
        };
        m.leer |= bits(leerzeichen);
        m.quote |= bits(anfuehrung);
        m.frage |= bits(fragezeichen);
    }
    return m;
}

inline Markenbefund StueckmarkenSse2(const char* daten, std::size_t laenge, const Stueckmarken& ziel) noexcept {
    const __m128i wagen = _mm_set1_epi8(CR), zeile = _mm_set1_epi8(LF), ende = _mm_set1_epi8(CtrlZ);
    const __m128i anfuehrung = _mm_set1_epi8('"'), leerzeichen = _mm_set1_epi8(' ');
    std::size_t n = 0;
    std::uint64_t ctrlZs = 0, crDavor = 0;
    for (std::size_t block = 0; 64 * block < laenge; ++block) {
        std::uint64_t cr = 0, lf = 0, quote = 0, leer = 0, ctrlZ = 0;
        for (int teil = 0; teil < 4; ++teil) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(daten + 64 * block + 16 * teil));
            auto bits = [&](__m128i treffer) {
                return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(treffer))} << (16 * teil);
            };
            cr |= bits(_mm_cmpeq_epi8(v, wagen));
            lf |= bits(_mm_cmpeq_epi8(v, zeile));
            quote |= bits(_mm_cmpeq_epi8(v, anfuehrung));
            leer |= bits(_mm_cmpeq_epi8(v, leerzeichen));
            ctrlZ |= bits(_mm_cmpeq_epi8(v, ende));
        }
        BlockAblegen<false>(block, laenge, cr, lf, quote, leer, ctrlZ, ziel, n, ctrlZs, crDavor);
    }
    return {n, ctrlZs != 0};
}
#endif

#if defined(NETZKAMM_AVX2)
inline const bool mitAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

template <bool mitQuote>
__attribute__((target("avx2"))) inline const char* SucheAvx2(const char* p, const char* ende) noexcept {
    // The breaks are the only bytes up to 26 in a usual line: one unsigned
    // compare finds the candidates, a look at each settles it.
    const __m256i hoechstens26 = _mm256_set1_epi8(CtrlZ);
    const __m256i quote = _mm256_set1_epi8('"');
    for (; ende - p >= 32; p += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i treffer = _mm256_cmpeq_epi8(_mm256_min_epu8(v, hoechstens26), v);
        if (mitQuote) treffer = _mm256_or_si256(treffer, _mm256_cmpeq_epi8(v, quote));
        for (auto maske = static_cast<std::uint32_t>(_mm256_movemask_epi8(treffer)); maske != 0; maske &= maske - 1) {
            const char* kandidat = p + std::countr_zero(maske);
            if (IstMarke<mitQuote>(*kandidat)) return kandidat;
        }
    }
    return SucheSchlicht<mitQuote>(p, ende);
}

__attribute__((target("avx2"))) inline const char* ZeilenendeUndQuoteAvx2(const char* zeile, const char* p,
                                                                          const char* ende, std::size_t& quote) noexcept {
    return ZeilenendeUndQuoteMit<SucheAvx2<false>, SucheAvx2<true>>(zeile, p, ende, quote);
}

__attribute__((target("avx2"))) inline const char* ErstesVonAvx2(const char* p, const char* ende, char a,
                                                                 char b) noexcept {
    const __m256i va = _mm256_set1_epi8(a), vb = _mm256_set1_epi8(b);
    for (; ende - p >= 32; p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const auto maske = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, va), _mm256_cmpeq_epi8(v, vb))));
        if (maske != 0) return p + std::countr_zero(maske);
    }
    return ErstesVonSchlicht(p, ende, a, b);
}

__attribute__((target("avx2"))) inline Zeichenmasken MaskenAvx2(const char* daten) noexcept {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(daten));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(daten + 32));
    const __m256i leer = _mm256_set1_epi8(' '), quote = _mm256_set1_epi8('"'), frage = _mm256_set1_epi8('?');
    // (no lambda for the halves: it would not inherit the target)
    Zeichenmasken m;
    m.leer = std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, leer)))} << 32 |
             static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, leer)));
    m.quote = std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, quote)))} << 32 |
              static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, quote)));
    m.frage = std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, frage)))} << 32 |
              static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, frage)));
    return m;
}

// (With the bit instructions every processor with AVX2 has, for the quick
// way of keeping the breaks' places.)
inline const bool mitAvx2Bits = [] {
    __builtin_cpu_init();
    return mitAvx2 && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}();

// Which of the 64 bytes in v0 and v1 are those of b, as bits.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline std::uint64_t Gleiche64(__m256i v0, __m256i v1,
                                                                                      __m256i b) noexcept {
    const auto unten = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v0, b)));
    const auto oben = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v1, b)));
    return std::uint64_t{oben} << 32 | unten;
}

__attribute__((target("avx2,bmi,bmi2,popcnt"))) inline Markenbefund StueckmarkenAvx2(const char* daten,
                                                                                     std::size_t laenge,
                                                                                     const Stueckmarken& ziel) noexcept {
    const __m256i cr = _mm256_set1_epi8(CR), lf = _mm256_set1_epi8(LF), ende = _mm256_set1_epi8(CtrlZ);
    const __m256i quote = _mm256_set1_epi8('"'), leer = _mm256_set1_epi8(' ');
    std::size_t n = 0;
    std::uint64_t ctrlZs = 0, crDavor = 0;
    std::size_t block = 0;
    // Whole blocks as long as none holds a byte that may be a CR or a Ctrl-Z
    // (one from VT to Ctrl-Z, not LF nor TAB): LF alone ends their lines.
    // From the first that does (in a CR LF log, the first line's), the blocks
    // are looked at for both.
    const __m256i vt = _mm256_set1_epi8(VT), bisCtrlZ = _mm256_set1_epi8(CtrlZ - VT);
    for (; 64 * (block + 1) <= laenge; ++block) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(daten + 64 * block));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(daten + 64 * block + 32));
        const __m256i steuer0 = _mm256_sub_epi8(v0, vt), steuer1 = _mm256_sub_epi8(v1, vt);
        const __m256i auffaellig = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(steuer0, bisCtrlZ), steuer0),
                                                   _mm256_cmpeq_epi8(_mm256_min_epu8(steuer1, bisCtrlZ), steuer1));
        if (!_mm256_testz_si256(auffaellig, auffaellig)) [[unlikely]]
            break;
        BlockAblegen<true>(block, laenge, 0, Gleiche64(v0, v1, lf), Gleiche64(v0, v1, quote), Gleiche64(v0, v1, leer), 0,
                           ziel, n, ctrlZs, crDavor);
    }
    for (; 64 * block < laenge; ++block) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(daten + 64 * block));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(daten + 64 * block + 32));
        BlockAblegen<true>(block, laenge, Gleiche64(v0, v1, cr), Gleiche64(v0, v1, lf), Gleiche64(v0, v1, quote),
                           Gleiche64(v0, v1, leer), Gleiche64(v0, v1, ende), ziel, n, ctrlZs, crDavor);
    }
    return {n, ctrlZs != 0};
}
#endif

#if defined(NETZKAMM_AVX2) && !defined(_WIN32)
// A piece's marks in one compare a kind of 64 bytes, where the processor has
// AVX-512. (Not on Windows, whose compilers keep no 64-byte stack alignment.)
#define NETZKAMM_AVX512 1
inline const bool mitAvx512 = [] {
    __builtin_cpu_init();
    return mitAvx2Bits && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}();

__attribute__((target("avx512f,avx512bw,avx2,bmi,bmi2,popcnt"))) inline Markenbefund StueckmarkenAvx512(
    const char* daten, std::size_t laenge, const Stueckmarken& ziel) noexcept {
    const __m512i cr = _mm512_set1_epi8(CR), lf = _mm512_set1_epi8(LF), ende = _mm512_set1_epi8(CtrlZ);
    const __m512i quote = _mm512_set1_epi8('"'), leer = _mm512_set1_epi8(' ');
    std::size_t n = 0;
    std::uint64_t ctrlZs = 0, crDavor = 0;
    std::size_t block = 0;
    // as StueckmarkenAvx2: LF alone until a block may hold a CR or a Ctrl-Z
    const __m512i vt = _mm512_set1_epi8(VT), bisCtrlZ = _mm512_set1_epi8(CtrlZ - VT);
    for (; 64 * (block + 1) <= laenge; ++block) {
        const __m512i v = _mm512_loadu_si512(daten + 64 * block);
        if (_mm512_cmple_epu8_mask(_mm512_sub_epi8(v, vt), bisCtrlZ) != 0) [[unlikely]]
            break;
        BlockAblegen<true>(block, laenge, 0, _mm512_cmpeq_epi8_mask(v, lf), _mm512_cmpeq_epi8_mask(v, quote),
                           _mm512_cmpeq_epi8_mask(v, leer), 0, ziel, n, ctrlZs, crDavor);
    }
    for (; 64 * block < laenge; ++block) {
        const __m512i v = _mm512_loadu_si512(daten + 64 * block);
        BlockAblegen<true>(block, laenge, _mm512_cmpeq_epi8_mask(v, cr), _mm512_cmpeq_epi8_mask(v, lf),
                           _mm512_cmpeq_epi8_mask(v, quote), _mm512_cmpeq_epi8_mask(v, leer),
                           _mm512_cmpeq_epi8_mask(v, ende), ziel, n, ctrlZs, crDavor);
    }
    return {n, ctrlZs != 0};
}
#endif

// The first mark in [p, ende), or ende, the quickest way there is.
template <bool mitQuote>
inline const char* Suche(const char* p, const char* ende) noexcept {
#if defined(NETZKAMM_AVX2)
    if (mitAvx2) return SucheAvx2<mitQuote>(p, ende);
#endif
#if defined(__SSE2__)
    return SucheSse2<mitQuote>(p, ende);
#else
    return SucheSchlicht<mitQuote>(p, ende);
#endif
}

}  // namespace bytesuche

inline const char* ZeilenendeSuchen(const char* p, const char* ende) noexcept {
    return bytesuche::Suche<false>(p, ende);
}

// The end of the line that starts at zeile, searched from p on; the line's
// first quote on the way is noted in quote (from zeile on), unless quote is
// no longer npos. A search that stops at ende goes on from there with the
// same quote.
inline const char* ZeilenendeUndQuoteSuchen(const char* zeile, const char* p, const char* ende,
                                            std::size_t& quote) noexcept {
#if defined(NETZKAMM_AVX2)
    if (bytesuche::mitAvx2) return bytesuche::ZeilenendeUndQuoteAvx2(zeile, p, ende, quote);
#endif
#if defined(__SSE2__)
    return bytesuche::ZeilenendeUndQuoteSse2(zeile, p, ende, quote);
#else
    return bytesuche::ZeilenendeUndQuoteSchlicht(zeile, p, ende, quote);
#endif
}

// The first a or b in [p, ende), or ende.
inline const char* ErstesVon(const char* p, const char* ende, char a, char b) noexcept {
#if defined(NETZKAMM_AVX2)
    if (bytesuche::mitAvx2) return bytesuche::ErstesVonAvx2(p, ende, a, b);
#endif
#if defined(__SSE2__)
    return bytesuche::ErstesVonSse2(p, ende, a, b);
#else
    return bytesuche::ErstesVonSchlicht(p, ende, a, b);
#endif
}

// The first space in [p, ende), or ende, where up to 15 bytes past ende are
// readable (a line's bytes in the reader's block, with its padding behind):
// quick over the few bytes of a line's first field.
inline const char* LeerzeichenSuchen(const char* p, const char* ende) noexcept {
#if defined(__SSE2__)
    return bytesuche::LeerzeichenSse2(p, ende);
#else
    return bytesuche::LeerzeichenSchlicht(p, ende);
#endif
}

// The 64 bytes from daten on, all of which must be readable.
inline Zeichenmasken ZeichenmaskenBilden(const char* daten) noexcept {
#if defined(NETZKAMM_AVX2)
    if (bytesuche::mitAvx2) return bytesuche::MaskenAvx2(daten);
#endif
#if defined(__SSE2__)
    return bytesuche::MaskenSse2(daten);
#else
    return bytesuche::MaskenSchlicht(daten);
#endif
}
