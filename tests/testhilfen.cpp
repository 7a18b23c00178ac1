/*
 * Support for the tests: a temporary directory that removes itself, a display that records its
 * calls, a runner for the report program, and a count of open descriptors. The runner sends the
 * program's output into files in such a directory and reads them back before the directory goes
 * away.
 */
#include "testhilfen.h"

#include "sortierteliste.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

TempOrdner::TempOrdner() {
    std::random_device zufall;
    pfad_ = std::filesystem::temp_directory_path() / ("netzkamm-test-" + std::to_string(zufall()));
    std::filesystem::create_directories(pfad_);
}

TempOrdner::~TempOrdner() {
    std::error_code egal;
    // Gives the owner full rights back first, since a directory a test has locked could not be
    // emptied. Both calls take an error_code, so the destructor does not throw on a failure.
    std::filesystem::permissions(pfad_, std::filesystem::perms::owner_all, egal);
    std::filesystem::remove_all(pfad_, egal);
}

std::filesystem::path TempOrdner::Datei(const std::string& name, std::string_view inhalt) const {
    std::filesystem::path datei = pfad_ / name;
    // The stream is a temporary and closes at the end of this statement, so the content is written
    // out before the path is returned.
    std::ofstream(datei, std::ios::binary).write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
    return datei;
}

void AufzeichnendeAnzeige::FensterZeigen() { aufrufe.push_back("Zeigen"); }
void AufzeichnendeAnzeige::ListeLeeren() {
    aufrufe.push_back("Leeren");
    liste.clear();
}
std::string AufzeichnendeAnzeige::GrenzwertText() {
    aufrufe.push_back("Grenzwert");
    return grenzwert;
}
void AufzeichnendeAnzeige::KennzahlSetzen(Kennzahl welche, std::string_view text) {
    kennzahlen[static_cast<int>(welche)] = text;
    aufrufe.push_back("Kennzahl " + std::to_string(static_cast<int>(welche)) + " " + std::string(text));
}
void AufzeichnendeAnzeige::EintragHinzufuegen(std::string_view eintrag) {
    // kept in the list's order, as the window keeps it
    liste.emplace(std::upper_bound(liste.begin(), liste.end(), eintrag, EintragKleiner), eintrag);
    aufrufe.push_back("Eintrag " + std::string(eintrag));
}
void AufzeichnendeAnzeige::EreignisseVerarbeiten() {
    ++ereignisse;
    aufrufe.push_back("Ereignisse");
    // Runs after counting and recording, so the callback sees the number of the current call,
    // starting from the counter's first increment.
    if (beiEreignissen) beiEreignissen(ereignisse);
}
void AufzeichnendeAnzeige::FertigMelden() { aufrufe.push_back("Fertig"); }

namespace {
std::string Lesen(const std::filesystem::path& datei) {
    std::ifstream ein(datei, std::ios::binary);
    std::ostringstream inhalt;
    inhalt << ein.rdbuf();
    return inhalt.str();
}
}  // namespace

Programmlauf BerichtAusfuehren(const std::vector<std::string>& argumente, const std::string& ausgabeNach) {
    TempOrdner ordner;
    // Standard output is read back only when it goes to the file made here; with a target given by
    // the caller, ausgabe is left untouched.
    const std::string aus = ausgabeNach.empty() ? (ordner.Pfad() / "stdout").string() : ausgabeNach;
    const std::string fehler = (ordner.Pfad() / "stderr").string();

    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&aktionen, 1, aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&aktionen, 2, fehler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> alle{BERICHT_PROGRAMM};
    alle.insert(alle.end(), argumente.begin(), argumente.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of alle, so alle has to be complete before this loop;
    // growing it later could move them.
    for (std::string& a : alle) argv.push_back(a.data());
    argv.push_back(nullptr);

    Programmlauf lauf;
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // An exit code is passed on as it is, a death by signal becomes 128 plus its number, as in
        // a shell: signal 9 gives 137. If the spawn fails, status keeps its initial value.
        lauf.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&aktionen);
    if (ausgabeNach.empty()) lauf.ausgabe = Lesen(aus);
    lauf.fehler = Lesen(fehler);
    return lauf;
}

std::string Zeilen(const std::vector<std::string>& zeilen) {
    std::string text;
    for (const std::string& z : zeilen) text += "[" + z + "]\n";
    return text;
}

// The iterator's own descriptor on the directory is counted too, so compare two results of this
// function rather than reading one as an exact number.
int OffeneDateien() {
    int anzahl = 0;
    for ([[maybe_unused]] auto& eintrag : std::filesystem::directory_iterator("/proc/self/fd")) ++anzahl;
    return anzahl;
}
