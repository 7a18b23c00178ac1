// Whatever the user points the console report at, it answers with the right
// figures or the error text, and never crashes or hangs beyond Ctrl-C.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "komprimieren.h"
#include "logleser.h"
#include "testhilfen.h"
#include "zahltext.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string Inhalt(const fs::path& datei) {
    std::ifstream ein(datei, std::ios::binary);
    std::ostringstream text;
    text << ein.rdbuf();
    return text.str();
}

// The state letter of a process ("S" asleep, "Z" ended, ...), empty when it
// is gone.
std::string Zustand(pid_t pid) {
    std::string stat = Inhalt("/proc/" + std::to_string(pid) + "/stat");
    std::size_t klammer = stat.rfind(')');
    return klammer == std::string::npos ? "" : stat.substr(klammer + 2, 1);
}

std::string Satz(const char* anzahl, const char* gesamt, const char* prozent) {
    return std::string(anzahl) + " WWW-Anfragen, " + gesamt + " Byte Gesamtdownload, " + prozent +
           " über Dateigrenzgröße.\n";
}

// The report as a child process the test can interrupt; never waited for
// longer than a generous timeout, so a hang fails the test instead of the run.
class Lauf {
public:
    // Standard error goes to fehlerNach instead when one is given, e.g. a terminal.
    explicit Lauf(std::vector<std::string> argumente, std::vector<std::string> vorne = {},
                  const std::string& fehlerNach = "") {
        posix_spawn_file_actions_t aktionen;
        posix_spawn_file_actions_init(&aktionen);
        posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&aktionen, 1, (ordner_.Pfad() / "aus").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fehlerNach.empty())
            posix_spawn_file_actions_addopen(&aktionen, 2, (ordner_.Pfad() / "fehler").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        else
            posix_spawn_file_actions_addopen(&aktionen, 2, fehlerNach.c_str(), O_WRONLY | O_NOCTTY, 0);
        std::vector<std::string> alle = std::move(vorne);
        alle.push_back(BERICHT_PROGRAMM);
        alle.insert(alle.end(), argumente.begin(), argumente.end());
        std::vector<char*> argv;
        for (std::string& a : alle) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &aktionen, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&aktionen);
    }
    ~Lauf() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Until the child holds the file open (it has then passed its set-up);
    // false at once when it has ended without being seen with it.
    bool HatOffen(const fs::path& datei, std::chrono::seconds frist = 10s) {
        const fs::path ziel = fs::weakly_canonical(datei);
        const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
        for (auto ende = std::chrono::steady_clock::now() + frist; std::chrono::steady_clock::now() < ende;) {
            std::error_code f;
            for (const auto& eintrag : fs::directory_iterator(fds, f))
                if (fs::read_symlink(eintrag.path(), f) == ziel) return true;
            if (Zustand(pid_) == "Z") return false;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Holds the child still, so the test can change its input between two
    // of its steps.
    void Anhalten() {
        ::kill(pid_, SIGSTOP);
        int s = 0;
        ::waitpid(pid_, &s, WUNTRACED);
    }
    void Fortsetzen() { ::kill(pid_, SIGCONT); }

    void Unterbrechen() { ::kill(pid_, SIGINT); }
    pid_t Pid() const { return pid_; }

    // The exit status, or nothing when the child did not end in time (it is
    // killed then). A death by signal reads as 1000 + signal.
    std::optional<int> Warten(std::chrono::seconds frist = 10s) {
        for (auto ende = std::chrono::steady_clock::now() + frist; !status_;) {
            int s = 0;
            if (::waitpid(pid_, &s, WNOHANG) == pid_) {
                status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 1000 + WTERMSIG(s);
                break;
            }
            if (std::chrono::steady_clock::now() > ende) return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
        return status_;
    }

    std::string Ausgabe() const { return Inhalt(ordner_.Pfad() / "aus"); }
    std::string Fehler() const { return Inhalt(ordner_.Pfad() / "fehler"); }

private:
    TempOrdner ordner_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// -------------------------------------------------------------- content

struct InhaltFall {
    const char* name;
    std::string log;
    const char* grenzwert;
    std::string ausgabe;
    std::string hinweis = "";  // on standard error, after the log's name
};

TEST(SchlechteEingaben, SeltsamerInhaltGibtRichtigeZahlen) {
    const std::string anfrage = "h - - [t] \"GET /a HTTP/1.0\" 200 ";
    const InhaltFall faelle[] = {
        {"leereDatei", "", "1000000", Satz("0", "0", "0.00 %")},
        {"nurZeilenumbrueche", "\r\n\r\n\n\r\r", "1000000", Satz("5", "0", "0.00 %"),
         ": Mehr als die Hälfte der Zeilen enthält keine WWW-Anfrage (5 von 5); gezählt ist jede Zeile.\n"},
        {"nulBytes",
         std::string("\0\0h \"GET /n\0ul HTTP/1.0\" 200 2000000 \0\r\n\0\0\0\r\n", 42), "1000000",
         Satz("2", "2.000.000", "100.00 %") + std::string("     2.000.000 /n\0ul\n", 21)},
        {"ctrlZInDerMitte", anfrage + "7 -\r\n" + anfrage + "8 \x1a" + "9 -\r\n" + anfrage + "5000000 -\r\n",
         "1000000", Satz("2", "15", "0.00 %")},
        {"groesseMinus", anfrage + "- -\r\n", "0", Satz("1", "0", "0.00 %")},
        {"groessePlus", anfrage + "+5 -\r\n", "0", Satz("1", "5", "100.00 %") + "           5 /a\n"},
        {"groesseHex", anfrage + "0x10 -\r\n", "0", Satz("1", "16", "100.00 %") + "          16 /a\n"},
        // 20 digits pass the 64-bit range: reading stops before the last one
        {"groesse20Ziffern", anfrage + "12345678901234567890 -\r\n" + anfrage + "5 -\r\n", "1000000",
         Satz("2", "1.234.567.890.123.456.794", "100.00 %") + "1.234.567.890.123.456.789 /a\n"},
        {"summeBleibtAmAnschlag", anfrage + "9223372036854775807 -\r\n" + anfrage + "9223372036854775807 -\r\n",
         "9.223.372.036.854.775.806", Satz("2", "9.223.372.036.854.775.807", "100.00 %") +
                                          "9.223.372.036.854.775.807 /a\n9.223.372.036.854.775.807 /a\n"},
        // the limit at the 64-bit maximum; strange limits are wrong calls (bericht_test.cpp)
        {"grenzeAmMaximum", anfrage + "9223372036854775807 -\r\n" + anfrage + "1 -\r\n", "9.223.372.036.854.775.807",
         Satz("2", "9.223.372.036.854.775.807", "0.00 %")},
    };
    TempOrdner ordner;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const std::string log = ordner.Datei(fall.name, fall.log).string();
        Lauf lauf({log, fall.grenzwert});
        ASSERT_EQ(lauf.Warten(), 0) << lauf.Fehler();
        EXPECT_EQ(lauf.Ausgabe(), fall.ausgabe);
        EXPECT_EQ(lauf.Fehler(), fall.hinweis.empty() ? "" : log + fall.hinweis);
    }
}

// Spaces and umlauts in folder and file name (UTF-8 on Linux).
TEST(SchlechteEingaben, PfadMitLeerzeichenUndUmlauten) {
    TempOrdner ordner;
    fs::create_directories(ordner.Pfad() / "Ordner mit Leerzeichen");
    fs::path log = ordner.Pfad() / "Ordner mit Leerzeichen" / "Größe äöü ß.log";
    std::ofstream(log, std::ios::binary) << "h \"GET /x HTTP/1.0\" 200 3000000 -\r\n";
    Lauf lauf({log.string()});
    ASSERT_EQ(lauf.Warten(), 0) << lauf.Fehler();
    EXPECT_EQ(lauf.Ausgabe(), Satz("1", "3.000.000", "100.00 %") + "     3.000.000 /x\n");
}

TEST(SchlechteEingaben, OhneLeserechtZugriffVerweigert) {
    TempOrdner ordner;
    fs::path log = ordner.Datei("geheim.log", "h \"GET /x HTTP/1.0\" 200 5 -\r\n");
    fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::string> vorne;
    if (::geteuid() == 0) {
        // root reads everything: the report runs as a user without the right
        if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "nur root verfügbar und kein setpriv";
        vorne = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        fs::permissions(ordner.Pfad(), fs::perms::all, fs::perm_options::add);  // the folder stays reachable
    } else {
        fs::permissions(log, fs::perms::none);
    }
    Lauf lauf({log.string()}, vorne);
    ASSERT_EQ(lauf.Warten(), 1) << lauf.Fehler();
    EXPECT_EQ(lauf.Ausgabe(), "");
    EXPECT_EQ(lauf.Fehler(), log.string() + ": Dateizugriff verweigert.\n");
}

// One line of 1 GiB (a sparse hole of NUL bytes) whose request stands at its
// very end: the reader streams through it in constant memory and still finds
// the fields after the line's first quote.
TEST(SchlechteEingaben, ZeileVonEinemGigabyte) {
    TempOrdner ordner;
    fs::path log = ordner.Pfad() / "gross.log";
    {
        std::ofstream aus(log, std::ios::binary);
        aus.seekp(std::streamoff{1} << 30);
        aus << "\"GET /ende HTTP/1.0\" 200 4700000000 -\r\nh \"GET /b HTTP/1.0\" 200 2 -\r\n";
    }
    Lauf lauf({log.string()});
    ASSERT_EQ(lauf.Warten(120s), 0) << lauf.Fehler();
    EXPECT_EQ(lauf.Ausgabe(), Satz("2", "4.700.000.002", "100.00 %") + "  4.700.000.000 /ende\n");
    EXPECT_EQ(lauf.Fehler(), "") << "Fortschritt, obwohl kein Terminal";
}

// The same line inside gzip, as 64 members of 16 MiB of NULs and one with the
// request: read to its end, and stopped by Ctrl-C midway.
TEST(SchlechteEingaben, KomprimierteZeileVonEinemGigabyte) {
    const std::optional<std::string> nullen = Komprimiert(Kompression::Gzip, std::string(std::size_t{16} << 20, '\0'));
    if (!nullen) GTEST_SKIP() << "kein gzip in diesem Build";
    TempOrdner ordner;
    fs::path log = ordner.Pfad() / "gross.log.gz";
    {
        std::ofstream aus(log, std::ios::binary);
        for (int i = 0; i < 64; ++i) aus << *nullen;
        aus << *Komprimiert(Kompression::Gzip,
                            "\"GET /ende HTTP/1.0\" 200 4700000000 -\r\nh \"GET /b HTTP/1.0\" 200 2 -\r\n");
    }
    {
        Lauf lauf({log.string()});
        ASSERT_EQ(lauf.Warten(120s), 0) << lauf.Fehler();
        EXPECT_EQ(lauf.Ausgabe(), Satz("2", "4.700.000.002", "100.00 %") + "  4.700.000.000 /ende\n");
        EXPECT_EQ(lauf.Fehler(), "");
    }
    Lauf lauf({log.string()});
    ASSERT_TRUE(lauf.HatOffen(log));
    std::this_thread::sleep_for(200ms);
    lauf.Unterbrechen();
    ASSERT_EQ(lauf.Warten(), 130) << "hängt trotz Strg-C";
    // stopped inside the line, which is dropped
    EXPECT_EQ(lauf.Fehler(), log.string() + ": " + AngehaltenMeldung + "\n");
}

// A list that outgrows the memory the report may have: 200000 entries of 1000
// bytes each (a gzip log of a few hundred KB) under a limit of 96 MB on the
// address space. The report says so in German and writes nothing.
TEST(SchlechteEingaben, ZuWenigArbeitsspeicher) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer braucht selbst mehr Adressraum als die Grenze";
#endif
    if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "kein prlimit";
    std::string tausend;
    for (int i = 0; i < 1000; ++i) tausend += "h \"GET /" + std::string(990, 'a') + " HTTP/1.0\" 200 5 -\n";
    const std::optional<std::string> glied = Komprimiert(Kompression::Gzip, tausend);
    if (!glied) GTEST_SKIP() << "kein gzip in diesem Build";
    TempOrdner ordner;
    fs::path log = ordner.Pfad() / "voll.log.gz";
    {
        std::ofstream aus(log, std::ios::binary);
        for (int i = 0; i < 200; ++i) aus << *glied;
    }
    Lauf lauf({"-g", "0", log.string()}, {"/usr/bin/prlimit", "--as=" + std::to_string(96 << 20)});
    ASSERT_EQ(lauf.Warten(60s), 1) << lauf.Fehler();
    EXPECT_EQ(lauf.Fehler(), "Zu wenig Arbeitsspeicher.\n");
    EXPECT_EQ(lauf.Ausgabe(), "");
}

// ---------------------------------------------------- files that change

// Line i has size i, so a run that lost or doubled a line shows it in the
// total: n lines read in order always sum to n(n+1)/2.
std::string Zeile(std::int64_t i) {
    return "h - - [t] \"GET /z HTTP/1.0\" 200 " + std::to_string(i) + " -\r\n";
}

void Schreiben(const fs::path& log, std::int64_t von, std::int64_t bis) {
    std::ofstream aus(log, std::ios::binary | std::ios::app);
    for (std::int64_t i = von; i <= bis; ++i) aus << Zeile(i);
}

struct Ergebnis {
    std::int64_t anzahl = -1, summe = -1;
};

Ergebnis ErgebnisAus(std::string_view anzahl, std::string_view summe) {
    return {ZahlLesen(PunkteEntfernen(anzahl)), ZahlLesen(PunkteEntfernen(summe))};
}

// The count and the total out of the report's first line.
Ergebnis Zahlen(const std::string& ausgabe) {
    std::istringstream satz(ausgabe.substr(0, ausgabe.find('\n')));
    std::string anzahl, wort, summe;
    satz >> anzahl >> wort >> summe;
    return ErgebnisAus(anzahl, summe);
}

std::int64_t SummeBis(std::int64_t n) { return n * (n + 1) / 2; }

TEST(SchlechteEingaben, DateiWaechstWaehrendDesLesens) {
    TempOrdner ordner;
    fs::path log = ordner.Pfad() / "waechst.log";
    Schreiben(log, 1, 100000);
    Lauf lauf({log.string()});
    std::atomic<bool> fertig{false};
    std::int64_t zuletzt = 100000;
    std::thread anhaengen([&] {
        // one write a line, so the reader sees each line whole or not at all
        int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
        while (!fertig && zuletzt < 400000) {
            std::string z = Zeile(zuletzt + 1);
            if (::write(fd, z.data(), z.size()) != static_cast<ssize_t>(z.size())) break;
            ++zuletzt;
        }
        ::close(fd);
    });
    auto status = lauf.Warten(60s);
    fertig = true;
    anhaengen.join();
    ASSERT_EQ(status, 0) << lauf.Fehler();
    Ergebnis e = Zahlen(lauf.Ausgabe());
    EXPECT_GE(e.anzahl, 100000);
    EXPECT_LE(e.anzahl, zuletzt);
    // the end may fall inside a line still being written (a reader sees a
    // write up to a page's end at first): that is no line yet
    EXPECT_EQ(e.summe, SummeBis(e.anzahl)) << "Zeilen verloren, doppelt oder halb gezählt: " << e.anzahl << " Zeilen";
}

// Lines 1 to 99999 of the log are this long.
const off_t laengeBis99999 = static_cast<off_t>(Zeile(1).size() * 9 + Zeile(10).size() * 90 + Zeile(100).size() * 900 +
                                                 Zeile(1000).size() * 9000 + Zeile(10000).size() * 90000);

void PruefeGeschrumpft(Ergebnis e) {
    EXPECT_GE(e.anzahl, 99999);
    EXPECT_LE(e.anzahl, 300000);
    // a line the cut went through counts as it stands; its size is then
    // whole or 0, since the size field needs the space after it
    EXPECT_TRUE(e.summe == SummeBis(e.anzahl) || e.summe == SummeBis(e.anzahl - 1))
        << e.anzahl << " Zeilen, Summe " << e.summe;
}

void PruefeGeloescht(Ergebnis e) {
    // the open file lives on until the run closes it
    EXPECT_EQ(e.anzahl, 300000);
    EXPECT_EQ(e.summe, SummeBis(300000));
}

struct AenderungFall {
    const char* name;
    void (*aendern)(const fs::path& log);
    void (*pruefen)(Ergebnis e);
};

const AenderungFall aenderungen[] = {
    {"schrumpft", [](const fs::path& log) { ASSERT_EQ(::truncate(log.c_str(), laengeBis99999), 0); }, PruefeGeschrumpft},
    {"geloescht", [](const fs::path& log) { fs::remove(log); }, PruefeGeloescht},
};

// In the run itself the change comes at a line chosen exactly, while the
// read-ahead holds blocks of the file as it was.
TEST(SchlechteEingaben, DateiAendertSichWaehrendDesLaufs) {
    for (const AenderungFall& fall : aenderungen) {
        SCOPED_TRACE(fall.name);
        TempOrdner ordner;
        fs::path log = ordner.Pfad() / "log";
        Schreiben(log, 1, 300000);
        AufzeichnendeSenke anzeige;
        anzeige.beiZaehlern = [&](const Zaehler& z) {
            if (z.Zeilennummer == 50000) fall.aendern(log);
        };
        const std::atomic<bool> abbruch{false};
        const int vorher = OffeneDateien();
        Auswertung(DateiQuelle(log), 1000000, abbruch, anzeige);
        EXPECT_EQ(OffeneDateien(), vorher);
        fall.pruefen(ErgebnisAus(anzeige.kennzahlen[0], anzeige.kennzahlen[1]));
    }
}

// The same through the report, the change made while it holds the file open.
// A machine may read the whole log before the test sees it open; then there
// is nothing to change in between.
TEST(SchlechteEingaben, DateiAendertSichWaehrendDesBerichts) {
    for (const AenderungFall& fall : aenderungen) {
        SCOPED_TRACE(fall.name);
        TempOrdner ordner;
        fs::path log = ordner.Pfad() / "log";
        Schreiben(log, 1, 300000);
        Lauf lauf({log.string()});
        if (!lauf.HatOffen(log)) {
            ASSERT_EQ(lauf.Warten(), 0) << lauf.Fehler();
            std::cout << fall.name << ": der Bericht war fertig, bevor die Datei sich ändern konnte\n";
            continue;
        }
        lauf.Anhalten();
        fall.aendern(log);
        lauf.Fortsetzen();
        ASSERT_EQ(lauf.Warten(60s), 0) << lauf.Fehler();
        fall.pruefen(Zahlen(lauf.Ausgabe()));
    }
}

// ------------------------------------------- endless input and Ctrl-C

// Every thread of the child asleep (a decompressing one too), seen twice a
// little apart, so a thread only waiting for a lock in passing does not count.
bool AlleSchlafen(pid_t pid) {
    for (int mal = 0; mal < 2; ++mal) {
        if (mal > 0) std::this_thread::sleep_for(50ms);
        std::error_code f;
        for (const auto& faden : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", f)) {
            const std::string stat = Inhalt(faden.path() / "stat");
            const std::size_t klammer = stat.rfind(')');
            if (klammer == std::string::npos || stat.substr(klammer + 2, 1) != "S") return false;
        }
        if (f) return false;
    }
    return true;
}

// The child is asleep with nothing left in the pipe: it has taken all that
// was written, worked through it, and waits for more.
bool WartetAufMehr(pid_t pid, int schreibende) {
    for (auto ende = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < ende;) {
        int wartend = 1;
        ::ioctl(schreibende, FIONREAD, &wartend);
        if (wartend == 0 && AlleSchlafen(pid)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(SchlechteEingaben, DevZeroEndetMitStrgC) {
    // one line that never ends: only the calls inside the line let Ctrl-C in
    Lauf lauf({"/dev/zero"});
    ASSERT_TRUE(lauf.HatOffen("/dev/zero"));
    lauf.Unterbrechen();
    ASSERT_EQ(lauf.Warten(), 130) << "hängt trotz Strg-C";
    // the begun line is never counted; the stop may come before the line's
    // first block, or inside the line, which the notice then says
    EXPECT_EQ(lauf.Ausgabe(), Satz("0", "0", "0.00 %"));
    EXPECT_TRUE(lauf.Fehler() == "" || lauf.Fehler() == std::string("/dev/zero: ") + AngehaltenMeldung + "\n")
        << lauf.Fehler();
}

// On a terminal the report shows how far it has read, and clears that line
// before it ends, so that nothing of it stays above the shell's prompt.
TEST(SchlechteEingaben, FortschrittAufDemTerminal) {
    // a log of 100000 bytes, then one line of 8 GiB (a sparse file), read
    // long enough to be shown, against the sum of both sizes
    TempOrdner ordner;
    const fs::path klein = ordner.Datei("klein.log", std::string(99999, 'x') + "\n");
    const fs::path gross = ordner.Pfad() / "gross.log";
    std::ofstream(gross).close();
    ASSERT_EQ(::truncate(gross.c_str(), off_t{8} << 30), 0);
    const struct {
        const char* name;
        std::vector<std::string> argumente;
        std::string gezeigt;  // in the progress line
        std::string ausgabe;  // of what was read when Ctrl-C came: the endless line not counted
    } faelle[] = {
        // a device has no size: the bytes read only
        {"ohneGroesse", {"/dev/zero"}, " MB gelesen, ", Satz("0", "0", "0.00 %")},
        {"zweiLogs", {klein.string(), gross.string()}, " von 8590.0 MB gelesen (", Satz("1", "0", "0.00 %")},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        std::string gezeigt;
        auto lesen = [&](std::chrono::milliseconds frist) {
            pollfd p{terminal, POLLIN, 0};
            char puffer[4096];
            if (::poll(&p, 1, static_cast<int>(frist.count())) <= 0 || !(p.revents & POLLIN)) return false;
            const ssize_t n = ::read(terminal, puffer, sizeof puffer);
            if (n > 0) gezeigt.append(puffer, static_cast<std::size_t>(n));
            return n > 0;
        };
        {
            Lauf lauf(fall.argumente, {}, ::ptsname(terminal));
            // one endless line shows its progress at its end, after Ctrl-C
            for (auto ende = std::chrono::steady_clock::now() + 2s;
                 gezeigt.find(" MB/s") == std::string::npos && std::chrono::steady_clock::now() < ende;)
                lesen(100ms);
            lauf.Unterbrechen();
            ASSERT_EQ(lauf.Warten(), 130);
            while (lesen(200ms)) {
            }
            EXPECT_EQ(lauf.Ausgabe(), fall.ausgabe);
        }
        ::close(terminal);
        EXPECT_NE(gezeigt.find(fall.gezeigt), std::string::npos) << gezeigt;
        ASSERT_GE(gezeigt.size(), 4u);
        EXPECT_EQ(gezeigt.substr(gezeigt.size() - 4), "\r\033[K") << "Fortschritt nicht gelöscht: " << gezeigt;
    }
}

struct RohrFall {
    const char* name;
    bool schreiber;        // someone opens the pipe for writing
    std::string daten;     // what is written
    bool offenLassen;      // the writer stays, silent
    int status;
    std::string ausgabe;
};

TEST(SchlechteEingaben, BenanntesRohr) {
    const std::string zwei = "h \"GET /a HTTP/1.0\" 200 3 -\r\nh \"GET /b HTTP/1.0\" 200 2000000 -\r\n";
    const std::string gzip = Komprimiert(Kompression::Gzip, zwei).value_or("");
    ASSERT_FALSE(gzip.empty());
    const RohrFall faelle[] = {
        // waits for a writer as a reader of a pipe does, until Ctrl-C
        {"ohneSchreiber", false, "", false, 130, Satz("0", "0", "0.00 %")},
        {"schreiberSchweigt", true, zwei, true, 130, Satz("2", "2.000.003", "100.00 %") + "     2.000.000 /b\n"},
        {"schreiberKommtSpaet", true, zwei, false, 0, Satz("2", "2.000.003", "100.00 %") + "     2.000.000 /b\n"},
        // compressed: the lines of a stream whose end has not come yet are
        // counted, and Ctrl-C still reaches the silent writer
        {"gzipSchreiberSchweigt", true, gzip.substr(0, gzip.size() - 8), true, 130,
         Satz("2", "2.000.003", "100.00 %") + "     2.000.000 /b\n"},
        {"gzipSchreiberKommtSpaet", true, gzip, false, 0, Satz("2", "2.000.003", "100.00 %") + "     2.000.000 /b\n"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TempOrdner ordner;
        fs::path rohr = ordner.Pfad() / "rohr";
        ASSERT_EQ(::mkfifo(rohr.c_str(), 0600), 0);
        Lauf lauf({rohr.string()});
        ASSERT_TRUE(lauf.HatOffen(rohr));
        int fd = -1;
        if (fall.schreiber) {
            fd = ::open(rohr.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, fall.daten.data(), fall.daten.size()), static_cast<ssize_t>(fall.daten.size()));
            if (!fall.offenLassen) ::close(fd);
        }
        if (fall.status == 130) {
            if (fd >= 0) {
                ASSERT_TRUE(WartetAufMehr(lauf.Pid(), fd));
            }
            lauf.Unterbrechen();
        }
        EXPECT_EQ(lauf.Warten(), fall.status) << "hängt";
        if (fd >= 0 && fall.offenLassen) ::close(fd);
        EXPECT_EQ(lauf.Ausgabe(), fall.ausgabe);
        EXPECT_EQ(lauf.Fehler(), "");
    }
}

}  // namespace
