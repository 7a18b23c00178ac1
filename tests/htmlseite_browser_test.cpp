// The page in a real browser: headless chromium loads it from a file, and
// the DOM it built is checked; a screenshot is left in the build folder to be
// looked at. Skipped where chromium is not installed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "anzeigetexte.h"
#include "htmlhilfen.h"
#include "testhilfen.h"
#include "zahltext.h"

// Each test writes a page into a folder of its own, has headless chromium load it and looks for
// expected fragments in the DOM that chromium prints. Pages come either straight from a data set
// or from a run of the report over a log file; expected values come from the same data, the
// report's text output or counts kept while the log was written. SetUp must have found the browser
// before a page can be run. Runs go one after the other, since they share the files that take the
// browser's output. A run that fails yields an empty DOM, which the check for the closing html tag
// in each test turns into an early stop.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The folders of PATH are tried in order, and within a folder chromium comes before
// chromium-browser, so the first hit wins as it would in a shell. Without PATH only /usr/bin is
// searched. An empty entry, as in "/bin::/usr/bin", gives a bare relative name and so means the
// current folder.
std::optional<fs::path> ChromiumFinden() {
    const char* suchpfad = std::getenv("PATH");
    std::istringstream ordner(suchpfad ? suchpfad : "/usr/bin");
    for (std::string eintrag; std::getline(ordner, eintrag, ':');)
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path programm = fs::path(eintrag) / name;
            if (::access(programm.c_str(), X_OK) == 0) return programm;
        }
    return std::nullopt;
}

// GoogleTest builds a new fixture for each test, so the folder, the run counter and the browser's
// path are not shared between tests.
class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        chromium_ = ChromiumFinden();
        // A skip in SetUp keeps the test body from running, and Ausfuehren relies on that when it
        // dereferences chromium_ without a check.
        if (!chromium_) GTEST_SKIP() << "chromium ist nicht installiert";
    }

    // The stream is closed on return, so the page is completely on disk before a browser opens it.
    // Binary mode keeps the bytes as the page writer made them.
    fs::path SeiteAblegen(const Seitendaten& daten, const std::string& name) {
        const fs::path datei = ordner_.Pfad() / name;
        std::ofstream aus(datei, std::ios::binary);
        HtmlSeiteSchreiben(aus, daten);
        return datei;
    }

    // Runs chromium on the page with a profile of its own, every network
    // service off; returns what it wrote on standard output.
    std::string Ausfuehren(const fs::path& seite, std::vector<std::string> auftrag) {
        // A fresh profile for every run, profil1, profil2 and so on: chromium locks its profile,
        // and state left by one run cannot change the next.
        const fs::path profil = ordner_.Pfad() / ("profil" + std::to_string(++laeufe_));
        // Both files are truncated by the next run, so the output has to be read before Ausfuehren
        // is called again.
        const fs::path ausgabe = ordner_.Pfad() / "ausgabe.txt", fehler = ordner_.Pfad() / "fehler.txt";
        std::vector<std::string> argumente = {chromium_->string(),
                                              "--headless",
                                              "--no-sandbox",
                                              "--disable-gpu",
                                              "--disable-quic",
                                              "--no-first-run",
                                              "--disable-background-networking",
                                              "--disable-component-update",
                                              "--disable-sync",
                                              "--user-data-dir=" + profil.string()};
        // The task's switches go before the page's address, which stands last.
        argumente.insert(argumente.end(), auftrag.begin(), auftrag.end());
        argumente.push_back("file://" + seite.string());
        // argv holds pointers into the strings of argumente, so that vector must not grow or
        // change from here until the process is started. The closing null pointer ends the list
        // for posix_spawn.
        std::vector<char*> argv;
        for (std::string& argument : argumente) argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t umleitungen;
        posix_spawn_file_actions_init(&umleitungen);
        // Output goes to files instead of pipes: nobody has to read while the browser runs, so a
        // large DOM cannot fill a pipe and block it.
        posix_spawn_file_actions_addopen(&umleitungen, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&umleitungen, 1, ausgabe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&umleitungen, 2, fehler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // a group of its own, so that a hanging browser goes with all its helpers
        posix_spawnattr_t attribute;
        posix_spawnattr_init(&attribute);
        posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETPGROUP);
        // Group 0 makes the child leader of a new group whose number is its own pid. That is what
        // lets the negative pid in the kill below reach the whole group.
        posix_spawnattr_setpgroup(&attribute, 0);
        pid_t kind = -1;
        // posix_spawn returns the error number itself and does not search PATH, which is why
        // argv[0] is the full path that was found.
        const int fehlernummer = posix_spawn(&kind, argv[0], &umleitungen, &attribute, argv.data(), environ);
        posix_spawn_file_actions_destroy(&umleitungen);
        posix_spawnattr_destroy(&attribute);
        // EXPECT with a return, because the ASSERT macros work only in functions that return void.
        EXPECT_EQ(fehlernummer, 0) << "chromium startet nicht";
        if (fehlernummer != 0) return {};

        int status = 0;
        // The steady clock does not follow changes of the system time, so the limit stays 120
        // seconds of waiting.
        const auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // With WNOHANG the call gives 0 as long as the child runs. Once it gives the pid, the
        // child is reaped and status is filled for the check of the exit code.
        while (::waitpid(kind, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > frist) {
                ::kill(-kind, SIGKILL);
                ::waitpid(kind, &status, 0);
                ADD_FAILURE() << "chromium hat nach 120 s nicht geendet";
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::ostringstream text, meldungen;
        text << std::ifstream(ausgabe, std::ios::binary).rdbuf();
        meldungen << std::ifstream(fehler, std::ios::binary).rdbuf();
        // A browser ended by a signal fails here as well as one with an exit code other than 0.
        // The output is returned all the same, so the caller's checks can still show what was
        // there.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "chromium: " << status << "\n" << meldungen.str();
        return text.str();
    }

    std::string Dom(const fs::path& seite) { return Ausfuehren(seite, {"--dump-dom"}); }

    // Takes a picture of the page at the given window size, written as "width,height", and checks
    // that a PNG came out. What it shows is left to the eye.
    void Bildschirmfoto(const fs::path& seite, const fs::path& bild, std::string_view groesse) {
        // The build folder outlives a test run: a picture from an earlier run would pass the check
        // below even if chromium wrote none. Removing a file that does not exist is no error.
        fs::remove(bild);
        Ausfuehren(seite, {"--hide-scrollbars", "--screenshot=" + bild.string(),
                           "--window-size=" + std::string(groesse)});
        std::ifstream png(bild, std::ios::binary);
        // Zeroed, so that a missing or short file compares unequal to the PNG signature of eight
        // bytes.
        char kopf[8] = {};
        png.read(kopf, sizeof kopf);
        EXPECT_EQ(std::string_view(kopf, 8), "\x89PNG\r\n\x1a\n") << bild;
    }

    // Filled by SetUp; empty only in a test that is skipped.
    std::optional<fs::path> chromium_;
    // Holds the pages, logs, browser profiles and output files of one test.
    TempOrdner ordner_;
    // Raised before use, so the first profile has the number 1.
    int laeufe_ = 0;
};

// Whole numbers as the page writes them, for example 1284553 as 1.284.553.
std::string Punkte(std::int64_t wert) { return Tausenderpunkte(GanzzahlText(wert)); }

TEST_F(Browser, DomHaeltKennzahlenBalkenUndSpitzen) {
    const Seitendaten daten = Beispieldaten();
    const fs::path seite = SeiteAblegen(daten, "bericht.html");
    const std::string dom = Dom(seite);
    ASSERT_NE(dom.find("</html>"), std::string::npos) << dom.substr(0, 2000);

    // The figures are formatted by the same function here, so this checks that they reach the DOM
    // in their places, not how they are rounded.
    const std::array<std::string, 3> texte = KennzahlTexte(daten.Kennzahlen);
    for (const std::string& zahl : {texte[0] + "</span> WWW-Anfragen,", texte[1] + "</span> Byte Gesamtdownload,",
                                     texte[2] + "</span> über Dateigrenzgröße."})
        EXPECT_NE(dom.find("<span class=\"zahl\">" + zahl), std::string::npos) << zahl;

    std::size_t mitGelistetem = 0;
    // The comparison adds 1 or 0. An hour without listed bytes has no "gelistet" bar, while every
    // hour has an "uebrige" one.
    for (const Zeitabschnitt& abschnitt : daten.Verlauf) mitGelistetem += abschnitt.BytesGelistet > 0;
    EXPECT_EQ(Vorkommen(dom, "<rect class=\"gelistet\""), mitGelistetem);
    EXPECT_EQ(Vorkommen(dom, "<rect class=\"uebrige\""), daten.Verlauf.size());

    const SeitenClient& client = daten.Clients.front();
    EXPECT_NE(dom.find("<td class=\"client\">" + client.Client + "</td><td class=\"balkenfeld\">"), std::string::npos);
    EXPECT_NE(dom.find("<td class=\"zahl\">" + Punkte(client.BytesUeberGrenze) + "</td>"), std::string::npos);
    // the first row: its address whole, as text or in its title
    const SeitenDownload& download = daten.Downloads.front();
    const std::size_t zeile = dom.find("<tr><td class=\"zahl nr\">1</td>");
    ASSERT_NE(zeile, std::string::npos);
    // Cut to the first row, so that a match in a later row cannot stand in for it.
    const std::string ersteZeile = dom.substr(zeile, dom.find("</tr>", zeile) - zeile);
    for (const std::string& teil : {"<td class=\"zahl\">" + Punkte(download.Groesse) + "</td>", download.Zeit,
                                    "<td class=\"client\">" + download.Client + "</td>", download.Adresse})
        EXPECT_NE(ersteZeile.find(teil), std::string::npos) << teil << "\nin: " << ersteZeile;
    // The data set has more downloads than the page lists, so the count must equal the limit
    // exactly.
    EXPECT_EQ(Vorkommen(dom, "<td class=\"zahl nr\">"), SeitenDownloadsHoechstens);

    // One picture at desktop width and one at the width of a phone.
    Bildschirmfoto(seite, fs::path(BAUORDNER) / "bericht.png", "1280,900");
    Bildschirmfoto(seite, fs::path(BAUORDNER) / "bericht_schmal.png", "390,844");
}

TEST_F(Browser, FeindlicheSeiteOhneSkriptBildUndEreignis) {
    const fs::path seite = SeiteAblegen(FeindlicheDaten(), "feindlich.html");
    const std::string dom = Dom(seite);
    ASSERT_NE(dom.find("</html>"), std::string::npos) << dom.substr(0, 2000);
    const std::vector<HtmlElement> elemente = HtmlElemente(dom);
    // Keeps the loop below from passing on a page that is nearly empty.
    EXPECT_GT(elemente.size(), 50u);
    for (const HtmlElement& element : elemente) {
        EXPECT_NE(element.name, "script");
        EXPECT_NE(element.name, "img");
        EXPECT_NE(element.name, "a");
        for (const auto& [name, wert] : element.attribute)
            EXPECT_FALSE(name.starts_with("on")) << "<" << element.name << " " << name << "=" << wert << ">";
    }
    // the browser shows them as the text they are
    EXPECT_GE(Vorkommen(dom, ">http://x/&lt;script&gt;alert(1)&lt;/script&gt;<"), 3u);
    // The DOM is written out with < and > escaped again, so the escaped form here means the
    // browser holds plain text. The > before and the < after it require the text to fill its
    // element.
    EXPECT_GE(Vorkommen(dom, ">&lt;img src=x onerror=alert(1)&gt;<"), 3u);
}

// The page the real report made of a log, with the figures, bars and rows the
// same report computes for it as text.
TEST_F(Browser, SeiteDesBerichtsAusEinemLog) {
    // The log's own counts are made while it is written, so they check the report independently of
    // its arithmetic.
    const Stundenlog log = StundenlogErzeugen(2);
    const std::string datei = ordner_.Datei("buero.log", log.text).string();
    // The same log is reported twice, first as text and then as a page, so that the figures of
    // both can be compared.
    const Programmlauf text = BerichtAusfuehren({datei});
    const fs::path seite = ordner_.Pfad() / "aus_log.html";
    const Programmlauf html = BerichtAusfuehren({"--format=html", "-o", seite.string(), datei});
    ASSERT_EQ(html.status, 0) << html.fehler;
    const std::string dom = Dom(seite);
    ASSERT_NE(dom.find("</html>"), std::string::npos) << dom.substr(0, 2000);

    // "7 WWW-Anfragen, 2.013.347.405 Byte Gesamtdownload, 99.95 % über Dateigrenzgröße."
    std::istringstream zeilen(text.ausgabe);
    std::string satz, anfragen, bytes, prozent, letzte;
    std::getline(zeilen, satz);
    std::istringstream(satz) >> anfragen >> satz >> bytes >> satz >> satz >> prozent;
    for (const std::string& zahl : {anfragen + "</span> WWW-Anfragen,", bytes + "</span> Byte Gesamtdownload,",
                                     prozent + " %</span> über Dateigrenzgröße."})
        EXPECT_NE(dom.find("<span class=\"zahl\">" + zahl), std::string::npos) << zahl;

    EXPECT_EQ(Vorkommen(dom, "<rect class=\"uebrige\""), log.stunden);
    EXPECT_EQ(Vorkommen(dom, "<rect class=\"gelistet\""), log.stundenMitDownload);
    EXPECT_NE(dom.find("<td class=\"client\">" + log.spitzenClient + "</td><td class=\"balkenfeld\">"),
              std::string::npos);
    EXPECT_NE(dom.find("<td class=\"zahl\">" + Punkte(log.spitzenBytes) + "</td>"), std::string::npos);

    // the text ends with the largest, which the page's first row shows
    for (std::string zeile; std::getline(zeilen, zeile);) letzte = zeile;
    std::istringstream groesste(letzte);
    std::string groesse, adresse;
    groesste >> groesse >> adresse;
    const std::size_t zeile = dom.find("<tr><td class=\"zahl nr\">1</td>");
    ASSERT_NE(zeile, std::string::npos);
    const std::string ersteZeile = dom.substr(zeile, dom.find("</tr>", zeile) - zeile);
    for (const std::string& teil : {"<td class=\"zahl\">" + groesse + "</td>", adresse})
        EXPECT_NE(ersteZeile.find(teil), std::string::npos) << teil << "\nin: " << ersteZeile;
    // Each of these hours has one download above the limit, so rows and hours agree in number.
    EXPECT_EQ(Vorkommen(dom, "<td class=\"zahl nr\">"), log.stundenMitDownload);

    Bildschirmfoto(seite, fs::path(BAUORDNER) / "bericht_aus_log.png", "1280,900");
}

TEST_F(Browser, FeindlichesLogDesBerichtsOhneSkriptBildUndEreignis) {
    // Three log lines, one minute apart, of 2000000, 2000001 and 2000002 bytes. The address has no
    // space, so the request keeps its three parts.
    std::string text;
    // a client is cut at its first space: the second one is an element without any
    for (int i = 0; i < 3; ++i)
        text += std::string(i == 0 ? FeindlicherClient : "<img/src=x/onerror=alert(1)>") + " - - [15/Dec/2026:08:0" + std::to_string(i) + ":00 +0100] \"GET " +
                std::string(FeindlicheAdresse) + " HTTP/1.1\" 200 200000" + std::to_string(i) + " \"-\" \"-\"\n";
    // The file's name is markup too, since the page names its logs.
    const std::string datei = ordner_.Datei("<img src=x onerror=alert(2)>.log", text).string();
    const fs::path seite = ordner_.Pfad() / "feindlich_aus_log.html";
    const Programmlauf html = BerichtAusfuehren({"--format=html", "-o", seite.string(), datei});
    ASSERT_EQ(html.status, 0) << html.fehler;
    const std::string dom = Dom(seite);
    ASSERT_NE(dom.find("</html>"), std::string::npos) << dom.substr(0, 2000);
    for (const HtmlElement& element : HtmlElemente(dom)) {
        EXPECT_NE(element.name, "script");
        EXPECT_NE(element.name, "img");
        for (const auto& [name, wert] : element.attribute)
            EXPECT_FALSE(name.starts_with("on")) << "<" << element.name << " " << name << "=" << wert << ">";
    }
    // The two lines whose client has no space keep it whole.
    EXPECT_GE(Vorkommen(dom, ">&lt;img/src=x/onerror=alert(1)&gt;<"), 2u);
    // The client of the first line ends at its space, which leaves "<img".
    EXPECT_GE(Vorkommen(dom, ">&lt;img<"), 1u);
    EXPECT_GE(Vorkommen(dom, "alert(1)&lt;/script&gt;"), 2u);
}

}  // namespace
