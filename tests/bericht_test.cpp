#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "entpacken.h"
#include "komprimieren.h"
#include "testhilfen.h"

namespace {

const std::string daten = TESTDATEN;

TEST(Bericht, BeispielLogGenau) {
    Programmlauf lauf = BerichtAusfuehren({daten + "/klein.log"});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(lauf.fehler, "");
    EXPECT_EQ(lauf.ausgabe,
              "7 WWW-Anfragen, 2.013.347.405 Byte Gesamtdownload, 99.95 % über Dateigrenzgröße.\n"
              "     1.000.001 http://www.example.com/knapp.bin\n"
              "    11.346.000 http://mirror.example.edu/pub/archive.tar.gz\n"
              "  2.000.000.000 http://downloads.example.org/iso/debian-12.iso\n");
}

TEST(Bericht, FehlerAufStandardfehler) {
    TempOrdner ordner;
    const struct {
        const char* name;
        std::string pfad;
        const char* meldung;
    } faelle[] = {
        {"fehlendeDatei", (ordner.Pfad() / "fehlt.log").string(), "Datei nicht gefunden.\n"},
        {"fehlenderOrdner", (ordner.Pfad() / "nicht da" / "x.log").string(), "Ungültiger Dateiname.\n"},
        {"ordner", ordner.Pfad().string(), "Dateizugriff verweigert.\n"},
        {"leererPfad", "", "Ungültiger Dateiname.\n"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Programmlauf lauf = BerichtAusfuehren({fall.pfad});
        EXPECT_EQ(lauf.status, 1);
        EXPECT_EQ(lauf.ausgabe, "");
        // the log named as given
        EXPECT_EQ(lauf.fehler, fall.pfad + ": " + fall.meldung);
    }
}

// Logs in the shapes that web servers and proxies write: the size that ends a
// common-format line, Squid's native lines, queries of many kilobytes.
TEST(Bericht, Logformate) {
    std::string langeAdresse = "https://speicher.example.net";
    for (int i = 0; i < 110; ++i) langeAdresse += "/ordner" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    const struct {
        const char* datei;
        std::string ausgabe;
    } faelle[] = {
        {"apache_combined.log",
         "5 WWW-Anfragen, 3.465.216 Byte Gesamtdownload, 99.85 % über Dateigrenzgröße.\n"
         "     1.048.576 /iso/netzinstall-12.iso\n"
         "     2.411.520 /downloads/handbuch.pdf\n"},
        {"apache_common.log",
         "6 WWW-Anfragen, 19.884.006 Byte Gesamtdownload, 99.95 % über Dateigrenzgröße.\n"
         "     1.000.001 /archiv/2025.zip\n"
         "    18.874.368 /pakete/werkzeug-2.4.tar.gz\n"},
        {"nginx.log",
         "5 WWW-Anfragen, 52.612.350 Byte Gesamtdownload, 99.65 % über Dateigrenzgröße.\n"
         "    52.428.800 /video/vortrag.mp4\n"},
        {"squid.log",
         "6 WWW-Anfragen, 2.152.748.304 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n"
         "     5.242.880 downloads.example.org:443\n"
         "  2.147.483.648 http://mirror.example.edu/iso/gross.iso\n"},
        {"signiert.log",
         "4 WWW-Anfragen, 2.347.617.170 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n"
         "     3.000.000 " + langeAdresse.substr(0, 1000) + "\n"
         "   734.003.200 https://speicher.example.net/ausgaben/2026/paket-1.4.2.tar.xz\n"
         "  1.610.612.736 https://speicher.example.net/video/aufzeichnung.mp4\n"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.datei);
        Programmlauf lauf = BerichtAusfuehren({daten + "/" + fall.datei});
        EXPECT_EQ(lauf.status, 0) << lauf.fehler;
        EXPECT_EQ(lauf.ausgabe, fall.ausgabe);
    }
}

// A report, a help or a version that could not be written whole is a
// failure, not a success.
TEST(Bericht, VolleAusgabeIstFehler) {
    for (const std::vector<std::string>& argumente :
         {std::vector<std::string>{daten + "/klein.log"}, {"--help"}, {"--version"}, {"--format=csv", daten + "/klein.log"}}) {
        SCOPED_TRACE(argumente.front());
        Programmlauf lauf = BerichtAusfuehren(argumente, "/dev/full");
        EXPECT_EQ(lauf.status, 1);
        EXPECT_EQ(lauf.fehler, "Zu wenig Speicherplatz.\n");
    }
}

// A report whose reader has gone (a pipe into head or more that quit) is a
// failure that says so.
TEST(Bericht, GeschlosseneAusgabeIstFehler) {
    Programmlauf lauf = BerichtAusfuehren({daten + "/klein.log"}, GeschlossenesRohr);
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler, "Die Ausgabe wurde geschlossen, bevor der Bericht ganz geschrieben war.\n");
}

// Text that is no log is counted as ever, and the user is told which log it
// was; a log of requests with a few odd lines passes without a word.
TEST(Bericht, LogOhneAnfragenWirdGemeldet) {
    TempOrdner ordner;
    const std::string passwd = ordner.Datei("passwd", "root:x:0:0:root:/root:/bin/bash\n"
                                                      "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                                                      "h \"GET /a HTTP/1.1\" 200 2000000 -\n")
                                   .string();
    const std::string gemischt = ordner.Datei("gemischt.log", "#Fields: date time c-ip\n" + Logzeile(5, "/b") +
                                                                  Logzeile(7, "/c") + "\n")
                                     .string();
    Programmlauf lauf = BerichtAusfuehren({passwd, gemischt});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "7 WWW-Anfragen, 2.000.012 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n"
                            "     2.000.000 /a\n");
    EXPECT_EQ(lauf.fehler, passwd + ": Mehr als die Hälfte der Zeilen enthält keine WWW-Anfrage (2 von 3); gezählt ist "
                                    "jede Zeile.\n");
    const std::string json = BerichtAusfuehren({"--format=json", passwd, gemischt}).ausgabe;
    EXPECT_NE(json.find("{\"anfragen\":7,\"zeilen_ohne_anfrage\":4,"), std::string::npos) << json;
}

TEST(Bericht, AufrufOhneArgumente) {
    Programmlauf lauf = BerichtAusfuehren({});
    EXPECT_EQ(lauf.status, 2);
    EXPECT_EQ(lauf.ausgabe, "");
    EXPECT_NE(lauf.fehler.find("Aufruf: netzkamm-bericht [OPTIONEN] LOGDATEI..."), std::string::npos);
}

// Address bytes pass unchanged, whatever their code page.
TEST(Bericht, AdressbytesUnveraendert) {
    TempOrdner ordner;
    auto log = ordner.Datei("roh.log", "h \"GET /gr\xF6\xDF" "e.bin HTTP/1.0\" 200 2000000 -\n"
                                        "h \"GET /gr\xC3\xB6\xC3\x9F" "e.bin HTTP/1.0\" 200 2000000 -\n");
    Programmlauf lauf = BerichtAusfuehren({log.string()});
    EXPECT_EQ(lauf.ausgabe,
              "2 WWW-Anfragen, 4.000.000 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n"
              "     2.000.000 /gr\xC3\xB6\xC3\x9F" "e.bin\n"
              "     2.000.000 /gr\xF6\xDF" "e.bin\n");
}

// A compressed log gives the plain log's report byte for byte, whatever its
// name; a format this build cannot read is named as such.
TEST(Bericht, KomprimierteLogs) {
    TempOrdner ordner;
    const std::string log = Beispiellog(3000);
    const Programmlauf klar = BerichtAusfuehren({ordner.Datei("klar.log", log).string(), "100.000"});
    ASSERT_EQ(klar.status, 0) << klar.fehler;
    for (Kompression art : {Kompression::Gzip, Kompression::Zstd, Kompression::Xz, Kompression::Bzip2}) {
        const std::string name(KompressionName(art));
        SCOPED_TRACE(name);
        if (!KompressionLesbar(art)) {
            // the start of a stream is enough to be told apart
            const std::string anfang = art == Kompression::Zstd ? std::string("\x28\xb5\x2f\xfd\x24\x00", 6)
                                       : art == Kompression::Xz  ? std::string("\xfd" "7zXZ\x00\x00\x04", 8)
                                                                 : std::string("BZh91AY&SY");
            const std::string pfad = ordner.Datei("nicht." + name, anfang + log).string();
            const Programmlauf lauf = BerichtAusfuehren({pfad});
            EXPECT_EQ(lauf.status, 1);
            EXPECT_EQ(lauf.ausgabe, "");
            // the failure names its log, as given
            EXPECT_EQ(lauf.fehler, pfad + ": Komprimierte Logdatei (" + name + ") wird hier nicht unterstützt.\n");
            continue;
        }
        const std::optional<std::string> gepackt = Komprimiert(art, log);
        if (!gepackt) continue;  // readable here, but the tests cannot write it
        for (const char* datei : {"access.log.1", "access.log"}) {
            const Programmlauf lauf = BerichtAusfuehren({ordner.Datei(datei, *gepackt).string(), "100.000"});
            EXPECT_EQ(lauf.status, 0) << lauf.fehler;
            EXPECT_EQ(lauf.fehler, "");
            EXPECT_TRUE(lauf.ausgabe == klar.ausgabe) << datei;
        }
    }
}

// A damaged stream is a read failure: its message, status 1, no report. (A
// message ending in a bracket gets no full stop, as in the error box.)
TEST(Bericht, BeschaedigteKomprimierteLogs) {
    TempOrdner ordner;
    const std::optional<std::string> gepackt = Komprimiert(Kompression::Gzip, Beispiellog(3000));
    if (!gepackt) GTEST_SKIP() << "kein gzip in diesem Build";
    std::string gekippt = *gepackt;
    gekippt[gekippt.size() / 2] ^= 0x40;
    const struct {
        const char* name;
        std::string inhalt;
        const char* meldung;
    } faelle[] = {
        {"abgeschnitten", gepackt->substr(0, gepackt->size() - 3), "Logdatei ist unvollständig (gzip)\n"},
        {"gekippt", gekippt, "Logdatei ist beschädigt (gzip)\n"},
        {"muell_dahinter", *gepackt + "Muell", "Logdatei ist beschädigt (gzip)\n"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const std::string log = ordner.Datei("kaputt.gz", fall.inhalt).string();
        const Programmlauf lauf = BerichtAusfuehren({log});
        EXPECT_EQ(lauf.status, 1);
        EXPECT_EQ(lauf.ausgabe, "");
        EXPECT_EQ(lauf.fehler, log + ": " + fall.meldung);
    }
}

// Figures per client through the real program: clients as the log holds
// them (an IPv6 client whole, in a Squid line too), by bytes above the limit,
// then all bytes, then the client's bytes, in every format.
TEST(Bericht, JeClient) {
    TempOrdner ordner;
    const std::string log = ordner.Datei("clients.log",
        "10.0.0.2 - - [t] \"GET /a HTTP/1.1\" 200 3000000 -\n"
        "2001:db8::1 - - [t] \"GET /b HTTP/1.1\" 200 5 -\n"
        "2001:db8::1 - - [t] \"GET /c HTTP/1.1\" 200 2000000 -\n"
        "1765792800.000     10 2001:db8:85a3::8a2e:370:7334 TCP_MISS/200 4000000 GET http://x.example/y - "
        "HIER_DIRECT/192.0.2.1 text/html\n"
        "10.0.0.9 - - [t] \"GET /d HTTP/1.1\" 200 7 -\n"
        "10.0.0.10 - - [t] \"GET /e HTTP/1.1\" 200 7 -\n").string();
    const struct {
        const char* format;
        std::string ausgabe;
    } faelle[] = {
        {"--format=text",
         "6 WWW-Anfragen, 9.000.019 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n"
         "1 Anfrage   4.000.000 Byte  1 Download   4.000.000 Byte über Grenze  2001:db8:85a3::8a2e:370:7334\n"
         "1 Anfrage   3.000.000 Byte  1 Download   3.000.000 Byte über Grenze  10.0.0.2\n"
         "2 Anfragen  2.000.005 Byte  1 Download   2.000.000 Byte über Grenze  2001:db8::1\n"
         "1 Anfrage           7 Byte  0 Downloads          0 Byte über Grenze  10.0.0.10\n"
         "1 Anfrage           7 Byte  0 Downloads          0 Byte über Grenze  10.0.0.9\n"},
        {"--format=csv",
         "client,anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\n"
         "2001:db8:85a3::8a2e:370:7334,1,4000000,1,4000000\r\n"
         "10.0.0.2,1,3000000,1,3000000\r\n"
         "2001:db8::1,2,2000005,1,2000000\r\n"
         "10.0.0.10,1,7,0,0\r\n"
         "10.0.0.9,1,7,0,0\r\n"},
        {"--format=json",
         "{\"anfragen\":6,\"zeilen_ohne_anfrage\":0,\"bytes_gesamt\":9000019,\"bytes_ueber_grenze\":9000000,\"grenze\":1000000,"
         "\"prozent\":\"100.00 %\",\"clients\":[\n"
         "{\"client\":\"2001:db8:85a3::8a2e:370:7334\",\"anfragen\":1,\"bytes_gesamt\":4000000,\"downloads\":1,"
         "\"bytes_ueber_grenze\":4000000},\n"
         "{\"client\":\"10.0.0.2\",\"anfragen\":1,\"bytes_gesamt\":3000000,\"downloads\":1,\"bytes_ueber_grenze\":3000000},\n"
         "{\"client\":\"2001:db8::1\",\"anfragen\":2,\"bytes_gesamt\":2000005,\"downloads\":1,"
         "\"bytes_ueber_grenze\":2000000},\n"
         "{\"client\":\"10.0.0.10\",\"anfragen\":1,\"bytes_gesamt\":7,\"downloads\":0,\"bytes_ueber_grenze\":0},\n"
         "{\"client\":\"10.0.0.9\",\"anfragen\":1,\"bytes_gesamt\":7,\"downloads\":0,\"bytes_ueber_grenze\":0}\n"
         "]}\n"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.format);
        const Programmlauf lauf = BerichtAusfuehren({"--je-client", fall.format, log});
        EXPECT_EQ(lauf.status, 0) << lauf.fehler;
        EXPECT_EQ(lauf.ausgabe, fall.ausgabe);
    }
}

// Grouped by points, as the text report shows a figure.
std::string Gruppiert(std::int64_t wert) {
    std::string ziffern = std::to_string(wert), text;
    for (std::size_t i = 0; i < ziffern.size(); ++i) {
        if (i > 0 && (ziffern.size() - i) % 3 == 0) text.push_back('.');
        text.push_back(ziffern[i]);
    }
    return text;
}

// So many clients that their rows are made in batches on several threads:
// every format still holds each client once, in the report's order, which
// is worked out here independently (equal sums among them, some listed).
TEST(Bericht, JeClientVieleInReihenfolge) {
    struct Client {
        std::string name;
        std::int64_t bytes, downloads, ueber;
    };
    std::vector<Client> clients;
    std::string log;
    for (int i = 0; i < 9000; ++i) {
        const std::string name = "10." + std::to_string(i % 251) + "." + std::to_string(i / 251) + ".7";
        const std::int64_t groesse = (std::int64_t{i} * 7919) % 4000 * 13 + 1;
        log += name + " - - [t] \"GET /x HTTP/1.1\" 200 " + std::to_string(groesse) + " -\n";
        const bool gelistet = groesse > 50000;
        clients.push_back({name, groesse, gelistet ? 1 : 0, gelistet ? groesse : 0});
    }
    std::sort(clients.begin(), clients.end(), [](const Client& a, const Client& b) {
        if (a.ueber != b.ueber) return a.ueber > b.ueber;
        if (a.bytes != b.bytes) return a.bytes > b.bytes;
        return a.name < b.name;
    });
    TempOrdner ordner;
    const std::string pfad = ordner.Datei("viele.log", log).string();

    const auto rechts = [](const std::string& text, std::size_t n) { return std::string(n - text.size(), ' ') + text; };
    std::string text, csv = "client,anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\n";
    nlohmann::json json = nlohmann::json::array();
    std::size_t breiteBytes = 0, breiteUeber = 0;
    for (const Client& c : clients) {
        breiteBytes = std::max(breiteBytes, Gruppiert(c.bytes).size());
        breiteUeber = std::max(breiteUeber, Gruppiert(c.ueber).size());
    }
    for (const Client& c : clients) {
        text += "1 Anfrage   " + rechts(Gruppiert(c.bytes), breiteBytes) + " Byte  " + std::to_string(c.downloads) +
                (c.downloads == 1 ? " Download   " : " Downloads  ") + rechts(Gruppiert(c.ueber), breiteUeber) +
                " Byte über Grenze  " + c.name + "\n";
        csv += c.name + ",1," + std::to_string(c.bytes) + "," + std::to_string(c.downloads) + "," + std::to_string(c.ueber) + "\r\n";
        json.push_back({{"client", c.name}, {"anfragen", 1}, {"bytes_gesamt", c.bytes}, {"downloads", c.downloads},
                        {"bytes_ueber_grenze", c.ueber}});
    }

    const Programmlauf alsText = BerichtAusfuehren({"--je-client", "-g", "50000", pfad});
    ASSERT_EQ(alsText.status, 0) << alsText.fehler;
    EXPECT_EQ(alsText.ausgabe.substr(alsText.ausgabe.find('\n') + 1), text);
    const Programmlauf alsCsv = BerichtAusfuehren({"--je-client", "--format=csv", "-g", "50000", pfad});
    ASSERT_EQ(alsCsv.status, 0) << alsCsv.fehler;
    EXPECT_EQ(alsCsv.ausgabe, csv);
    const Programmlauf alsJson = BerichtAusfuehren({"--je-client", "--format=json", "-g", "50000", pfad});
    ASSERT_EQ(alsJson.status, 0) << alsJson.fehler;
    EXPECT_EQ(nlohmann::json::parse(alsJson.ausgabe).at("clients"), json);
}

// ---------------------------------------------------------- several logs

// Lines of one rotated log: clients, addresses and sizes of its own, some of
// them above 1000 bytes.
std::string RotierterLog(int nummer, int zeilen) {
    std::string log;
    for (int i = 0; i < zeilen; ++i)
        log += "10.0." + std::to_string(nummer) + "." + std::to_string(i % 7) + " - - [t] \"GET /" +
               std::to_string(nummer) + "/" + std::to_string(i % 11) + " HTTP/1.1\" 200 " +
               std::to_string((i * 7919 + nummer * 104729) % 3000) + " \"-\" \"-\"\r\n";
    return log;
}

// The figures of a text report's first line: requests, total bytes.
std::pair<std::int64_t, std::int64_t> Kennzahlen(const std::string& ausgabe) {
    std::istringstream satz(ausgabe.substr(0, ausgabe.find('\n')));
    std::string anfragen, wort, bytes;
    satz >> anfragen >> wort >> bytes;
    std::erase(anfragen, '.');
    std::erase(bytes, '.');
    return {std::stoll(anfragen), std::stoll(bytes)};
}

// Several logs are one run: a rotated set, plain and compressed, gives the
// same in any order, in every format, and that is each log alone added up.
// Each log keeps its own line rules: the newest one's last line, without a
// line break, ends with its file.
TEST(BerichtMehrereLogs, RotierterSatzInJederReihenfolge) {
    TempOrdner ordner;
    std::string neu = RotierterLog(0, 50);
    neu.resize(neu.size() - 2);
    const std::optional<std::string> gepackt = Komprimiert(Kompression::Gzip, RotierterLog(2, 70));
    ASSERT_TRUE(gepackt);
    const std::string a = ordner.Datei("access.log", neu).string(),
                      b = ordner.Datei("access.log.1", RotierterLog(1, 60)).string(),
                      c = ordner.Datei("access.log.2.gz", *gepackt).string();
    const std::vector<std::vector<std::string>> reihenfolgen = {{a, b, c}, {c, a, b}, {b, c, a}};
    for (const char* format : {"--format=text", "--format=csv", "--format=json", "--je-client"}) {
        SCOPED_TRACE(format);
        std::optional<std::string> erste;
        for (const auto& logs : reihenfolgen) {
            std::vector<std::string> argumente = {format, "-g", "1k"};
            argumente.insert(argumente.end(), logs.begin(), logs.end());
            const Programmlauf lauf = BerichtAusfuehren(argumente);
            ASSERT_EQ(lauf.status, 0) << lauf.fehler;
            EXPECT_EQ(lauf.fehler, "");
            if (!erste)
                erste = lauf.ausgabe;
            else
                EXPECT_TRUE(lauf.ausgabe == *erste) << lauf.ausgabe;
        }
    }

    // each alone: the counts add up, the lists merge
    std::int64_t anfragen = 0, bytes = 0;
    std::vector<std::string> eintraege;
    for (const std::string& log : {a, b, c}) {
        const Programmlauf allein = BerichtAusfuehren({"-g", "1k", log});
        ASSERT_EQ(allein.status, 0) << allein.fehler;
        anfragen += Kennzahlen(allein.ausgabe).first;
        bytes += Kennzahlen(allein.ausgabe).second;
        std::istringstream zeilen(allein.ausgabe.substr(allein.ausgabe.find('\n') + 1));
        for (std::string zeile; std::getline(zeilen, zeile);) eintraege.push_back(zeile);
    }
    // sizes of one width: the text's order is the entries' order
    std::sort(eintraege.begin(), eintraege.end());
    const Programmlauf gesamt = BerichtAusfuehren({"-g", "1k", a, b, c});
    EXPECT_EQ(Kennzahlen(gesamt.ausgabe), std::make_pair(anfragen, bytes));
    EXPECT_EQ(anfragen, 180);
    std::string liste;
    for (const std::string& eintrag : eintraege) liste += eintrag + "\n";
    EXPECT_EQ(gesamt.ausgabe.substr(gesamt.ausgabe.find('\n') + 1), liste);
}

// A failure names the log it happened in, as written on the command line,
// and nothing is reported: here the second gzip member of the third log is
// damaged.
TEST(BerichtMehrereLogs, FehlerNenntSeineDatei) {
    TempOrdner ordner;
    const std::optional<std::string> erstes = Komprimiert(Kompression::Gzip, RotierterLog(2, 100));
    std::optional<std::string> zweites = Komprimiert(Kompression::Gzip, RotierterLog(3, 100));
    ASSERT_TRUE(erstes && zweites);
    (*zweites)[zweites->size() / 2] ^= 0x40;
    ordner.Datei("access.log", RotierterLog(0, 10));
    ordner.Datei("access.log.1", RotierterLog(1, 10));
    ordner.Datei("access.log.2.gz", *erstes + *zweites);
    const std::filesystem::path vorher = std::filesystem::current_path();
    std::filesystem::current_path(ordner.Pfad());
    const Programmlauf lauf = BerichtAusfuehren({"access.log", "access.log.1", "access.log.2.gz"});
    std::filesystem::current_path(vorher);
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.ausgabe, "");
    EXPECT_EQ(lauf.fehler, "access.log.2.gz: Logdatei ist beschädigt (gzip)\n");
}

// ------------------------------------------------------------------ time

// A line of the combined shape at a time as written in its brackets; none
// without brackets.
std::string ZeitZeile(const std::string& zeit, std::int64_t groesse, const std::string& pfad = "/x") {
    const std::string klammer = zeit.empty() ? "" : "[" + zeit + "] ";
    return "10.0.0.1 - - " + klammer + "\"GET " + pfad + " HTTP/1.1\" 200 " + std::to_string(groesse) + " \"-\" \"-\"\n";
}

// The range takes its edges in: a line at exactly --von's first second and
// one at --bis's last; a wall clock is compared as written, an instant as
// an instant. Lines without a time are left out and counted on standard error.
TEST(BerichtZeit, BereichsgrenzenUndZeitspalten) {
    TempOrdner ordner;
    const std::string log = ordner
                                .Datei("zeit.log", ZeitZeile("13/Dec/2026:23:59:59 +0100", 100, "/a") +
                                                       ZeitZeile("14/Dec/2026:00:00:00 +0100", 2000000, "/b") +
                                                       ZeitZeile("14/Dec/2026:23:59:59 +0100", 3000000, "/c") +
                                                       ZeitZeile("15/Dec/2026:00:00:00 +0100", 400, "/d") +
                                                       ZeitZeile("", 5, "/e") +
                                                       ZeitZeile("2026-12-14T12:00:00.250Z", 6000000, "/f"))
                                .string();
    const std::string ohneZeit = "1 Zeile ohne Zeitangabe ist nicht ausgewertet.\n";
    const struct {
        const char* name;
        std::vector<std::string> argumente;
        std::string ausgabe, fehler;
    } faelle[] = {
        {"einTag", {"--von", "2026-12-14", "--bis=2026-12-14", log},
         "3 WWW-Anfragen, 11.000.000 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n"
         "     2.000.000 /b\n     3.000.000 /c\n     6.000.000 /f\n",
         ohneZeit},
        {"augenblicke", {"--von", "2026-12-14T00:00:00+01:00", "--bis", "2026-12-14T11:59:59Z", log},
         "1 WWW-Anfragen, 2.000.000 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n     2.000.000 /b\n", ohneZeit},
        {"bisMinuteSamtSekunden", {"--von=2026-12-14T12:00Z", "--bis=2026-12-14T12:00Z", "--format=csv", log},
         "groesse,adresse,client,zeit\r\n6000000,/f,10.0.0.1,2026-12-14T12:00:00+00:00\r\n", ohneZeit},
        {"nichtsImBereich", {"--von", "2027-01-01", "--format=json", log},
         "{\"anfragen\":0,\"zeilen_ohne_anfrage\":0,\"bytes_gesamt\":0,\"bytes_ueber_grenze\":0,\"grenze\":1000000,"
         "\"prozent\":\"0.00 %\",\"eintraege\":[]}\n",
         ohneZeit},
        // without a range every line counts, and each entry carries its time as written
        {"zeitspalteCsv", {"-g", "0", "--format=csv", log},
         "groesse,adresse,client,zeit\r\n5,/e,10.0.0.1,\r\n100,/a,10.0.0.1,2026-12-13T23:59:59+01:00\r\n"
         "400,/d,10.0.0.1,2026-12-15T00:00:00+01:00\r\n2000000,/b,10.0.0.1,2026-12-14T00:00:00+01:00\r\n"
         "3000000,/c,10.0.0.1,2026-12-14T23:59:59+01:00\r\n6000000,/f,10.0.0.1,2026-12-14T12:00:00+00:00\r\n",
         ""},
        {"falscheZeit", {"--von", "2026-04-31", log}, "",
         "netzkamm-bericht: Ungültige Zeitangabe „2026-04-31“.\nAufruf: netzkamm-bericht [OPTIONEN] LOGDATEI...\n"
         "Mehr mit „netzkamm-bericht --help“.\n"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const Programmlauf lauf = BerichtAusfuehren(fall.argumente);
        EXPECT_EQ(lauf.status, fall.ausgabe.empty() ? 2 : 0);
        EXPECT_EQ(lauf.ausgabe, fall.ausgabe);
        EXPECT_EQ(lauf.fehler, fall.fehler);
    }

    // JSON: the same times, null where a line has none
    const nlohmann::json json = nlohmann::json::parse(BerichtAusfuehren({"-g", "0", "--format=json", log}).ausgabe);
    ASSERT_EQ(json["eintraege"].size(), 6u);
    EXPECT_TRUE(json["eintraege"][0]["zeit"].is_null());
    EXPECT_EQ(json["eintraege"][2]["zeit"], "2026-12-15T00:00:00+01:00");
    EXPECT_EQ(json["eintraege"][5]["zeit"], "2026-12-14T12:00:00+00:00");
}

// A rotated set across the change from +0100 to +0200: days and hours of the
// wall clock as written (no 02 on the 28th), the lines without a time last,
// the same rows whatever the order of the logs, in every format.
TEST(BerichtZeit, JeTagUndStundeUeberRotiertenSatz) {
    TempOrdner ordner;
    const std::string a = ordner
                              .Datei("access.log", ZeitZeile("28/Mar/2027:23:59:59 +0200", 700) +
                                                       ZeitZeile("29/Mar/2027:00:00:00 +0200", 3000000) +
                                                       ZeitZeile("", 9))
                              .string(),
                      b = ordner
                              .Datei("access.log.1", ZeitZeile("28/Mar/2027:01:59:59 +0100", 1500) +
                                                         ZeitZeile("28/Mar/2027:03:00:00 +0200", 2500000))
                              .string(),
                      c = ordner
                              .Datei("access.log.2", ZeitZeile("27/Mar/2027:22:00:00 +0100", 2000000) +
                                                         ZeitZeile("28/Mar/2027:01:30:00 +0100", 500))
                              .string();
    const std::string tageCsv = "tag,anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\n"
                                "2027-03-27,1,2000000,1,2000000\r\n2027-03-28,4,2502700,1,2500000\r\n"
                                "2027-03-29,1,3000000,1,3000000\r\n,1,9,0,0\r\n";
    const std::string stundenCsv = "stunde,anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\n"
                                   "2027-03-27T22,1,2000000,1,2000000\r\n2027-03-28T01,2,2000,0,0\r\n"
                                   "2027-03-28T03,1,2500000,1,2500000\r\n2027-03-28T23,1,700,0,0\r\n"
                                   "2027-03-29T00,1,3000000,1,3000000\r\n,1,9,0,0\r\n";
    const std::string satz = "7 WWW-Anfragen, 7.502.709 Byte Gesamtdownload, 99.96 % über Dateigrenzgröße.\n";
    const std::string tageText = satz +
                                 "2027-03-27       1 Anfrage   2.000.000 Byte  1 Download   2.000.000 Byte über Grenze\n"
                                 "2027-03-28       4 Anfragen  2.502.700 Byte  1 Download   2.500.000 Byte über Grenze\n"
                                 "2027-03-29       1 Anfrage   3.000.000 Byte  1 Download   3.000.000 Byte über Grenze\n"
                                 "ohne Zeitangabe  1 Anfrage           9 Byte  0 Downloads          0 Byte über Grenze\n";
    const struct {
        std::vector<std::string> optionen;
        std::string ausgabe;  // empty: checked as JSON below
        std::string fehler;
    } faelle[] = {
        {{"--je-tag", "--format=csv"}, tageCsv, ""},
        {{"--je-stunde", "--format=csv"}, stundenCsv, ""},
        {{"--je-tag"}, tageText, ""},
        {{"--je-tag", "--format=json"}, "", ""},
        {{"--je-stunde", "--format=json"}, "", ""},
        // a range leaves out the days before it and the lines without a time
        {{"--je-tag", "--format=csv", "--von", "2027-03-28T02:00"},
         "tag,anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\n2027-03-28,2,2500700,1,2500000\r\n"
         "2027-03-29,1,3000000,1,3000000\r\n",
         "1 Zeile ohne Zeitangabe ist nicht ausgewertet.\n"},
    };
    const std::vector<std::vector<std::string>> reihenfolgen = {{a, b, c}, {c, a, b}, {b, c, a}};
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.optionen[0] + " " + fall.optionen.back());
        std::optional<std::string> erste;
        for (const auto& logs : reihenfolgen) {
            std::vector<std::string> argumente = fall.optionen;
            argumente.insert(argumente.end(), logs.begin(), logs.end());
            const Programmlauf lauf = BerichtAusfuehren(argumente);
            ASSERT_EQ(lauf.status, 0) << lauf.fehler;
            EXPECT_EQ(lauf.fehler, fall.fehler);
            if (!fall.ausgabe.empty()) {
                EXPECT_EQ(lauf.ausgabe, fall.ausgabe);
            }
            if (!erste) erste = lauf.ausgabe;
            EXPECT_EQ(lauf.ausgabe, *erste);
        }
        if (!fall.ausgabe.empty()) continue;
        // JSON: the rows beside the usual figures, each as its CSV row
        const nlohmann::json json = nlohmann::json::parse(*erste);
        const bool jeTag = fall.optionen[0] == "--je-tag";
        EXPECT_EQ(json["anfragen"], 7);
        std::string csv = jeTag ? "tag" : "stunde";
        csv += ",anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\n";
        for (const auto& zeile : json[jeTag ? "tage" : "stunden"]) {
            const auto& abschnitt = zeile[jeTag ? "tag" : "stunde"];
            csv += abschnitt.is_null() ? "" : abschnitt.get<std::string>();
            for (const char* feld : {"anfragen", "bytes_gesamt", "downloads", "bytes_ueber_grenze"}) {
                csv.push_back(',');
                csv += std::to_string(zeile[feld].get<std::int64_t>());
            }
            csv += "\r\n";
        }
        EXPECT_EQ(csv, jeTag ? tageCsv : stundenCsv);
    }
}

}  // namespace
