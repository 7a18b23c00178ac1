// The report's page end to end: made by the real report from a log, written
// with -o only once whole, and the same page from the windows' session.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "htmlhilfen.h"
#include "seitensammler.h"
#include "listenstand.h"
#include "sitzung.h"
#include "testhilfen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Binary mode keeps each line break as written, so a comparison sees the very bytes of the page. A
// file that cannot be opened reads as an empty string, so a missing page shows up as a failed
// comparison.
std::string Lesen(const fs::path& datei) {
    std::ostringstream text;
    text << std::ifstream(datei, std::ios::binary).rdbuf();
    return text.str();
}

// The page but for when it was made.
std::string OhneErstellt(std::string seite) {
    // Only the text between these tags is cut out; the tags stay, so a page that lost the entry
    // still differs. A page without it fails the test here and comes back unchanged, as erase
    // needs a valid position.
    const std::string kopf = "<dt>Erstellt</dt><dd>";
    const std::size_t anfang = seite.find(kopf);
    EXPECT_NE(anfang, std::string::npos);
    if (anfang == std::string::npos) return seite;
    // The search starts at the entry itself, since other dd elements may close before it.
    const std::size_t ende = seite.find("</dd>", anfang);
    return seite.erase(anfang + kopf.size(), ende - anfang - kopf.size());
}

// Names of all entries directly in the folder. A directory iterator promises no order, hence the
// sort before comparing with a fixed list.
std::vector<std::string> Dateien(const fs::path& ordner) {
    std::vector<std::string> namen;
    for (const auto& eintrag : fs::directory_iterator(ordner)) namen.push_back(eintrag.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
}

// A wall clock time in December 2026. The second part is one hour for every time made here, so the
// cases differ only in day, hour and minute.
Zeitpunkt Um(int tag, int stunde, int minute = 0) {
    using namespace std::chrono;
    const local_days datum = local_days(year(2026) / December / tag);
    return {datum + hours(stunde) + minutes(minute), hours(1)};
}

// The gathering itself: lines out of order, some without a time, the span
// that turns hours into days, clients and downloads ranked.
TEST(Seitensammler, StundenTageClientsUndDownloads) {
    struct Zeile {
        Zeitpunkt zeit;
        std::int64_t groesse;
        const char* client;
    };
    struct Fall {
        const char* name;
        std::vector<Zeile> zeilen;
        Einteilung je;
        // Each section's start, then its listed bytes and its other bytes.
        std::vector<std::pair<std::string, std::pair<std::int64_t, std::int64_t>>> verlauf;  // TagText/ZeitText
        std::string von, bis;
    };
    // In the first case the hour from 8 holds 3000 listed and 200 other bytes, the hour from 9
    // holds 4000 and 500. The two lines without a time belong to no section and move neither end
    // of the span, yet the 7000 still counts for its client. Hours or days without lines get no
    // section: the third case goes from the 11th straight to the 15th, where 3000 and 5000 make
    // 8000.
    const Fall faelle[] = {
        {"Stunden, ungeordnet",
         {{Um(15, 9, 30), 500, "b"}, {Um(15, 8, 5), 3000, "a"}, {Um(15, 8, 59), 200, "a"}, {Um(15, 9, 0), 4000, "b"},
          {{}, 7000, "c"}, {{}, 10, "c"}},
         Einteilung::Stunde,
         {{"15.12.2026, 08:00:00", {3000, 200}}, {"15.12.2026, 09:00:00", {4000, 500}}},
         "15.12.2026, 08:05:00", "15.12.2026, 09:30:00"},
        {"genau vier Tage bleiben Stunden",
         {{Um(11, 0), 3000, "a"}, {Um(15, 0), 100, "a"}}, Einteilung::Stunde,
         {{"11.12.2026, 00:00:00", {3000, 0}}, {"15.12.2026, 00:00:00", {0, 100}}},
         "11.12.2026, 00:00:00", "15.12.2026, 00:00:00"},
        {"mehr als vier Tage werden Tage",
         {{Um(15, 23, 59), 3000, "a"}, {Um(11, 0), 100, "b"}, {Um(15, 0), 5000, "b"}, {Um(11, 12), 2000, "a"}},
         Einteilung::Tag,
         {{"11.12.2026, 00:00:00", {2000, 100}}, {"15.12.2026, 00:00:00", {8000, 0}}},
         "11.12.2026, 00:00:00", "15.12.2026, 23:59:00"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // A new collector for each case, so no sums carry over.
        Seitensammler sammler;
        for (const Zeile& zeile : fall.zeilen) {
            const std::string adresse = "http://x.example/" + std::to_string(zeile.groesse);
            const Download d{zeile.groesse, adresse, zeile.client, zeile.zeit};
            // Strictly above 1000, the same limit that Daten is given below.
            const bool gelistet = zeile.groesse > 1000;
            // Every line is reported as read, with its verdict; only a listed one is also taken in
            // as a download.
            sammler.ZeileGelesen(d, gelistet);
            if (gelistet) sammler.Aufnehmen(d);
        }
        const Seitendaten daten = sammler.Daten({{"a.log", 12}}, 1000, {});
        EXPECT_EQ(daten.VerlaufJe, fall.je);
        std::vector<std::pair<std::string, std::pair<std::int64_t, std::int64_t>>> verlauf;
        for (const Zeitabschnitt& a : daten.Verlauf) verlauf.push_back({ZeitText(a.Beginn), {a.BytesGelistet, a.BytesUebrige}});
        EXPECT_EQ(verlauf, fall.verlauf);
        EXPECT_EQ(daten.ZeitVon, fall.von);
        EXPECT_EQ(daten.ZeitBis, fall.bis);
        // largest first, each client's sum above the limit
        for (std::size_t i = 1; i < daten.Downloads.size(); ++i)
            EXPECT_GE(daten.Downloads[i - 1].Groesse, daten.Downloads[i].Groesse);
        // In the first case this is 3000 + 4000 + 7000 = 14000, the download without a time
        // included.
        std::int64_t gelistet = 0;
        for (const Zeile& zeile : fall.zeilen) gelistet += zeile.groesse > 1000 ? zeile.groesse : 0;
        std::int64_t ueberClients = 0;
        for (const SeitenClient& c : daten.Clients) ueberClients += c.BytesUeberGrenze;
        // The sums match only while a case has no more clients than the page lists; these have at
        // most three.
        EXPECT_EQ(ueberClients, gelistet);
        EXPECT_EQ(daten.AnzahlDownloads, static_cast<std::int64_t>(daten.Downloads.size()));
    }
}

TEST(Seitensammler, ZwanzigClientsUndFuenfhundertDownloads) {
    Seitensammler sammler;
    // 30 clients with 40 downloads each. Client k fetches sizes from 2000 + 10k to 2039 + 10k, so
    // a higher number means a larger sum and the ranking has no ties.
    for (int i = 0; i < 1200; ++i) {
        const std::string client = "10.0.0." + std::to_string(i % 30);
        const std::int64_t groesse = 2000 + (i % 30) * 10 + i / 30;  // client 29 fetched the most
        sammler.Aufnehmen({groesse, "http://x.example/" + std::to_string(i), client, Um(15, 8)});
    }
    const Seitendaten daten = sammler.Daten({}, 1000, {});
    // Asserted, not just expected: front and back of an empty list would be undefined.
    ASSERT_EQ(daten.Clients.size(), SeitenClientsHoechstens);
    EXPECT_EQ(daten.Clients.front().Client, "10.0.0.29");
    EXPECT_EQ(daten.Clients.front().Downloads, 40);
    // Ranks run down from client 29, so the twentieth is client 10.
    EXPECT_EQ(daten.Clients.back().Client, "10.0.0.10");
    // The count covers all downloads, though the list beneath it is cut.
    EXPECT_EQ(daten.AnzahlDownloads, 1200);
    ASSERT_EQ(daten.Downloads.size(), SeitenDownloadsHoechstens);
    // The last line, i = 1199, has client 29 and 1199 / 30 = 39, which gives 2329, the single
    // largest size.
    EXPECT_EQ(daten.Downloads.front().Groesse, 2000 + 29 * 10 + 39);
    EXPECT_EQ(daten.Downloads.front().Zeit, "15.12.2026, 08:00:00");
}

TEST(BerichtHtml, FensterSchreibtDieSeiteDesBerichts) {
    TempOrdner ordner;
    const Stundenlog erster = StundenlogErzeugen(2), zweiter = StundenlogErzeugen(1);
    const std::string a = ordner.Datei("a.log", erster.text).string();
    const std::string b = ordner.Datei("b.log", zweiter.text).string();
    const Programmlauf lauf = BerichtAusfuehren({"--format=html", "-g", "5.050.000", a, b});
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;

    Listenstand liste(1000);
    Sitzung sitzung(liste);
    auto laufen = [&](std::vector<std::filesystem::path> logs, const char* grenze) {
        // Starts a run, polls until its end is reported, then confirms that end. The deadline
        // keeps a run that never ends from holding up the loop.
        sitzung.Laufen(std::move(logs), grenze);
        const auto frist = std::chrono::steady_clock::now() + 30s;
        while (sitzung.Abholen().ende == Sitzung::Neues::Ende::Keins && std::chrono::steady_clock::now() < frist)
            std::this_thread::sleep_for(1ms);
        sitzung.EndeBestaetigt();
    };
    // Same logs, same order and same limit text as the program's run above, so the pages can
    // match.
    laufen({a, b}, "5.050.000");
    const std::atomic<bool> gestoppt{true}, weiter{false};
    EXPECT_EQ(sitzung.BerichtVorschlag(), ordner.Pfad() / "bericht.html");
    // The job is called directly on the test's thread; its argument is the stop flag.
    sitzung.BerichtAuftrag(sitzung.BerichtVorschlag())(weiter);
    EXPECT_EQ(OhneErstellt(Lesen(ordner.Pfad() / "bericht.html")), OhneErstellt(lauf.ausgabe));

    // the window's job for its own thread keeps the run it was taken from,
    // whatever runs after, and writes nothing once stopped
    const auto auftrag = sitzung.BerichtAuftrag(ordner.Pfad() / "auftrag.html");
    sitzung.BerichtAuftrag(ordner.Pfad() / "gestoppt.html")(gestoppt);
    // One log fewer and another limit: a job that looked at the session's current run would now
    // write a different page.
    laufen({a}, "0");
    auftrag(weiter);
    EXPECT_EQ(OhneErstellt(Lesen(ordner.Pfad() / "auftrag.html")), OhneErstellt(lauf.ausgabe));
    // No gestoppt.html, and no leftovers from writing the others.
    EXPECT_EQ(Dateien(ordner.Pfad()), (std::vector<std::string>{"a.log", "auftrag.html", "b.log", "bericht.html"}));
}

TEST(BerichtHtml, FeindlichesLogErgibtNurText) {
    TempOrdner ordner;
    std::string text;
    // a client is cut at its first space: the second one is an element without any
    for (int i = 0; i < 3; ++i)
        text += std::string(i == 0 ? FeindlicherClient : "<img/src=x/onerror=alert(1)>") + " - - [15/Dec/2026:08:0" + std::to_string(i) + ":00 +0100] \"GET " +
                std::string(FeindlicheAdresse) + " HTTP/1.1\" 200 200000" + std::to_string(i) + " \"-\" \"-\"\n";
    // The log's own name carries a tag too, as the third source of foreign text beside client and
    // address.
    const std::string log = ordner.Datei("<b onmouseover=alert(1)>.log", text).string();
    // The sizes are 2000000 to 2000002, above the default limit, so all three lines are listed as
    // downloads.
    const Programmlauf lauf = BerichtAusfuehren({"--format=html", log});
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    // Checked on parsed elements, not by searching the text: escaped markup may appear on the
    // page, but must not become an element or an event attribute.
    for (const HtmlElement& element : HtmlElemente(lauf.ausgabe)) {
        EXPECT_NE(element.name, "script");
        EXPECT_NE(element.name, "img");
        EXPECT_NE(element.name, "b");
        for (const auto& [name, wert] : element.attribute)
            EXPECT_FALSE(name.starts_with("on")) << "<" << element.name << " " << name << "=" << wert << ">";
    }
    // The foreign text must still be shown, escaped; a page that dropped it would pass the loop
    // above. Two of the three lines have this client.
    EXPECT_GE(Vorkommen(lauf.ausgabe, "&lt;img/src=x/onerror=alert(1)&gt;"), 2u);
    EXPECT_GE(Vorkommen(lauf.ausgabe, "http://x/&lt;script&gt;alert(1)&lt;/script&gt;"), 2u);
}

TEST(BerichtHtml, AusgabedateiErstWennGanz) {
    TempOrdner ordner;
    const std::string log = ordner.Datei("a.log", StundenlogErzeugen(1).text).string();
    const fs::path ziel = ordner.Pfad() / "bericht.txt";
    const Programmlauf aufStandard = BerichtAusfuehren({log});
    const Programmlauf inDatei = BerichtAusfuehren({"-o", ziel.string(), log});
    EXPECT_EQ(inDatei.status, 0) << inDatei.fehler;
    EXPECT_EQ(inDatei.ausgabe, "");
    EXPECT_EQ(Lesen(ziel), aufStandard.ausgabe);

    // Writes over the text report from before. The format follows the option, not the ending .txt.
    const Programmlauf html = BerichtAusfuehren({"--ausgabe=" + ziel.string(), "--format=html", log});
    EXPECT_EQ(html.status, 0) << html.fehler;
    EXPECT_TRUE(Lesen(ziel).starts_with("<!DOCTYPE html>"));

    // a failed run leaves the file as it was, and nothing beside it
    const std::string fehlt = (ordner.Pfad() / "fehlt.log").string();
    // The first log is readable and the second is missing, so the run fails after a good start.
    // The format is text here, so a file written anyway would no longer begin with the doctype.
    const Programmlauf fehler = BerichtAusfuehren({"-o", ziel.string(), log, fehlt});
    EXPECT_EQ(fehler.status, 1);
    EXPECT_EQ(fehler.fehler, fehlt + ": Datei nicht gefunden.\n");
    EXPECT_TRUE(Lesen(ziel).starts_with("<!DOCTYPE html>"));
    EXPECT_EQ(Dateien(ordner.Pfad()), (std::vector<std::string>{"a.log", "bericht.txt"}));

    // The missing folder is the output's this time: the message names the output path, and the
    // folder is not created.
    const std::string ohneOrdner = (ordner.Pfad() / "nicht da" / "b.html").string();
    const Programmlauf keinOrdner = BerichtAusfuehren({"-o", ohneOrdner, log});
    EXPECT_EQ(keinOrdner.status, 1);
    EXPECT_EQ(keinOrdner.fehler, ohneOrdner + ": Ungültiger Dateiname.\n");
    EXPECT_EQ(Dateien(ordner.Pfad()), (std::vector<std::string>{"a.log", "bericht.txt"}));
}

}  // namespace
