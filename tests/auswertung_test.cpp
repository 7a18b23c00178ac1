#include <gtest/gtest.h>

#include "auswertung.h"
#include "speicherquelle.h"
#include "testhilfen.h"
#include "zahltext.h"

#include <thread>

namespace {

// One request line of the usual shape.
std::string Zeile(std::int64_t groesse, const std::string& adresse = "http://www.example.com/datei") {
    return "10.0.0.1 - - [15/Dec/2026:00:00:00 +0100] \"GET " + adresse + " HTTP/1.1\" 200 " +
           std::to_string(groesse) + " \"-\" \"Wget/1.21\"\r\n";
}

std::string Log(int zeilen, std::int64_t groesse = 100) {
    std::string log;
    for (int i = 0; i < zeilen; ++i) log += Zeile(groesse);
    return log;
}

class AuswertungTest : public testing::Test {
protected:
    Zaehler Lauf(const std::string& inhalt, std::int64_t grenze = 1000000) {
        return Auswertung(DateiQuelle(ordner.Datei("test.log", inhalt)), grenze, abbruch, anzeige);
    }

    TempOrdner ordner;
    std::atomic<bool> abbruch{false};
    AufzeichnendeSenke anzeige;
};

TEST_F(AuswertungTest, AufrufeInDerRichtigenReihenfolge) {
    const Zaehler ende = Lauf(Zeile(500000) + Zeile(2000000, "http://a.example/gross?x=1") + Zeile(500000));
    const std::vector<std::string> erwartet = {
        "Eintrag      2.000.000 http://a.example/gross",
        "Zaehler 2 2.500.000 80.00 %",
        "Zaehler 3 3.000.000 66.67 %",
    };
    EXPECT_EQ(anzeige.aufrufe, erwartet) << Zeilen(anzeige.aufrufe);
    EXPECT_EQ(ende, (Zaehler{3, 3000000, 2000000}));
}

// The count is shown at every 10000th line before that line's size is added.
TEST_F(AuswertungTest, AktualisiertJede10000steZeileVorDemZaehlen) {
    Lauf(Log(20001, 1));
    std::vector<std::string> kennzahlen;
    for (const auto& aufruf : anzeige.aufrufe)
        if (aufruf.rfind("Zaehler", 0) == 0) kennzahlen.push_back(aufruf);
    const std::vector<std::string> erwartet = {
        "Zaehler 10.000 9.999 0.00 %",
        "Zaehler 20.000 19.999 0.00 %",
        "Zaehler 20.001 20.001 0.00 %",
    };
    EXPECT_EQ(kennzahlen, erwartet) << Zeilen(kennzahlen);
}

// The stop flag set by another thread (the window's close request) while line
// 500 is handed over ends the run before line 501, with the file closed.
TEST_F(AuswertungTest, SchliessenNachZeile500) {
    anzeige.beiZaehlern = [this](const Zaehler& z) {
        if (z.Zeilennummer == 500) std::thread([this] { abbruch = true; }).join();
    };
    const int vorher = OffeneDateien();
    const Zaehler ende = Lauf(Log(2000, 2000000));
    EXPECT_EQ(ende.Zeilennummer, 500);
    EXPECT_EQ(anzeige.kennzahlen[0], "500");
    EXPECT_EQ(anzeige.kennzahlen[1], "1.000.000.000");
    EXPECT_EQ(anzeige.eintraege.size(), 500u);
    EXPECT_EQ(OffeneDateien(), vorher);
}

struct GrenzFall {
    const char* name;
    const char* grenzwert;
    std::vector<std::string> liste;
};

TEST_F(AuswertungTest, Grenzwerttexte) {
    const std::string log = Zeile(0, "/null") + Zeile(999999, "/knapp") + Zeile(1000000, "/gleich") +
                            Zeile(1000001, "/drueber") + Zeile(5, "/klein");
    // the sizes right-aligned in 12 places, then grouped
    const std::string null = "           0 /null", klein = "           5 /klein",
                      knapp = "      999.999 /knapp", gleich = "     1.000.000 /gleich",
                      drueber = "     1.000.001 /drueber";
    const GrenzFall faelle[] = {
        {"mitPunkten", "1.000.000", {drueber}},
        {"ohnePunkte", "1000000", {drueber}},
        {"keineZahl", "viel", {klein, knapp, gleich, drueber}},
        {"leer", "", {klein, knapp, gleich, drueber}},
        {"negativ", "-1", {null, klein, knapp, gleich, drueber}},
        {"zahlMitRest", "999.999 Byte", {gleich, drueber}},
        {"hex", "$F4240", {drueber}},
        {"riesig", "99999999999999999999", {}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        anzeige = AufzeichnendeSenke{};
        Lauf(log, ZahlLesen(PunkteEntfernen(fall.grenzwert)));
        EXPECT_EQ(anzeige.Liste(), fall.liste) << Zeilen(anzeige.Liste());
    }
}

TEST_F(AuswertungTest, GleicheEintraegeBleibenBeide) {
    Lauf(Zeile(2000000, "/a") + Zeile(2000000, "/a"));
    EXPECT_EQ(anzeige.Liste(), (std::vector<std::string>{"     2.000.000 /a", "     2.000.000 /a"}));
    EXPECT_EQ(anzeige.kennzahlen[2], "100.00 %");
}

// Counts and sums are 64-bit and stop at the maximum instead of wrapping.
TEST_F(AuswertungTest, SummenUeber32BitUndAmMaximum) {
    Lauf(Zeile(2147483647) + Zeile(2147483647) + Zeile(4700000000, "/dvd.iso"));
    EXPECT_EQ(anzeige.kennzahlen[1], "8.994.967.294");
    EXPECT_EQ(anzeige.kennzahlen[2], "100.00 %");

    Lauf(Zeile(9000000000000000000) + Zeile(9000000000000000000) + Zeile(5));
    EXPECT_EQ(anzeige.kennzahlen[1], "9.223.372.036.854.775.807");
    EXPECT_EQ(Aufsummieren(INT64_MIN + 1, -5), INT64_MIN);
}

// Signed download addresses of any length: lines that fit the reader's buffer
// and lines that stream past it give their sizes and the start of their
// address, and lose no neighbour.
TEST_F(AuswertungTest, SignierteAdressenJederLaenge) {
    std::string log;
    std::vector<std::string> erwartet;
    std::int64_t groesse = 1000001;
    for (std::size_t abfrage : {std::size_t{100}, std::size_t{50} << 10, std::size_t{200} << 10, std::size_t{3} << 20}) {
        const std::string adresse = "https://dl.example.net/" + std::to_string(abfrage) + ".bin";
        log += Zeile(groesse, adresse + "?sig=" + std::string(abfrage, 'Q')) + Zeile(7);
        erwartet.push_back(EintragText(groesse, adresse));
        groesse += 1000000;
    }
    const std::string pfad = "/" + std::string(3000, 'p');
    log += Zeile(groesse, pfad + "?sig=" + std::string(100000, 'Q'));
    erwartet.push_back(EintragText(groesse, pfad.substr(0, 1000)));
    Lauf(log);
    EXPECT_EQ(anzeige.Liste(), erwartet) << Zeilen(anzeige.Liste());
    EXPECT_EQ(anzeige.kennzahlen[0], "9");
    EXPECT_EQ(anzeige.kennzahlen[1], "15.000.033");
}

TEST_F(AuswertungTest, ProzentBeiGesamtNull) {
    Lauf("");
    EXPECT_EQ(anzeige.kennzahlen[0], "0");
    EXPECT_EQ(anzeige.kennzahlen[2], "0.00 %");
    Lauf(Log(3, 0));
    EXPECT_EQ(anzeige.kennzahlen[2], "0.00 %");
}

TEST_F(AuswertungTest, ProzentRundetAufDezimalziffern) {
    Zaehler zaehler;
    zaehler.BytesGesamt = 100000;
    zaehler.BytesUeberGrenze = 12345;
    EXPECT_EQ(ProzentVon(zaehler), "12.35 %");
    zaehler.BytesGesamt = 200;
    zaehler.BytesUeberGrenze = 1;
    EXPECT_EQ(ProzentVon(zaehler), "0.50 %");
}

// A log that cannot be read ends the run with its message and its name; what
// the logs before it handed over stays with the sink.
TEST_F(AuswertungTest, FehlendeDateiNenntIhrenNamen) {
    const Logquelle logs[] = {DateiQuelle(ordner.Datei("a.log", Zeile(2000000, "/a"))),
                              DateiQuelle(ordner.Pfad() / "fehlt.log")};
    try {
        Auswertung(logs, 1000000, abbruch, anzeige);
        ADD_FAILURE() << "kein Fehler";
    } catch (const Logfehler& fehler) {
        EXPECT_STREQ(fehler.what(), "Datei nicht gefunden");
        EXPECT_EQ(fehler.Datei(), (ordner.Pfad() / "fehlt.log").string());
    }
    EXPECT_EQ(anzeige.Liste(), std::vector<std::string>{"     2.000.000 /a"});
}

// A sink that refuses an entry ends the run with its failure, the file closed.
TEST_F(AuswertungTest, VerweigerterEintragBeendetLauf) {
    class Verweigernd : public AufzeichnendeSenke {
        void Aufnehmen(const Download&) override { throw std::runtime_error("Zeile kann nicht eingefügt werden"); }
    } verweigernd;
    const int vorher = OffeneDateien();
    EXPECT_THROW(Auswertung(DateiQuelle(ordner.Datei("v.log", Zeile(1) + Zeile(2000000) + Zeile(1))), 1000000, abbruch,
                            verweigernd),
                 std::runtime_error);
    EXPECT_EQ(OffeneDateien(), vorher);
}

// Several logs are one run: counts and sums add, the lists merge, each log
// keeps its own line rules (a last line without a break, a Ctrl-Z).
TEST_F(AuswertungTest, MehrereLogsAlsEinLauf) {
    const std::string a = Zeile(3000000, "/a") + Zeile(10), b = Zeile(2000000, "/b") + "\x1a" + Zeile(9000000, "/nie");
    std::string ohneUmbruch = Zeile(4000000, "/c");
    ohneUmbruch.resize(ohneUmbruch.size() - 2);
    const Logquelle logs[] = {DateiQuelle(ordner.Datei("a.log", a)), DateiQuelle(ordner.Datei("c.log", ohneUmbruch)),
                              DateiQuelle(ordner.Datei("b.log", b))};
    const Zaehler ende = Auswertung(logs, 1000000, abbruch, anzeige);
    EXPECT_EQ(ende, (Zaehler{4, 9000010, 9000000}));
    EXPECT_EQ(anzeige.Liste(), (std::vector<std::string>{"     2.000.000 /b", "     3.000.000 /a", "     4.000.000 /c"}));
}

// The log the sink was told of stays there until the next one opens or the
// run ends: the run's last counters come with the last log read through.
TEST_F(AuswertungTest, GeoeffnetesLogBleibtBisZumEnde) {
    struct Fortschritt final : AufzeichnendeSenke {
        const Logdatei* datei = nullptr;
        std::vector<std::uint64_t> gelesen;
        void DateiGeoeffnet(const Logdatei& d) override { datei = &d; }
        void ZaehlerGeaendert(const Zaehler& zaehler) override {
            AufzeichnendeSenke::ZaehlerGeaendert(zaehler);
            gelesen.push_back(datei->GeleseneBytes());
        }
    } senke;
    const std::string a = Zeile(3000000, "/a"), b = Zeile(10) + Zeile(20);
    const Logquelle logs[] = {DateiQuelle(ordner.Datei("a.log", a)), DateiQuelle(ordner.Datei("b.log", b))};
    Auswertung(logs, 1000000, abbruch, senke);
    EXPECT_EQ(senke.gelesen, (std::vector<std::uint64_t>{a.size(), b.size()}));
}

#ifndef _WIN32
// A log cut short while it is read (copytruncate rotation) keeps the figures
// of what was read, and the sink is told, with the log's name.
TEST_F(AuswertungTest, GekuerztesLogWirdGemeldet) {
    const auto pfad = ordner.Datei("gekuerzt.log", Log(30000));
    anzeige.beiZaehlern = [&](const Zaehler& z) {
        if (z.Zeilennummer == 10000) std::filesystem::resize_file(pfad, 1000);
    };
    const Zaehler ende = Auswertung(DateiQuelle(pfad), 1000000, abbruch, anzeige);
    EXPECT_GE(ende.Zeilennummer, 10000);
    EXPECT_EQ(ende.BytesGesamt, 100 * ende.Zeilennummer);  // no line cut at the end counted
    EXPECT_EQ(anzeige.hinweise, std::vector<std::string>{pfad.string() + ": " + GekuerztMeldung});
}
#endif

// A pipe that falls silent, and a stop meanwhile: the lines delivered whole
// count; a line only partly delivered is dropped, not counted, summed or
// listed, and the sink is told so. A stop between lines is no such case.
TEST_F(AuswertungTest, AnhaltenWaehrendEinerHalbenZeile) {
    const std::string ganz = Zeile(3000000, "http://a/0");
    const std::string halb = "10.0.0.1 - - [x] \"GET http://a/1 HTTP/1.1\" 200 2000000";
    const std::string lang = "10.0.0.1 - - [x] \"GET http://a/2?" + std::string(200000, 'q') + " HTTP/1.1\" 200 2000000";
    const struct {
        const char* name;
        std::string geliefert;  // then silence until the stop
        std::string danach;     // never delivered
        bool verworfen;
    } faelle[] = {
        {"halbeZeile", ganz + halb, "000\r\n", true},
        {"halbeLangeZeile", ganz + lang, "000\r\n", true},
        {"ganzeZeile", ganz, halb + "\r\n", false},
        {"crOhneSeinLf", ganz.substr(0, ganz.size() - 1), "\n", false},
    };
    struct Anhaltend final : AufzeichnendeSenke {
        std::atomic<bool> stopp{false};
        void Zwischendurch() override { stopp = true; }  // Ctrl-C while the pipe is silent
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Anhaltend senke;
        const Logquelle rohr{"rohr", [&] {
                                 return std::make_unique<Speicherquelle>(
                                     fall.geliefert + fall.danach, std::vector<std::size_t>{},
                                     Speicherart{.rohr = true, .schweigenAb = fall.geliefert.size()});
                             }};
        const Zaehler ende = Auswertung(rohr, 1000000, senke.stopp, senke);
        EXPECT_EQ(ende, (Zaehler{1, 3000000, 3000000}));
        EXPECT_EQ(senke.Liste(), std::vector<std::string>{"     3.000.000 http://a/0"});
        EXPECT_EQ(senke.hinweise,
                  fall.verworfen ? std::vector<std::string>{std::string("rohr: ") + AngehaltenMeldung}
                                 : std::vector<std::string>{});
    }
}

// Which lines hold no request, counted per log; a log where they are more
// than half is named in a notice. The figures count every line all the same.
TEST_F(AuswertungTest, ZeilenOhneAnfrage) {
    const std::string squid = "1765792800.123 87 10.0.0.1 TCP_MISS/200 4512 GET http://a.de/x - HIER_DIRECT/- -\n";
    const struct {
        const char* name;
        std::string inhalt;
        std::int64_t ohneAnfrage;
    } faelle[] = {
        {"anfragen", Zeile(5) + Zeile(6) + "10.0.0.1 \"CONNECT a.de:443 HTTP/1.1\" 200 7\n", 0},
        {"squid", squid + squid, 0},
        {"passwd", "root:x:0:0:root:/root:/bin/bash\nbin:x:2:2:bin:/bin:/usr/sbin/nologin\n", 2},
        {"binaer", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\x03\0>\0\"\x01\0 \0", 20) + "\n", 1},
        {"kopfzeilen", "#Version: 1.0\n#Fields: date time c-ip cs-method cs-uri\n" + Zeile(5), 2},
        {"leereZeilen", "\n\r\n" + Zeile(5), 2},
        {"ohneAnfrageInQuotes", "h \"-\" 408 0\nh \"GET\" 400 0\nh \"GET  HTTP/1.1\" 400 0\nh \"-GET /a HTTP/1.1\" 1 1\n", 4},
        {"haelfteGenau", Zeile(5) + "x\n", 1},
        {"leer", "", 0},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        anzeige.hinweise.clear();
        const auto pfad = ordner.Datei(std::string(fall.name) + ".log", fall.inhalt);
        const Zaehler ende = Auswertung(DateiQuelle(pfad), 1000000, abbruch, anzeige);
        EXPECT_EQ(ende.ZeilenOhneAnfrage, fall.ohneAnfrage);
        const std::int64_t zeilen = ende.Zeilennummer;
        if (2 * fall.ohneAnfrage > zeilen)
            EXPECT_EQ(anzeige.hinweise, std::vector<std::string>{OhneAnfrageHinweis(pfad.string(), fall.ohneAnfrage, zeilen)});
        else
            EXPECT_EQ(anzeige.hinweise, std::vector<std::string>{});
    }

    // per log: a run of a log of requests and a text is told of the text only
    anzeige.hinweise.clear();
    const Logquelle logs[] = {DateiQuelle(ordner.Datei("gut.log", Zeile(1) + Zeile(2) + Zeile(3))),
                              DateiQuelle(ordner.Datei("text.txt", "eins\nzwei\n"))};
    EXPECT_EQ(Auswertung(logs, 1000000, abbruch, anzeige).ZeilenOhneAnfrage, 2);
    EXPECT_EQ(anzeige.hinweise, std::vector<std::string>{OhneAnfrageHinweis(logs[1].Name, 2, 2)});
    EXPECT_EQ(OhneAnfrageHinweis("a.log", 1234, 2000),
              "a.log: Mehr als die Hälfte der Zeilen enthält keine WWW-Anfrage (1.234 von 2.000); gezählt ist jede Zeile.");
}

TEST(MitSchlusspunkt, NurNachZeichenUeberDemPunkt) {
    EXPECT_EQ(MitSchlusspunkt("Datei nicht gefunden"), "Datei nicht gefunden.");
    EXPECT_EQ(MitSchlusspunkt("E/A-Fehler 32"), "E/A-Fehler 32.");
    EXPECT_EQ(MitSchlusspunkt("Fertig!"), "Fertig!");
    EXPECT_EQ(MitSchlusspunkt("Ende."), "Ende.");
    EXPECT_EQ(MitSchlusspunkt("Zeile kann nicht eingefügt werden"), "Zeile kann nicht eingefügt werden.");
    EXPECT_EQ(MitSchlusspunkt(""), "");
    EXPECT_EQ(MitSchlusspunkt("Datei nicht gefunden\n\nlogs/a.log"), "Datei nicht gefunden.\n\nlogs/a.log");
    EXPECT_EQ(MitSchlusspunkt("Ende.\n\nlogs/a.log"), "Ende.\n\nlogs/a.log");
}

}  // namespace
