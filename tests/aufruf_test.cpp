// The console report's call, argument by argument: what the run is given, or
// how the call ends (status, standard output, standard error). The limit is
// read strictly: what is not a size is a wrong call, never a limit of 0. The
// call of old, LOGDATEI GRENZWERT, still works for a plain number; anything
// else in its place is a second log.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <variant>

#include "aufruf.h"

namespace {

// The expected help text and each expected error text contain this line, newline included, so a
// change to the program's usage line needs the same change here.
const std::string aufruf = "Aufruf: netzkamm-bericht [OPTIONEN] LOGDATEI...\n";

// The defaults are what a call with nothing but a log is expected to yield, as the case eineDatei
// shows: a limit of 1000000, text, no figures per client and no output file. Changing one here
// changes the expectation of each case that leaves it out.
Aufrufdaten Lauf(std::vector<std::string> logs, std::int64_t grenze = 1000000, Format format = Format::Text,
                 bool jeClient = false, std::string ausgabe = "") {
    // The values go in by position and must follow the order of Aufrufdaten's members. The empty
    // braces leave their members without a value, and the other overload fills in the range and
    // the division by name.
    return {std::move(logs), grenze, format, jeClient, {}, {}, std::move(ausgabe)};
}

// A run over a time range, or with figures per day or hour.
Aufrufdaten Lauf(std::vector<std::string> logs, Zeitraum zeitraum, std::optional<Zeiteinteilung> einteilung = {}) {
    // With a single argument only the overload above fits, since this one requires a range, so the
    // call takes the defaults from there and does not recurse.
    Aufrufdaten daten = Lauf(std::move(logs));
    daten.zeitraum = zeitraum;
    daten.einteilung = einteilung;
    return daten;
}

// A wall clock as written, or with an offset (in minutes) the instant it names.
Zeitgrenze Um(int j, unsigned mo, unsigned t, int h, int mi, int s, std::optional<int> versatz = {}) {
    using namespace std::chrono;
    // Local time carries no zone, so the sum is the same on every machine, whatever zone the test
    // runs in.
    const local_seconds wanduhr = local_days(year(j) / month(mo) / day(t)) + hours(h) + minutes(mi) + seconds(s);
    // Subtracting the offset turns the wall clock into UTC: 08:00 with 60 minutes becomes 07:00,
    // marked as an instant. Without an offset nothing is subtracted and the mark stays false. An
    // offset of 0, as for a time ending in Z, leaves the number alone but sets the mark, which is
    // why versatz is optional and does not simply default to 0.
    return {wanduhr.time_since_epoch() - minutes(versatz.value_or(0)), versatz.has_value()};
}

// ausgabe: how standard output begins
Aufrufende Ende(const std::string& ausgabe) { return {0, ausgabe, ""}; }

// A wrong call ends with status 2 and an empty standard output, so that a redirected report never
// receives the error text.
Aufrufende Falsch(const std::string& grund) {
    // Standard error is compared whole, so the reason, the usage line and the pointer to the help
    // must all match. For a missing log that makes three lines, the first being "netzkamm-bericht:
    // LOGDATEI fehlt.".
    return {2, "", "netzkamm-bericht: " + grund + "\n" + aufruf + "Mehr mit „netzkamm-bericht --help“.\n"};
}

// The text is given as the message shows it, not as it was typed: for a terminal the caller passes
// the escape character already written out as \x1b.
Aufrufende FalscheGrenze(const std::string& text) { return Falsch("Ungültige Dateigrenzgröße „" + text + "“."); }
Aufrufende FalscheZeit(const std::string& text) { return Falsch("Ungültige Zeitangabe „" + text + "“."); }
// An empty value is quoted too, so --format= is answered with an empty pair of quotation marks and
// not with the message for a missing value.
Aufrufende FalschesFormat(const std::string& text) {
    return Falsch("Unbekanntes Format „" + text + "“ (text, csv, json oder html).");
}

// One call and its outcome. The type held in soll decides which comparison runs: Aufrufdaten for a
// call that leads to a run, Aufrufende for one that ends at once.
struct Fall {
    const char* name;
    std::vector<std::string> argumente;
    std::variant<Aufrufdaten, Aufrufende> soll;
    // Only messages are expected to change with this: in dateiAufDemTerminal the log's name keeps
    // its raw escape character, since it must still name the file.
    bool terminal = false;  // standard error is one
};

TEST(Aufruf, Tabelle) {
    const std::string log = "a.log";
    // This covers the limit alone, also when the second one comes in the old form, as in -g 5
    // a.log 6.
    const Aufrufende doppelt = Falsch("Dateigrenzgröße doppelt angegeben.");
    // Other options share one message for two mistakes: a value missing at the end of the call,
    // and the same option given twice.
    const Aufrufende ohneWert = Falsch("Option ohne Wert oder doppelt angegeben.");
    // An option takes the next word whatever it looks like, so --format a.log complains of the
    // format a.log, not of a missing log. Some values sit right at an edge: 9223373TB is just
    // above the largest 64-bit number, about 9223372.04 TB, and --von 08:01 with --bis 08:00
    // misses by one second, as the latter reaches to 08:00:59. The limit 1000001 differs from the
    // default, so it shows that the second word was really read as the limit.
    const Fall faelle[] = {
        {"hilfeLang", {"--help"}, Ende(aufruf + "Wertet Netzkamm-Logdateien aus")},
        {"hilfeKurz", {"-h"}, Ende(aufruf)},
        {"hilfeVorDatei", {log, "--help"}, Ende(aufruf)},
        {"version", {"--version"}, Ende(std::string("netzkamm-bericht ") + NETZKAMM_VERSION + "\n")},
        {"eineDatei", {log}, Lauf({log})},
        {"formatText", {"--format=text", log}, Lauf({log})},
        {"formatGetrennt", {"--format", "csv", log}, Lauf({log}, 1000000, Format::Csv)},
        {"formatNachGrenzwert", {log, "5", "--format=json"}, Lauf({log}, 5, Format::Json)},
        {"jeClientCsv", {"--je-client", "--format=csv", log}, Lauf({log}, 1000000, Format::Csv, true)},
        {"jeClientJson", {log, "--format=json", "--je-client"}, Lauf({log}, 1000000, Format::Json, true)},
        {"formatHtml", {"--format=html", log}, Lauf({log}, 1000000, Format::Html)},
        {"ausgabeKurz", {"-o", "b.html", "--format=html", log}, Lauf({log}, 1000000, Format::Html, false, "b.html")},
        {"ausgabeLang", {log, "--ausgabe=b.txt"}, Lauf({log}, 1000000, Format::Text, false, "b.txt")},
        {"ausgabeGetrennt", {"--ausgabe", "b.csv", "--format=csv", log}, Lauf({log}, 1000000, Format::Csv, false, "b.csv")},
        {"ausgabeOhneNamen", {"--ausgabe=", log}, Falsch("Ausgabedatei ohne Namen.")},
        {"ausgabeOhneWert", {log, "-o"}, ohneWert},
        {"trennerVorDatei", {"--", log, "1.000.000"}, Lauf({log})},
        {"trennerVorStrichname", {"--", "-x.log", "--help"}, Lauf({"-x.log", "--help"})},
        {"dreiLogs", {log, "1", "2"}, Lauf({log, "1", "2"})},
        {"unbekannteOption", {"--farbe", log}, Falsch("Unbekannte Option: --farbe")},
        {"unbekannteKurzoption", {"-x", log}, Falsch("Unbekannte Option: -x")},
        {"unbekanntesFormat", {"--format=xml", log}, FalschesFormat("xml")},
        {"formatLeer", {"--format=", log}, FalschesFormat("")},
        {"formatLeerGetrennt", {"--format", "", log}, FalschesFormat("")},
        {"formatAlsZahl", {"--format=1", log}, FalschesFormat("1")},
        {"formatGross", {"--format=CSV", log}, FalschesFormat("CSV")},
        {"formatStattDatei", {"--format", log}, FalschesFormat(log)},
        {"formatOhneWert", {log, "--format"}, ohneWert},
        {"formatDoppelt", {"--format=csv", "--format=json", log}, ohneWert},
        {"ohneArgumente", {}, Falsch("LOGDATEI fehlt.")},
        {"ohneLogdatei", {"--format=csv"}, Falsch("LOGDATEI fehlt.")},
        {"ohneLogdateiMitGrenze", {"-g", "5"}, Falsch("LOGDATEI fehlt.")},
        {"strichZweimal", {"-", log, "-"}, Falsch("Die Standardeingabe („-“) ist mehrfach angegeben.")},
        {"strichZweimalNachTrenner", {"-", "--", "-"}, Falsch("Die Standardeingabe („-“) ist mehrfach angegeben.")},
        // the limit
        {"alteFormMitPunkten", {log, "1.000.000"}, Lauf({log}, 1000000)},
        {"alteFormGenauGleich", {log, "1000001"}, Lauf({log}, 1000001)},
        {"kurzGetrennt", {"-g", "3.000.000.000", log}, Lauf({log}, 3000000000)},
        {"kurzAngehaengt", {"-g0", log}, Lauf({log}, 0)},
        {"langMitGleich", {"--grenze=1k", log}, Lauf({log}, 1000)},
        {"langGetrennt", {log, "--grenze", "1MB"}, Lauf({log}, 1000000)},
        {"einheitKlein", {"--grenze=1m", log}, Lauf({log}, 1000000)},
        {"mebibyte", {"-g", "1MiB", log}, Lauf({log}, 1048576)},
        {"gigaMitPunkten", {"-g", "1.000mb", log}, Lauf({log}, 1000000000)},
        {"alteFormStrich", {log, "-"}, Lauf({log, "-"})},
        {"alteFormKeineZahl", {log, "alles"}, Lauf({log, "alles"})},
        {"alteFormNegativ", {log, "-1"}, Lauf({log, "-1"})},
        {"alteFormNurPunkte", {log, ".."}, Lauf({log, ".."})},
        {"alteFormFalscheGruppen", {log, "1.0000"}, FalscheGrenze("1.0000")},
        {"alteFormUeberlauf", {log, "99999999999999999999"}, FalscheGrenze("99999999999999999999")},
        {"negativ", {"-g", "-1", log}, FalscheGrenze("-1")},
        {"plus", {"--grenze=+5", log}, FalscheGrenze("+5")},
        {"hex", {"-g", "0x10", log}, FalscheGrenze("0x10")},
        {"dezimal", {"--grenze", "1.5M", log}, FalscheGrenze("1.5M")},
        {"unbekannteEinheit", {"-g", "5PB", log}, FalscheGrenze("5PB")},
        {"ueberlaufMitEinheit", {"-g", "9223373TB", log}, FalscheGrenze("9223373TB")},
        {"leer", {"--grenze=", log}, FalscheGrenze("")},
        {"mitLeerzeichen", {"-g", "10 MB", log}, FalscheGrenze("10 MB")},
        {"wertVergessen", {"--grenze", "access.log"}, FalscheGrenze("access.log")},
        {"wertVergessenKurz", {"-g", "access.log"}, FalscheGrenze("access.log")},
        {"doppelt", {"-g", "5", log, "--grenze=6"}, doppelt},
        {"doppeltMitAlterForm", {"-g", "5", log, "6"}, doppelt},
        {"ohneWert", {log, "-g"}, ohneWert},
        // what the user typed reaches a terminal masked, elsewhere as it is
        {"grenzeAufDemTerminal", {"-g", "1\x1b[31m", log}, FalscheGrenze("1\\x1b[31m"), true},
        {"grenzeUmgeleitet", {"-g", "1\x1b[31m", log}, FalscheGrenze("1\x1b[31m")},
        {"formatAufDemTerminal", {"--format=\x07", log}, FalschesFormat("\\x07"), true},
        {"optionAufDemTerminal", {"--\x1b", log}, Falsch("Unbekannte Option: --\\x1b"), true},
        {"dateiAufDemTerminal", {"a\x1b.log"}, Lauf({"a\x1b.log"}), true},
        // the time range: --von from its first second, --bis to its last
        {"vonTag", {"--von", "2026-12-14", log}, Lauf({log}, {Um(2026, 12, 14, 0, 0, 0), {}})},
        {"bisTag", {log, "--bis=2026-12-14"}, Lauf({log}, {{}, Um(2026, 12, 14, 23, 59, 59)})},
        {"einTag", {"--von=2026-12-14", "--bis", "2026-12-14", log},
         Lauf({log}, {Um(2026, 12, 14, 0, 0, 0), Um(2026, 12, 14, 23, 59, 59)})},
        {"bisMinute", {"--bis", "2026-12-14T08:00", log}, Lauf({log}, {{}, Um(2026, 12, 14, 8, 0, 59)})},
        {"vonSekundeMitLeerzeichen", {"--von", "2026-12-14 08:00:07", log}, Lauf({log}, {Um(2026, 12, 14, 8, 0, 7), {}})},
        {"vonMitVersatz", {"--von=2026-12-14T08:00+01:00", log}, Lauf({log}, {Um(2026, 12, 14, 8, 0, 0, 60), {}})},
        {"bisUtc", {"--bis=2026-12-31T23:59:59Z", log}, Lauf({log}, {{}, Um(2026, 12, 31, 23, 59, 59, 0)})},
        {"schaltjahr", {"--von", "2028-02-29", log}, Lauf({log}, {Um(2028, 2, 29, 0, 0, 0), {}})},
        {"keinSchaltjahr", {"--von", "2026-02-29", log}, FalscheZeit("2026-02-29")},
        {"monat13", {"--bis=2026-13-01", log}, FalscheZeit("2026-13-01")},
        {"stunde24", {"--von", "2026-12-14T24:00", log}, FalscheZeit("2026-12-14T24:00")},
        {"versatzZuWeit", {"--von", "2026-12-14+15:00", log}, FalscheZeit("2026-12-14+15:00")},
        {"deutschesDatum", {"--von", "14.12.2026", log}, FalscheZeit("14.12.2026")},
        {"zeitLeer", {"--von=", log}, FalscheZeit("")},
        {"zeitVorFehlendemLog", {"--bis", "morgen"}, FalscheZeit("morgen")},
        {"zeitOhneWert", {log, "--von"}, ohneWert},
        {"zeitDoppelt", {"--von=2026-12-14", "--von=2026-12-15", log}, ohneWert},
        {"vonNachBis", {"--von", "2026-12-15", "--bis", "2026-12-14", log}, Falsch("--von liegt nach --bis.")},
        {"vonNachBisMinute", {"--von", "2026-12-14T08:01", "--bis", "2026-12-14T08:00", log}, Falsch("--von liegt nach --bis.")},
        {"zeitAufDemTerminal", {"--von=\x1b[2J", log}, FalscheZeit("\\x1b[2J"), true},
        // figures per day or hour: one of them, and not with those per client
        {"jeTag", {"--je-tag", log}, Lauf({log}, {}, Zeiteinteilung::Tag)},
        {"jeStundeImBereich", {log, "--je-stunde", "--von", "2026-12-14"},
         Lauf({log}, {Um(2026, 12, 14, 0, 0, 0), {}}, Zeiteinteilung::Stunde)},
        {"jeTagUndStunde", {"--je-tag", "--je-stunde", log}, Falsch("Nur eine von --je-client, --je-tag und --je-stunde.")},
        {"jeTagUndClient", {"--je-client", "--je-tag", log}, Falsch("Nur eine von --je-client, --je-tag und --je-stunde.")},
    };
    for (const Fall& fall : faelle) {
        // All cases fail at the same source lines, so the name is what tells them apart in the
        // output. It holds for one pass of the loop.
        SCOPED_TRACE(fall.name);
        const auto ist = AufrufLesen(fall.argumente, fall.terminal);
        if (const auto* soll = std::get_if<Aufrufdaten>(&fall.soll)) {
            const auto* daten = std::get_if<Aufrufdaten>(&ist);
            // The message is evaluated only on failure, when ist holds an Aufrufende, so std::get
            // does not throw there. A failed ASSERT leaves the whole test, and the cases after it
            // do not run; the EXPECT checks let the loop go on.
            ASSERT_NE(daten, nullptr) << std::get<Aufrufende>(ist).fehler;
            EXPECT_EQ(daten->logdateien, soll->logdateien);
            EXPECT_EQ(daten->grenze, soll->grenze);
            EXPECT_EQ(daten->format, soll->format);
            EXPECT_EQ(daten->jeClient, soll->jeClient);
            // The bounds are compared one by one, so a failure shows which is wrong. A bound not
            // given must be empty in both.
            EXPECT_EQ(daten->zeitraum.Von, soll->zeitraum.Von);
            EXPECT_EQ(daten->zeitraum.Bis, soll->zeitraum.Bis);
            EXPECT_EQ(daten->einteilung, soll->einteilung);
            EXPECT_EQ(daten->ausgabe, soll->ausgabe);
            continue;
        }
        // Aufrufdaten was ruled out above, so std::get finds the other alternative here.
        const Aufrufende& soll = std::get<Aufrufende>(fall.soll);
        const auto* ende = std::get_if<Aufrufende>(&ist);
        ASSERT_NE(ende, nullptr);
        EXPECT_EQ(ende->status, soll.status);
        EXPECT_EQ(ende->fehler, soll.fehler);
        // Only the beginning is compared, so the help may grow without touching the table. substr
        // shortens the count when the output is shorter than expected, and the comparison then
        // fails without an exception.
        EXPECT_EQ(ende->ausgabe.substr(0, soll.ausgabe.size()), soll.ausgabe);
        // An empty expectation matches the beginning of any output, so the line above cannot
        // notice stray text in a wrong call. This one demands that output be empty exactly where
        // the case says so.
        EXPECT_EQ(ende->ausgabe.empty(), soll.ausgabe.empty());
    }
}

}  // namespace
