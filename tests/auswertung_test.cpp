#include <gtest/gtest.h>

#include "auswertung.h"
#include "testhilfen.h"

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
    void SetUp() override { Abbruch = false; }
    void Lauf(const std::string& inhalt) { Auswertung(ordner.Datei("test.log", inhalt), anzeige); }

    TempOrdner ordner;
    AufzeichnendeAnzeige anzeige;
};

TEST_F(AuswertungTest, AufrufeInDerRichtigenReihenfolge) {
    Lauf(Zeile(500000) + Zeile(2000000, "http://a.example/gross?x=1") + Zeile(500000));
    const std::vector<std::string> erwartet = {
        "Zeigen", "Leeren", "Grenzwert",
        "Ereignisse",
        "Eintrag      2.000.000 http://a.example/gross",
        "Kennzahl 0 2", "Kennzahl 1 2.500.000", "Kennzahl 2 80.00 %",
        "Ereignisse",
        "Ereignisse",
        "Kennzahl 0 3", "Kennzahl 1 3.000.000", "Kennzahl 2 66.67 %",
        "Fertig",
    };
    EXPECT_EQ(anzeige.aufrufe, erwartet) << Zeilen(anzeige.aufrufe);
}

// The count is shown at every 10000th line before that line's size is added.
TEST_F(AuswertungTest, AktualisiertJede10000steZeileVorDemZaehlen) {
    Lauf(Log(20001, 1));
    std::vector<std::string> kennzahlen;
    for (const auto& aufruf : anzeige.aufrufe)
        if (aufruf.rfind("Kennzahl", 0) == 0) kennzahlen.push_back(aufruf);
    const std::vector<std::string> erwartet = {
        "Kennzahl 0 10.000", "Kennzahl 1 9.999",  "Kennzahl 2 0.00 %",
        "Kennzahl 0 20.000", "Kennzahl 1 19.999", "Kennzahl 2 0.00 %",
        "Kennzahl 0 20.001", "Kennzahl 1 20.001", "Kennzahl 2 0.00 %",
    };
    EXPECT_EQ(kennzahlen, erwartet) << Zeilen(kennzahlen);
    EXPECT_EQ(anzeige.ereignisse, 20001);
}

TEST_F(AuswertungTest, SchliessenNachZeile500) {
    anzeige.beiEreignissen = [](int nummer) {
        if (nummer == 500) Abbruch = true;  // the window's close request
    };
    const int vorher = OffeneDateien();
    Lauf(Log(2000));
    EXPECT_EQ(anzeige.kennzahlen[0], "500");
    EXPECT_EQ(anzeige.kennzahlen[1], "50.000");
    EXPECT_EQ(anzeige.aufrufe.back(), "Fertig");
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
        anzeige = AufzeichnendeAnzeige{};
        anzeige.grenzwert = fall.grenzwert;
        Lauf(log);
        EXPECT_EQ(anzeige.liste, fall.liste) << Zeilen(anzeige.liste);
    }
}

TEST_F(AuswertungTest, GleicheEintraegeBleibenBeide) {
    Lauf(Zeile(2000000, "/a") + Zeile(2000000, "/a"));
    EXPECT_EQ(anzeige.liste, (std::vector<std::string>{"     2.000.000 /a", "     2.000.000 /a"}));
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
        erwartet.push_back(ListenEintrag(groesse, adresse));
        groesse += 1000000;
    }
    const std::string pfad = "/" + std::string(3000, 'p');
    log += Zeile(groesse, pfad + "?sig=" + std::string(100000, 'Q'));
    erwartet.push_back(ListenEintrag(groesse, pfad.substr(0, 1000)));
    Lauf(log);
    EXPECT_EQ(anzeige.liste, erwartet) << Zeilen(anzeige.liste);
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

TEST_F(AuswertungTest, FehlendeDateiLaesstAnzeigeStehen) {
    anzeige.kennzahlen[0] = "42";
    EXPECT_THROW(
        {
            try {
                Auswertung(ordner.Pfad() / "fehlt.log", anzeige);
            } catch (const EAFehler& fehler) {
                EXPECT_STREQ(fehler.what(), "Datei nicht gefunden");
                throw;
            }
        },
        EAFehler);
    EXPECT_EQ(anzeige.aufrufe, std::vector<std::string>{"Zeigen"});
    EXPECT_EQ(anzeige.kennzahlen[0], "42");
}

class VerweigerndeAnzeige : public AufzeichnendeAnzeige {
public:
    void EintragHinzufuegen(std::string_view) override {
        throw std::runtime_error("Zeile kann nicht eingefügt werden");
    }
};

TEST_F(AuswertungTest, VerweigerterEintragBeendetLaufOhneFertig) {
    VerweigerndeAnzeige verweigernd;
    const int vorher = OffeneDateien();
    EXPECT_THROW(Auswertung(ordner.Datei("v.log", Zeile(1) + Zeile(2000000) + Zeile(1)), verweigernd),
                 std::runtime_error);
    EXPECT_EQ(OffeneDateien(), vorher);
    EXPECT_EQ(std::count(verweigernd.aufrufe.begin(), verweigernd.aufrufe.end(), "Fertig"), 0);
    EXPECT_EQ(verweigernd.ereignisse, 1);
}

// A second run started from inside the first one's event servicing clears the
// list, runs to its end, and the first goes on with its own counters.
TEST_F(AuswertungTest, ZweiterLaufInnerhalbDesErsten) {
    auto innen = ordner.Datei("innen.log", Zeile(3000000, "/innen"));
    anzeige.beiEreignissen = [&](int nummer) {
        if (nummer == 1) Auswertung(innen, anzeige);
    };
    Lauf(Zeile(2000000, "/aussen1") + Zeile(4000000, "/aussen2"));
    EXPECT_EQ(anzeige.liste,
              (std::vector<std::string>{"     3.000.000 /innen", "     4.000.000 /aussen2"}));
    EXPECT_EQ(anzeige.kennzahlen[0], "2");
    EXPECT_EQ(anzeige.kennzahlen[1], "6.000.000");
    EXPECT_EQ(std::count(anzeige.aufrufe.begin(), anzeige.aufrufe.end(), "Fertig"), 2);
}

TEST(MitSchlusspunkt, NurNachZeichenUeberDemPunkt) {
    EXPECT_EQ(MitSchlusspunkt("Datei nicht gefunden"), "Datei nicht gefunden.");
    EXPECT_EQ(MitSchlusspunkt("E/A-Fehler 32"), "E/A-Fehler 32.");
    EXPECT_EQ(MitSchlusspunkt("Fertig!"), "Fertig!");
    EXPECT_EQ(MitSchlusspunkt("Ende."), "Ende.");
    EXPECT_EQ(MitSchlusspunkt("Zeile kann nicht eingefügt werden"), "Zeile kann nicht eingefügt werden.");
    EXPECT_EQ(MitSchlusspunkt(""), "");
}

}  // namespace
