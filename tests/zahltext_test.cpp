/*
 * Pins down how text becomes numbers and numbers become text, mostly through tables of named rows.
 * Three tables feed parameterised suites, where each row runs as a test of its own and its name
 * field supplies the test's name; the thousands-dot table is walked in a plain loop. The lenient
 * reader is expected to give a number for every row, 0 if need be, while the strict size reader
 * must give nothing for unclear input. Percent texts are checked twice, against fixed rows and by
 * comparing two implementations on generated values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

#include "zahltext.h"

namespace {

struct LeseFall {
    // Becomes part of the test name, so it must be unique within its table and use only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    std::string_view text;
    std::int64_t erwartet;
};

// Rows worth knowing before changing the reader: a minus counts only if the digits run to the end
// of the text, so "-42" gives -42 but "-42 " gives 42. Decimal reading stops before the digit that
// would leave the int64 range: "9223372036854775808" drops its final 8 and gives
// 922337203685477580. Hex takes at most eight digits and reads them as a signed 32-bit value, so
// "$FFFFFFFF" is -1 and "$123456789" ends after the 8.
const LeseFall leseFaelle[] = {
    {"leer", "", 0},
    {"null", "0", 0},
    {"fuehrendeLeerzeichen", "   42", 42},
    {"negativ", "-42", -42},
    {"plus", "+5", 5},
    {"fuehrendeNullen", "007", 7},
    {"kommaStopptLesen", "1,5", 1},
    {"keineZahl", "abc", 0},
    {"tabWirdNichtUebersprungen", "\t42", 0},
    {"leerzeichenHinterZahl", "12345 ", 12345},
    {"nurMinusUndLeerzeichen", "- ", 0},
    {"nurMinus", "-", 0},
    {"minusMitLeerzeichenVerliertVorzeichen", "-42 ", 42},
    {"dollarHex", "$10", 16},
    {"nullXHex", "0x1F", 31},
    {"xHex", "x1f", 31},
    {"grossXHex", "X10", 16},
    {"hexAchtmalF", "$FFFFFFFF", -1},
    {"hexAchtmalFMitLeerzeichen", "$FFFFFFFF ", -1},
    {"hexGrenzeNeunteZiffer", "$123456789", 0x12345678},
    {"hexPraefixAllein", "$", 0},
    {"hexNachVorzeichenNicht", "-$10", 0},
    {"nullXNachVorzeichen", "+0x10", 0},
    {"nullXAlsGroessenfeld", "0x10 ", 16},
    {"int32Max", "2147483647", 2147483647},
    {"ueber32Bit", "4700000000", 4700000000},
    {"negativUeber32Bit", "-4700000000", -4700000000},
    {"int64Max", "9223372036854775807", 9223372036854775807},
    {"int64MaxPlusEins", "9223372036854775808", 922337203685477580},
    {"zwanzigZiffern", "12345678901234567890", 1234567890123456789},
    {"zwanzigZiffernNegativ", "-12345678901234567890", 1234567890123456789},
    {"int64MinStopptVorLetzterZiffer", "-9223372036854775808", 922337203685477580},
    {"punkteStoppen", "1.000.000", 1},
};

// named rows print by name, not as bytes
void PrintTo(const LeseFall& fall, std::ostream* aus) { *aus << fall.name; }

class ZahlLesenTest : public testing::TestWithParam<LeseFall> {};

TEST_P(ZahlLesenTest, LiestWieBeschrieben) {
    // The brackets make leading and trailing spaces visible in a failure message; several rows
    // differ only in those.
    EXPECT_EQ(ZahlLesen(GetParam().text), GetParam().erwartet) << "Text: [" << GetParam().text << "]";
}

INSTANTIATE_TEST_SUITE_P(Faelle, ZahlLesenTest, testing::ValuesIn(leseFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

// Dots go wherever they stand, with no check of the grouping; "..." leaves an empty text.
// Rejecting badly placed dots is expected of GroesseStrengLesen instead.
TEST(PunkteEntfernen, EntferntJedenPunkt) {
    EXPECT_EQ(PunkteEntfernen("1.000.000"), "1000000");
    EXPECT_EQ(PunkteEntfernen("..."), "");
    EXPECT_EQ(PunkteEntfernen(""), "");
    EXPECT_EQ(PunkteEntfernen("a.b"), "ab");
}

// The optional keeps a valid zero apart from a rejection: "0" expects 0, while "" expects nothing.
struct StrengFall {
    const char* name;
    std::string_view text;
    std::optional<std::int64_t> erwartet;  // nothing: not a size
};

// Units with an i count in steps of 1024, the others in steps of 1000, and upper or lower case
// makes no difference. The range must be checked after multiplying: 8388607TiB still fits, but
// 8388608TiB is 2^23 * 2^40 = 2^63, one more than INT64_MAX. Likewise 9223372036854775k fits and
// 9223372036854776k does not.
const StrengFall strengFaelle[] = {
    {"ziffern", "1000000", 1000000},
    {"null", "0", 0},
    {"fuehrendeNullen", "007", 7},
    {"punkteInDreiergruppen", "1.000.000", 1000000},
    {"ersteGruppeEinzeln", "12.345", 12345},
    {"int64Max", "9223372036854775807", INT64_MAX},
    {"int64MaxMitPunkten", "9.223.372.036.854.775.807", INT64_MAX},
    {"kleinK", "5k", 5000},
    {"grossKMitB", "5KB", 5000},
    {"megaAlleSchreibweisen", "1m", 1000000},
    {"megaMB", "1MB", 1000000},
    {"megaMb", "1mb", 1000000},
    {"megaMitPunkten", "1.000M", 1000000000},
    {"giga", "2G", 2000000000},
    {"tera", "3tB", 3000000000000},
    {"kibi", "1KiB", 1024},
    {"kibiKlein", "1kib", 1024},
    {"mebi", "2MiB", 2097152},
    {"gibi", "1GIB", 1073741824},
    {"tebi", "1TiB", 1099511627776},
    {"einheitAmMaximum", "9223372036854775k", 9223372036854775000},
    {"teraNochImBereich", "8388607TiB", 9223370937343148032},
    // wrong: nothing is guessed
    {"leer", "", std::nullopt},
    {"nurEinheit", "MB", std::nullopt},
    {"minus", "-1", std::nullopt},
    {"plus", "+1", std::nullopt},
    {"leerzeichenVorne", " 1", std::nullopt},
    {"leerzeichenVorEinheit", "1 MB", std::nullopt},
    {"leerzeichenHinten", "1 ", std::nullopt},
    {"dezimalpunkt", "1.5M", std::nullopt},
    {"komma", "1,5M", std::nullopt},
    {"punktVorne", ".100", std::nullopt},
    {"punktHinten", "100.", std::nullopt},
    {"zweiPunkte", "1..000", std::nullopt},
    {"vierstelligeGruppe", "1.0000", std::nullopt},
    {"vierstelligVorPunkt", "1000.000", std::nullopt},
    {"nurPunkte", "...", std::nullopt},
    {"hex", "0x10", std::nullopt},
    {"einheitDoppelt", "1kk", std::nullopt},
    {"nurB", "100B", std::nullopt},
    {"kibiOhneB", "1Ki", std::nullopt},
    {"unbekannteEinheit", "1P", std::nullopt},
    {"einheitVorZahl", "k1", std::nullopt},
    {"zifferNachEinheit", "1k1", std::nullopt},
    {"textDahinter", "1000000 Byte", std::nullopt},
    {"ueberInt64", "9223372036854775808", std::nullopt},
    {"zwanzigZiffern", "99999999999999999999", std::nullopt},
    {"einheitUeberInt64", "9223372036854776k", std::nullopt},
    {"teraUeberInt64", "8388608TiB", std::nullopt},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as StrengFall.
void PrintTo(const StrengFall& fall, std::ostream* aus) { *aus << fall.name; }

class GroesseStrengLesenTest : public testing::TestWithParam<StrengFall> {};

TEST_P(GroesseStrengLesenTest, NurWasEindeutigIst) {
    EXPECT_EQ(GroesseStrengLesen(GetParam().text), GetParam().erwartet) << "Text: [" << GetParam().text << "]";
}

INSTANTIATE_TEST_SUITE_P(Faelle, GroesseStrengLesenTest, testing::ValuesIn(strengFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

// The result is computed while the table is being built, which lets a row chain GanzzahlText or
// GanzzahlText12 into Tausenderpunkte. Both texts have the same type, so the compiler won't notice
// if they are swapped.
struct PunkteFall {
    const char* name;
    std::string erwartet;
    std::string ergebnis;
};

TEST(Tausenderpunkte, GruppiertVonRechts) {
    // Dots are added without taking padding away: 1000000 at width 12 has five spaces, keeps them
    // and grows to 14 characters. A dot may only stand between digits, hence no dot after the
    // minus in "-100" or after the spaces before 100.
    const PunkteFall faelle[] = {
        {"null", "0", Tausenderpunkte("0")},
        {"dreiStellen", "999", Tausenderpunkte("999")},
        {"vierStellen", "1.000", Tausenderpunkte("1000")},
        {"million", "1.000.000", Tausenderpunkte("1000000")},
        {"leer", "", Tausenderpunkte("")},
        {"negativKeinPunktNachMinus", "-100", Tausenderpunkte("-100")},
        {"negativVierStellen", "-1.000", Tausenderpunkte(GanzzahlText(-1000))},
        {"breite12Million", "     1.000.000", Tausenderpunkte(GanzzahlText12(1000000))},
        {"breite12MinusTausend", "       -1.000", Tausenderpunkte(GanzzahlText12(-1000))},
        {"breite12KeinPunktNachLeerzeichen", "         100", Tausenderpunkte(GanzzahlText12(100))},
        {"breite12VolleBreite", "123.456.789.012", Tausenderpunkte(GanzzahlText12(123456789012))},
        {"ueberBreite12", "4.700.000.000.000", Tausenderpunkte(GanzzahlText12(4700000000000))},
        {"int64Max", "9.223.372.036.854.775.807", Tausenderpunkte(GanzzahlText(INT64_MAX))},
    };
    for (const auto& fall : faelle) {
        // All rows share one test here, so the trace is what names the failing row; EXPECT_EQ lets
        // the remaining rows still run.
        SCOPED_TRACE(fall.name);
        EXPECT_EQ(fall.ergebnis, fall.erwartet);
    }
}

// Twelve is a minimum width: -1234567890123 needs 14 characters and must come out whole. INT64_MIN
// is included because its magnitude does not fit in an int64, so simply negating it would
// overflow.
TEST(GanzzahlText, BreiteZwoelfSchneidetNicht) {
    EXPECT_EQ(GanzzahlText12(5), "           5");
    EXPECT_EQ(GanzzahlText12(-1234567890123), "-1234567890123");
    EXPECT_EQ(GanzzahlText(INT64_MIN), "-9223372036854775808");
}

struct ProzentFall {
    const char* name;
    long double wert;
    const char* erwartet;
};

// Halves round away from zero as judged by the decimal digits, so 12.345 gives 12.35 even where
// binary floating point can't hold it exactly. A carry may lengthen the number (9.995 to 10.00), a
// value rounded to zero loses its minus, and 9.5e20 lies beyond any 64-bit integer.
const ProzentFall prozentFaelle[] = {
    {"null", 0.0L, "0.00 %"},
    {"hundert", 100.0L, "100.00 %"},
    {"einDrittel", 100.0L / 3, "33.33 %"},
    {"zweiDrittel", 200.0L / 3, "66.67 %"},
    {"zwoelfKomma345", 12.345L, "12.35 %"},
    {"nullKomma005", 0.005L, "0.01 %"},
    {"zwoelfKomma5", 12.5L, "12.50 %"},
    {"uebertragBis10", 9.995L, "10.00 %"},
    {"uebertrag99", 99.999L, "100.00 %"},
    {"negativ", -12.345L, "-12.35 %"},
    {"negativGegenNull", -0.001L, "0.00 %"},
    {"ueberHundert", 250.0L, "250.00 %"},
    {"riesig", 9.5e20L, "950000000000000000000.00 %"},
};

// named rows print by name, not as bytes
void PrintTo(const ProzentFall& fall, std::ostream* aus) { *aus << fall.name; }

class ProzentTextTest : public testing::TestWithParam<ProzentFall> {};

TEST_P(ProzentTextTest, RundetAufDezimalziffern) {
    EXPECT_EQ(ProzentText(GetParam().wert), GetParam().erwartet);
    // The same rows hold the exact path to the fixed texts, so the random comparison below has a
    // checked reference.
    EXPECT_EQ(ProzentTextGenau(GetParam().wert), GetParam().erwartet);
}

INSTANTIATE_TEST_SUITE_P(Faelle, ProzentTextTest, testing::ValuesIn(prozentFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

// The quick path must give what the full decimal expansion gives, also on
// shares of real sums and near every rounding boundary.
TEST(ProzentText, SchnellerWegGleichGenauemWeg) {
    // The fixed seed yields the same sequence on every run, so a failure can be reproduced.
    std::mt19937_64 zufall(7);
    for (int i = 0; i < 200000; ++i) {
        long double wert;
        switch (i % 3) {
            case 0: {
                // Adding 1 gives a total from 1 to 10000000000, which rules out a division by
                // zero.
                auto gesamt = static_cast<std::int64_t>(zufall() % 10000000000ULL) + 1;
                // The modulus gesamt + 1 lets the part range from 0 up to the whole total, so
                // shares of exactly 0 and 100 percent are possible.
                auto ueber = static_cast<std::int64_t>(zufall() % static_cast<std::uint64_t>(gesamt + 1));
                wert = static_cast<long double>(ueber) * 100 / static_cast<long double>(gesamt);
                break;
            }
            case 1:  // right on or next to a boundary x.xx5
                // For example, 1234 becomes 1234.5 / 100 = 12.345, halfway between 12.34 and
                // 12.35.
                wert = (static_cast<long double>(zufall() % 100000) + 0.5L) / 100;
                // Moves to the neighbouring representable value, down or up depending on a bit of
                // i, where a careless shortcut would round the wrong way.
                wert = std::nextafter(wert, (i & 4) ? 0.0L : 1e9L);
                break;
            default:
                // Thousandths from 0 to 999.999, so values above 100 percent and ones ending in 5
                // at the third decimal also occur.
                wert = static_cast<long double>(zufall() % 1000000) / 1000;
        }
        // ASSERT_EQ ends the test at the first mismatch instead of flooding the output from 200000
        // rounds.
        ASSERT_EQ(ProzentText(wert), ProzentTextGenau(wert)) << static_cast<double>(wert);
    }
}

}  // namespace
