// The report's page end to end: made by the real report from a log, written
// with -o only once whole, and the same page from the windows' session.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "htmlhilfen.h"
#include "listenstand.h"
#include "sitzung.h"
#include "testhilfen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Lesen(const fs::path& datei) {
    std::ostringstream text;
    text << std::ifstream(datei, std::ios::binary).rdbuf();
    return text.str();
}

// The page but for when it was made.
std::string OhneErstellt(std::string seite) {
    const std::string kopf = "<dt>Erstellt</dt><dd>";
    const std::size_t anfang = seite.find(kopf);
    EXPECT_NE(anfang, std::string::npos);
    if (anfang == std::string::npos) return seite;
    const std::size_t ende = seite.find("</dd>", anfang);
    return seite.erase(anfang + kopf.size(), ende - anfang - kopf.size());
}

std::vector<std::string> Dateien(const fs::path& ordner) {
    std::vector<std::string> namen;
    for (const auto& eintrag : fs::directory_iterator(ordner)) namen.push_back(eintrag.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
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
    sitzung.Laufen({a, b}, "5.050.000");
    const auto frist = std::chrono::steady_clock::now() + 30s;
    while (sitzung.Abholen().ende == Sitzung::Neues::Ende::Keins && std::chrono::steady_clock::now() < frist)
        std::this_thread::sleep_for(1ms);
    sitzung.EndeBestaetigt();
    EXPECT_EQ(sitzung.BerichtVorschlag(), ordner.Pfad() / "bericht.html");
    sitzung.BerichtSpeichern(sitzung.BerichtVorschlag());
    EXPECT_EQ(OhneErstellt(Lesen(ordner.Pfad() / "bericht.html")), OhneErstellt(lauf.ausgabe));
    EXPECT_EQ(Dateien(ordner.Pfad()), (std::vector<std::string>{"a.log", "b.log", "bericht.html"}));
}

TEST(BerichtHtml, FeindlichesLogErgibtNurText) {
    TempOrdner ordner;
    std::string text;
    // a client is cut at its first space: the second one is an element without any
    for (int i = 0; i < 3; ++i)
        text += std::string(i == 0 ? FeindlicherClient : "<img/src=x/onerror=alert(1)>") + " - - [15/Dec/2026:08:0" + std::to_string(i) + ":00 +0100] \"GET " +
                std::string(FeindlicheAdresse) + " HTTP/1.1\" 200 200000" + std::to_string(i) + " \"-\" \"-\"\n";
    const std::string log = ordner.Datei("<b onmouseover=alert(1)>.log", text).string();
    const Programmlauf lauf = BerichtAusfuehren({"--format=html", log});
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    for (const HtmlElement& element : HtmlElemente(lauf.ausgabe)) {
        EXPECT_NE(element.name, "script");
        EXPECT_NE(element.name, "img");
        EXPECT_NE(element.name, "b");
        for (const auto& [name, wert] : element.attribute)
            EXPECT_FALSE(name.starts_with("on")) << "<" << element.name << " " << name << "=" << wert << ">";
    }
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

    const Programmlauf html = BerichtAusfuehren({"--ausgabe=" + ziel.string(), "--format=html", log});
    EXPECT_EQ(html.status, 0) << html.fehler;
    EXPECT_TRUE(Lesen(ziel).starts_with("<!DOCTYPE html>"));

    // a failed run leaves the file as it was, and nothing beside it
    const std::string fehlt = (ordner.Pfad() / "fehlt.log").string();
    const Programmlauf fehler = BerichtAusfuehren({"-o", ziel.string(), log, fehlt});
    EXPECT_EQ(fehler.status, 1);
    EXPECT_EQ(fehler.fehler, fehlt + ": Datei nicht gefunden.\n");
    EXPECT_TRUE(Lesen(ziel).starts_with("<!DOCTYPE html>"));
    EXPECT_EQ(Dateien(ordner.Pfad()), (std::vector<std::string>{"a.log", "bericht.txt"}));

    const std::string ohneOrdner = (ordner.Pfad() / "nicht da" / "b.html").string();
    const Programmlauf keinOrdner = BerichtAusfuehren({"-o", ohneOrdner, log});
    EXPECT_EQ(keinOrdner.status, 1);
    EXPECT_EQ(keinOrdner.fehler, ohneOrdner + ": Ungültiger Dateiname.\n");
    EXPECT_EQ(Dateien(ordner.Pfad()), (std::vector<std::string>{"a.log", "bericht.txt"}));
}

}  // namespace
