/*
 * Checks how log times are read, compared, filtered and shown. Bracket texts go through
 * ZeitAusKlammer alone first, then as whole line heads through Zeitleser, whose state carries from
 * line to line. Range texts go through ZeitangabeLesen, and their bounds then steer full
 * Auswertung runs over small log files. The last tests follow the times into the table per day or
 * hour and into the sorted list. Tests that depend on the machine's zone take it from the TZ
 * variable, which MitZone sets and puts back, as it belongs to the whole process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "anzeigetexte.h"
#include "auswertung.h"
#include "sortierteliste.h"
#include "testhilfen.h"
#include "zeit.h"
#include "zeitraum.h"
#include "zeittabelle.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The wall clock and offset a text must give, in the library's calendar.
struct Erwartet {
    // Can hold a date that does not exist, such as 30 February, without complaint, which is why
    // the test asks ok() before it uses one.
    year_month_day datum;
    seconds uhrzeit;
    // Counted east of UTC, so -0700 is -420 and +0530 is 330.
    minutes versatz;
};

struct KlammerFall {
    const char* name;
    const char* text;
    // Empty where the text must be refused as a whole; no row expects a partly read time.
    std::optional<Erwartet> erwartet;
};

// The rows stand in pairs around a limit. The largest offset is 14 hours, 840 minutes, either way:
// +1400 is read, +1401 is not. 2000 has a 29 February, 1900 has none. Second 60 and hour 24 are
// refused. The slash form wants its offset without a colon, the ISO form with one, and fractions
// of a second are accepted there but dropped, so 23:59:59.999999 stays 23:59:59.
const KlammerFall KlammerFaelle[] = {
    {"Gemeinsam", "15/Dec/2026:08:03:12 +0100", Erwartet{2026y / December / 15, 8h + 3min + 12s, 60min}},
    {"GemeinsamWestlich", "10/Oct/2000:13:55:36 -0700", Erwartet{2000y / October / 10, 13h + 55min + 36s, -420min}},
    {"GemeinsamHalbeStunde", "01/Jan/2026:00:00:00 +0530", Erwartet{2026y / January / 1, 0s, 330min}},
    {"Schalttag", "29/Feb/2024:23:59:59 +0000", Erwartet{2024y / February / 29, 23h + 59min + 59s, 0min}},
    {"SchalttagJahr2000", "29/Feb/2000:12:00:00 +0100", Erwartet{2000y / February / 29, 12h, 60min}},
    {"KeinSchalttag2023", "29/Feb/2023:12:00:00 +0100", std::nullopt},
    {"KeinSchalttag1900", "1900-02-29T12:00:00Z", std::nullopt},
    {"LetzteSekundeDesJahres", "31/Dec/2026:23:59:59 +0100", Erwartet{2026y / December / 31, 23h + 59min + 59s, 60min}},
    {"NeujahrVorUtc", "01/Jan/2027:00:30:00 +0100", Erwartet{2027y / January / 1, 30min, 60min}},
    {"VersatzHoechstens", "31/Dec/9999:23:59:59 +1400", Erwartet{9999y / December / 31, 23h + 59min + 59s, 840min}},
    {"VersatzWestlichHoechstens", "01/Jan/0001:00:00:00 -1400", Erwartet{1y / January / 1, 0s, -840min}},
    {"VersatzZuGross", "15/Dec/2026:08:03:12 +1401", std::nullopt},
    {"VersatzStunde15", "15/Dec/2026:08:03:12 -1500", std::nullopt},
    {"VersatzMinute60", "15/Dec/2026:08:03:12 +0160", std::nullopt},
    {"VersatzOhneVorzeichen", "15/Dec/2026:08:03:12 0100", std::nullopt},
    {"Monat13", "2026-13-01T00:00:00Z", std::nullopt},
    {"Monatsname", "15/Dez/2026:08:03:12 +0100", std::nullopt},
    {"MonatsnameKlein", "15/dec/2026:08:03:12 +0100", std::nullopt},
    {"EinunddreissigsterApril", "31/Apr/2026:08:03:12 +0200", std::nullopt},
    {"Stunde24", "14/Dec/2026:24:00:00 +0100", std::nullopt},
    {"Minute60", "2026-12-14T08:60:00Z", std::nullopt},
    {"Sekunde60", "2026-12-31T23:59:60Z", std::nullopt},
    {"Tag0", "00/Dec/2026:08:03:12 +0100", std::nullopt},
    {"EinstelligerTag", "5/Dec/2026:08:03:12 +0100", std::nullopt},
    {"GemeinsamMitRest", "15/Dec/2026:08:03:12 +0100x", std::nullopt},
    {"IsoZ", "2026-12-14T08:03:12Z", Erwartet{2026y / December / 14, 8h + 3min + 12s, 0min}},
    {"IsoVersatz", "2026-12-14T08:03:12+01:00", Erwartet{2026y / December / 14, 8h + 3min + 12s, 60min}},
    {"IsoWestlich", "2026-12-14T08:03:12-03:30", Erwartet{2026y / December / 14, 8h + 3min + 12s, -210min}},
    {"IsoBruchteile", "2026-12-31T23:59:59.999999+01:00", Erwartet{2026y / December / 31, 23h + 59min + 59s, 60min}},
    {"IsoMillisekundenZ", "2024-02-29T00:00:00.5Z", Erwartet{2024y / February / 29, 0s, 0min}},
    {"IsoPunktOhneZiffern", "2026-12-14T08:03:12.Z", std::nullopt},
    {"IsoOhneVersatz", "2026-12-14T08:03:12", std::nullopt},
    {"IsoVersatzOhneDoppelpunkt", "2026-12-14T08:03:12+0100", std::nullopt},
    {"IsoLeerzeichenStattT", "2026-12-14 08:03:12Z", std::nullopt},
    {"IsoVersatzZuGross", "2026-12-14T08:03:12+14:30", std::nullopt},
    {"Leer", "", std::nullopt},
    {"Kurz", "15/", std::nullopt},
};

class KlammerTest : public testing::TestWithParam<KlammerFall> {};

TEST_P(KlammerTest, WanduhrVersatzUndAugenblick) {
    const KlammerFall& fall = GetParam();
    const Zeitpunkt zeit = ZeitAusKlammer(fall.text);
    // Has to be an ASSERT: the lines below dereference the expectation and would do so on an empty
    // optional if the two disagreed.
    ASSERT_EQ(zeit.Vorhanden(), fall.erwartet.has_value());
    if (!fall.erwartet) return;
    const Erwartet& e = *fall.erwartet;
    // Guards the table itself: a mistyped date in a row would otherwise be turned into some other
    // day and compared with that.
    ASSERT_TRUE(e.datum.ok());
    EXPECT_EQ(zeit.Wanduhr(), local_days(e.datum) + e.uhrzeit);
    // floor goes down to the start of the day before 1970 too, where the count is negative and a
    // cast that rounds towards zero would land on the next day.
    EXPECT_EQ(year_month_day(floor<days>(zeit.Wanduhr())), e.datum);
    EXPECT_EQ(zeit.Versatz(), e.versatz);
    // The offset is subtracted to get UTC: 08:03:12 +0100 is 07:03:12, and 13:55:36 -0700 is
    // 20:55:36. For 00:30 on 1 January 2027 at +0100 the instant still lies in 2026, at 23:30.
    EXPECT_EQ(zeit.Augenblick(), sys_days(e.datum) + e.uhrzeit - e.versatz);
}

// The row's name becomes part of the test's name, so it must be unique within the table and made
// of letters and digits only; googletest refuses others.
INSTANTIATE_TEST_SUITE_P(Zeit, KlammerTest, testing::ValuesIn(KlammerFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

// A line's time is the first [...] before its request's quote.
// The clock of a line that shares its day and offset with the line before is
// read by a path of its own: every clock near the edges, and each of its
// bytes swapped for a neighbour of the digits or the colon, against the
// calendar's own reading.
TEST(Zeitleser, UhrDerFolgezeilen) {
    using namespace std::chrono;
    // The slow but plain reading to compare with. It needs a text of exactly eight bytes, as it
    // indexes them without looking at the length.
    auto erwartet = [](const std::string& uhr) -> std::optional<local_seconds> {
        // All six digit places are checked before std::stoi sees them, because stoi skips leading
        // blanks and stops quietly at a foreign byte: " 9" would pass as 9.
        for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
            if (uhr[i] < '0' || uhr[i] > '9') return std::nullopt;
        if (uhr[2] != ':' || uhr[5] != ':') return std::nullopt;
        const int h = std::stoi(uhr.substr(0, 2)), m = std::stoi(uhr.substr(3, 2)), s = std::stoi(uhr.substr(6, 2));
        if (h > 23 || m > 59 || s > 59) return std::nullopt;
        return local_days(2026y / December / 14) + hours(h) + minutes(m) + seconds(s);
    };
    std::vector<std::string> uhren;
    char text[16];
    // Gives 30 * 8 * 6 = 1440 clocks. The values sit on both sides of each limit: hours run past
    // 23, and minutes and seconds include 59 and 60. 69, 70 and 99 have valid digits but a tens
    // digit that is too large.
    for (int h = 0; h < 30; ++h)
        for (int m : {0, 9, 10, 50, 59, 60, 69, 99})
            for (int s : {0, 5, 59, 60, 70, 99}) {
                std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
                uhren.push_back(text);
            }
    // Another 3 * 8 * 9 = 216 texts with one byte replaced. '/' and ':' are the direct neighbours
    // of '0' and '9' in ASCII, and ';' follows the colon. '\xb9' is '9' with the top bit set,
    // which a check that masks this bit away would take for a digit. Some swaps leave a valid
    // clock, and the lambda decides which.
    for (const char* grund : {"19:59:59", "23:00:00", "00:00:00"})
        for (std::size_t i = 0; i < 8; ++i)
            for (char c : {'/', '0', '9', ':', ';', 'A', ' ', '\x80', '\xb9'}) {
                std::string uhr = grund;
                uhr[i] = c;
                uhren.push_back(uhr);
            }
    Zeitleser leser;
    // Gives the reader a day and an offset to remember, so that the lines in the loop, which
    // repeat both, can take the short way.
    ASSERT_TRUE(leser.Lesen("10.0.0.1 - - [14/Dec/2026:12:00:00 +0100] ", false));
    for (const std::string& uhr : uhren) {
        SCOPED_TRACE(uhr);
        // Only the clock differs from line to line. Refused clocks stand between good ones, so a
        // failed reading must not spoil the ones after it.
        const Zeitpunkt zeit = leser.Lesen("10.0.0.1 - - [14/Dec/2026:" + uhr + " +0100] ", false);
        const std::optional<local_seconds> soll = erwartet(uhr);
        ASSERT_EQ(zeit.Vorhanden(), soll.has_value());
        if (soll) {
            EXPECT_EQ(zeit.Wanduhr(), *soll);
            EXPECT_EQ(zeit.Versatz(), hours(1));
        }
    }
}

// The first bracket decides even if it holds no time: with [x] in front, the valid date behind it
// is not looked at. A bracket that is never closed gives nothing, nor does one with 31 digits of
// fraction. The head may also run on past the bracket, as in the row without a quote.
TEST(Zeitleser, ErsteKlammerVorDemQuote) {
    struct Fall {
        const char* name;
        const char* kopf;
        const char* zeit;  // ZeitText, empty for none
    } faelle[] = {
        {"Gemeinsam", "10.0.0.1 - - [15/Dec/2026:08:03:12 +0100] ", "2026-12-15T08:03:12+01:00"},
        {"ZweiteKlammerZaehltNicht", "10.0.0.1 - [x] [15/Dec/2026:08:03:12 +0100] ", ""},
        {"OhneKlammer", "10.0.0.1 - - ", ""},
        {"KlammerNichtZu", "10.0.0.1 - - [15/Dec/2026:08:03:12 +0100", ""},
        {"KlammerZuLang", "10.0.0.1 [2026-12-14T08:03:12.1234567890123456789012345678901+01:00] ", ""},
        {"IsoZ", "10.0.0.1 - - [2026-12-14T08:03:12.250Z] ", "2026-12-14T08:03:12+00:00"},
        {"OhneQuote", "10.0.0.1 - - [14/Dec/2026:23:59:59 -0500] GET /x HTTP/1.0 200 5", "2026-12-14T23:59:59-05:00"},
    };
    // One reader for all rows, so that a row without a time is read right after one that had a
    // time.
    Zeitleser leser;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        EXPECT_EQ(ZeitText(leser.Lesen(fall.kopf, false)), fall.zeit);
    }
    // what the leser keeps from one line must not leak into the next
    EXPECT_EQ(ZeitText(leser.Lesen("a [15/Dec/2026:08:03:12 +0100]", false)), "2026-12-15T08:03:12+01:00");
    // One thing changes per line: first the second, then only the offset, then the bracket is
    // gone. A reader that took the offset from the line before because the day is the same would
    // still say +01:00 on the second of these, and one that kept its last result would give a time
    // for the last.
    EXPECT_EQ(ZeitText(leser.Lesen("a [15/Dec/2026:08:03:13 +0100]", false)), "2026-12-15T08:03:13+01:00");
    EXPECT_EQ(ZeitText(leser.Lesen("a [15/Dec/2026:08:03:13 +0200]", false)), "2026-12-15T08:03:13+02:00");
    EXPECT_EQ(ZeitText(leser.Lesen("a", false)), "");
}

// The machine's zone for a test's span, as TZ names it.
class MitZone : public testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        // the C library of Windows knows no TZ rules of this form
        GTEST_SKIP() << "TZ-Regeln nur unter POSIX";
#endif
        // The text is copied before the variable is changed, since the pointer from getenv may no
        // longer hold once setenv has run.
        if (const char* alt = std::getenv("TZ")) alt_ = alt;
        // In such a rule the sign counts west of Greenwich, so CET-1 is one hour ahead of UTC.
        // Summer time runs from the last Sunday in March, at the default 02:00, to the last Sunday
        // in October at 03:00.
        Setzen("CET-1CEST,M3.5.0,M10.5.0/3");  // a rule, no zone database needed
    }
    void TearDown() override {
        // googletest calls TearDown even if SetUp has skipped the test; without this line it would
        // go on to restore a zone that was never changed.
        if (IsSkipped()) return;
        // A variable that was not set is removed again instead of being set to an empty text,
        // which is a setting of its own for the C library.
        if (alt_)
            Setzen(alt_->c_str());
        else
            Aufheben();
    }
#ifndef _WIN32
    static void Setzen(const char* zone) {
        setenv("TZ", zone, 1);
        // Makes the C library take up the new value; changing the environment alone need not reach
        // its conversions to local time.
        tzset();
    }
    static void Aufheben() {
        unsetenv("TZ");
        tzset();
    }
#else
    // Empty bodies keep SetUp and TearDown compiling on Windows, where the tests are skipped.
    static void Setzen(const char*) {}
    static void Aufheben() {}
#endif

private:
    // Stays empty if TZ was not set before the test.
    std::optional<std::string> alt_;
};

using SquidZeit = MitZone;

// Squid writes seconds since 1970 in UTC, so the offset in the result comes from the zone rule:
// +01:00 in December, +02:00 in July. 1774746000 is 01:00 UTC on 29 March 2026, the moment of the
// change: it reads 03:00, and the second before it reads 01:59:59. Fractions are cut, not rounded,
// so .999 stays in its second. 999999999999 lies far beyond the year 9999 and must give no time.
TEST_F(SquidZeit, SekundenInDerZoneDerMaschine) {
    struct Fall {
        const char* name;
        const char* kopf;
        const char* zeit;
    } faelle[] = {
        {"Winter", "1797067392.999      5 10.0.0.1 TCP_MISS/200 100 GET http://a/ - DIRECT/- -", "2026-12-12T10:23:12+01:00"},
        {"Sommer", "1782900000.000 5 10.0.0.1", "2026-07-01T12:00:00+02:00"},
        {"LeerzeichenDavor", "   1782900000.5 5 10.0.0.1", "2026-07-01T12:00:00+02:00"},
        {"Umstellung", "1774746000.000 5 10.0.0.1", "2026-03-29T03:00:00+02:00"},
        {"VorUmstellung", "1774745999.000 5 10.0.0.1", "2026-03-29T01:59:59+01:00"},
        {"ZuSpaet", "999999999999.000 5 10.0.0.1", ""},
        {"Gestreamt", "", ""},
    };
    // the instants in the rows, by the library's calendar
    ASSERT_EQ(sys_seconds(1797067392s), sys_days(2026y / December / 12) + 9h + 23min + 12s);
    ASSERT_EQ(sys_seconds(1782900000s), sys_days(2026y / July / 1) + 10h);
    ASSERT_EQ(sys_seconds(1774746000s), sys_days(2026y / March / 29) + 1h);
    Zeitleser leser;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        EXPECT_EQ(ZeitText(leser.Lesen(fall.kopf, true)), fall.zeit);
    }
}

TEST_F(SquidZeit, DerLaufLiestSquidzeilen) {
    TempOrdner ordner;
    // Keeps the time as text, so nothing of the Download is needed once the call returns.
    struct Zeiten : Senke {
        std::vector<std::string> zeiten;
        void Aufnehmen(const Download& d) override { zeiten.push_back(ZeitText(d.Zeit)); }
        void ZaehlerGeaendert(const Zaehler&) override {}
    } senke;
    std::atomic<bool> abbruch{false};
    // The size of 2000000 is above the limit of 1000000, so the line is listed and reaches
    // Aufnehmen, where the sink collects times.
    Auswertung(DateiQuelle(ordner.Datei("squid.log", "1797067392.123      5 10.0.0.1 TCP_MISS/200 2000000 GET "
                                                     "http://a/b - DIRECT/1.2.3.4 text/html\n")),
               1000000, abbruch, senke);
    EXPECT_EQ(senke.zeiten, std::vector<std::string>{"2026-12-12T10:23:12+01:00"});
}

struct AngabeFall {
    const char* name;
    const char* text;
    std::optional<Zeitangabe> erwartet;
};

// The flag tells the two kinds of bound apart: false for a wall clock compared as written, true
// for an instant. The argument types keep a test from mixing them up, since local_seconds and
// sys_seconds do not convert into each other.
constexpr Zeitgrenze Wand(local_seconds s) { return {s.time_since_epoch(), false}; }
constexpr Zeitgrenze Augenblick(sys_seconds s) { return {s.time_since_epoch(), true}; }
constexpr local_days Tag14 = local_days(2026y / December / 14);
constexpr sys_days Tag14Utc = sys_days(2026y / December / 14);

// A text stands for the span it names, from its first to its last second: a day ends at 23:59:59,
// a minute 59 seconds after it starts, and a full second is its own end. With an offset or Z the
// bounds become instants: 08:00+01:00 is 7 hours into the day in UTC, and 20:00:00-05:00 is 25
// hours in, that is 01:00 on the 15th.
const AngabeFall AngabeFaelle[] = {
    {"Tag", "2026-12-14", Zeitangabe{Wand(Tag14), Wand(Tag14 + 23h + 59min + 59s)}},
    {"Minute", "2026-12-14T08:00", Zeitangabe{Wand(Tag14 + 8h), Wand(Tag14 + 8h + 59s)}},
    {"MinuteMitLeerzeichen", "2026-12-14 08:00", Zeitangabe{Wand(Tag14 + 8h), Wand(Tag14 + 8h + 59s)}},
    {"Sekunde", "2026-12-14 08:00:00", Zeitangabe{Wand(Tag14 + 8h), Wand(Tag14 + 8h)}},
    {"TagZ", "2026-12-14Z", Zeitangabe{Augenblick(Tag14Utc), Augenblick(Tag14Utc + 23h + 59min + 59s)}},
    {"MinuteVersatz", "2026-12-14T08:00+01:00", Zeitangabe{Augenblick(Tag14Utc + 7h), Augenblick(Tag14Utc + 7h + 59s)}},
    {"SekundeWestlich", "2026-12-14T20:00:00-05:00", Zeitangabe{Augenblick(Tag14Utc + 25h), Augenblick(Tag14Utc + 25h)}},
    {"Schalttag", "2024-02-29", Zeitangabe{Wand(local_days(2024y / February / 29)), Wand(local_days(2024y / March / 1) - 1s)}},
    {"KeinSchalttag", "2026-02-29", std::nullopt},
    {"Monat13", "2026-13-01", std::nullopt},
    {"Stunde24", "2026-12-14T24:00", std::nullopt},
    {"NurStunde", "2026-12-14T08", std::nullopt},
    {"EinstelligeStunde", "2026-12-14T8:00", std::nullopt},
    {"Bruchteile", "2026-12-14T08:00:00.5", std::nullopt},
    {"VersatzOhneDoppelpunkt", "2026-12-14T08:00+0100", std::nullopt},
    {"VersatzZuGross", "2026-12-14T08:00+15:00", std::nullopt},
    {"LeerzeichenDahinter", "2026-12-14 ", std::nullopt},
    {"Deutsch", "14.12.2026", std::nullopt},
    {"GrossGeschrieben", "Heute", std::nullopt},
    {"Leer", "", std::nullopt},
};

class AngabeTest : public testing::TestWithParam<AngabeFall> {};

TEST_P(AngabeTest, ErsteUndLetzteSekunde) {
    const AngabeFall& fall = GetParam();
    // Any fixed instant would do as the current time here, because the valid rows all name their
    // date.
    const auto angabe = ZeitangabeLesen(fall.text, sys_days(2026y / December / 20));
    ASSERT_EQ(angabe.has_value(), fall.erwartet.has_value());
    if (!angabe) return;
    EXPECT_EQ(angabe->Anfang, fall.erwartet->Anfang);
    EXPECT_EQ(angabe->Ende, fall.erwartet->Ende);
}

INSTANTIATE_TEST_SUITE_P(Zeit, AngabeTest, testing::ValuesIn(AngabeFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

using HeuteGestern = MitZone;

// Today is the machine's date: at 23:30 UTC it is tomorrow in Berlin already.
TEST_F(HeuteGestern, DatumDerMaschine) {
    // In the fixture's zone this is 00:30 on 15 December, so "heute" must span the 15th and
    // "gestern" the 14th. Working from the UTC date would put both one day too early.
    const sys_seconds jetzt = sys_days(2026y / December / 14) + 23h + 30min;
    const local_days morgen = local_days(2026y / December / 15);
    const auto heute = ZeitangabeLesen("heute", jetzt);
    const auto gestern = ZeitangabeLesen("gestern", jetzt);
    ASSERT_TRUE(heute && gestern);
    EXPECT_EQ(heute->Anfang, Wand(morgen));
    EXPECT_EQ(heute->Ende, Wand(morgen + 24h - 1s));
    EXPECT_EQ(gestern->Anfang, Wand(morgen - days(1)));
    EXPECT_EQ(gestern->Ende, Wand(morgen - 1s));
}

// A line of the combined shape at this time.
std::string Zeile(const std::string& zeit, std::int64_t groesse, const std::string& adresse = "/a") {
    // The time goes into the bracket as given, so callers can pass the slash form, the ISO form or
    // a date that does not exist. The newline at the end lets lines be joined with +.
    return "10.0.0.1 - - [" + zeit + "] \"GET " + adresse + " HTTP/1.1\" 200 " + std::to_string(groesse) + " \"-\" \"-\"\n";
}

class Bereich : public testing::Test {
protected:
    // Runs the log with a limit of 1000 and the given range; a null bound leaves that side open.
    // Runs within one test report to the same sink, so the tests that look into it call this once.
    Zaehler Lauf(const std::string& log, const char* von, const char* bis) {
        Zeitraum raum;
        const sys_seconds jetzt = sys_days(2026y / December / 20);
        // value() throws on a text that cannot be read, so a typo in a test fails it instead of
        // running without a bound. The lower bound takes the start of its span and the upper one
        // the end: that is how "2026-12-14" on both sides covers the whole day.
        if (von) raum.Von = ZeitangabeLesen(von, jetzt).value().Anfang;
        if (bis) raum.Bis = ZeitangabeLesen(bis, jetzt).value().Ende;
        return Auswertung(DateiQuelle(ordner.Datei("bereich.log", log)), 1000, abbruch, senke, raum);
    }

    TempOrdner ordner;
    std::atomic<bool> abbruch{false};
    AufzeichnendeSenke senke;
};

// A line at exactly --von and one at the last second of --bis are in; the
// seconds next to them are not; nothing of those lines counts anywhere.
TEST_F(Bereich, RaenderGehoerenDazu) {
    const std::string log = Zeile("13/Dec/2026:23:59:59 +0100", 1) + Zeile("14/Dec/2026:00:00:00 +0100", 2000, "/von") +
                            Zeile("14/Dec/2026:23:59:59 +0100", 3000, "/bis") + Zeile("15/Dec/2026:00:00:00 +0100", 4000);
    const Zaehler z = Lauf(log, "2026-12-14", "2026-12-14");
    // Two lines and 2000 + 3000 bytes, all of it above the limit. The 1 and the 4000 of the
    // neighbouring seconds would show in the sums.
    EXPECT_EQ(z, (Zaehler{2, 5000, 5000}));
    EXPECT_EQ(senke.Liste(), (std::vector<std::string>{"        2.000 /von", "        3.000 /bis"}));
    EXPECT_TRUE(senke.hinweise.empty());
}

// The sizes 1, 2 and 4 make each sum tell which lines were in. 08:00 on both sides keeps only
// 08:00:59.999, whose fraction is dropped, so it still belongs to that minute. With the lower side
// open it is 1 + 2 = 3, and from 08:00:59 on it is 2 + 4 = 6.
TEST_F(Bereich, BisEinerMinuteSchliesstIhreLetzteSekundeEin) {
    const std::string log = Zeile("2026-12-14T07:59:59+01:00", 1) + Zeile("2026-12-14T08:00:59.999+01:00", 2) +
                            Zeile("2026-12-14T08:01:00+01:00", 4);
    EXPECT_EQ(Lauf(log, "2026-12-14T08:00", "2026-12-14T08:00").BytesGesamt, 2);
    EXPECT_EQ(Lauf(log, nullptr, "2026-12-14T08:00").BytesGesamt, 3);
    EXPECT_EQ(Lauf(log, "2026-12-14T08:00:59", nullptr).BytesGesamt, 6);
}

// With an offset, the range is instants: 23:00 at +0100 is 00:00 at +0200.
TEST_F(Bereich, MitVersatzZaehltDerAugenblick) {
    const std::string log = Zeile("13/Dec/2026:22:59:59 +0100", 1) + Zeile("13/Dec/2026:23:00:00 +0100", 2) +
                            Zeile("14/Dec/2026:00:00:00 +0200", 4) + Zeile("14/Dec/2026:00:00:00 +0000", 8);
    // The range is 22:00:00 to 22:00:59 UTC on the 13th. The second and the third line are both
    // 22:00:00 UTC, giving 2 + 4 = 6; the first is a second too early and the last two hours too
    // late.
    EXPECT_EQ(Lauf(log, "2026-12-14T00:00+02:00", "2026-12-14T00:00+02:00").BytesGesamt, 6);
    // without one, the wall clock as written
    EXPECT_EQ(Lauf(log, "2026-12-14T00:00", "2026-12-14T00:00").BytesGesamt, 12);
}

TEST_F(Bereich, ZeilenOhneZeitWerdenGezaehltUndGenannt) {
    const std::string log = Zeile("14/Dec/2026:08:00:00 +0100", 2000) + "kaputt\n" + Zeile("31/Apr/2026:08:00:00 +0100", 5000) +
                            Zeile("14/Dec/2026:09:00:00 +0100", 1);
    const Zaehler z = Lauf(log, "2026-12-14", nullptr);
    // The broken line and the one dated 31 April have no time, so a range can't place them: they
    // appear in OhneZeit and add nothing to lines or bytes. What is left is 2000 + 1, with 2000
    // above the limit.
    EXPECT_EQ(z, (Zaehler{.Zeilennummer = 2, .BytesGesamt = 2001, .BytesUeberGrenze = 2000, .OhneZeit = 2}));
    EXPECT_EQ(senke.hinweise, std::vector<std::string>{"2 Zeilen ohne Zeitangabe sind nicht ausgewertet."});
    // without a range they count as ever
    AufzeichnendeSenke alle;
    EXPECT_EQ(Auswertung(DateiQuelle(ordner.Datei("alle.log", log)), 1000, abbruch, alle),
              (Zaehler{.Zeilennummer = 4, .BytesGesamt = 7001, .BytesUeberGrenze = 7000, .ZeilenOhneAnfrage = 1}));
    EXPECT_TRUE(alle.hinweise.empty());
}

// Both texts show the wall clock as logged, without converting it; only the ISO one carries the
// offset, with Z written as +00:00. The row from 1969 has a negative count of seconds and a
// westward half hour, where a sign error would show. Without a time both are empty.
TEST(Zeittexte, IsoUndDeutsch) {
    struct Fall {
        const char* klammer;
        const char* iso;
        const char* deutsch;
    } faelle[] = {
        {"14/Dec/2026:08:03:12 +0100", "2026-12-14T08:03:12+01:00", "14.12.2026, 08:03:12"},
        {"2026-12-14T08:03:12.75Z", "2026-12-14T08:03:12+00:00", "14.12.2026, 08:03:12"},
        {"01/Feb/1969:00:00:00 -0930", "1969-02-01T00:00:00-09:30", "01.02.1969, 00:00:00"},
        {"31/Apr/2026:08:03:12 +0100", "", ""},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.klammer);
        EXPECT_EQ(ZeitText(ZeitAusKlammer(fall.klammer)), fall.iso);
        EXPECT_EQ(ZeitTextDeutsch(ZeitAusKlammer(fall.klammer)), fall.deutsch);
    }
}

// A complete request of 7 bytes without a bracket, so it can be counted but not dated.
const std::string OhneZeit = "10.0.0.1 - - \"GET /x HTTP/1.1\" 200 7 \"-\" \"-\"\n";

// A sink with figures per day or hour, as a report would keep them.
struct ZeitSenke : Senke {
    explicit ZeitSenke(Zeiteinteilung einteilung) : tabelle(einteilung) {}
    ZeitTabelle tabelle;
    void Aufnehmen(const Download&) override {}
    void ZaehlerGeaendert(const Zaehler&) override {}
    // The expected rows also count lines below the limit, with their times, so this sink asks for
    // every line and for its time.
    bool JedeZeile() const override { return true; }
    bool ZeitJedeZeile() const override { return true; }
    void ZeileGelesen(const Download& zeile, bool gelistet) override { tabelle.Zeile(zeile.Zeit, zeile.Groesse, gelistet); }

    // One text per row: section, requests, bytes, downloads, bytes above the limit. The section is
    // empty for the lines without a time.
    std::vector<std::string> Zeilen() const {
        std::vector<std::string> zeilen;
        tabelle.FuerJeden([&](const ZeitZahlen& z) {
            zeilen.push_back(AbschnittText(z, tabelle.Einteilung()) + "," + std::to_string(z.Anfragen) + "," +
                             std::to_string(z.BytesGesamt) + "," + std::to_string(z.Downloads) + "," +
                             std::to_string(z.BytesUeberGrenze));
        });
        return zeilen;
    }
};

// A rotated set across the change to summer time (+0100 to +0200), with a
// line without a time, read in every order, gives the same rows.
TEST(ZeitTabelle, RotierterSatzInJederReihenfolge) {
    TempOrdner ordner;
    // The clock jumps from 01:59:59 +0100 to 03:00:00 +0200 between the first two files, so there
    // is no hour 02 in the expected rows. 29 March is spread over both files and both offsets and
    // must still be one row: 10 + 20 + 3000 + 40 = 3070 bytes in 4 requests. The line without a
    // time ends up in a row of its own, placed last.
    const std::vector<Logquelle> satz = {
        DateiQuelle(ordner.Datei("access.log.2", Zeile("28/Mar/2026:23:59:59 +0100", 2000) +
                                                     Zeile("29/Mar/2026:01:10:00 +0100", 10) +
                                                     Zeile("29/Mar/2026:01:59:59 +0100", 20))),
        DateiQuelle(ordner.Datei("access.log.1", Zeile("29/Mar/2026:03:00:00 +0200", 3000) + OhneZeit +
                                                     Zeile("29/Mar/2026:23:59:59 +0200", 40))),
        DateiQuelle(ordner.Datei("access.log", Zeile("30/Mar/2026:00:00:00 +0200", 50) +
                                                   Zeile("2026-03-30T03:15:00+02:00", 60))),
    };
    const std::vector<std::string> tage = {
        "2026-03-28,1,2000,1,2000",
        "2026-03-29,4,3070,1,3000",
        "2026-03-30,2,110,0,0",
        ",1,7,0,0",
    };
    const std::vector<std::string> stunden = {
        "2026-03-28T23,1,2000,1,2000", "2026-03-29T01,2,30,0,0", "2026-03-29T03,1,3000,1,3000",
        "2026-03-29T23,1,40,0,0",      "2026-03-30T00,1,50,0,0", "2026-03-30T03,1,60,0,0",
        ",1,7,0,0",
    };
    // Must start sorted: next_permutation returns false when it is back at the sorted order, so
    // only from there does the loop see all six orders.
    std::vector<int> reihenfolge = {0, 1, 2};
    do {
        std::vector<Logquelle> logs;
        for (int i : reihenfolge) logs.push_back(satz[static_cast<std::size_t>(i)]);
        SCOPED_TRACE(logs[0].Name + " " + logs[1].Name + " " + logs[2].Name);
        std::atomic<bool> abbruch{false};
        // Fresh sinks for each order, or the figures of the orders before would add up.
        ZeitSenke jeTag(Zeiteinteilung::Tag), jeStunde(Zeiteinteilung::Stunde);
        Auswertung(logs, 1000, abbruch, jeTag);
        Auswertung(logs, 1000, abbruch, jeStunde);
        EXPECT_EQ(jeTag.Zeilen(), tage) << Zeilen(jeTag.Zeilen());
        EXPECT_EQ(jeStunde.Zeilen(), stunden) << Zeilen(jeStunde.Zeilen());
    } while (std::next_permutation(reihenfolge.begin(), reihenfolge.end()));
}

// With a range, the table holds only its lines, and no row for lines without a time.
TEST(ZeitTabelle, NurDerBereich) {
    TempOrdner ordner;
    const std::string log = Zeile("13/Dec/2026:23:59:59 +0100", 5) + OhneZeit + Zeile("14/Dec/2026:08:00:00 +0100", 6);
    Zeitraum raum;
    // Bis stays unset, so the range is open at its end.
    raum.Von = ZeitangabeLesen("2026-12-14", sys_days(2026y / December / 20))->Anfang;
    std::atomic<bool> abbruch{false};
    ZeitSenke senke(Zeiteinteilung::Tag);
    Auswertung(DateiQuelle(ordner.Datei("a.log", log)), 1000, abbruch, senke, raum);
    // Just the line of 6 bytes is left: the first is one second too early, and the undated one
    // can't be placed in a range.
    EXPECT_EQ(senke.Zeilen(), std::vector<std::string>{"2026-12-14,1,6,0,0"});
}

// A listed entry keeps its time through the list's order and arena.
TEST(ListeMitZeit, EintraegeBehaltenIhreZeit) {
    SortierteListe liste;
    const Zeitpunkt a = ZeitAusKlammer("14/Dec/2026:08:03:12 +0100");
    const Zeitpunkt b = ZeitAusKlammer("2026-12-14T08:03:12-14:00");
    // Inserted out of order on purpose. After Einordnen the entries stand by rising size, 10, 20,
    // 30, so the times are expected as b, none, a. The entry without a time sits between the two
    // others, where a time attached to the wrong entry would show. Its address of 300 bytes makes
    // the stored texts differ widely in length.
    liste.Einfuegen({30, "/c", "10.0.0.3", a});
    liste.Einfuegen({10, "/a", "", b});
    liste.Einfuegen({20, std::string(300, 'x'), "10.0.0.2", {}});
    liste.Einordnen();
    EXPECT_EQ(liste.Eintrag(0).Zeit, b);
    EXPECT_EQ(liste.Eintrag(1).Zeit, Zeitpunkt());
    EXPECT_EQ(liste.Eintrag(1).Client, "10.0.0.2");
    EXPECT_EQ(liste.Eintrag(2).Zeit, a);
}

}  // namespace
