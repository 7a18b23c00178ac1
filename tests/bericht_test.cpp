#include <gtest/gtest.h>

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
            const Programmlauf lauf = BerichtAusfuehren({ordner.Datei("nicht." + name, anfang + log).string()});
            EXPECT_EQ(lauf.status, 1);
            EXPECT_EQ(lauf.ausgabe, "");
            EXPECT_EQ(lauf.fehler, "Komprimierte Logdatei (" + name + ") wird hier nicht unterstützt.\n");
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
        const Programmlauf lauf = BerichtAusfuehren({ordner.Datei("kaputt.gz", fall.inhalt).string()});
        EXPECT_EQ(lauf.status, 1);
        EXPECT_EQ(lauf.ausgabe, "");
        EXPECT_EQ(lauf.fehler, fall.meldung);
    }
}

}  // namespace
