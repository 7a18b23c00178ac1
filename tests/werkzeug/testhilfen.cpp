/*
 * Gives the tests their surroundings: temporary folders, log lines, a named pipe, a sink that
 * records what it is told, and a way to run the report program as a child process. The child's
 * output goes to files in a temporary folder and is read back only after the child has ended, so
 * no full pipe can stall it. Running the child and counting open handles are written once for
 * Windows and once for POSIX; the named pipe exists on POSIX alone.
 */
#include "testhilfen.h"

#include "plattform.h"
#include "sortierteliste.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#ifndef _WIN32
// POSIX leaves this declaration to the program; posix_spawn below passes it on, so the child gets
// the test's environment.
extern char** environ;
#endif

TempOrdner::TempOrdner() {
    std::random_device zufall;
    pfad_ = std::filesystem::temp_directory_path() / ("netzkamm-test-" + std::to_string(zufall()));
    std::filesystem::create_directories(pfad_);
}

TempOrdner::~TempOrdner() {
    std::error_code egal;
    // A test may have taken away rights to the folder, and without them it could not be emptied.
    // Errors go into egal, as a destructor must not throw.
    std::filesystem::permissions(pfad_, std::filesystem::perms::owner_all, egal);
    std::filesystem::remove_all(pfad_, egal);
}

std::filesystem::path TempOrdner::Datei(const std::string& name, std::string_view inhalt) const {
    std::filesystem::path datei = pfad_ / name;
    // Binary, so that CR, LF and Ctrl-Z reach the disk as given. The unnamed stream closes at the
    // end of this statement, so the file is complete when its path is returned.
    std::ofstream(datei, std::ios::binary).write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
    return datei;
}

std::string Logzeile(std::int64_t groesse, std::string_view adresse) {
    return "10.0.0.1 - - [15/Dec/2026:10:00:00 +0100] \"GET " + std::string(adresse) + " HTTP/1.1\" 200 " +
           std::to_string(groesse) + " \"-\" \"Wget/1.21\"\r\n";
}

#ifndef _WIN32
Rohr::Rohr(std::filesystem::path pfad) : pfad_(std::move(pfad)) {
    if (::mkfifo(pfad_.c_str(), 0600) != 0) throw std::system_error(errno, std::generic_category(), "mkfifo");
    // read and write: opening does not wait for a reader, and the reader sees
    // no end while this end is open
    schreiber_ = ::open(pfad_.c_str(), O_RDWR | O_NONBLOCK);
    if (schreiber_ < 0) throw std::system_error(errno, std::generic_category(), "open");
}

Rohr::~Rohr() { Schliessen(); }

void Rohr::Schreiben(std::string_view text) {
    // The pipe is non-blocking: text that does not fit into its free room throws here instead of
    // hanging the test.
    if (::write(schreiber_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::system_error(errno, std::generic_category(), "write");
}

void Rohr::Schliessen() {
    if (schreiber_ >= 0) ::close(schreiber_);
    // Marks the end as closed, so the destructor may call this again after a test has done so.
    schreiber_ = -1;
}
#endif

void AufzeichnendeSenke::Aufnehmen(const Download& download) {
    Eintrag eintrag{download.Groesse, std::string(download.Adresse), std::string(download.Client)};
    auto ansicht = [](const Eintrag& e) { return Download{e.groesse, e.adresse, e.client}; };
    // kept in the list's order, as the window keeps it
    const auto stelle = std::upper_bound(eintraege.begin(), eintraege.end(), eintrag, [&](const Eintrag& a, const Eintrag& b) {
        return EintragKleiner(ansicht(a), ansicht(b));
    });
    // upper_bound puts an equal entry behind its twins: a new 7 among 5, 7, 7 lands at index 3.
    // From here on eintrag is moved from, so the text below is built from download.
    eintraege.insert(stelle, std::move(eintrag));
    aufrufe.push_back("Eintrag " + EintragText(download.Groesse, download.Adresse));
}

void AufzeichnendeSenke::ZaehlerGeaendert(const Zaehler& zaehler) {
    const auto texte = KennzahlTexte(zaehler);
    for (std::size_t i = 0; i < texte.size(); ++i) kennzahlen[i] = texte[i];
    aufrufe.push_back("Zaehler " + texte[0] + " " + texte[1] + " " + texte[2]);
    // Called last, so a callback that looks at kennzahlen or aufrufe finds this change already
    // there.
    if (beiZaehlern) beiZaehlern(zaehler);
}

std::vector<std::string> AufzeichnendeSenke::Liste() const {
    std::vector<std::string> liste;
    for (const Eintrag& e : eintraege) liste.push_back(EintragText(e.groesse, e.adresse));
    return liste;
}


namespace {
// A file that cannot be opened gives an empty string, not an error.
std::string Lesen(const std::filesystem::path& datei) {
    std::ifstream ein(datei, std::ios::binary);
    std::ostringstream inhalt;
    inhalt << ein.rdbuf();
    return inhalt.str();
}
}  // namespace

#ifdef _WIN32

namespace {
// One argument as the C runtime of the child splits it again.
std::wstring Gequotet(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t rueckstriche = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++rueckstriche;
        } else {
            // Backslashes count only before a quote: the run already copied is doubled, and one
            // more escapes the quote. So a\"b becomes a\\\"b, which the child reads as one
            // backslash and a quote.
            if (c == L'"') text.append(rueckstriche + 1, L'\\');
            rueckstriche = 0;
        }
        text.push_back(c);
    }
    text.append(rueckstriche, L'\\');
    return text + L"\"";
}

HANDLE Vererbbar(const std::string& pfad, DWORD zugriff, DWORD anlegen) {
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(Breit(pfad).c_str(), zugriff, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, anlegen,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

Programmlauf BerichtAusfuehren(const std::vector<std::string>& argumente, const std::string& ausgabeNach) {
    TempOrdner ordner;
    const std::string aus = ausgabeNach.empty() ? (ordner.Pfad() / "stdout").string() : ausgabeNach;
    const std::string fehler = (ordner.Pfad() / "stderr").string();

    // CreateProcessW gets no separate program name below, so the program has to be the first
    // quoted word of the command line.
    std::wstring befehl = Gequotet(Breit(BERICHT_PROGRAMM));
    for (const std::string& a : argumente) befehl += L" " + Gequotet(Breit(a));

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = Vererbbar("NUL", GENERIC_READ, OPEN_EXISTING);
    const bool rohr = ausgabeNach == GeschlossenesRohr;
    if (rohr) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE lesen = nullptr;
        CreatePipe(&lesen, &start.hStdOutput, &sa, 0);
        // Closed before the child starts, so that nobody holds the reading end and the child's
        // writes fail.
        CloseHandle(lesen);
    } else {
        start.hStdOutput = Vererbbar(aus, GENERIC_WRITE, CREATE_ALWAYS);
    }
    start.hStdError = Vererbbar(fehler, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION prozess{};
    Programmlauf lauf;
    // The command line is passed as a writable buffer because CreateProcessW may change it. If the
    // start fails, status stays -1.
    if (CreateProcessW(nullptr, befehl.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &prozess)) {
        WaitForSingleObject(prozess.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(prozess.hProcess, &code);
        lauf.status = static_cast<int>(code);
        CloseHandle(prozess.hProcess);
        CloseHandle(prozess.hThread);
    }
    for (HANDLE h : {start.hStdInput, start.hStdOutput, start.hStdError}) CloseHandle(h);
    if (ausgabeNach.empty() && !rohr) lauf.ausgabe = Lesen(aus);
    lauf.fehler = Lesen(fehler);
    return lauf;
}

#else

Programmlauf BerichtAusfuehren(const std::vector<std::string>& argumente, const std::string& ausgabeNach) {
    TempOrdner ordner;
    const std::string aus = ausgabeNach.empty() ? (ordner.Pfad() / "stdout").string() : ausgabeNach;
    const std::string fehler = (ordner.Pfad() / "stderr").string();

    // These actions are carried out in the child before the program runs; the test's own streams
    // stay as they are.
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
    // a pipe whose reader has gone: the report, which ignores SIGPIPE as
    // the test does meanwhile, meets a failed write
    const bool rohr = ausgabeNach == GeschlossenesRohr;
    int rohrEnden[2] = {-1, -1};
    struct sigaction vorher{};
    if (rohr && ::pipe(rohrEnden) == 0) {
        ::close(rohrEnden[0]);
        // The child inherits the ignored SIGPIPE along with this descriptor, so writing gives it
        // an error instead of ending it.
        posix_spawn_file_actions_adddup2(&aktionen, rohrEnden[1], 1);
        struct sigaction ignorieren{};
        ignorieren.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignorieren, &vorher);
    } else {
        posix_spawn_file_actions_addopen(&aktionen, 1, aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&aktionen, 2, fehler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> alle{BERICHT_PROGRAMM};
    alle.insert(alle.end(), argumente.begin(), argumente.end());
    std::vector<char*> argv;
    // argv points into the strings of alle, which must therefore be complete by now and stay
    // unchanged until the spawn. The null pointer added next ends the list.
    for (std::string& a : alle) argv.push_back(a.data());
    argv.push_back(nullptr);

    Programmlauf lauf;
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // An exit code is taken as it is, while a signal is added to 128 as shells do: a child
        // killed by signal 11 gives 139.
        lauf.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&aktionen);
    // The pipe's writing end is set only if the pipe was made, and only then was the SIGPIPE
    // handling replaced and needs restoring.
    if (rohr && rohrEnden[1] >= 0) {
        ::close(rohrEnden[1]);
        ::sigaction(SIGPIPE, &vorher, nullptr);
    }
    // Output sent to a place of the caller's choice is not read back; ausgabe then stays empty.
    if (ausgabeNach.empty()) lauf.ausgabe = Lesen(aus);
    lauf.fehler = Lesen(fehler);
    return lauf;
}

#endif

std::string Zeilen(const std::vector<std::string>& zeilen) {
    std::string text;
    // The brackets make empty lines and spaces at the edges visible: "a" and "" give [a] and [] on
    // lines of their own.
    for (const std::string& z : zeilen) text += "[" + z + "]\n";
    return text;
}

// Fit for comparing before and after, not as an absolute number: Windows counts handles of every
// kind, and on Linux the descriptor used to list the folder is counted as well.
int OffeneDateien() {
#ifdef _WIN32
    DWORD anzahl = 0;
    GetProcessHandleCount(GetCurrentProcess(), &anzahl);
    return static_cast<int>(anzahl);
#else
    int anzahl = 0;
    for ([[maybe_unused]] auto& eintrag : std::filesystem::directory_iterator("/proc/self/fd")) ++anzahl;
    return anzahl;
#endif
}
