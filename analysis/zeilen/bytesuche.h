#pragma once
// The byte searches every byte of a log passes through, and the one place
// where the processor's vector instructions are chosen:
//
//   ZeilenendeSuchen         the first CR, LF or Ctrl-Z
//   ZeilenendeUndQuoteSuchen   the same, noting the first double quote before it
//   ZeichenmaskenBilden            spaces, quotes and question marks of 64 bytes as bits
//   ErstesVon                the first of two bytes, through a long line's fields
//   LeerzeichenSuchen        the first space among a line's first few bytes
//
// Each comes in up to three ways that give the same answers: AVX2 where the
// processor has it (checked once at start), else SSE2, else plain loops. The
// ways are callable one by one (...Schlicht, ...Sse2, ...Avx2), so the tests
// try each of them.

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

namespace bytesuche {

inline constexpr char CR = 13;
inline constexpr char LF = 10;
inline constexpr char CtrlZ = 26;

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
