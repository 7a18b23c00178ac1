// Each way of the byte searches (plain, SSE2, AVX2) on the same cases: a
// processor picks only one of them in a run, so each is called by name here.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bytesuche.h"

namespace {

using namespace bytesuche;

struct Weg {
    const char* name;
    bool da;  // this processor can run it
    const char* (*zeilenende)(const char*, const char*) noexcept;
    const char* (*zeilenendeUndQuote)(const char*, const char*, const char*, std::size_t&) noexcept;
    const char* (*leerzeichen)(const char*, const char*) noexcept;  // 15 bytes past the end readable
    const char* (*erstesVon)(const char*, const char*, char, char) noexcept;
    Zeichenmasken (*masken)(const char*) noexcept;
};

const Weg Wege[] = {
    {"schlicht", true, SucheSchlicht<false>, ZeilenendeUndQuoteSchlicht, LeerzeichenSchlicht, ErstesVonSchlicht,
     MaskenSchlicht},
#if defined(__SSE2__)
    {"sse2", true, SucheSse2<false>, ZeilenendeUndQuoteSse2, LeerzeichenSse2, ErstesVonSse2, MaskenSse2},
#endif
#if defined(NETZKAMM_AVX2)
    // (the space search has no AVX2 way of its own)
    {"avx2", mitAvx2, SucheAvx2<false>, ZeilenendeUndQuoteAvx2, LeerzeichenSse2, ErstesVonAvx2, MaskenAvx2},
#endif
};

// The ways of a piece's marks, which have one way more.
struct Markenweg {
    const char* name;
    bool da;
    Markenbefund (*marken)(const char*, std::size_t, const Stueckmarken&) noexcept;
};

const Markenweg Markenwege[] = {
    {"schlicht", true, StueckmarkenSchlicht},
#if defined(__SSE2__)
    {"sse2", true, StueckmarkenSse2},
#endif
#if defined(NETZKAMM_AVX2)
    {"avx2", mitAvx2Bits, StueckmarkenAvx2},
#endif
#if defined(NETZKAMM_AVX512)
    {"avx512", mitAvx512, StueckmarkenAvx512},
#endif
};

// Bytes that are none of the searched ones, the high ones among them differing
// from a searched byte only in the top bit (CR, LF, Ctrl-Z, quote, space,
// question mark), as a signed compare or a range compare would mix them up.
const std::string Fuellbytes = "a\x8d\x8a\x9a\xa2\xa0\xbf\xff\x80" "1/.";

std::string Fuellung(std::size_t laenge, std::size_t versatz) {
    std::string text(laenge, ' ');
    for (std::size_t i = 0; i < laenge; ++i) text[i] = Fuellbytes[(i + versatz) % Fuellbytes.size()];
    return text;
}

// Lengths around the vectors' 16 and 32 bytes and their tails.
const std::size_t Laengen[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100};

// One case: a block of filler with the needle at one offset (or none) and a
// second needle behind it, searched in storage of exactly its length, so a
// read past the end shows under the sanitizers (or, for a search that may
// look past the end, with 16 more bytes of needles behind it, which must not
// count).
struct Suchfall {
    std::string block;
    std::size_t erwartet;  // offset of the first needle, or the length
};

std::vector<Suchfall> Suchfaelle(const std::string& nadeln) {
    std::vector<Suchfall> faelle;
    for (std::size_t laenge : Laengen) {
        faelle.push_back({Fuellung(laenge, laenge), laenge});
        for (std::size_t stelle = 0; stelle < laenge; ++stelle) {
            for (char nadel : nadeln) {
                std::string block = Fuellung(laenge, stelle);
                block[stelle] = nadel;
                if (stelle + 5 < laenge) block[stelle + 5] = nadeln.front();
                faelle.push_back({block, stelle});
            }
        }
    }
    return faelle;
}

class JeWeg : public testing::TestWithParam<Weg> {
protected:
    void SetUp() override {
        if (!GetParam().da) GTEST_SKIP() << GetParam().name << " fehlt diesem Prozessor";
    }

    template <class Suche>
    static void Pruefen(const std::string& nadeln, Suche suche, bool gepolstert = false) {
        for (const Suchfall& fall : Suchfaelle(nadeln)) {
            SCOPED_TRACE(testing::PrintToString(fall.block));
            std::vector<char> speicher(fall.block.begin(), fall.block.end());
            if (gepolstert) speicher.insert(speicher.end(), 16, nadeln.front());
            const char* anfang = speicher.data();
            EXPECT_EQ(suche(anfang, anfang + fall.block.size()) - anfang, static_cast<std::ptrdiff_t>(fall.erwartet));
        }
    }
};

TEST_P(JeWeg, Zeilenende) {
    Pruefen("\r\n\x1a", GetParam().zeilenende);
    const std::string quotes(40, '"');
    EXPECT_EQ(GetParam().zeilenende(quotes.data(), quotes.data() + quotes.size()), quotes.data() + quotes.size());
}

// A line of filler with two quotes and a break at chosen places (or none of
// one), at the places where the vectors change: the line's end and its first
// quote before it, whether searched in one go or stopped at any of those
// places and taken up again there with what was noted, as the reader does
// after a block's end.
TEST_P(JeWeg, ZeilenendeUndQuote) {
    constexpr std::size_t keine = std::string_view::npos;
    const std::size_t stellen[] = {0, 1, 15, 16, 17, 31, 32, 33, 47, 63, 64, 99, keine};
    for (std::size_t laenge : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{40}, std::size_t{100}}) {
        for (std::size_t quote : stellen) {
            for (std::size_t umbruch : stellen) {
                if ((quote != keine && quote >= laenge) || (umbruch != keine && umbruch >= laenge) ||
                    (umbruch != keine && umbruch == quote))
                    continue;
                std::string text = Fuellung(laenge, laenge + umbruch);
                if (quote != keine) text[quote] = '"';
                if (quote != keine && quote + 3 < laenge && quote + 3 != umbruch) text[quote + 3] = '"';
                if (umbruch != keine) text[umbruch] = "\r\n\x1a"[laenge % 3];
                const std::size_t ende = std::min(umbruch, laenge);
                const std::size_t sollQuote = quote < ende ? quote : keine;

                const std::vector<char> speicher(text.begin(), text.end());
                const char* zeile = speicher.data();
                for (std::size_t halt : stellen) {
                    if (halt != keine && halt > laenge) continue;
                    SCOPED_TRACE(testing::PrintToString(text) + " angehalten bei " + std::to_string(halt));
                    std::size_t istQuote = keine;
                    const char* gefunden = zeile + laenge;
                    if (halt != keine) {
                        gefunden = GetParam().zeilenendeUndQuote(zeile, zeile, zeile + halt, istQuote);
                        if (gefunden == zeile + halt) gefunden = zeile + laenge;
                    }
                    if (gefunden == zeile + laenge)
                        gefunden = GetParam().zeilenendeUndQuote(zeile, zeile + (halt == keine ? 0 : halt), zeile + laenge,
                                                                 istQuote);
                    EXPECT_EQ(gefunden - zeile, static_cast<std::ptrdiff_t>(ende));
                    EXPECT_EQ(istQuote, sollQuote);
                }
            }
        }
    }
}

TEST_P(JeWeg, Leerzeichen) { Pruefen(" ", GetParam().leerzeichen, true); }

TEST_P(JeWeg, ErstesVon) {
    const Weg& weg = GetParam();
    Pruefen(" ?", [&weg](const char* p, const char* ende) { return weg.erstesVon(p, ende, ' ', '?'); });
    Pruefen("\" ", [&weg](const char* p, const char* ende) { return weg.erstesVon(p, ende, '"', ' '); });
}

// Every mark at every one of the 64 places, among the filler bytes.
TEST_P(JeWeg, Masken) {
    for (std::size_t versatz = 0; versatz < Fuellbytes.size(); ++versatz) {
        std::string block = Fuellung(64, versatz);
        const Zeichenmasken keine = GetParam().masken(block.data());
        EXPECT_EQ(keine.leer | keine.quote | keine.frage, 0u);
        for (std::size_t stelle = 0; stelle < 64; ++stelle) {
            SCOPED_TRACE(stelle);
            block = Fuellung(64, versatz);
            block[stelle] = ' ';
            block[(stelle + 7) % 64] = '"';
            block[(stelle + 13) % 64] = '?';
            const Zeichenmasken m = GetParam().masken(block.data());
            EXPECT_EQ(m.leer, std::uint64_t{1} << stelle);
            EXPECT_EQ(m.quote, std::uint64_t{1} << ((stelle + 7) % 64));
            EXPECT_EQ(m.frage, std::uint64_t{1} << ((stelle + 13) % 64));
        }
    }
}

class JeMarkenweg : public testing::TestWithParam<Markenweg> {
protected:
    void SetUp() override {
        if (!GetParam().da) GTEST_SKIP() << GetParam().name << " fehlt diesem Prozessor";
    }
};

// A piece's marks, taken byte by byte, against those of the way: pieces of
// random marks and filler of lengths around the blocks' 64 bytes and the two
// places the quick way writes ahead, with marks in the bytes read past the
// end, which must not count. Now and then no CR nor Ctrl-Z up to some place
// (the quick ways look for LF alone there), a TAB or a form feed among them.
TEST_P(JeMarkenweg, Stueckmarken) {
    std::mt19937 zufall(11);
    const std::string zeichen = std::string("\r\n\"  \x1a") + Fuellbytes;
    const std::string ohneCr = std::string("\n\"  ") + Fuellbytes + Fuellbytes + "\t\x0c";
    for (std::size_t laenge : {0, 1, 2, 3, 63, 64, 65, 127, 128, 129, 200, 1000, 4096}) {
        for (int runde = 0; runde < 40; ++runde) {
            // now and then a run of breaks, more than a block's two quick places
            const bool dicht = runde % 4 == 0;
            const std::size_t nurLf = runde % 4 == 1 ? zufall() % (laenge + 1) : runde % 4 == 2 ? laenge : 0;
            std::string text(laenge + 64, '\n');
            for (std::size_t i = 0; i < laenge; ++i)
                text[i] = i < nurLf ? ohneCr[zufall() % ohneCr.size()]
                          : dicht && zufall() % 2 == 0 ? "\r\n"[zufall() % 2]
                                                       : zeichen[zufall() % zeichen.size()];
            for (std::size_t i = laenge; i < text.size(); ++i) text[i] = "\r\n\" \x1a"[i % 5];
            SCOPED_TRACE(testing::PrintToString(text.substr(0, laenge)));

            const std::size_t bloecke = (laenge + 63) / 64;
            std::vector<std::uint64_t> quote(bloecke + 1), leer(bloecke + 1);
            std::vector<std::uint32_t> enden(laenge + 2);
            const Markenbefund befund = GetParam().marken(text.data(), laenge, {quote.data(), leer.data(), enden.data()});

            std::vector<std::uint64_t> sollQuote(bloecke + 1), sollLeer(bloecke + 1);
            std::vector<std::uint32_t> sollEnden;
            bool sollCtrlZ = false;
            for (std::size_t i = 0; i < laenge; ++i) {
                sollQuote[i / 64] |= std::uint64_t{text[i] == '"'} << (i % 64);
                sollLeer[i / 64] |= std::uint64_t{text[i] == ' '} << (i % 64);
                // a CR LF's LF is none
                if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')))
                    sollEnden.push_back(static_cast<std::uint32_t>(i));
                sollCtrlZ = sollCtrlZ || text[i] == '\x1a';
            }
            quote.resize(bloecke);
            leer.resize(bloecke);
            sollQuote.resize(bloecke);
            sollLeer.resize(bloecke);
            enden.resize(befund.umbrueche);
            EXPECT_EQ(quote, sollQuote);
            EXPECT_EQ(leer, sollLeer);
            EXPECT_EQ(enden, sollEnden);
            EXPECT_EQ(befund.ctrlZ, sollCtrlZ);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bytesuche, JeWeg, testing::ValuesIn(Wege),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Bytesuche, JeMarkenweg, testing::ValuesIn(Markenwege),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
