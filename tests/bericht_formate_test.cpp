// The console report's options and its three output formats: the same run
// gives the same figures and entries in text, CSV and JSON, addresses keep
// their bytes where the format allows it, and a crafted address cannot drive
// the terminal the report is shown on.

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "ausgabe.h"
#include "komprimieren.h"
#include "testhilfen.h"
#include "zahltext.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// Passed to posix_spawn so that the report started at the end of a pipe inherits this process's
// environment.
extern char** environ;
#endif

namespace {

// TESTDATEN is a macro set outside this code. The folder is treated as read-only input: tests that
// write logs do so in a TempOrdner.
const std::string daten = TESTDATEN;

bool Enthaelt(const std::string& text, const std::string& teil) { return text.find(teil) != std::string::npos; }

// ------------------------------------------------- the formats agree

struct Eintrag {
    // The common shape into which the lists of all three formats are parsed. The defaulted
    // comparison covers size and address, so comparing two vectors of these also compares the
    // order of the entries.
    std::int64_t groesse;
    std::string adresse;
    bool operator==(const Eintrag&) const = default;
};

// Lets a failed EXPECT_EQ print readable entries. The brackets make blanks at either end of an
// address visible.
std::ostream& operator<<(std::ostream& aus, const Eintrag& e) { return aus << e.groesse << " [" << e.adresse << "]"; }

std::int64_t OhnePunkte(const std::string& zahl) {
    std::string ziffern;
    for (char c : zahl)
        if (c != '.' && c != ' ') ziffern.push_back(c);
    return std::stoll(ziffern);
}

// Splits at each ende without producing an empty last line: "a\nb\n" gives "a" and "b". Empty
// lines in between are kept, and a last line without ende still counts.
std::vector<std::string> Zeilenweise(const std::string& text, const std::string& ende) {
    std::vector<std::string> zeilen;
    for (std::size_t anfang = 0; anfang < text.size();) {
        std::size_t bis = text.find(ende, anfang);
        // Setting bis to the text's length here pushes anfang past the end below, which stops the
        // loop after the unterminated rest.
        if (bis == std::string::npos) bis = text.size();
        zeilen.push_back(text.substr(anfang, bis - anfang));
        anfang = bis + ende.size();
    }
    return zeilen;
}

// One CSV record as RFC 4180 reads it (no line breaks inside fields).
std::vector<std::string> CsvFelder(const std::string& zeile) {
    // Starting with one empty field makes the result always one longer than the number of
    // separating commas. A row ending in a comma therefore keeps its empty last field, which is
    // how a missing time appears.
    std::vector<std::string> felder(1);
    bool inAnfuehrung = false;
    for (std::size_t i = 0; i < zeile.size(); ++i) {
        const char c = zeile[i];
        // The doubled quote has to be tested before the single one, or it would close and reopen
        // the field and be lost. The field "/a""b" in quotes thus reads as /a"b, with the second
        // quote skipped by the extra ++i.
        if (inAnfuehrung && c == '"' && i + 1 < zeile.size() && zeile[i + 1] == '"') {
            felder.back().push_back('"');
            ++i;
        } else if (c == '"') {
            inAnfuehrung = !inAnfuehrung;
        } else if (c == ',' && !inAnfuehrung) {
            felder.emplace_back();
        } else {
            felder.back().push_back(c);
        }
    }
    return felder;
}

// One log and threshold, for which the report is run once per format.
struct FormatFall {
    const char* name;
    std::string log;  // file name in the test's folder
    std::string grenzwert;
};

// The text report serves as the reference: its sentence and entry lines are parsed back into
// numbers, then the CSV rows and the JSON object must give the same figures and the same entries
// in the same order.
TEST(BerichtFormate, CsvUndJsonWieText) {
    TempOrdner ordner;
    // addresses a CSV or JSON writer must take care of, all valid UTF-8
    ordner.Datei("heikel.log",
                 "h \"GET /a,b HTTP/1.0\" 200 3000000 -\n"
                 "h \"GET /gr\xC3\xB6\xC3\x9F" "e.bin HTTP/1.0\" 200 2000000 -\n"
                 "h \"GET /back\\slash HTTP/1.0\" 200 2000000 -\n"
                 "h \"GET /klein HTTP/1.0\" 200 5 -\n");
    // Copied next to the generated log so that both kinds of case build their path from the same
    // folder.
    std::filesystem::copy_file(daten + "/klein.log", ordner.Pfad() / "klein.log");
    // In heikel.log two entries tie at 2000000 bytes, so the comparison also requires the formats
    // to order equal sizes alike. The threshold with dots checks that grouping is accepted on the
    // command line.
    const FormatFall faelle[] = {
        {"kleinVorgabe", "klein.log", "1000000"},
        {"kleinAlles", "klein.log", "0"},
        {"kleinNichts", "klein.log", "3.000.000.000"},
        {"heikleAdressen", "heikel.log", "0"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const std::string log = (ordner.Pfad() / fall.log).string();
        // The format option comes last in the CSV run and first in the JSON run, so both positions
        // relative to log and threshold are exercised.
        Programmlauf text = BerichtAusfuehren({log, fall.grenzwert});
        Programmlauf csv = BerichtAusfuehren({log, fall.grenzwert, "--format=csv"});
        Programmlauf json = BerichtAusfuehren({"--format=json", log, fall.grenzwert});
        // Asserted rather than expected, since the parsing below has no meaning on the output of a
        // failed run.
        ASSERT_EQ(text.status, 0) << text.fehler;
        ASSERT_EQ(csv.status, 0) << csv.fehler;
        ASSERT_EQ(json.status, 0) << json.fehler;

        // the text: "N WWW-Anfragen, S Byte Gesamtdownload, P über ...", then "  1.234 address"
        std::vector<std::string> zeilen = Zeilenweise(text.ausgabe, "\n");
        ASSERT_FALSE(zeilen.empty());
        const std::string& satz = zeilen[0];
        // a, b and c are where the fixed phrases of the sentence begin; the figures lie between
        // them. The first phrase is 15 bytes long and the second 22, which are the offsets used
        // further down. In "1.013 WWW-Anfragen, 3.456.774 Byte", a is 5 and the byte total starts
        // at 20.
        const std::size_t a = satz.find(" WWW-Anfragen, "), b = satz.find(" Byte Gesamtdownload, "),
                          c = satz.find(" über Dateigrenzgröße.");
        ASSERT_NE(c, std::string::npos) << satz;
        std::vector<Eintrag> erwartet;
        // Added up from the listed entries, to be compared with the total that JSON states for
        // itself. This ties the list to the figure: an entry dropped or listed twice would break
        // the match.
        std::int64_t ueberGrenze = 0;
        for (std::size_t i = 1; i < zeilen.size(); ++i) {
            // Sizes are right-aligned, so leading blanks are skipped first. In "     2.000.000 /a"
            // the digits begin at 5 and the gap is at 14. Only that first gap separates, so an
            // address may itself contain blanks.
            const std::size_t ziffern = zeilen[i].find_first_not_of(' ');
            const std::size_t luecke = zeilen[i].find(' ', ziffern);
            erwartet.push_back({OhnePunkte(zeilen[i].substr(0, luecke)), zeilen[i].substr(luecke + 1)});
            ueberGrenze += erwartet.back().groesse;
        }

        // CSV records end in CR LF, unlike the text report's plain LF. Splitting at the pair would
        // leave everything in one line if the writer used LF alone.
        std::vector<std::string> csvZeilen = Zeilenweise(csv.ausgabe, "\r\n");
        ASSERT_FALSE(csvZeilen.empty());
        EXPECT_EQ(csvZeilen[0], "groesse,adresse,client,zeit");
        std::vector<Eintrag> ausCsv;
        std::vector<std::string> clientsCsv, zeitenCsv;
        for (std::size_t i = 1; i < csvZeilen.size(); ++i) {
            std::vector<std::string> felder = CsvFelder(csvZeilen[i]);
            // A comma left unquoted in an address would show up here as a fifth field, before the
            // fields are read by position.
            ASSERT_EQ(felder.size(), 4u) << csvZeilen[i];
            ausCsv.push_back({std::stoll(felder[0]), felder[1]});
            clientsCsv.push_back(felder[2]);
            zeitenCsv.push_back(felder[3]);
        }
        EXPECT_EQ(ausCsv, erwartet);

        nlohmann::json objekt = nlohmann::json::parse(json.ausgabe);
        EXPECT_EQ(objekt["anfragen"].get<std::int64_t>(), OhnePunkte(satz.substr(0, a)));
        EXPECT_EQ(objekt["bytes_gesamt"].get<std::int64_t>(), OhnePunkte(satz.substr(a + 15, b - a - 15)));
        EXPECT_EQ(objekt["bytes_ueber_grenze"].get<std::int64_t>(), ueberGrenze);
        EXPECT_EQ(objekt["grenze"].get<std::int64_t>(), OhnePunkte(fall.grenzwert));
        // Compared as a string, " %" included, so the rounding and the two decimals must match and
        // not just the value. The cut ends at c, the blank before "über".
        EXPECT_EQ(objekt["prozent"].get<std::string>(), satz.substr(b + 22, c - b - 22));
        std::vector<Eintrag> ausJson;
        std::vector<std::string> clientsJson, zeitenJson;
        for (const auto& e : objekt["eintraege"]) {
            ausJson.push_back({e["groesse"].get<std::int64_t>(), e["adresse"].get<std::string>()});
            clientsJson.push_back(e["client"].get<std::string>());
            // JSON writes a missing time as null where CSV leaves the field empty; both are
            // brought to the empty string for the comparison.
            zeitenJson.push_back(e["zeit"].is_null() ? "" : e["zeit"].get<std::string>());
        }
        EXPECT_EQ(ausJson, erwartet);
        EXPECT_EQ(clientsJson, clientsCsv);
        EXPECT_EQ(zeitenJson, zeitenCsv);
    }
}

// --------------------------------------------- bytes the formats must mend

// Clients handed to the writers as the report hands them.
std::function<void(const std::function<void(const ClientZahlen&)>&)> Clients(std::vector<ClientZahlen> clients) {
    // The returned function owns the moved vector and does not use it up, so one Berichtsstand can
    // be written several times in different formats. The reference passed to f points into that
    // vector.
    return [clients = std::move(clients)](const std::function<void(const ClientZahlen&)>& f) {
        for (const ClientZahlen& c : clients) f(c);
    };
}

// The writers take a FILE*, so their output goes through a temporary file and is read back as a
// string. tmpfile opens in binary mode, which keeps "\r\n" and control bytes as written, and the
// file vanishes on fclose.
std::string Geschrieben(const std::function<void(std::FILE*)>& schreiben) {
    std::FILE* datei = std::tmpfile();
    // The placeholder makes the caller's comparison fail with a readable reason instead of writing
    // to a null stream.
    if (datei == nullptr) return "(keine temporäre Datei)";
    schreiben(datei);
    // A stream needs repositioning between writing and reading; this also flushes what the writer
    // left buffered and goes back to the first byte.
    std::rewind(datei);
    std::string text;
    char puffer[4096];
    for (std::size_t n; (n = std::fread(puffer, 1, sizeof puffer, datei)) > 0;) text.append(puffer, n);
    std::fclose(datei);
    return text;
}

// One byte sequence with its expected form in each output. The same expectation holds for address
// and client, because the test puts the sequence in both places.
struct AdressFall {
    const char* name;
    std::string adresse;
    std::string csv;          // the row's address field, piped
    std::string csvTerminal;  // the same on a terminal
    std::string json;         // the dumped JSON string, quotes included
};

// Pins down which format changes which bytes. CSV quotes commas and quotes but keeps other bytes,
// unless it writes to a terminal, where ESC becomes \x1b. JSON escapes control bytes and DEL in
// both cases and puts U+FFFD in place of bytes that are not valid UTF-8.
TEST(BerichtFormate, AdressbytesJeFormat) {
    // The literals are split before an "e" because a hex escape takes in every hex digit that
    // follows: \x9F and e written together would be read as one escape. In "latin1" each of the
    // two invalid bytes gets its own replacement character, hence two times EF BF BD.
    const AdressFall faelle[] = {
        {"schlicht", "/a.bin", "/a.bin", "/a.bin", "\"/a.bin\""},
        {"leer", "", "", "", "\"\""},
        {"komma", "/a,b", "\"/a,b\"", "\"/a,b\"", "\"/a,b\""},
        {"anfuehrung", "/a\"b", "\"/a\"\"b\"", "\"/a\"\"b\"", "\"/a\\\"b\""},
        {"utf8", "/gr\xC3\xB6\xC3\x9F" "e", "/gr\xC3\xB6\xC3\x9F" "e", "/gr\xC3\xB6\xC3\x9F" "e",
         "\"/gr\xC3\xB6\xC3\x9F" "e\""},
        {"latin1", "/gr\xF6\xDF" "e", "/gr\xF6\xDF" "e", "/gr\xF6\xDF" "e",
         "\"/gr\xEF\xBF\xBD\xEF\xBF\xBD" "e\""},
        {"abgeschnittenesUtf8", "/a\xC3", "/a\xC3", "/a\xC3", "\"/a\xEF\xBF\xBD\""},
        {"fenstertitel", "/\x1b]2;x\x07", "/\x1b]2;x\x07", "/\\x1b]2;x\\x07", "\"/\\u001b]2;x\\u0007\""},
        {"tabUndDel", "/a\tb\x7f", "/a\tb\x7f", "/a\\x09b\\x7f", "\"/a\\tb\\u007f\""},
        {"rueckstrich", "/a\\b", "/a\\b", "/a\\b", "\"/a\\\\b\""},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // the same bytes as address and as client
        Berichtsstand stand;
        // The third value is the client and the time is left unset, which gives the empty last CSV
        // field and the JSON null expected below. The lambda refers to fall, so stand must not
        // outlive this round of the loop.
        stand.eintraege = [&](const std::function<void(const Download&)>& f) { f({2000000, fall.adresse, fall.adresse}); };
        const std::string kopf = "groesse,adresse,client,zeit\r\n";
        EXPECT_EQ(Geschrieben([&](std::FILE* f) { CsvSchreiben(f, stand, false); }),
                  kopf + "2000000," + fall.csv + "," + fall.csv + ",\r\n");
        // The flag tells the writer that its output is a terminal. Quoting stays the same, and a
        // backslash already in the address is not doubled.
        EXPECT_EQ(Geschrieben([&](std::FILE* f) { CsvSchreiben(f, stand, true); }),
                  kopf + "2000000," + fall.csvTerminal + "," + fall.csvTerminal + ",\r\n");
        const std::string json = Geschrieben([&](std::FILE* f) { JsonSchreiben(f, stand); });
        // Looks for the entry inside the document, which leaves the surrounding figures to other
        // tests. The accept call after it checks that the document as a whole is valid JSON.
        EXPECT_TRUE(Enthaelt(json, "{\"groesse\":2000000,\"adresse\":" + fall.json + ",\"client\":" + fall.json +
                                       ",\"zeit\":null}"))
            << json;
        EXPECT_TRUE(nlohmann::json::accept(json)) << json;

        // and as a client of the figures per client
        stand.clients = Clients({{fall.adresse, 1, 2000000, 1, 2000000}});
        // Once stand.clients is set, the writers give the figures per client instead of the
        // entries, although stand.eintraege is still filled. The header changes accordingly.
        const std::string clientKopf = "client,anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\n";
        EXPECT_EQ(Geschrieben([&](std::FILE* f) { CsvSchreiben(f, stand, false); }),
                  clientKopf + fall.csv + ",1,2000000,1,2000000\r\n");
        EXPECT_EQ(Geschrieben([&](std::FILE* f) { CsvSchreiben(f, stand, true); }),
                  clientKopf + fall.csvTerminal + ",1,2000000,1,2000000\r\n");
        const std::string clientJson = Geschrieben([&](std::FILE* f) { JsonSchreiben(f, stand); });
        EXPECT_TRUE(Enthaelt(clientJson, "{\"client\":" + fall.json + ",\"anfragen\":1,")) << clientJson;
        EXPECT_TRUE(nlohmann::json::accept(clientJson)) << clientJson;
    }
}

// Sizes are written as the numbers they are, whatever their width or sign.
TEST(BerichtFormate, GroessenAlsZahlen) {
    // 999999999999 has 12 digits and just fits the 12 places in which text entries align their
    // size; 1000000000000 is one wider and must not be cut. The two limits would lose digits if a
    // writer went through a double.
    const std::int64_t groessen[] = {0, 1, 999, 1000, 999999999999, 1000000000000, -1, -1234567,
                                     std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t groesse : groessen) {
        SCOPED_TRACE(groesse);
        Berichtsstand stand;
        // The blanks at both ends of the address must survive, and they do not cause quoting in
        // CSV. The empty client and the unset time give the two commas at the end of the row.
        stand.eintraege = [&](const std::function<void(const Download&)>& f) { f({groesse, " /a b ", {}}); };
        EXPECT_EQ(Geschrieben([&](std::FILE* f) { CsvSchreiben(f, stand, false); }),
                  "groesse,adresse,client,zeit\r\n" + std::to_string(groesse) + ", /a b ,,\r\n");
        const nlohmann::json objekt =
            nlohmann::json::parse(Geschrieben([&](std::FILE* f) { JsonSchreiben(f, stand); }));
        EXPECT_EQ(objekt["eintraege"][0]["groesse"].get<std::int64_t>(), groesse);
        // The line breaks on both sides make the search match a whole line, so extra padding or
        // trailing text would be noticed.
        std::string eintrag = "\n";
        eintrag += EintragText(groesse, " /a b ");
        eintrag += "\n";
        EXPECT_TRUE(Enthaelt(Geschrieben([&](std::FILE* f) { TextSchreiben(f, stand, false); }), eintrag));

        // the same as the figures of a client
        stand.clients = Clients({{"c", groesse, groesse, groesse, groesse}});
        // CSV and JSON get the plain digits, the text report the grouped ones: 1000 is "1000" in
        // the former and "1.000" in the latter.
        const std::string zahl = std::to_string(groesse), gruppiert = Tausenderpunkte(GanzzahlText(groesse));
        EXPECT_EQ(Geschrieben([&](std::FILE* f) { CsvSchreiben(f, stand, false); }),
                  "client,anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\nc," + zahl + "," + zahl + "," + zahl +
                      "," + zahl + "\r\n");
        const nlohmann::json clients = nlohmann::json::parse(Geschrieben([&](std::FILE* f) { JsonSchreiben(f, stand); }));
        EXPECT_EQ(clients["clients"][0]["bytes_ueber_grenze"].get<std::int64_t>(), groesse);
        // Exactly 1 takes the singular, followed by one more blank so that the next column stays
        // in line; 0 and -1 take the plural. All four figures are equal here, so the columns need
        // no padding.
        EXPECT_TRUE(Enthaelt(Geschrieben([&](std::FILE* f) { TextSchreiben(f, stand, false); }),
                             "\n" + gruppiert + (groesse == 1 ? " Anfrage   " : " Anfragen  ") + gruppiert + " Byte  " +
                                 gruppiert + (groesse == 1 ? " Download   " : " Downloads  ") + gruppiert +
                                 " Byte über Grenze  c\n"));
    }
}

// Figures per client in text: each column as wide as its widest figure, a
// negative sum included, the client last, whatever its length.
TEST(BerichtFormate, ClientzeilenBuendig) {
    // The sentence comes from zaehler and is not added up from the clients: the rows below sum to
    // 1015 requests while it says 1.013. Its percentage is 3000000 of 3456774, rounded to 86.79.
    Berichtsstand stand;
    stand.zaehler = {1013, 3456774, 3000000};
    // "1.000" sets the first column to five places, so 12 is preceded by three blanks. The byte
    // column is nine wide, which puts six blanks of padding before -20. The empty client leaves
    // its row ending in the two separating blanks.
    stand.clients = Clients({{"10.0.0.1", 12, 3456789, 2, 3000000},
                             {"2001:db8::1", 1, 5, 0, 0},
                             {"10.0.0.2", 2, 1999999, 1, 1999999},
                             {"", 1000, -20, 0, 0}});
    EXPECT_EQ(Geschrieben([&](std::FILE* f) { TextSchreiben(f, stand, false); }),
              "1.013 WWW-Anfragen, 3.456.774 Byte Gesamtdownload, 86.79 % über Dateigrenzgröße.\n"
              "   12 Anfragen  3.456.789 Byte  2 Downloads  3.000.000 Byte über Grenze  10.0.0.1\n"
              "    1 Anfrage           5 Byte  0 Downloads          0 Byte über Grenze  2001:db8::1\n"
              "    2 Anfragen  1.999.999 Byte  1 Download   1.999.999 Byte über Grenze  10.0.0.2\n"
              "1.000 Anfragen        -20 Byte  0 Downloads          0 Byte über Grenze  \n");
}

// A run without entries still has an "eintraege" key, holding an empty array. Parsed objects are
// compared, so spacing and key order do not matter, but an additional or missing key does.
TEST(BerichtFormate, JsonOhneEintraege) {
    Berichtsstand stand;
    stand.zaehler = {3, 12, 0};
    stand.grenze = 1000000;
    // A source that never calls back stands for the empty list.
    stand.eintraege = [](const std::function<void(const Download&)>&) {};
    nlohmann::json objekt = nlohmann::json::parse(Geschrieben([&](std::FILE* f) { JsonSchreiben(f, stand); }));
    EXPECT_EQ(objekt, nlohmann::json::parse(R"({"anfragen":3,"zeilen_ohne_anfrage":0,"bytes_gesamt":12,"bytes_ueber_grenze":0,
                                               "grenze":1000000,"prozent":"0.00 %","eintraege":[]})"));
}

// ------------------------------------------------------------- terminal

#ifndef _WIN32
// The report with its standard output on a pseudo terminal; what the
// terminal received, its line ends as written (output processing off).
std::string AufDemTerminal(const std::vector<std::string>& argumente, int& status) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // grantpt and unlockpt must both succeed before the other end can be opened.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) return "(kein Terminal)";
    // Copied at once, since ptsname returns a buffer that a later call may overwrite.
    const std::string name = ::ptsname(terminal);
    // keep one end of the terminal open, so it stays readable after the report ends
    const int geraet = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    termios modus{};
    ::tcgetattr(geraet, &modus);
    // With OPOST on, the terminal would turn "\n" into "\r\n" and the text and CSV line ends could
    // not be told apart. The setting belongs to the device, so it still applies when the report's
    // output is opened by name.
    modus.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(geraet, TCSANOW, &modus);
    // The report has already ended when reading begins, so its output has to fit into what the
    // terminal buffers. This helper suits short reports.
    status = BerichtAusfuehren(argumente, name).status;
    std::string gezeigt;
    char puffer[4096];
    // Because geraet is still open here, the terminal never signals an end. Reading therefore
    // stops once nothing has arrived for 200 ms.
    for (pollfd p{terminal, POLLIN, 0}; ::poll(&p, 1, 200) > 0 && (p.revents & POLLIN);) {
        const ssize_t n = ::read(terminal, puffer, sizeof puffer);
        if (n <= 0) break;
        gezeigt.append(puffer, static_cast<std::size_t>(n));
    }
    ::close(geraet);
    ::close(terminal);
    return gezeigt;
}

// Runs the real program on a terminal and then piped with the same log. Control bytes sit in the
// addresses and, in the second line, in the client too, so each of the three readable outputs has
// something to mask.
TEST(BerichtTerminal, SteuerzeichenNurAufDemTerminalMaskiert) {
    TempOrdner ordner;
    const std::string log = ordner.Datei("boese.log",
                                         "h \"GET /\x1b]2;gekapert\x07titel HTTP/1.0\" 200 3000000 -\n"
                                         "\x1b[2J \"GET /\x1b[31mrot\x1b[0m\x7f HTTP/1.0\" 200 2000000 -\n")
                                .string();
    // Shared by the text and per-client cases. Both sizes exceed the default threshold, so
    // 5.000.000 of 5.000.000 bytes gives 100.00 %.
    const std::string satz = "2 WWW-Anfragen, 5.000.000 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n";
    const struct {
        const char* name;
        std::vector<std::string> argumente;
        std::string gezeigt;
    } faelle[] = {
        {"text", {log},
         satz + "     2.000.000 /\\x1b[31mrot\\x1b[0m\\x7f\n     3.000.000 /\\x1b]2;gekapert\\x07titel\n"},
        {"csv", {"--format=csv", log},
         "groesse,adresse,client,zeit\r\n2000000,/\\x1b[31mrot\\x1b[0m\\x7f,\\x1b[2J,\r\n3000000,/\\x1b]2;gekapert\\x07titel,h,\r\n"},
        {"jeClient", {"--je-client", log},
         satz + "1 Anfrage   3.000.000 Byte  1 Download   3.000.000 Byte über Grenze  h\n"
                "1 Anfrage   2.000.000 Byte  1 Download   2.000.000 Byte über Grenze  \\x1b[2J\n"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        int status = -1;
        // The call fills status, so it has to come before the check of status. Without a terminal
        // status stays -1 and both expectations fail.
        EXPECT_EQ(AufDemTerminal(fall.argumente, status), fall.gezeigt);
        EXPECT_EQ(status, 0);
    }

    // piped, the bytes stay as they are
    Programmlauf lauf = BerichtAusfuehren({log});
    // The same entries as in the terminal case, this time with the raw ESC, BEL and DEL bytes, so
    // a program reading the pipe gets the log's own bytes.
    EXPECT_EQ(lauf.ausgabe, satz + "     2.000.000 /\x1b[31mrot\x1b[0m\x7f\n     3.000.000 /\x1b]2;gekapert\x07titel\n");
    EXPECT_NE(BerichtAusfuehren({"--format=csv", log}).ausgabe.find(",\x1b[2J,\r\n"), std::string::npos);
    // and JSON is the same either way, with no raw control byte in it
    int status = -1;
    // Output on the terminal and through the pipe must be identical, since JSON's own escapes
    // already cover the control bytes.
    const std::string json = AufDemTerminal({"--format=json", log}, status);
    EXPECT_EQ(json, BerichtAusfuehren({"--format=json", log}).ausgabe);
    EXPECT_EQ(json.find_first_of("\x1b\x07\x7f"), std::string::npos) << json;
}

// ------------------------------------------------------- standard input

std::string Lesen(const std::filesystem::path& datei) {
    // Binary mode keeps CR LF and compressed bytes unchanged. A file that cannot be opened gives
    // an empty string, which the wait loop below relies on when a process has no stat entry.
    std::ifstream ein(datei, std::ios::binary);
    std::ostringstream text;
    text << ein.rdbuf();
    return text.str();
}

// The report as the end of a shell pipe: "... | netzkamm-bericht ARGUMENTE".
// The writer sends eingabe and closes the pipe, or with unterbrechen keeps it
// open, silent, until the report has taken every byte and waits for more,
// then sends Ctrl-C.
Programmlauf AmEndeEinerPipe(const std::vector<std::string>& argumente, const std::string& eingabe,
                             bool unterbrechen) {
    using namespace std::chrono_literals;
    // Holds the captured output and error files; both are read into lauf before the folder goes
    // out of scope.
    TempOrdner ordner;
    int rohr[2];
    if (::pipe(rohr) != 0) return {};
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    // The actions run in the child in the order they are added: the pipe's reading end becomes
    // standard input, then the writing end is closed. If the child kept that end, it would itself
    // count as a writer and never see the end of its input.
    posix_spawn_file_actions_adddup2(&aktionen, rohr[0], 0);
    posix_spawn_file_actions_addclose(&aktionen, rohr[1]);
    // Output goes to files because this process is busy writing the input; a second pipe that
    // nobody empties could fill up and block the report.
    posix_spawn_file_actions_addopen(&aktionen, 1, (ordner.Pfad() / "aus").c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&aktionen, 2, (ordner.Pfad() / "fehler").c_str(), O_WRONLY | O_CREAT, 0644);
    // argv points into these strings, so alle must stay unchanged from here until the process has
    // been started. The closing null pointer marks the end of the list.
    std::vector<std::string> alle{BERICHT_PROGRAMM};
    alle.insert(alle.end(), argumente.begin(), argumente.end());
    std::vector<char*> argv;
    for (std::string& a : alle) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number directly, 0 meaning success.
    const bool gestartet = ::posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&aktionen);
    Programmlauf lauf;
    if (!gestartet) return lauf;

    // One write may take just part of the input, so the loop goes on from what was accepted. As
    // rohr[0] is still open here too, a report that quits early does not cause SIGPIPE in the
    // test.
    for (std::size_t geschrieben = 0; geschrieben < eingabe.size();) {
        const ssize_t n = ::write(rohr[1], eingabe.data() + geschrieben, eingabe.size() - geschrieben);
        if (n <= 0) break;
        geschrieben += static_cast<std::size_t>(n);
    }
    if (unterbrechen) {
        // every byte taken, and the report asleep: it waits for more
        for (auto ende = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < ende;) {
            // Starts at 1 so that a failed ioctl does not pass for an empty pipe.
            int offen = 1;
            ::ioctl(rohr[0], FIONREAD, &offen);
            const std::string stat = Lesen("/proc/" + std::to_string(pid) + "/stat");
            // The process name in the stat line stands in parentheses and may contain blanks or
            // parentheses itself, so the last ")" is the reliable mark. The state letter follows
            // two places later; S means an interruptible sleep.
            const std::size_t klammer = stat.rfind(')');
            if (offen == 0 && klammer != std::string::npos && stat.substr(klammer + 2, 1) == "S") break;
            std::this_thread::sleep_for(20ms);
        }
        // The state read above is a single snapshot, and a short sleep can look the same. The
        // extra pause gives the report time to settle into its wait for input.
        std::this_thread::sleep_for(100ms);
        ::kill(pid, SIGINT);
    }
    ::close(rohr[1]);
    ::close(rohr[0]);
    // Closing the writing end gives the report its end of input. With unterbrechen the signal has
    // been sent before that, while the pipe was still open, so the report had to react to the
    // signal and not to an end of data.
    int status = 0;
    // waitpid with WNOHANG returns 0 while the report runs, so this polls every 10 ms. After 20
    // seconds the process is killed and then collected with a blocking waitpid, which leaves no
    // zombie behind.
    for (auto ende = std::chrono::steady_clock::now() + 20s; ::waitpid(pid, &status, WNOHANG) != pid;) {
        if (std::chrono::steady_clock::now() > ende) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    // Follows the shell's convention: the exit code, or 128 plus the signal number. A run killed
    // at the deadline by SIGKILL thus reports 137.
    lauf.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    lauf.ausgabe = Lesen(ordner.Pfad() / "aus");
    lauf.fehler = Lesen(ordner.Pfad() / "fehler");
    return lauf;
}

// The same log is read once by name and once through the pipe, and the two outputs must match byte
// for byte, with nothing on standard error. "nachTrenner" shows that "-" still means standard
// input after "--".
TEST(BerichtStandardeingabe, StrichLiestDiePipe) {
    const std::string log = daten + "/klein.log";
    const std::string inhalt = Lesen(log);
    const struct {
        const char* name;
        std::vector<std::string> argumente;  // with "-" for the log
        std::vector<std::string> wieDatei;   // the same on the file
    } faelle[] = {
        {"text", {"-"}, {log}},
        {"grenzwert", {"-", "1.000"}, {log, "1.000"}},
        {"csv", {"--format=csv", "-"}, {"--format=csv", log}},
        {"json", {"-", "0", "--format=json"}, {log, "0", "--format=json"}},
        {"nachTrenner", {"--", "-"}, {log}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Programmlauf ausDatei = BerichtAusfuehren(fall.wieDatei);
        ASSERT_EQ(ausDatei.status, 0) << ausDatei.fehler;
        Programmlauf ausPipe = AmEndeEinerPipe(fall.argumente, inhalt, false);
        EXPECT_EQ(ausPipe.status, 0) << ausPipe.fehler;
        EXPECT_EQ(ausPipe.ausgabe, ausDatei.ausgabe);
        EXPECT_EQ(ausPipe.fehler, "");
    }

    // A pipe closed without a byte is a log of zero lines, not an error.
    Programmlauf leer = AmEndeEinerPipe({"-"}, "", false);
    EXPECT_EQ(leer.status, 0);
    EXPECT_EQ(leer.ausgabe, "0 WWW-Anfragen, 0 Byte Gesamtdownload, 0.00 % über Dateigrenzgröße.\n");

    // a writer that stalls (a slow zcat, a hung ssh) still gives way to Ctrl-C
    Programmlauf haengt = AmEndeEinerPipe({"-"}, "h \"GET /a HTTP/1.0\" 200 2000000 -\n", true);
    // 130 is 128 plus SIGINT's 2, and the helper would give it for a process killed outright as
    // well. The output checked next makes the difference: the report still wrote the figures for
    // the line it had received.
    EXPECT_EQ(haengt.status, 130);
    EXPECT_EQ(haengt.ausgabe,
              "1 WWW-Anfragen, 2.000.000 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n"
              "     2.000.000 /a\n");
}

// A compressed log through standard input, as `cat access.log.2.gz | ...`:
// the same report; a stream whose writer stalls still gives way to Ctrl-C.
TEST(BerichtStandardeingabe, KomprimiertAusDerPipe) {
    const std::string log = daten + "/klein.log";
    // Packed in memory from the same log, so the plain file serves as the reference for the
    // compressed stream.
    const std::optional<std::string> gepackt = Komprimiert(Kompression::Gzip, Lesen(log));
    ASSERT_TRUE(gepackt);
    Programmlauf ausDatei = BerichtAusfuehren({log});
    ASSERT_EQ(ausDatei.status, 0) << ausDatei.fehler;
    Programmlauf ausPipe = AmEndeEinerPipe({"-"}, *gepackt, false);
    EXPECT_EQ(ausPipe.status, 0) << ausPipe.fehler;
    EXPECT_EQ(ausPipe.ausgabe, ausDatei.ausgabe);
    EXPECT_EQ(ausPipe.fehler, "");

    const std::optional<std::string> zeile = Komprimiert(Kompression::Gzip, "h \"GET /a HTTP/1.0\" 200 2000000 -\n");
    // A gzip stream ends in 8 bytes of checksum and length. Without them the compressed data is
    // complete but the stream is not over, so the report can unpack the one line and then waits
    // for more until the signal comes.
    Programmlauf haengt = AmEndeEinerPipe({"-"}, zeile->substr(0, zeile->size() - 8), true);
    EXPECT_EQ(haengt.status, 130);
    EXPECT_EQ(haengt.ausgabe,
              "1 WWW-Anfragen, 2.000.000 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n"
              "     2.000.000 /a\n");
}
#endif

}  // namespace
