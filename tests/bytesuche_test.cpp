// Each way of the byte searches (plain, SSE2, AVX2) on the same cases: a
// processor picks only one of them in a run, so each is called by name here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytesuche.h"

namespace {

using namespace bytesuche;

struct Weg {
    const char* name;
    bool da;  // this processor can run it
    const char* (*zeilenende)(const char*, const char*) noexcept;
    const char* (*zeilenendeOderQuote)(const char*, const char*) noexcept;
    const char* (*erstesVon)(const char*, const char*, char, char) noexcept;
    Zeichenmasken (*masken)(const char*) noexcept;
};

const Weg Wege[] = {
    {"schlicht", true, SucheSchlicht<false>, SucheSchlicht<true>, ErstesVonSchlicht, MaskenSchlicht},
#if defined(__SSE2__)
    {"sse2", true, SucheSse2<false>, SucheSse2<true>, ErstesVonSse2, MaskenSse2},
#endif
#if defined(NETZKAMM_AVX2)
    {"avx2", mitAvx2, SucheAvx2<false>, SucheAvx2<true>, ErstesVonAvx2, MaskenAvx2},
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
// read past the end shows under the sanitizers.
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
    static void Pruefen(const std::string& nadeln, Suche suche) {
        for (const Suchfall& fall : Suchfaelle(nadeln)) {
            SCOPED_TRACE(testing::PrintToString(fall.block));
            const std::vector<char> speicher(fall.block.begin(), fall.block.end());
            const char* anfang = speicher.data();
            EXPECT_EQ(suche(anfang, anfang + speicher.size()) - anfang, static_cast<std::ptrdiff_t>(fall.erwartet));
        }
    }
};

TEST_P(JeWeg, Zeilenende) {
    Pruefen("\r\n\x1a", GetParam().zeilenende);
    const std::string quotes(40, '"');
    EXPECT_EQ(GetParam().zeilenende(quotes.data(), quotes.data() + quotes.size()), quotes.data() + quotes.size());
}

TEST_P(JeWeg, ZeilenendeOderQuote) { Pruefen("\"\r\n\x1a", GetParam().zeilenendeOderQuote); }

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

INSTANTIATE_TEST_SUITE_P(Bytesuche, JeWeg, testing::ValuesIn(Wege),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
