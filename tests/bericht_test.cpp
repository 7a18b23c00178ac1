#include <gtest/gtest.h>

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

struct GrenzFall {
    const char* name;
    const char* grenzwert;
    const char* ersteZeile;
    int eintraege;
};

TEST(Bericht, GrenzwertWieImFenster) {
    const GrenzFall faelle[] = {
        {"mitPunkten", "1.000.000", "7 WWW-Anfragen, 2.013.347.405 Byte Gesamtdownload, 99.95 % über Dateigrenzgröße.", 3},
        {"genauGleich", "1000001", "7 WWW-Anfragen, 2.013.347.405 Byte Gesamtdownload, 99.90 % über Dateigrenzgröße.", 2},
        {"keineZahl", "alles", "7 WWW-Anfragen, 2.013.347.405 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.", 5},
        {"ueberAllem", "3.000.000.000", "7 WWW-Anfragen, 2.013.347.405 Byte Gesamtdownload, 0.00 % über Dateigrenzgröße.", 0},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Programmlauf lauf = BerichtAusfuehren({daten + "/klein.log", fall.grenzwert});
        ASSERT_EQ(lauf.status, 0) << lauf.fehler;
        EXPECT_EQ(lauf.ausgabe.substr(0, lauf.ausgabe.find('\n')), fall.ersteZeile);
        EXPECT_EQ(std::count(lauf.ausgabe.begin(), lauf.ausgabe.end(), '\n'), fall.eintraege + 1);
    }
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
        EXPECT_EQ(lauf.fehler, fall.meldung);
    }
}

// A report that could not be written whole is a failure, not a success.
TEST(Bericht, VolleAusgabeIstFehler) {
    Programmlauf lauf = BerichtAusfuehren({daten + "/klein.log"}, "/dev/full");
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler, "Zu wenig Speicherplatz.\n");
}

TEST(Bericht, AufrufOhneArgumente) {
    Programmlauf lauf = BerichtAusfuehren({});
    EXPECT_EQ(lauf.status, 2);
    EXPECT_EQ(lauf.ausgabe, "");
    EXPECT_NE(lauf.fehler.find("Aufruf: netzkamm-bericht LOGDATEI [GRENZWERT]"), std::string::npos);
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

}  // namespace
