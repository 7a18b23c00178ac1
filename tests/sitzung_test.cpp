// What every window does with a run, without a display: the session on its
// worker thread, the list's rows, typing in the list, the actions on entries
// and on dropped files.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "anzeigetexte.h"
#include "befehlszeile.h"
#include "eintragsaktionen.h"
#include "formular.h"
#include "listenstand.h"
#include "sitzung.h"
#include "takt.h"
#include "testhilfen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path Daten = TESTDATEN;
const fs::path KurzLog = Daten / "fenster_kurz.log";
const fs::path InnenLog = Daten / "fenster_innen.log";
const std::vector<std::string> KurzListe = {
    "     1.000.001 http://b.example.com/gross.iso",
    "    25.000.000 http://c.example.com/bücher/überblick.pdf",
};
const std::string InnenEintrag = "     5.000.000 http://innen.example.com/fuenf.iso";

std::vector<std::string> Zeilen(const Listenstand& liste) {
    std::vector<std::string> zeilen;
    for (std::size_t i = 0; i < liste.Zeilen(); ++i) zeilen.push_back(liste.Text(i));
    return zeilen;
}

void Aufnehmen(Listenstand& liste, std::int64_t groesse, std::string_view adresse) {
    liste.Aufnehmen(Download{groesse, adresse, {}});
}

// Abholen as the face's timer calls it, until the run has ended.
struct Verlauf {
    Sitzung::Neues ende;
    bool kennzahlen = false, liste = false;
};
Verlauf BisZumEnde(Sitzung& sitzung) {
    Verlauf verlauf;
    const auto frist = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < frist) {
        Sitzung::Neues neues = sitzung.Abholen();
        verlauf.kennzahlen |= neues.kennzahlen;
        verlauf.liste |= neues.liste;
        if (neues.ende != Sitzung::Neues::Ende::Keins) {
            verlauf.ende = std::move(neues);
            return verlauf;
        }
        if (!neues.mehr) std::this_thread::sleep_for(1ms);
    }
    ADD_FAILURE() << "der Lauf endet nicht";
    return verlauf;
}

// Abholen for a while after the end: nothing more may come.
void NichtsMehr(Sitzung& sitzung) {
    for (int i = 0; i < 20; ++i) {
        const Sitzung::Neues neues = sitzung.Abholen();
        EXPECT_EQ(neues.ende, Sitzung::Neues::Ende::Keins) << neues.meldung;
        EXPECT_FALSE(neues.kennzahlen);
        std::this_thread::sleep_for(2ms);
    }
}

// ---- a run through Abholen

struct LaufFall {
    const char* name;
    std::vector<fs::path> logs;
    const char* grenzwert;
    Zaehler stand;
    std::array<std::string, 3> kennzahlen;
    std::vector<std::string> zeilen;
};

TEST(Sitzung, LaufBringtKennzahlenUndZeilen) {
    const LaufFall faelle[] = {
        {"ein Log", {KurzLog}, "1000000", {5, 28000000, 26000001}, {"5", "28.000.000", "92.86 %"}, KurzListe},
        {"Grenzwert mit Punkten", {KurzLog}, "10.000.000", {5, 28000000, 25000000}, {"5", "28.000.000", "89.29 %"},
         {KurzListe[1]}},
        {"zwei Logs, ein Lauf", {InnenLog, KurzLog}, "1000000", {6, 33000000, 31000001},
         {"6", "33.000.000", "93.94 %"}, {KurzListe[0], InnenEintrag, KurzListe[1]}},
    };
    for (const LaufFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Listenstand liste;
        Sitzung sitzung(liste);
        sitzung.Laufen(fall.logs, fall.grenzwert);
        EXPECT_TRUE(sitzung.Aktiv());
        const Verlauf verlauf = BisZumEnde(sitzung);
        EXPECT_EQ(verlauf.ende.ende, Sitzung::Neues::Ende::Fertig);
        EXPECT_EQ(verlauf.ende.meldung, "Fertig!");
        EXPECT_TRUE(verlauf.kennzahlen);
        EXPECT_TRUE(verlauf.liste);
        EXPECT_EQ(sitzung.Stand(), fall.stand);
        EXPECT_EQ(sitzung.Kennzahlen(), fall.kennzahlen);
        EXPECT_EQ(Zeilen(liste), fall.zeilen);
        EXPECT_FALSE(liste.Ausstehend()) << "alles eingeordnet, bevor die Box kommt";

        // "Fertig!" comes once; the run stays until its box is confirmed
        NichtsMehr(sitzung);
        EXPECT_TRUE(sitzung.Aktiv());
        EXPECT_EQ(sitzung.EndeBestaetigt(), Sitzung::NachDemEnde::Weiter);
        EXPECT_FALSE(sitzung.Aktiv());
    }
}

// More entries than the worker hands over before it waits for the face, and
// a face that does not look for a while: every entry arrives, in order.
TEST(Sitzung, VieleEintraegeKommenAlleGeordnet) {
    TempOrdner ordner;
    std::mt19937 zufall(7);
    std::vector<std::string> adressen;
    std::string log;
    Zaehler erwartet;
    for (int i = 0; i < 40000; ++i) {
        const auto groesse = static_cast<std::int64_t>(1000001 + zufall() % 30000);
        adressen.push_back("http://x.example.com/" + std::to_string(i));
        log += Logzeile(groesse, adressen.back());
        erwartet = {erwartet.Zeilennummer + 1, erwartet.BytesGesamt + groesse, erwartet.BytesUeberGrenze + groesse};
        if (i % 3 == 0) {
            log += Logzeile(17, "/klein");
            erwartet.Zeilennummer += 1;
            erwartet.BytesGesamt += 17;
        }
    }
    Listenstand liste;
    Sitzung sitzung(liste);
    sitzung.Laufen({ordner.Datei("viele.log", log)}, "1000000");
    std::this_thread::sleep_for(200ms);
    const Verlauf verlauf = BisZumEnde(sitzung);
    EXPECT_EQ(verlauf.ende.ende, Sitzung::Neues::Ende::Fertig);
    EXPECT_EQ(sitzung.Stand(), erwartet);
    ASSERT_EQ(liste.Zeilen(), adressen.size());
    for (std::size_t i = 1; i < liste.Zeilen(); ++i)
        ASSERT_FALSE(EintragKleiner(liste.Eintrag(i), liste.Eintrag(i - 1))) << i;
    std::vector<std::string> gesehen;
    for (std::size_t i = 0; i < liste.Zeilen(); ++i) gesehen.emplace_back(liste.Eintrag(i).Adresse);
    std::sort(gesehen.begin(), gesehen.end());
    std::sort(adressen.begin(), adressen.end());
    EXPECT_EQ(gesehen, adressen);
}

struct FehlerFall {
    const char* name;
    std::vector<fs::path> logs;
    std::string meldung;
    std::vector<std::string> zeilen;  // what was read before the failure stays
    std::optional<Zaehler> stand;
};

// gzip whose deflate stream holds the text in stored blocks and then breaks:
// the reader delivers the text's lines before it fails.
std::string GzipDerMittendrinBricht(std::string_view text) {
    std::string gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    for (std::size_t ab = 0; ab < text.size(); ab += 65535) {
        const auto laenge = static_cast<std::uint16_t>(std::min<std::size_t>(65535, text.size() - ab));
        const auto nicht = static_cast<std::uint16_t>(~laenge);
        gz += '\0';  // not the last block, stored
        for (std::uint16_t wert : {laenge, nicht}) {
            gz += static_cast<char>(wert & 0xFF);
            gz += static_cast<char>(wert >> 8);
        }
        gz.append(text.substr(ab, laenge));
    }
    return gz + '\x07';  // the last block, of the reserved type
}

TEST(Sitzung, FehlerEndetMitFehlerbox) {
    TempOrdner ordner;
    const fs::path fehlt = ordner.Pfad() / "fehlt.log";
    // a whole gzip header, then text where the deflate stream should be
    const fs::path kaputt = ordner.Datei("access.log.2.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) +
                                                                 "kein deflate-strom, sondern text");
    // more lines than one refresh of the figures, then broken
    std::string zeilen;
    for (int i = 0; i < 12000; ++i) zeilen += Logzeile(i == 7 ? 3000000 : 17, "http://m.example.com/" + std::to_string(i));
    const fs::path mittendrin = ordner.Datei("access.log.3.gz", GzipDerMittendrinBricht(zeilen));
    const std::string imMittendrin = "     3.000.000 http://m.example.com/7";
    const Zaehler kurz{5, 28000000, 26000001};
    const FehlerFall faelle[] = {
        {"fehlende Datei", {fehlt}, "Datei nicht gefunden.", {}, Zaehler{}},
        // with several logs the box names the one that failed, and the
        // figures are those of the logs read whole before it
        {"fehlendes zweites Log", {KurzLog, fehlt}, "Datei nicht gefunden.\n\n" + fehlt.string(), KurzListe, kurz},
        {"zweites Log bricht mittendrin", {KurzLog, mittendrin},
         "Logdatei ist beschädigt (gzip)\n\n" + mittendrin.string(), {KurzListe[0], imMittendrin, KurzListe[1]}, kurz},
        // a message that ends in a bracket gets no full stop
        {"beschädigt", {kaputt}, "Logdatei ist beschädigt (gzip)", {}, Zaehler{}},
        // alone, the box is as it always was
        {"einziges Log bricht mittendrin", {mittendrin}, "Logdatei ist beschädigt (gzip)", {imMittendrin}, std::nullopt},
    };
    for (const FehlerFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Listenstand liste;
        Sitzung sitzung(liste);
        sitzung.Laufen(fall.logs, "1000000");
        const Verlauf verlauf = BisZumEnde(sitzung);
        EXPECT_EQ(verlauf.ende.ende, Sitzung::Neues::Ende::Fehler);
        EXPECT_EQ(verlauf.ende.meldung, fall.meldung);
        EXPECT_EQ(Zeilen(liste), fall.zeilen);
        if (fall.stand) {
            EXPECT_EQ(sitzung.Stand(), *fall.stand);
        }
        NichtsMehr(sitzung);
        EXPECT_EQ(sitzung.EndeBestaetigt(), Sitzung::NachDemEnde::Weiter);
        EXPECT_FALSE(sitzung.Aktiv());
    }
}

// A log that cannot be opened leaves the window as the run before left it:
// its figures and its rows together.
TEST(Sitzung, FehlendeDateiLaesstDasVorigeErgebnis) {
    TempOrdner ordner;
    Listenstand liste;
    Sitzung sitzung(liste);
    sitzung.Laufen({KurzLog}, "1000000");
    EXPECT_EQ(BisZumEnde(sitzung).ende.ende, Sitzung::Neues::Ende::Fertig);
    sitzung.EndeBestaetigt();

    sitzung.Laufen({ordner.Pfad() / "fehlt.log"}, "1000000");
    EXPECT_EQ(BisZumEnde(sitzung).ende.meldung, "Datei nicht gefunden.");
    EXPECT_EQ(sitzung.Kennzahlen(), (std::array<std::string, 3>{"5", "28.000.000", "92.86 %"}));
    EXPECT_EQ(Zeilen(liste), KurzListe);
}

// ---- the limit field

TEST(Sitzung, GrenzwertLiestWieDerBericht) {
    const std::pair<const char*, std::int64_t> faelle[] = {
        {"1000000", 1000000},
        {"1.000.000", 1000000},
        {"100k", 100000},
        {"100K", 100000},
        {"2MB", 2000000},
        {"2mb", 2000000},
        {"1G", 1000000000},
        {"1T", 1000000000000},
        {"1KiB", 1024},
        {"1kib", 1024},
        {"3MiB", 3 * 1024 * 1024},
        {"1.000k", 1000000},
        // no reading of its own: the lenient one, points dropped
        {"1000.000", 1000000},
        {"1.5M", 15},
        {" 100k", 100},
        {"-5", -5},
        {"0x10", 16},
        {"abc", 0},
        {"", 0},
    };
    for (const auto& [text, grenze] : faelle) EXPECT_EQ(GrenzwertLesen(text), grenze) << '"' << text << '"';
}

// Enter in the limit field: the last run's logs again with the new limit,
// the list narrowed where that suffices; either way the same as a run with
// that limit from the start.
TEST(Sitzung, NeueGrenzeWieEinNeuerLauf) {
    struct Fall {
        const char* name;
        const char* erste;
        const char* neue;
        Sitzung::Neuwert neuwert;
    };
    const Fall faelle[] = {
        {"höher", "1000000", "10.000.000", Sitzung::Neuwert::Eingegrenzt},
        {"höher mit Einheit", "1000000", "2M", Sitzung::Neuwert::Eingegrenzt},
        {"über allen", "1000000", "25M", Sitzung::Neuwert::Eingegrenzt},
        {"gleich", "1000000", "1000000", Sitzung::Neuwert::Eingegrenzt},
        {"niedriger", "10000000", "1000000", Sitzung::Neuwert::Gelesen},
        {"niedriger mit Einheit", "1000000", "100k", Sitzung::Neuwert::Gelesen},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Listenstand liste;
        Sitzung sitzung(liste);
        sitzung.Laufen({InnenLog, KurzLog}, fall.erste);
        ASSERT_EQ(BisZumEnde(sitzung).ende.ende, Sitzung::Neues::Ende::Fertig);
        sitzung.EndeBestaetigt();
        ASSERT_EQ(sitzung.GrenzeGeaendert(fall.neue), fall.neuwert);
        if (fall.neuwert == Sitzung::Neuwert::Gelesen) {
            EXPECT_TRUE(sitzung.Aktiv());
            EXPECT_EQ(BisZumEnde(sitzung).ende.ende, Sitzung::Neues::Ende::Fertig);
            sitzung.EndeBestaetigt();
        } else {
            EXPECT_FALSE(sitzung.Aktiv()) << "kein Lauf, keine Box";
        }

        Listenstand neuListe;
        Sitzung neu(neuListe);
        neu.Laufen({InnenLog, KurzLog}, fall.neue);
        BisZumEnde(neu);
        EXPECT_EQ(Zeilen(liste), Zeilen(neuListe));
        EXPECT_EQ(sitzung.Stand(), neu.Stand());
        EXPECT_EQ(sitzung.Kennzahlen(), neu.Kennzahlen());
    }
}

TEST(Sitzung, NeueGrenzeOhneGanzenLaufLiestNeu) {
    TempOrdner ordner;
    Listenstand liste;
    Sitzung sitzung(liste);
    EXPECT_EQ(sitzung.GrenzeGeaendert("10M"), Sitzung::Neuwert::Nichts) << "ohne einen Lauf nichts";
    EXPECT_FALSE(sitzung.Aktiv());

    // a run that failed has no whole list to narrow
    sitzung.Laufen({KurzLog, ordner.Pfad() / "fehlt.log"}, "1000000");
    ASSERT_EQ(BisZumEnde(sitzung).ende.ende, Sitzung::Neues::Ende::Fehler);
    sitzung.EndeBestaetigt();
    EXPECT_EQ(sitzung.GrenzeGeaendert("10M"), Sitzung::Neuwert::Gelesen);
    EXPECT_EQ(BisZumEnde(sitzung).ende.ende, Sitzung::Neues::Ende::Fehler);
    sitzung.EndeBestaetigt();

    // nor has a list that refused rows
    Listenstand kurzeListe(1);
    Sitzung voll(kurzeListe);
    voll.Laufen({KurzLog}, "0");
    ASSERT_EQ(BisZumEnde(voll).ende.ende, Sitzung::Neues::Ende::Fehler);
    voll.EndeBestaetigt();
    EXPECT_EQ(voll.GrenzeGeaendert("10M"), Sitzung::Neuwert::Gelesen);
    EXPECT_EQ(BisZumEnde(voll).ende.ende, Sitzung::Neues::Ende::Fertig);
    EXPECT_EQ(Zeilen(kurzeListe), std::vector<std::string>{KurzListe[1]});
}

// A list that takes no more rows ends the run with its message, showing the
// rows it did take.
TEST(Sitzung, VolleListeEndetDenLauf) {
    Listenstand liste(3);
    Sitzung sitzung(liste);
    sitzung.Laufen({KurzLog}, "0");  // four lines above the limit
    const Verlauf verlauf = BisZumEnde(sitzung);
    EXPECT_EQ(verlauf.ende.ende, Sitzung::Neues::Ende::Fehler);
    EXPECT_EQ(verlauf.ende.meldung, "Zeile kann nicht eingefügt werden.");
    EXPECT_EQ(Zeilen(liste), (std::vector<std::string>{"     1.000.000 http://a.example.com/klein.html", KurzListe[0],
                                                       KurzListe[1]}));
    NichtsMehr(sitzung);
}

#ifndef _WIN32

// ---- closing the window

enum class Vorher { Nichts, Startlauf, LaufNachStartlauf, SpaeterLauf, BoxSteht };
struct SchliessenFall {
    const char* name;
    Vorher vorher;
    Sitzung::Schliessen schliessen;
    Sitzung::NachDemEnde nachDerBox;
};

TEST(Sitzung, SchliessenJeNachLauf) {
    const SchliessenFall faelle[] = {
        {"ohne Lauf", Vorher::Nichts, Sitzung::Schliessen::Beenden, {}},
        // the window hides until the run's box is confirmed, then shows again
        {"im Startlauf", Vorher::Startlauf, Sitzung::Schliessen::Verstecken, Sitzung::NachDemEnde::WiederZeigen},
        {"im Lauf nach dem Startlauf", Vorher::LaufNachStartlauf, Sitzung::Schliessen::Verstecken,
         Sitzung::NachDemEnde::Beenden},
        {"in einem späteren Lauf", Vorher::SpaeterLauf, Sitzung::Schliessen::Verstecken, Sitzung::NachDemEnde::Beenden},
        {"während die Box steht", Vorher::BoxSteht, Sitzung::Schliessen::Verstecken, Sitzung::NachDemEnde::Beenden},
    };
    for (const SchliessenFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TempOrdner ordner;
        Rohr rohr(ordner.Pfad() / "rohr");
        rohr.Schreiben(HalbeZeile);
        Listenstand liste;
        Sitzung sitzung(liste);
        switch (fall.vorher) {
            case Vorher::Nichts:
                EXPECT_FALSE(sitzung.Starten({}, "1000000"));
                break;
            case Vorher::Startlauf:
                EXPECT_TRUE(sitzung.Starten({rohr.Pfad()}, "1000000"));
                break;
            case Vorher::LaufNachStartlauf:
                ASSERT_TRUE(sitzung.Starten({KurzLog}, "1000000"));
                ASSERT_EQ(BisZumEnde(sitzung).ende.ende, Sitzung::Neues::Ende::Fertig);
                ASSERT_EQ(sitzung.EndeBestaetigt(), Sitzung::NachDemEnde::Weiter);
                sitzung.Laufen({rohr.Pfad()}, "1000000");
                break;
            case Vorher::SpaeterLauf:
                sitzung.Laufen({rohr.Pfad()}, "1000000");
                break;
            case Vorher::BoxSteht:
                sitzung.Laufen({KurzLog}, "1000000");
                ASSERT_EQ(BisZumEnde(sitzung).ende.ende, Sitzung::Neues::Ende::Fertig);
                break;
        }
        std::this_thread::sleep_for(20ms);  // the run is waiting in its silent line by now, as a rule
        EXPECT_EQ(sitzung.SchliessenAngefragt(), fall.schliessen);
        if (fall.schliessen == Sitzung::Schliessen::Beenden) {
            EXPECT_FALSE(sitzung.Aktiv());
            NichtsMehr(sitzung);
            continue;
        }
        if (fall.vorher != Vorher::BoxSteht) {
            // the pipe never ends: only the stop ends the run, and its box still
            // comes; it says the half line was dropped where the run had begun it
            // (a slow run may meet the stop before)
            const Verlauf verlauf = BisZumEnde(sitzung);
            EXPECT_EQ(verlauf.ende.ende, Sitzung::Neues::Ende::Fertig);
            if (verlauf.ende.meldung != "Fertig!") {
                EXPECT_EQ(verlauf.ende.meldung, "Fertig!\n\n" + rohr.Pfad().string() + ": " + AngehaltenMeldung);
            }
        }
        EXPECT_EQ(sitzung.EndeBestaetigt(), fall.nachDerBox);
        EXPECT_FALSE(sitzung.Aktiv());
    }
}

// A second run started during a run: the first stops after its current line
// and has no completion, the list is cleared, and what remains is the second
// run, just as if it had run alone.
TEST(Sitzung, NeuerLaufLoestDenLaufendenAb) {
    TempOrdner ordner;
    Rohr rohr(ordner.Pfad() / "rohr");
    rohr.Schreiben(Logzeile(2000000, "http://erster.example.com/eins.iso"));
    Listenstand liste;
    Sitzung sitzung(liste);
    sitzung.Laufen({rohr.Pfad()}, "1000000");
    // a listed line after a pause is handed over at once, with the one before
    std::this_thread::sleep_for(50ms);
    rohr.Schreiben(Logzeile(3000000, "http://erster.example.com/zwei.iso"));
    rohr.Schreiben(HalbeZeile);
    const auto frist = std::chrono::steady_clock::now() + 30s;
    while (liste.Zeilen() < 2 && std::chrono::steady_clock::now() < frist) {
        EXPECT_EQ(sitzung.Abholen().ende, Sitzung::Neues::Ende::Keins);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(liste.Zeilen(), 2u) << "der erste Lauf zeigt nichts";

    sitzung.Laufen({InnenLog}, "1000000");
    const Verlauf verlauf = BisZumEnde(sitzung);
    EXPECT_EQ(verlauf.ende.ende, Sitzung::Neues::Ende::Fertig);
    EXPECT_EQ(verlauf.ende.meldung, "Fertig!");
    NichtsMehr(sitzung);

    Listenstand alleinListe;
    Sitzung allein(alleinListe);
    allein.Laufen({InnenLog}, "1000000");
    BisZumEnde(allein);
    EXPECT_EQ(Zeilen(liste), Zeilen(alleinListe));
    EXPECT_EQ(Zeilen(liste), std::vector<std::string>{InnenEintrag});
    EXPECT_EQ(sitzung.Stand(), allein.Stand());
    EXPECT_EQ(sitzung.Kennzahlen(), allein.Kennzahlen());
    EXPECT_EQ(sitzung.EndeBestaetigt(), Sitzung::NachDemEnde::Weiter);
}

#endif

// The face's pace during a run: once a frame while a frame is cheap; where
// it is not, so that the frames take a twentieth of the time, at least ten
// a second; and never so late that the worker, at the pace it had, would fill
// its hand-over meanwhile.
TEST(Takt, AbholabstandFolgtDenKostenUndDemArbeiter) {
    struct Fall {
        const char* name;
        std::chrono::microseconds kosten;
        std::size_t eintraege;          // taken by the last call
        std::chrono::milliseconds seit;  // since the call before
        std::chrono::milliseconds abstand;
    };
    constexpr std::size_t Platz = 16384;
    const Fall faelle[] = {
        {"billig", 300us, 100, 16ms, 16ms},
        {"nichts geholt", 300us, 0, 16ms, 16ms},
        {"teuer", 2500us, 100, 16ms, 50ms},
        {"sehr teuer", 20000us, 100, 50ms, 100ms},
        {"Arbeiter fuellt bald", 2500us, 4096, 16ms, 32ms},
        {"Arbeiter fuellt sofort", 2500us, Platz, 16ms, 16ms},
        {"erster Aufruf", 2500us, 0, 0ms, 50ms},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const Takt::Uhr::time_point beginn{};
        Takt takt;
        takt.Neubeginn(beginn);
        if (fall.seit > 0ms) takt.Abgeholt(beginn + fall.seit, fall.eintraege);
        EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(takt.Abholabstand(fall.kosten, Platz)), fall.abstand);
    }
}

// ---- the list's rows

std::vector<std::string> Texte(const std::vector<std::pair<std::int64_t, const char*>>& eintraege) {
    std::vector<std::string> texte;
    for (const auto& [groesse, adresse] : eintraege) texte.push_back(EintragText(groesse, adresse));
    return texte;
}

// In whatever order the entries come, and whether they are taken in one by
// one or all at once, the rows stand by size as a number, then by address.
TEST(Listenstand, ZeilenStehenNachGroesse) {
    const std::vector<std::pair<std::int64_t, const char*>> sortiert = {
        {-3, "http://x.example.com/minus"},
        {654321, "http://x.example.com/sechs"},
        {7654321, "http://x.example.com/sieben-a"},
        {7654321, "http://x.example.com/sieben-b"},
        {87654321, "http://x.example.com/acht"},
        {1000000000000, "http://x.example.com/billion"},
    };
    std::vector<std::size_t> reihenfolge(sortiert.size());
    std::iota(reihenfolge.begin(), reihenfolge.end(), 0);
    do {
        for (bool einzeln : {false, true}) {
            Listenstand liste;
            for (std::size_t i : reihenfolge) {
                Aufnehmen(liste, sortiert[i].first, sortiert[i].second);
                if (einzeln) liste.Einordnen();
            }
            liste.Einordnen();
            ASSERT_EQ(Zeilen(liste), Texte(sortiert))
                << (einzeln ? "einzeln" : "auf einmal") << ", Reihenfolge " << testing::PrintToString(reihenfolge);
        }
    } while (std::next_permutation(reihenfolge.begin(), reihenfolge.end()));
}

// What a face hears from the list: merges with the rows it holds moved to
// their entries, and a clearing around it.
class Beobachter final : public Listenbeobachter {
public:
    explicit Beobachter(const Listenstand& liste) : liste_(liste) {}
    std::vector<std::size_t> gehalten;
    std::vector<std::string> gehoert;

    std::vector<std::size_t> GehalteneZeilen() override { return gehalten; }
    void ZeilenEingeordnet(std::size_t vorher, std::size_t jetzt, const std::vector<std::size_t>& neu) override {
        gehoert.push_back("eingeordnet " + std::to_string(vorher) + " -> " + std::to_string(jetzt));
        gehalten = neu;
    }
    void VorDemLeeren() override { gehoert.push_back("vor dem Leeren " + std::to_string(liste_.Zeilen())); }
    void NachDemLeeren() override { gehoert.push_back("nach dem Leeren " + std::to_string(liste_.Zeilen())); }

private:
    const Listenstand& liste_;
};

// Narrowed to one client, the rows are that client's entries only, compared
// as bytes ("10.0.0.7" is not "10.0.0.70"), including those that arrive
// afterwards; the whole list has kept every entry meanwhile.
TEST(Listenstand, NurEinClient) {
    Listenstand liste;
    Beobachter beobachter(liste);
    liste.Beobachten(&beobachter);
    auto aufnehmen = [&](std::int64_t groesse, std::string_view client) {
        const std::string adresse = "/d" + std::to_string(groesse);
        liste.Aufnehmen({groesse, adresse, client});
    };
    aufnehmen(5, "10.0.0.7");
    aufnehmen(3, "10.0.0.70");
    aufnehmen(4, "");
    liste.Einordnen();
    liste.Filtern(Listenfilter::Client("10.0.0.7"));
    EXPECT_EQ(beobachter.gehoert.back(), "nach dem Leeren 1");
    aufnehmen(1, "10.0.0.7");
    aufnehmen(2, "10.0.0.70");
    aufnehmen(9, "10.0.0.7");
    liste.Einordnen();
    EXPECT_EQ(Zeilen(liste), (std::vector<std::string>{"           1 /d1", "           5 /d5", "           9 /d9"}));
    ASSERT_TRUE(liste.Filter());
    EXPECT_EQ(liste.Filter()->Text(), "10.0.0.7");
    EXPECT_EQ(liste.Eintraege().Anzahl(), 6u);
    liste.AlleZeigen();
    EXPECT_EQ(beobachter.gehoert.back(), "nach dem Leeren 6");
    EXPECT_EQ(liste.Zeilen(), 6u);
    EXPECT_FALSE(liste.Filter());
    liste.Filtern(Listenfilter::Client(""));
    EXPECT_EQ(Zeilen(liste), std::vector<std::string>{"           4 /d4"});
    liste.Leeren();
    EXPECT_FALSE(liste.Filter()) << "a new run shows all its downloads";
}

Zeitpunkt Um(std::chrono::local_days tag, std::chrono::seconds uhr, std::chrono::seconds versatz = 1h) {
    return Zeitpunkt(tag + uhr, versatz);
}
constexpr std::chrono::local_days Tag14{std::chrono::year{2026} / 12 / 14};

// Narrowed to one day, the rows are the entries of that day by the wall clock
// as the log wrote it, whatever its offset: from its first second to its
// last, including those that arrive afterwards; lines without a time never.
TEST(Listenstand, NurEinTag) {
    Listenstand liste;
    Beobachter beobachter(liste);
    liste.Beobachten(&beobachter);
    auto aufnehmen = [&](std::int64_t groesse, Zeitpunkt zeit) {
        const std::string adresse = "/d" + std::to_string(groesse);
        liste.Aufnehmen({groesse, adresse, "10.0.0.1", zeit});
    };
    aufnehmen(1, Um(Tag14, 0s));
    aufnehmen(2, Um(Tag14 - std::chrono::days{1}, 23h + 59min + 59s));
    aufnehmen(3, Um(Tag14, 23h + 59min + 59s, -10h));  // the next day in UTC
    aufnehmen(4, {});
    aufnehmen(5, Um(Tag14 + std::chrono::days{1}, 0s, 14h));  // still the 14th in UTC
    liste.Einordnen();
    liste.Filtern(Listenfilter::Tag(Tag14));
    EXPECT_EQ(beobachter.gehoert.back(), "nach dem Leeren 2");
    ASSERT_TRUE(liste.Filter());
    EXPECT_EQ(liste.Filter()->Text(), "14.12.2026");
    aufnehmen(6, Um(Tag14, 12h));
    aufnehmen(7, {});
    liste.Einordnen();
    EXPECT_EQ(Zeilen(liste), (std::vector<std::string>{"           1 /d1", "           3 /d3", "           6 /d6"}));
    EXPECT_EQ(liste.Eintrag(1).Zeit, Um(Tag14, 23h + 59min + 59s, -10h)) << "each row keeps its time";
    EXPECT_EQ(liste.Eingrenzen(2), 3 + 4 + 5 + 6 + 7);
    EXPECT_EQ(Zeilen(liste), (std::vector<std::string>{"           3 /d3", "           6 /d6"}));
    liste.AlleZeigen();
    EXPECT_EQ(liste.Zeilen(), 5u);
}

// A user who picks an entry while a run goes on keeps it, wherever the rows
// that follow land: before it, after it, or as its twins, which go after it.
// The first row is held too, as a view holds its top row.
struct HalteFall {
    const char* name;
    std::vector<std::pair<std::int64_t, const char*>> vorher;  // rows before the pick
    std::size_t gewaehlt;
    std::vector<std::pair<std::int64_t, const char*>> danach;
    std::size_t gewaehltDanach, ersteDanach;  // where the held entries stand at the end
};

TEST(Listenstand, GehalteneZeilenFolgenIhrenEintraegen) {
    const HalteFall faelle[] = {
        {"Neue davor", {{3000000, "c"}, {4000000, "d"}}, 1, {{2000000, "a"}, {1500000, "b"}}, 3, 2},
        {"Neue dahinter", {{3000000, "c"}}, 0, {{5000000, "e"}, {3000001, "d"}}, 0, 0},
        {"Zwillinge", {{3000000, "c"}, {3000000, "c"}}, 1, {{3000000, "c"}, {2000000, "a"}}, 2, 1},
        {"gemischt", {{2000000, "b"}, {6000000, "f"}}, 1, {{1000001, "a"}, {7000000, "g"}, {3000000, "c"}}, 3, 1},
    };
    for (const HalteFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Listenstand liste;
        Beobachter beobachter(liste);
        liste.Beobachten(&beobachter);
        for (const auto& [groesse, adresse] : fall.vorher) Aufnehmen(liste, groesse, adresse);
        liste.Einordnen();
        const std::string gewaehlt = liste.Text(fall.gewaehlt), erste = liste.Text(0);

        beobachter.gehalten = {fall.gewaehlt, 0};
        for (const auto& [groesse, adresse] : fall.danach) Aufnehmen(liste, groesse, adresse);
        liste.Einordnen();
        EXPECT_EQ(beobachter.gehalten, (std::vector<std::size_t>{fall.gewaehltDanach, fall.ersteDanach}));
        EXPECT_EQ(liste.Text(fall.gewaehltDanach), gewaehlt);
        EXPECT_EQ(liste.Text(fall.ersteDanach), erste);

        const std::size_t n = fall.vorher.size(), alle = n + fall.danach.size();
        liste.Einordnen();  // nothing waits: nothing to hear
        liste.Leeren();
        EXPECT_EQ(beobachter.gehoert,
                  (std::vector<std::string>{"eingeordnet 0 -> " + std::to_string(n),
                                            "eingeordnet " + std::to_string(n) + " -> " + std::to_string(alle),
                                            "vor dem Leeren " + std::to_string(alle), "nach dem Leeren 0"}));
        liste.Beobachten(nullptr);
    }
}

// Narrowed to a higher limit, both the whole list and one client's keep
// only what lies above it.
TEST(Listenstand, EingrenzenMitFilter) {
    Listenstand liste;
    for (const auto& [groesse, client] : std::vector<std::pair<std::int64_t, const char*>>{
             {5, "a"}, {7, "b"}, {9, "a"}, {11, "a"}, {13, "b"}}) {
        const std::string adresse = "/d" + std::to_string(groesse);
        liste.Aufnehmen({groesse, adresse, client});
    }
    liste.Einordnen();
    liste.Filtern(Listenfilter::Client("a"));
    EXPECT_EQ(liste.Eingrenzen(8), 9 + 11 + 13);
    EXPECT_EQ(Zeilen(liste), (std::vector<std::string>{"           9 /d9", "          11 /d11"}));
    liste.AlleZeigen();
    EXPECT_EQ(Zeilen(liste), (std::vector<std::string>{"           9 /d9", "          11 /d11", "          13 /d13"}));
    EXPECT_EQ(liste.Eingrenzen(100), 0);
    EXPECT_EQ(liste.Zeilen(), 0u);
}

// ---- typing in the list

char KleinAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The plain search the halving must agree with: every row from `ab` on,
// around to the first, its text compared letter by letter in either case.
std::optional<std::size_t> ZeileFuerZeile(const Listenstand& liste, std::string_view text, std::size_t ab) {
    const std::size_t n = liste.Zeilen();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t zeile = (ab + i) % n;
        const std::string zeilentext = liste.Text(zeile);
        if (zeilentext.size() >= text.size() &&
            std::equal(text.begin(), text.end(), zeilentext.begin(),
                       [](char a, char b) { return KleinAscii(a) == KleinAscii(b); }))
            return zeile;
    }
    return std::nullopt;
}

std::string Gross(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}
std::string Klein(std::string text) {
    for (char& c : text) c = KleinAscii(c);
    return text;
}

TEST(Listenstand, SuchenFindetWieZeileFuerZeile) {
    // 500 downloads whose scheme is written in three ways, twins among them,
    // umlauts in either case, taken in in a mixed order and in batches; then
    // sizes whose texts do not follow the rows' order: negative ones and ones
    // of thirteen digits and more
    std::vector<std::pair<std::int64_t, std::string>> eintraege;
    const char* schemata[] = {"http", "HTTP", "Http"};
    for (int i = 1; i <= 500; ++i)
        eintraege.emplace_back(1000000 + i - i % 7 / 6,
                               std::string(schemata[i % 3]) + "://x.example.com/" + (i % 50 == 0 ? "Übersicht" : "") +
                                   (i % 50 == 25 ? "übersicht" : "") + std::to_string(i));
    for (std::int64_t groesse : {-1LL, -5LL, -99999999999LL, -123456789012LL, 999999999999LL, 1000000000000LL,
                                 1000000000001LL, 5000000000000LL, 123456789012345LL})
        eintraege.emplace_back(groesse, "http://extrem.example.com/" + std::to_string(groesse));
    std::shuffle(eintraege.begin(), eintraege.end(), std::mt19937(11));
    Listenstand liste;
    for (std::size_t i = 0; i < eintraege.size(); ++i) {
        Aufnehmen(liste, eintraege[i].first, eintraege[i].second);
        if (i % 97 == 0) liste.Einordnen();
    }
    liste.Einordnen();
    const std::size_t n = liste.Zeilen();
    ASSERT_EQ(n, eintraege.size());

    const std::string mitte = liste.Text(n / 2), naechste = liste.Text(n / 2 + 1);
    const std::string gesucht[] = {
        mitte.substr(0, 1), mitte.substr(0, 12), mitte.substr(0, 13), mitte.substr(0, 14), mitte, mitte + "x",
        Gross(mitte.substr(0, 17)), Klein(naechste.substr(0, 17)), Gross(mitte),
        // eight letters are halved in every spelling, nine are compared row by row
        Gross(mitte.substr(0, 15)) + "tTp://x.ex", Gross(mitte.substr(0, 15)) + "tTp://x.exa",
        "9", "     1.000.2", "hTtP", "ü", "Ü", "     1.000.050 http://x.example.com/ü", "-", "-1", " -", "1", "1.0",
        "5.000", "999", "          -", std::string(13, ' '), "x"};
    const std::size_t starts[] = {0, 1, 3, n / 4, n / 2 - 1, n / 2, n / 2 + 1, n - 5, n - 2, n - 1};
    for (const std::string& text : gesucht)
        for (std::size_t ab : starts)
            EXPECT_EQ(liste.Suchen(text, ab), ZeileFuerZeile(liste, text, ab)) << '"' << text << "\" ab " << ab;

    // entries not yet taken in are no rows to find
    Aufnehmen(liste, 7777777, "http://neu.example.com/");
    EXPECT_EQ(liste.Suchen("     7.777.777", 0), std::nullopt);
    EXPECT_EQ(Listenstand().Suchen("x", 0), std::nullopt);
}

// ---- actions on entries and drops

TEST(Eintragsaktionen, ImBrowserOeffenbar) {
    const std::pair<const char*, bool> faelle[] = {
        {"http://a.example.com/gross.iso", true},
        {"https://b.example.com/", true},
        {"ftp://c.example.com/pub/archiv.tar.gz", true},
        {"HTTP://D.EXAMPLE.COM/E.ISO", true},
        {"hTTpS://d.example.com", true},
        {"FtP://c.example.com?liste", true},
        {"http://a.example.com:8080/x", true},
        {"http://[::1]/", true},
        {"http://[2001:db8::1]:8080/x", true},
        {"http://nutzer:geheim@a.example.com/x", true},
        {"http://nutzer@/x", false},
        {"http:///iso/installation.iso", false},
        {"http://", false},
        {"http://:80/", false},
        {"http://[]/", false},
        {"https:/b.example.com/", false},
        {"httpx://a.example.com/", false},
        {"gopher://a.example.com/", false},
        {"/iso/installation.iso", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:ich@example.com", false},
        {"http://a.example.com/mit leerzeichen", false},
        {" http://a.example.com/", false},
        {"http://a.example.com/\tx", false},
        {"http://a.example.com/\x7f", false},
        {"", false},
    };
    for (const auto& [adresse, oeffenbar] : faelle) EXPECT_EQ(ImBrowserOeffenbar(adresse), oeffenbar) << adresse;
}

TEST(Eintragsaktionen, Kontextmenue) {
    using B = Befehl;
    struct Punkt {
        B befehl;
        std::string text;
        bool frei;
        bool operator==(const Punkt&) const = default;
    };
    struct Fall {
        const char* name;
        Download eintrag;
        bool gefiltert;
        std::vector<Punkt> punkte;
        bool laeuft = false;
    };
    const Zeitpunkt zeit = Um(Tag14 - std::chrono::days{13}, 23h + 59min + 59s, -5h);
    const Punkt bericht = {B::BerichtSpeichern, "Bericht speichern…", true};
    const std::vector<Punkt> eintrag = {{B::EintragKopieren, "Eintrag kopieren", true},
                                        {B::AdresseKopieren, "Adresse kopieren", true}};
    auto mit = [&](std::vector<Punkt> rest, Punkt schluss) {
        std::vector<Punkt> punkte = eintrag;
        punkte.insert(punkte.end(), rest.begin(), rest.end());
        punkte.push_back(schluss);
        return punkte;
    };
    const Fall faelle[] = {
        {"öffenbar mit Client und Zeit", {2000000, "http://a.example.com/x", "10.0.0.7", zeit}, false,
         mit({{B::AdresseOeffnen, "Adresse im Browser öffnen", true}, {B::ClientKopieren, "Client kopieren", true},
              {B::NurClient, "Nur Downloads von 10.0.0.7", true}, {B::NurTag, "Nur Downloads vom 01.12.2026", true}},
             bericht)},
        {"nur ein Pfad, ohne Client und Zeit", {2000000, "/iso/x.iso", ""}, false,
         mit({{B::AdresseOeffnen, "Adresse im Browser öffnen", false}, {B::ClientKopieren, "Client kopieren", false},
              {B::NurClient, "Nur Downloads von ", false}, {B::NurTag, "Nur Downloads vom ", false}},
             bericht)},
        {"gefiltert", {2000000, "ftp://c.example.com/a", "10.0.0.7", zeit}, true,
         mit({{B::AdresseOeffnen, "Adresse im Browser öffnen", true}, {B::ClientKopieren, "Client kopieren", true},
              {B::AlleZeigen, "Alle Downloads zeigen", true}},
             bericht)},
        {"während eines Laufs", {2000000, "http://a.example.com/x", "10.0.0.7", zeit}, false,
         mit({{B::AdresseOeffnen, "Adresse im Browser öffnen", true}, {B::ClientKopieren, "Client kopieren", true},
              {B::NurClient, "Nur Downloads von 10.0.0.7", true}, {B::NurTag, "Nur Downloads vom 01.12.2026", true}},
             {B::BerichtSpeichern, "Bericht speichern…", false}),
         true},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const std::vector<Menuepunkt> menue = Kontextmenue(fall.eintrag, fall.gefiltert, fall.laeuft);
        std::vector<Punkt> punkte;
        for (const Menuepunkt& p : menue) punkte.push_back({p.befehl, p.text + p.anhang, p.frei});
        EXPECT_EQ(punkte, fall.punkte);
        // lines between the entry's items, the client's and day's, and the run's; the entry's copy has its key
        for (std::size_t i = 0; i < menue.size(); ++i)
            EXPECT_EQ(menue[i].trennlinieDavor, i == 3 || i + 1 == menue.size()) << i;
        EXPECT_STREQ(menue[0].kurzbefehl, "Strg+C");
    }
}

// The tool tip: who, then when, as the log's wall clock in German form.
TEST(Eintragsaktionen, Tooltiptext) {
    const Zeitpunkt zeit = Um(Tag14, 8h + 3min + 12s, -(9h + 30min));
    EXPECT_EQ(Tooltiptext({1, "/a", "10.0.0.7", zeit}), "10.0.0.7, 14.12.2026, 08:03:12");
    EXPECT_EQ(Tooltiptext({1, "/a", "", zeit}), "14.12.2026, 08:03:12");
    EXPECT_EQ(Tooltiptext({1, "/a", "10.0.0.7", {}}), "10.0.0.7");
    EXPECT_EQ(Tooltiptext({1, "/a", "", {}}), "");
}

TEST(Formular, EinTischFuerBeideFenster) {
    for (std::size_t i = 0; i < Formular::Elemente.size(); ++i) {
        const Formular::Element& e = Formular::Elemente[i];
        SCOPED_TRACE(e.name);
        // inside the window
        EXPECT_GE(e.x, 0);
        EXPECT_GE(e.y, 0);
        EXPECT_LE(e.x + e.breite, Formular::Breite);
        EXPECT_LE(e.y + e.hoehe, Formular::Hoehe);
        for (std::size_t j = 0; j < i; ++j) EXPECT_STRNE(e.name, Formular::Elemente[j].name);
    }
    for (Formular::Nummer n : Formular::Kennzahlen) {
        EXPECT_EQ(Formular::Elemente[n].schrift, Formular::Schrift::Fett);
        EXPECT_EQ(Formular::Elemente[n].ausrichtung, Formular::Ausrichtung::Rechts);
    }
    EXPECT_STREQ(Formular::Elemente[Formular::Label6].text, Einstellungen::Homepage);
}

TEST(Eintragsaktionen, ProgrammparameterBleibenBytes) {
#ifndef _WIN32
    std::string umlaut = "/tmp/Ordner mit \xc3\x9cmlaut/Log \xc3\xa4.log";
    std::string latin1 = "/tmp/alt\xe4.log";  // no UTF-8: still reaches the reader byte for byte
    std::string zweites = "zweites";
    char programm[] = "netzkamm-auswertung";
    char* argv[] = {programm, umlaut.data(), latin1.data(), zweites.data(), nullptr};
    const auto parameter = Programmparameter(4, argv);
    ASSERT_EQ(parameter.size(), 3u);
    EXPECT_EQ(parameter[0].native(), umlaut);
    EXPECT_EQ(parameter[1].native(), latin1);
    EXPECT_EQ(parameter[2].native(), zweites);
    EXPECT_TRUE(Programmparameter(1, argv).empty());
#endif
}

// The window's call as the report reads its range: both ways of giving a
// value, the last second a --bis names, "--" before a log named like an
// option; a wrong ZEIT or --von after --bis is said in the box's words.
TEST(Befehlszeile, ZeitraumUndLogs) {
    using std::chrono::sys_days;
    const auto jetzt = std::chrono::time_point_cast<std::chrono::seconds>(sys_days{Tag14 .time_since_epoch()} + 12h);
    const auto wand = [](std::chrono::local_seconds t) { return Zeitgrenze{t.time_since_epoch(), false}; };
    struct Fall {
        std::vector<std::string> argumente;
        std::vector<std::string> logs;
        std::optional<Zeitgrenze> von, bis;
        const char* fehler = nullptr;
    };
    const Fall faelle[] = {
        {{"a.log"}, {"a.log"}, {}, {}},
        {{"--von", "2026-12-14", "--bis=2026-12-14", "a.log", "b.log"}, {"a.log", "b.log"}, wand(Tag14),
         wand(Tag14 + 23h + 59min + 59s)},
        {{"a.log", "--bis", "2026-12-14T08:00"}, {"a.log"}, {}, wand(Tag14 + 8h + 59s)},
        {{"--von=2026-12-14T08:00Z", "a.log"}, {"a.log"}, Zeitgrenze{(Tag14 + 8h).time_since_epoch(), true}, {}},
        {{"--", "--von", "a.log"}, {"--von", "a.log"}, {}, {}},
        {{"--von", "2026-13-01", "a.log"}, {}, {}, {}, "Ungültige Zeitangabe „2026-13-01“."},
        {{"a.log", "--bis"}, {}, {}, {}, "Ungültige Zeitangabe „“."},
        {{"--von", "2026-12-15", "--bis", "2026-12-14"}, {}, {}, {}, "--von liegt nach --bis."},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(testing::PrintToString(fall.argumente));
        const std::vector<fs::path> parameter(fall.argumente.begin(), fall.argumente.end());
        if (fall.fehler != nullptr) {
            try {
                FensteraufrufLesen(parameter, jetzt);
                ADD_FAILURE() << "kein Fehler";
            } catch (const std::invalid_argument& f) {
                EXPECT_STREQ(f.what(), fall.fehler);
            }
            continue;
        }
        const Fensteraufruf aufruf = FensteraufrufLesen(parameter, jetzt);
        EXPECT_EQ(aufruf.logs, std::vector<fs::path>(fall.logs.begin(), fall.logs.end()));
        EXPECT_EQ(aufruf.zeitraum.Von, fall.von);
        EXPECT_EQ(aufruf.zeitraum.Bis, fall.bis);
    }
    EXPECT_EQ(FensteraufrufLesen({"--von", "gestern"}, jetzt).zeitraum.Von, wand(Tag14 - std::chrono::days{1}));
}

// A range from the command line holds for the window's runs: only its lines
// count, and the lines without a time it left out are said in the box. A
// wrong range starts nothing.
TEST(Sitzung, ZeitraumDerBefehlszeile) {
    TempOrdner ordner;
    const fs::path log = ordner.Datei(
        "zeit.log",
        "10.0.0.1 - - [13/Dec/2026:23:59:59 +0100] \"GET /a HTTP/1.0\" 200 3000000\n"
        "10.0.0.2 - - [14/Dec/2026:00:00:00 +0100] \"GET /b HTTP/1.0\" 200 4000000\n"
        "10.0.0.3 - - \"GET /c HTTP/1.0\" 200 5000000\n"
        "10.0.0.4 - - [14/Dec/2026:23:59:59 +0100] \"GET /d HTTP/1.0\" 200 6000000\n"
        "10.0.0.5 - - [15/Dec/2026:00:00:00 +0100] \"GET /e HTTP/1.0\" 200 7000000\n");
    Listenstand liste;
    Sitzung sitzung(liste);
    ASSERT_TRUE(sitzung.Starten({"--von", "2026-12-14", log, "--bis", "2026-12-14"}, "1000000"));
    Verlauf verlauf = BisZumEnde(sitzung);
    EXPECT_EQ(verlauf.ende.ende, Sitzung::Neues::Ende::Fertig);
    EXPECT_EQ(verlauf.ende.meldung, "Fertig!\n\n1 Zeile ohne Zeitangabe ist nicht ausgewertet.");
    EXPECT_EQ(Zeilen(liste), (std::vector<std::string>{"     4.000.000 /b", "     6.000.000 /d"}));
    EXPECT_EQ(sitzung.Stand().BytesGesamt, 10000000);
    EXPECT_EQ(liste.Eintrag(0).Zeit, Um(Tag14, 0s));
    sitzung.EndeBestaetigt();
    // the new limit reads the logs again, in the same range
    EXPECT_EQ(sitzung.GrenzeGeaendert("0"), Sitzung::Neuwert::Gelesen);
    verlauf = BisZumEnde(sitzung);
    EXPECT_EQ(Zeilen(liste), (std::vector<std::string>{"     4.000.000 /b", "     6.000.000 /d"}));
    sitzung.EndeBestaetigt();

    Listenstand andere;
    Sitzung falsch(andere);
    try {
        falsch.Starten({log, "--bis", "morgen"}, "1000000");
        ADD_FAILURE() << "kein Fehler";
    } catch (const std::invalid_argument& f) {
        EXPECT_STREQ(f.what(), "Ungültige Zeitangabe „morgen“.");
    }
    EXPECT_FALSE(falsch.Aktiv());
}

TEST(Eintragsaktionen, GezogeneLogs) {
    TempOrdner tmp;
    const fs::path datei = tmp.Datei("einzeln.log", "x");
    const fs::path ordner = tmp.Pfad() / "ordner";
    fs::create_directories(ordner / "unterordner");
    for (const char* name : {"b.log", "a.log", "C.log", "a.log.1.gz", "unterordner/tief.log"})
        std::ofstream(ordner / name) << "x";
    const fs::path leer = tmp.Pfad() / "leer", nurOrdner = tmp.Pfad() / "nur-ordner";
    fs::create_directories(leer);
    fs::create_directories(nurOrdner / "drin");
    const fs::path fehlt = tmp.Pfad() / "fehlt.log";

    struct Fall {
        const char* name;
        std::vector<fs::path> gezogen, logs;
    };
    const std::vector<fs::path> imOrdner = {ordner / "C.log", ordner / "a.log", ordner / "a.log.1.gz", ordner / "b.log"};
    std::vector<fs::path> beides = {datei};
    beides.insert(beides.end(), imOrdner.begin(), imOrdner.end());
    const Fall faelle[] = {
        {"eine Datei", {datei}, {datei}},
        // the run reports it
        {"fehlende Datei", {fehlt}, {fehlt}},
        {"Ordner: seine Dateien nach Namen, ohne Unterordner", {ordner}, imOrdner},
        {"Datei und Ordner", {datei, ordner}, beides},
        {"leerer Ordner", {leer}, {}},
        {"Ordner nur mit Unterordner", {nurOrdner}, {}},
        {"nichts", {}, {}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        EXPECT_EQ(GezogeneLogs(fall.gezogen), fall.logs);
    }
}

}  // namespace
