// The Windows window's tests. The first part starts netzkamm-auswertung.exe
// as a user would and works its window from outside: reads the controls,
// types, answers the open dialog and the boxes, closes it, and compares what
// it shows with the console report on the same logs. The rest creates the
// window in this process, for what needs the list at hand.
//
// NETZKAMM_TESTLOGS names a folder holding mklog-1000000.log, a log of a
// million lines from tools/mklog.py (tools/windows.sh makes it); the tests
// that need it are skipped without it.

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
#include <shlobj.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hauptfenster.h"
#include "komprimieren.h"
#include "steuerelemente.h"
#include "testhilfen.h"
#include "windowshilfen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path Daten = TESTDATEN;

std::wstring Text(HWND fenster) {
    wchar_t text[1024]{};
    SendMessageW(fenster, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring Klassenname(HWND fenster) {
    wchar_t name[64]{};
    GetClassNameW(fenster, name, 64);
    return name;
}

bool Klasse(HWND fenster, const wchar_t* name) { return _wcsicmp(Klassenname(fenster).c_str(), name) == 0; }

RECT ImFenster(HWND element, HWND fenster) {
    RECT r;
    GetWindowRect(element, &r);
    MapWindowRect(nullptr, fenster, &r);
    return r;
}

std::string Utf8(const fs::path& pfad) {
    const std::u8string text = pfad.u8string();
    return {text.begin(), text.end()};
}

HWND Warten(const std::function<HWND()>& suchen, std::chrono::milliseconds hoechstens = 10s) {
    for (auto ende = std::chrono::steady_clock::now() + hoechstens; std::chrono::steady_clock::now() < ende;) {
        if (HWND gefunden = suchen()) return gefunden;
        std::this_thread::sleep_for(5ms);
    }
    return nullptr;
}

// A visible top-level window of the thread with this class and, if given, title.
HWND ThreadFenster(DWORD thread, const wchar_t* klasse, const std::wstring* titel = nullptr) {
    for (HWND fenster = nullptr; (fenster = FindWindowExW(nullptr, fenster, klasse, nullptr)) != nullptr;) {
        if (GetWindowThreadProcessId(fenster, nullptr) != thread || !IsWindowVisible(fenster)) continue;
        if (titel == nullptr || Text(fenster) == *titel) return fenster;
    }
    return nullptr;
}

struct Box {
    std::vector<std::wstring> texte;
    int knoepfe = 0;
    bool symbol = false;
};

HWND BoxFinden(DWORD thread, const std::wstring& titel, std::chrono::milliseconds warten) {
    return Warten([&] { return ThreadFenster(thread, L"#32770", &titel); }, warten);
}

Box BoxLesen(HWND box) {
    Box gelesen;
    for (HWND kind = GetWindow(box, GW_CHILD); kind != nullptr; kind = GetWindow(kind, GW_HWNDNEXT)) {
        const auto stil = static_cast<DWORD>(GetWindowLongPtrW(kind, GWL_STYLE));
        if (Klasse(kind, L"Button") && IsWindowVisible(kind)) ++gelesen.knoepfe;
        if (!Klasse(kind, L"Static")) continue;
        if ((stil & SS_TYPEMASK) == SS_ICON)
            gelesen.symbol = gelesen.symbol || (IsWindowVisible(kind) && SendMessageW(kind, STM_GETICON, 0, 0) != 0);
        else if (!Text(kind).empty())
            gelesen.texte.push_back(Text(kind));
    }
    return gelesen;
}

void Bestaetigen(HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }

// Waits on its own thread for a box of this title on the given thread, reads
// it and presses OK: for a box shown in this process, whose loop runs here.
class Boxleser {
public:
    Boxleser(std::wstring titel, DWORD thread = GetCurrentThreadId(), std::chrono::milliseconds warten = 10s)
        : faden_([this, titel = std::move(titel), thread, warten] {
              HWND box = BoxFinden(thread, titel, warten);
              if (box == nullptr) return;
              box_ = BoxLesen(box);
              gesehen_ = true;
              Bestaetigen(box);
          }) {}
    ~Boxleser() { faden_.join(); }
    const Box& Gelesen() {
        faden_.join();
        faden_ = std::thread([] {});
        return box_;
    }
    bool Gesehen() const { return gesehen_; }

private:
    Box box_;
    std::atomic<bool> gesehen_{false};
    std::thread faden_;
};

// The program under test: the build's, or the installed one named in
// NETZKAMM_AUSWERTUNG.
std::wstring Programm() {
    if (const wchar_t* pfad = _wgetenv(L"NETZKAMM_AUSWERTUNG")) return pfad;
    return Breit(AUSWERTUNG_PROGRAMM);
}

// The million-line log, if tools/windows.sh made one.
std::optional<fs::path> MillionenLog() {
    const wchar_t* ordner = _wgetenv(L"NETZKAMM_TESTLOGS");
    if (ordner == nullptr) return std::nullopt;
    const fs::path log = fs::path(ordner) / "mklog-1000000.log";
    if (!fs::exists(log)) return std::nullopt;
    return log;
}

// netzkamm-auswertung.exe running on these logs, its window found by the title.
class Fensterprogramm {
public:
    explicit Fensterprogramm(const std::vector<fs::path>& logs = {}) {
        std::wstring befehl = L"\"" + Programm() + L"\"";
        for (const fs::path& log : logs) befehl += L" \"" + log.wstring() + L"\"";
        STARTUPINFOW start{};
        start.cb = sizeof start;
        if (!CreateProcessW(nullptr, befehl.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &prozess_))
            return;
        fenster_ = Warten(
            [this] {
                HWND gefunden = ThreadFenster(prozess_.dwThreadId, Fenster::Klasse);
                return gefunden != nullptr && Text(gefunden) == Fenster::Titel ? gefunden : nullptr;
            },
            30s);
    }
    ~Fensterprogramm() {
        if (prozess_.hProcess == nullptr) return;
        if (WaitForSingleObject(prozess_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(prozess_.hProcess, 1);
        CloseHandle(prozess_.hProcess);
        CloseHandle(prozess_.hThread);
    }
    Fensterprogramm(const Fensterprogramm&) = delete;
    Fensterprogramm& operator=(const Fensterprogramm&) = delete;

    HWND Fenster() const { return fenster_; }
    HWND Element(Fenster::Kennung kennung) const { return GetDlgItem(fenster_, kennung); }
    DWORD Thread() const { return prozess_.dwThreadId; }
    // The exit status once it ended within the time, else -1.
    int Ende(std::chrono::milliseconds warten) const {
        if (WaitForSingleObject(prozess_.hProcess, static_cast<DWORD>(warten.count())) != WAIT_OBJECT_0) return -1;
        DWORD status = 0;
        GetExitCodeProcess(prozess_.hProcess, &status);
        return static_cast<int>(status);
    }
    HWND Box(const std::wstring& titel, std::chrono::milliseconds warten = 60s) const {
        return BoxFinden(Thread(), titel, warten);
    }

private:
    PROCESS_INFORMATION prozess_{};
    HWND fenster_ = nullptr;
};

// The figures with their captions, as the report's first line reads them.
std::string Kennzahlsatz(HWND fenster) {
    std::wstring satz;
    for (auto kennung : {Fenster::AnzeigeZeilenNummer, Fenster::Label2, Fenster::AnzeigeBytesGesamt, Fenster::Label3,
                         Fenster::Prozent, Fenster::Label4})
        satz += (satz.empty() ? L"" : L" ") + Text(GetDlgItem(fenster, kennung));
    return Schmal(satz);
}

std::size_t Zeilenzahl(HWND fenster) {
    return static_cast<std::size_t>(SendMessageW(GetDlgItem(fenster, Fenster::Liste), LVM_GETITEMCOUNT, 0, 0));
}

// What the console report says of this log: its figures sentence and how many
// entries it lists.
std::pair<std::string, std::size_t> Bericht(const fs::path& log, const std::string& grenzwert = "1000000") {
    const Programmlauf lauf = BerichtAusfuehren({Utf8(log), grenzwert});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    std::istringstream zeilen(lauf.ausgabe);
    std::string satz, zeile;
    std::getline(zeilen, satz);
    std::size_t eintraege = 0;
    while (std::getline(zeilen, zeile)) ++eintraege;
    return {satz, eintraege};
}

void WieDerBericht(HWND fenster, const fs::path& vergleich, const std::string& grenzwert = "1000000") {
    const auto [satz, eintraege] = Bericht(vergleich, grenzwert);
    EXPECT_EQ(Kennzahlsatz(fenster), satz);
    EXPECT_EQ(Zeilenzahl(fenster), eintraege);
}

std::string Dateiinhalt(const fs::path& datei) {
    std::ifstream ein(datei, std::ios::binary);
    return {std::istreambuf_iterator<char>(ein), {}};
}

// ---- the program, from outside

class Programmfenster : public testing::Test {
protected:
    // started on a log with umlauts in its name, as from a file manager: the
    // window comes up the same, and the run's box is confirmed
    static void SetUpTestSuite() {
        ordner_ = new TempOrdner;
        lauf_ = new Fensterprogramm({ordner_->Datei("gr\xc3\xb6\xc3\x9f" "e.log", Beispiellog(100))});
        if (HWND box = lauf_->Box(L"Info")) Bestaetigen(box);
    }
    static void TearDownTestSuite() {
        delete lauf_;
        lauf_ = nullptr;
        delete ordner_;
        ordner_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(lauf_->Fenster(), nullptr) << "kein Fenster „Netzkamm Logdateiauswertung“"; }

    static TempOrdner* ordner_;
    static Fensterprogramm* lauf_;
};
TempOrdner* Programmfenster::ordner_ = nullptr;
Fensterprogramm* Programmfenster::lauf_ = nullptr;

TEST_F(Programmfenster, FensterHatPlatzUndGroesse) {
    HWND fenster = lauf_->Fenster();
    ASSERT_EQ(GetDpiForWindow(fenster), 96u) << "die Tabelle gilt für 96 dpi";
    RECT aussen, innen;
    GetWindowRect(fenster, &aussen);
    GetClientRect(fenster, &innen);
    EXPECT_EQ(aussen.left, Fenster::Links);
    EXPECT_EQ(aussen.top, Fenster::Oben);
    EXPECT_EQ(innen.right, Fenster::Breite);
    EXPECT_EQ(innen.bottom, Fenster::Hoehe);
    const auto stil = static_cast<DWORD>(GetWindowLongPtrW(fenster, GWL_STYLE));
    EXPECT_EQ(stil & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u) << "feste Größe";
}

TEST_F(Programmfenster, SteuerelementeWieInDerTabelle) {
    HWND fenster = lauf_->Fenster();
    for (const auto& s : Fenster::Steuerelemente) {
        SCOPED_TRACE(s.name);
        HWND element = GetDlgItem(fenster, s.kennung);
        ASSERT_NE(element, nullptr);
        EXPECT_TRUE(Klasse(element, s.klasse)) << Schmal(Klassenname(element));
        const RECT r = ImFenster(element, fenster);
        EXPECT_EQ(r.left, s.x);
        EXPECT_EQ(r.top, s.y);
        EXPECT_EQ(r.right - r.left, s.breite);
        EXPECT_EQ(r.bottom - r.top, s.hoehe);
        EXPECT_TRUE(IsWindowVisible(element));
    }
}

TEST_F(Programmfenster, Beschriftungen) {
    HWND fenster = lauf_->Fenster();
    const std::pair<Fenster::Kennung, const wchar_t*> erwartet[] = {
        {Fenster::Grenzwert, L"1000000"},
        {Fenster::Button1, L"Logdatei \u00f6ffnen"},
        {Fenster::Label1, L"Dateigrenzgr\u00f6\u00dfe (Byte):"},
        {Fenster::Label2, L"WWW-Anfragen,"},
        {Fenster::Label3, L"Byte Gesamtdownload,"},
        {Fenster::Label4, L"\u00fcber Dateigrenzgr\u00f6\u00dfe."},
        {Fenster::Label6, L"https://netzkamm.example.org/"},
        {Fenster::Label5, L"Alle genannten Produktnamen sind Marken ihrer jeweiligen Inhaber."},
    };
    for (const auto& [kennung, text] : erwartet) {
        SCOPED_TRACE(kennung);
        EXPECT_EQ(Text(GetDlgItem(fenster, kennung)), text);
    }
    EXPECT_EQ(Text(fenster), Fenster::Titel);
}

TEST_F(Programmfenster, TabGehtVonKnopfZuFeldZuListe) {
    HWND fenster = lauf_->Fenster();
    SetForegroundWindow(fenster);
    const Fenster::Kennung reihe[] = {Fenster::Button1, Fenster::Grenzwert, Fenster::Liste, Fenster::Button1};
    auto fokus = [] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(lauf_->Thread(), &info) ? info.hwndFocus : nullptr;
    };
    ASSERT_EQ(Warten(fokus), GetDlgItem(fenster, reihe[0]));
    for (std::size_t i = 1; i < std::size(reihe); ++i) {
        SCOPED_TRACE(i);
        HWND von = fokus();
        PostMessageW(von, WM_KEYDOWN, VK_TAB, 0);
        PostMessageW(von, WM_KEYUP, VK_TAB, 0xC0000000);
        HWND ziel = GetDlgItem(fenster, reihe[i]);
        EXPECT_EQ(Warten([&] { return fokus() == ziel ? ziel : nullptr; }), ziel);
    }
}

TEST(Programmstart, OhneLogLeerUndSchliessenBeendet) {
    Fensterprogramm lauf;
    ASSERT_NE(lauf.Fenster(), nullptr);
    EXPECT_EQ(Kennzahlsatz(lauf.Fenster()), "0 WWW-Anfragen, 0 Byte Gesamtdownload, 0,00 % über Dateigrenzgröße.");
    EXPECT_EQ(Zeilenzahl(lauf.Fenster()), 0u);
    PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
    EXPECT_EQ(lauf.Ende(20s), 0);
}

// A log that cannot be opened: the error box, and the program goes on.
TEST(Programmstart, FehlendeDateiInDerFehlerbox) {
    TempOrdner ordner;
    Fensterprogramm lauf({ordner.Pfad() / "fehlt.log"});
    ASSERT_NE(lauf.Fenster(), nullptr);
    HWND box = lauf.Box(Programmtitel(Programm()));
    ASSERT_NE(box, nullptr) << "keine Fehlerbox";
    const Box gelesen = BoxLesen(box);
    EXPECT_EQ(gelesen.texte, std::vector<std::wstring>{L"Datei nicht gefunden."});
    EXPECT_TRUE(gelesen.symbol);
    EXPECT_EQ(gelesen.knoepfe, 1);
    Bestaetigen(box);
    EXPECT_EQ(lauf.Ende(500ms), -1) << "das Programm geht weiter";
    EXPECT_TRUE(IsWindowVisible(lauf.Fenster()));
    EXPECT_EQ(Kennzahlsatz(lauf.Fenster()), "0 WWW-Anfragen, 0 Byte Gesamtdownload, 0,00 % über Dateigrenzgröße.");
    PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
    EXPECT_EQ(lauf.Ende(20s), 0);
}

// Runs the program on logs named on its command line, confirms "Fertig!" and
// compares figures and list with the report on a log of the same lines.
void BefehlszeileWieBericht(const std::vector<fs::path>& logs, const fs::path& vergleich) {
    Fensterprogramm lauf(logs);
    ASSERT_NE(lauf.Fenster(), nullptr);
    HWND box = lauf.Box(L"Info");
    ASSERT_NE(box, nullptr) << "kein „Fertig!“";
    EXPECT_EQ(BoxLesen(box).texte, std::vector<std::wstring>{L"Fertig!"});
    Bestaetigen(box);
    WieDerBericht(lauf.Fenster(), vergleich);
    PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
    EXPECT_EQ(lauf.Ende(20s), 0);
}

TEST(Befehlszeile, LogsWieDerBericht) {
    TempOrdner ordner;
    const std::string teil1 = Beispiellog(1500), teil2 = Beispiellog(700), teil3 = Dateiinhalt(Daten / "klein.log");
    const fs::path umlaute = ordner.Datei("gr\xc3\xb6\xc3\x9f" "e.log", Beispiellog(3000));
    const fs::path gzip = ordner.Datei("zugriff.log.gz", Komprimiert(Kompression::Gzip, Beispiellog(3000)).value());
    // a rotated week: the newest plain, an older one compressed
    const std::vector<fs::path> rotiert = {
        ordner.Datei("zugriff.log", teil1), ordner.Datei("zugriff.log.1", teil2),
        ordner.Datei("zugriff.log.2.gz", Komprimiert(Kompression::Gzip, teil3).value())};
    const fs::path zusammen = ordner.Datei("zusammen.log", teil1 + teil2 + teil3);
    struct Fall {
        const char* name;
        std::vector<fs::path> logs;
        fs::path vergleich;
    };
    const Fall faelle[] = {
        {"Umlaute im Namen", {umlaute}, umlaute},
        {"gzip", {gzip}, gzip},
        {"rotierte Logs", rotiert, zusammen},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        BefehlszeileWieBericht(fall.logs, fall.vergleich);
    }
}

TEST(Befehlszeile, MillionZeilenWieDerBericht) {
    const auto log = MillionenLog();
    if (!log) GTEST_SKIP() << "NETZKAMM_TESTLOGS ohne mklog-1000000.log";
    BefehlszeileWieBericht({*log}, *log);
}

// A time range on the command line: only its lines count; a wrong ZEIT is
// said in the error box, and the program goes on without a run.
TEST(Befehlszeile, Zeitraum) {
    {
        Fensterprogramm lauf({"--von", "2026-12-15T10:00:02", Daten / "fenster_kurz.log", "--bis=2026-12-15 10:00:03"});
        ASSERT_NE(lauf.Fenster(), nullptr);
        HWND box = lauf.Box(L"Info");
        ASSERT_NE(box, nullptr) << "kein „Fertig!“";
        Bestaetigen(box);
        EXPECT_EQ(Kennzahlsatz(lauf.Fenster()),
                  "2 WWW-Anfragen, 26.000.001 Byte Gesamtdownload, 100.00 % \xc3\xbc" "ber Dateigrenzgr\xc3\xb6\xc3\x9f" "e.");
        EXPECT_EQ(Zeilenzahl(lauf.Fenster()), 2u);
        PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
        EXPECT_EQ(lauf.Ende(20s), 0);
    }
    Fensterprogramm lauf({Daten / "fenster_kurz.log", "--bis", "morgen"});
    ASSERT_NE(lauf.Fenster(), nullptr);
    HWND box = lauf.Box(Programmtitel(Programm()));
    ASSERT_NE(box, nullptr) << "keine Fehlerbox";
    EXPECT_EQ(BoxLesen(box).texte, std::vector<std::wstring>{L"Ung\u00fcltige Zeitangabe \u201emorgen\u201c."});
    Bestaetigen(box);
    EXPECT_EQ(lauf.Box(L"Info", 500ms), nullptr) << "ein Lauf trotz falscher Zeitangabe";
    EXPECT_EQ(Zeilenzahl(lauf.Fenster()), 0u);
    PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
    EXPECT_EQ(lauf.Ende(20s), 0);
}

// The first Edit in the dialog: its file name.
HWND Dateinamenfeld(HWND dialog) {
    HWND gefunden = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND kind, LPARAM daten) {
            if (!Klasse(kind, L"Edit") || !IsWindowVisible(kind)) return TRUE;
            *reinterpret_cast<HWND*>(daten) = kind;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&gefunden));
    return gefunden;
}

// As a user does it: a name into the open dialog's field, then Enter.
void Eingeben(HWND dialog, const std::wstring& name) {
    HWND feld = Dateinamenfeld(dialog);
    ASSERT_NE(feld, nullptr) << "kein Namensfeld im Dialog";
    SendMessageW(feld, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    PostMessageW(feld, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(feld, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

HWND DialogOeffnen(const Fensterprogramm& lauf) {
    PostMessageW(lauf.Element(Fenster::Button1), BM_CLICK, 0, 0);
    return Warten([&] { return ThreadFenster(lauf.Thread(), L"#32770"); });
}

void GrenzwertTippen(const Fensterprogramm& lauf, const wchar_t* grenzwert) {
    HWND feld = lauf.Element(Fenster::Grenzwert);
    SendMessageW(feld, EM_SETSEL, 0, -1);
    for (const wchar_t* c = grenzwert; *c != L'\0'; ++c) SendMessageW(feld, WM_CHAR, *c, 1);
}

// A limit typed into the field, logs chosen in the open dialog: first a log
// by its full path, then two of a folder at once.
TEST(Dialog, GrenzwertUndLogsWieDerBericht) {
    TempOrdner ordner;
    const std::string teil1 = Beispiellog(2000), teil2 = Beispiellog(500);
    const fs::path einzeln = ordner.Datei("einzeln.log", Beispiellog(3000));
    ordner.Datei("teil 1.log", teil1);
    ordner.Datei("teil2.log", teil2);
    const fs::path zusammen = ordner.Datei("zusammen.log", teil1 + teil2);
    Fensterprogramm lauf;
    ASSERT_NE(lauf.Fenster(), nullptr);
    GrenzwertTippen(lauf, L"2.500.000");
    EXPECT_EQ(Text(lauf.Element(Fenster::Grenzwert)), L"2.500.000");

    HWND dialog = DialogOeffnen(lauf);
    ASSERT_NE(dialog, nullptr) << "kein Dialog";
    Eingeben(dialog, einzeln.wstring());
    HWND box = lauf.Box(L"Info");
    ASSERT_NE(box, nullptr) << "kein „Fertig!“";
    Bestaetigen(box);
    WieDerBericht(lauf.Fenster(), einzeln, "2.500.000");

    dialog = DialogOeffnen(lauf);
    ASSERT_NE(dialog, nullptr) << "kein Dialog";
    Eingeben(dialog, ordner.Pfad().wstring());  // into the folder
    std::this_thread::sleep_for(300ms);
    Eingeben(dialog, L"\"teil 1.log\" \"teil2.log\"");
    box = lauf.Box(L"Info");
    ASSERT_NE(box, nullptr) << "kein „Fertig!“";
    Bestaetigen(box);
    WieDerBericht(lauf.Fenster(), zusammen, "2.500.000");
    PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
    EXPECT_EQ(lauf.Ende(20s), 0);
}

// Enter in the limit field: a lower limit reads the last run's logs again, a
// higher one narrows the list without a run; as the report counts either.
TEST(Dialog, EnterImGrenzwertfeld) {
    TempOrdner ordner;
    const fs::path log = ordner.Datei("enter.log", Beispiellog(2000));
    Fensterprogramm lauf({log});
    ASSERT_NE(lauf.Fenster(), nullptr);
    HWND box = lauf.Box(L"Info");
    ASSERT_NE(box, nullptr) << "kein „Fertig!“";
    Bestaetigen(box);
    WieDerBericht(lauf.Fenster(), log, "1000000");
    auto enter = [&](const wchar_t* grenzwert) {
        GrenzwertTippen(lauf, grenzwert);
        HWND feld = lauf.Element(Fenster::Grenzwert);
        PostMessageW(feld, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        PostMessageW(feld, WM_KEYUP, VK_RETURN, 0xC01C0001);
    };
    enter(L"100.000");
    box = lauf.Box(L"Info");
    ASSERT_NE(box, nullptr) << "kein neuer Lauf";
    Bestaetigen(box);
    WieDerBericht(lauf.Fenster(), log, "100.000");
    enter(L"2.500.000");
    const auto [satz, eintraege] = Bericht(log, "2.500.000");
    EXPECT_TRUE(Warten([&] { return Zeilenzahl(lauf.Fenster()) == eintraege ? lauf.Fenster() : nullptr; }));
    EXPECT_EQ(Kennzahlsatz(lauf.Fenster()), satz);
    EXPECT_EQ(lauf.Box(L"Info", 300ms), nullptr) << "eingegrenzt, nicht neu gelesen";
    PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
    EXPECT_EQ(lauf.Ende(20s), 0);
}

// The open dialog's own child of this class, if it has one.
HWND Kind(HWND dialog, const wchar_t* klasse) {
    struct Suche {
        const wchar_t* klasse;
        HWND gefunden;
    } suche{klasse, nullptr};
    EnumChildWindows(
        dialog,
        [](HWND kind, LPARAM daten) {
            auto* s = reinterpret_cast<Suche*>(daten);
            if (!Klasse(kind, s->klasse)) return TRUE;
            s->gefunden = kind;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&suche));
    return suche.gefunden;
}

void DateitypWaehlen(HWND dialog, int nummer) {
    HWND typen = GetDlgItem(dialog, cmb1);
    SendMessageW(typen, CB_SETCURSEL, static_cast<WPARAM>(nummer), 0);
    // as a choice with the mouse ends: a dialog may wait for either
    for (const int meldung : {CBN_SELCHANGE, CBN_SELENDOK})
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, meldung), reinterpret_cast<LPARAM>(typen));
}

// The dialog makes its file list anew for every folder and file type.
std::size_t GezeigteDateien(HWND dialog, std::size_t erwartet) {
    auto anzahl = [&] {
        HWND liste = Kind(dialog, WC_LISTVIEWW);
        return liste != nullptr ? static_cast<std::size_t>(SendMessageW(liste, LVM_GETITEMCOUNT, 0, 0)) : 0;
    };
    Warten([&] { return anzahl() == erwartet ? dialog : nullptr; });
    return anzahl();
}

// Titled as its button, logs offered first: plain, compressed and rotated
// ones, all other files on request. Only files that exist are taken.
TEST(Dialog, LogdateienUndNurVorhandene) {
    TempOrdner ordner;
    const char* logs[] = {"access.log", "access.log.1", "access.log.2.gz", "alt.zst", "b.xz", "c.bz2"};
    const char* andere[] = {"notiz.txt", "bild.png"};
    for (const char* name : logs) ordner.Datei(name, Beispiellog(10));
    for (const char* name : andere) ordner.Datei(name, "x");
    Fensterprogramm lauf;
    ASSERT_NE(lauf.Fenster(), nullptr);
    HWND dialog = DialogOeffnen(lauf);
    ASSERT_NE(dialog, nullptr) << "kein Dialog";
    EXPECT_EQ(Text(dialog), L"Logdatei \u00f6ffnen");
    HWND typen = GetDlgItem(dialog, cmb1);
    ASSERT_NE(typen, nullptr) << "keine Dateitypen";
    EXPECT_EQ(SendMessageW(typen, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(Text(typen), L"Logdateien");

    Eingeben(dialog, ordner.Pfad().wstring());  // into the folder
    EXPECT_EQ(GezeigteDateien(dialog, std::size(logs)), std::size(logs));
    DateitypWaehlen(dialog, 1);
    EXPECT_EQ(Text(typen), L"Alle Dateien");
    EXPECT_EQ(GezeigteDateien(dialog, std::size(logs) + std::size(andere)), std::size(logs) + std::size(andere));

    // a name that is not there: the dialog says so and stays
    Eingeben(dialog, L"fehlt.log");
    HWND warnung = Warten([&] {
        HWND box = ThreadFenster(lauf.Thread(), L"#32770");
        for (; box != nullptr; box = FindWindowExW(nullptr, box, L"#32770", nullptr))
            if (GetWindow(box, GW_OWNER) == dialog && IsWindowVisible(box)) return box;
        return static_cast<HWND>(nullptr);
    });
    ASSERT_NE(warnung, nullptr) << "keine Warnung im Dialog";
    Bestaetigen(warnung);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(IsWindow(dialog)) << "der Dialog nahm eine fehlende Datei";
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(Warten([&] { return IsWindow(dialog) ? nullptr : lauf.Fenster(); }));
    EXPECT_EQ(Kennzahlsatz(lauf.Fenster()), "0 WWW-Anfragen, 0 Byte Gesamtdownload, 0,00 % über Dateigrenzgröße.");
    EXPECT_EQ(lauf.Box(Programmtitel(Programm()), 300ms), nullptr) << "ein Lauf auf die fehlende Datei";
    PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
    EXPECT_EQ(lauf.Ende(20s), 0);
}

// Closing during a run stops it: the completion box still comes, with the
// figures of what was read. During the run at start the window only hides
// until then; during a later one the program ends after the box.
TEST(Schliessen, WaehrendDesLaufs) {
    const auto log = MillionenLog();
    if (!log) GTEST_SKIP() << "NETZKAMM_TESTLOGS ohne mklog-1000000.log";
    const std::string ganz = "1.000.000 WWW-Anfragen";
    for (const bool startlauf : {true, false}) {
        SCOPED_TRACE(startlauf ? "im Startlauf" : "in einem Lauf aus dem Dialog");
        Fensterprogramm lauf(startlauf ? std::vector<fs::path>{*log} : std::vector<fs::path>{});
        ASSERT_NE(lauf.Fenster(), nullptr);
        if (!startlauf) {
            HWND dialog = DialogOeffnen(lauf);
            ASSERT_NE(dialog, nullptr) << "kein Dialog";
            Eingeben(dialog, log->wstring());
            ASSERT_TRUE(Warten([&] { return IsWindow(dialog) ? nullptr : dialog; }));
        }
        PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
        HWND box = lauf.Box(L"Info");
        ASSERT_NE(box, nullptr) << "kein „Fertig!“";
        EXPECT_EQ(BoxLesen(box).texte, std::vector<std::wstring>{L"Fertig!"});
        EXPECT_FALSE(IsWindowVisible(lauf.Fenster()));
        EXPECT_FALSE(Kennzahlsatz(lauf.Fenster()).starts_with(ganz)) << "der Lauf hielt nicht an";
        Bestaetigen(box);
        if (startlauf) {
            EXPECT_TRUE(Warten([&] { return IsWindowVisible(lauf.Fenster()) ? lauf.Fenster() : nullptr; }));
            EXPECT_EQ(lauf.Ende(300ms), -1) << "nach dem Startlauf geht das Programm weiter";
            PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(lauf.Ende(20s), 0);
    }
}

// ---- the window in this process

// An owner-drawn list view sends WM_MEASUREITEM from its own messages, so the
// window has to run its loop; these tests pump it until a condition holds.
bool Pumpen(const std::function<bool()>& fertig, std::chrono::milliseconds hoechstens = 10s) {
    for (auto ende = std::chrono::steady_clock::now() + hoechstens;;) {
        MSG nachricht;
        while (PeekMessageW(&nachricht, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&nachricht);
            DispatchMessageW(&nachricht);
        }
        if (fertig()) return true;
        if (std::chrono::steady_clock::now() > ende) return false;
        std::this_thread::sleep_for(2ms);
    }
}

class FensterImProzess : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(fenster_.Handle(), nullptr);
        ShowWindow(fenster_.Handle(), SW_SHOW);
        Pumpen([] { return true; });
    }
    HWND Liste() const { return GetDlgItem(fenster_.Handle(), Fenster::Liste); }
    // A run over these logs to its end, its box read and confirmed.
    Box Laufen(std::vector<fs::path> logs) {
        Boxleser leser(L"Info");
        fenster_.Analysieren(std::move(logs));
        Pumpen([&] { return leser.Gesehen() && !fenster_.Lauf().Aktiv(); });
        EXPECT_TRUE(leser.Gesehen()) << "kein „Fertig!“";
        return leser.Gelesen();
    }
    struct Eintrag {
        std::int64_t groesse;
        std::string adresse;
        std::string client = "10.0.0.1";
        Zeitpunkt zeit = {};
    };
    // The entries taken into the list at once, as a run's batch.
    void Aufnehmen(const std::vector<Eintrag>& eintraege) {
        for (const Eintrag& e : eintraege) fenster_.Liste().Aufnehmen({e.groesse, e.adresse, e.client, e.zeit});
        fenster_.Liste().Einordnen();
    }
    std::wstring Zwischenablage() const {
        if (!OpenClipboard(fenster_.Handle())) return L"?";
        HANDLE daten = GetClipboardData(CF_UNICODETEXT);
        const std::wstring text = daten != nullptr ? static_cast<const wchar_t*>(GlobalLock(daten)) : L"";
        if (daten != nullptr) GlobalUnlock(daten);
        CloseClipboard();
        return text;
    }

    Hauptfenster fenster_{GetModuleHandleW(nullptr)};
};

std::wstring EigenerTitel() {
    wchar_t pfad[MAX_PATH];
    GetModuleFileNameW(nullptr, pfad, MAX_PATH);
    return Programmtitel(pfad);
}

TEST_F(FensterImProzess, FehlerboxMitStoppsymbolUndSchlusspunkt) {
    struct Fall {
        const char* meldung;
        const wchar_t* text;
    };
    const Fall faelle[] = {
        {"Datei nicht gefunden", L"Datei nicht gefunden."},
        {"E/A-Fehler 5.", L"E/A-Fehler 5."},
        {"Logdatei ist unvollst\u00e4ndig (gzip)", L"Logdatei ist unvollst\u00e4ndig (gzip)"},
        {"Was nun?", L"Was nun?."},
        {"Pfad C:\\gr\u00f6\u00dfe.log", L"Pfad C:\\gr\u00f6\u00dfe.log."},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.meldung);
        Boxleser leser(EigenerTitel());
        FehlerZeigen(fenster_.Handle(), fall.meldung);
        const Box& box = leser.Gelesen();
        ASSERT_TRUE(leser.Gesehen());
        EXPECT_EQ(box.texte, std::vector<std::wstring>{fall.text});
        EXPECT_TRUE(box.symbol);
        EXPECT_EQ(box.knoepfe, 1);
    }
}

TEST_F(FensterImProzess, FertigboxOhneSymbol) {
    const Box box = Laufen({Daten / "fenster_kurz.log"});
    EXPECT_EQ(box.texte, std::vector<std::wstring>{L"Fertig!"});
    EXPECT_FALSE(box.symbol);
    EXPECT_EQ(box.knoepfe, 1);
    EXPECT_EQ(static_cast<std::size_t>(ListView_GetItemCount(Liste())), fenster_.Liste().Zeilen());
}

// A drop of these paths as the shell hands it over: DROPFILES followed by
// the wide names, each ended by a null, the list by one more.
HGLOBAL Ablage(const std::vector<fs::path>& pfade) {
    std::wstring namen;
    for (const fs::path& pfad : pfade) namen += pfad.wstring() + L'\0';
    namen += L'\0';
    HGLOBAL speicher = GlobalAlloc(GHND, sizeof(DROPFILES) + namen.size() * sizeof(wchar_t));
    auto* ablage = static_cast<DROPFILES*>(GlobalLock(speicher));
    ablage->pFiles = sizeof(DROPFILES);
    ablage->fWide = TRUE;
    std::memcpy(ablage + 1, namen.data(), namen.size() * sizeof(wchar_t));
    GlobalUnlock(speicher);
    return speicher;
}

// Sends the window a drop of these paths.
void Fallenlassen(HWND fenster, const std::vector<fs::path>& pfade) {
    SendMessageW(fenster, WM_DROPFILES, reinterpret_cast<WPARAM>(Ablage(pfade)), 0);
}

// A named pipe this test writes: a run reading it waits for more until the
// test writes or closes it.
// How many pixels this text leaves dark in this font, drawn black on white.
int Tinte(HFONT schrift, const std::wstring& text, std::wstring* schriftname = nullptr) {
    constexpr int Breite = 200, Hoehe = 30;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), Breite, -Hoehe, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* punkte = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bild = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &punkte, nullptr, 0);
    HGDIOBJ altesBild = SelectObject(dc, bild);
    HGDIOBJ alteSchrift = SelectObject(dc, schrift);
    if (schriftname != nullptr) {
        wchar_t name[LF_FACESIZE]{};
        GetTextFaceW(dc, LF_FACESIZE, name);
        *schriftname = name;
    }
    RECT flaeche{0, 0, Breite, Hoehe};
    FillRect(dc, &flaeche, GetStockBrush(WHITE_BRUSH));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &flaeche, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();
    int dunkel = 0;
    const auto* p = static_cast<const std::uint32_t*>(punkte);
    for (int i = 0; i < Breite * Hoehe; ++i) dunkel += (p[i] & 0xFF) < 128;
    SelectObject(dc, alteSchrift);
    SelectObject(dc, altesBild);
    DeleteObject(bild);
    DeleteDC(dc);
    return dunkel;
}

// The fonts as drawn, not just as asked for: the figures bold, the link
// underlined, as the table has them.
TEST_F(FensterImProzess, SchriftenWieInDerTabelle) {
    const auto schrift = [&](Fenster::Kennung kennung) { return GetWindowFont(GetDlgItem(fenster_.Handle(), kennung)); };
    const auto breite = [&](Fenster::Kennung kennung, const std::wstring& text) {
        HWND element = GetDlgItem(fenster_.Handle(), kennung);
        HDC dc = GetDC(element);
        HGDIOBJ alt = SelectObject(dc, GetWindowFont(element));
        SIZE groesse{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &groesse);
        SelectObject(dc, alt);
        ReleaseDC(element, dc);
        return static_cast<int>(groesse.cx);
    };
    const std::wstring ziffern = L"1.234.567.890";
    const int normal = Tinte(schrift(Fenster::Label2), ziffern);
    for (const auto& s : Fenster::Steuerelemente) {
        if (s.kennung == Fenster::Image1 || s.kennung == Fenster::Bevel1) continue;
        SCOPED_TRACE(s.name);
        HWND element = GetDlgItem(fenster_.Handle(), s.kennung);
        HDC dc = GetDC(element);
        HGDIOBJ alt = SelectObject(dc, GetWindowFont(element));
        TEXTMETRICW masse{};
        GetTextMetricsW(dc, &masse);
        SelectObject(dc, alt);
        ReleaseDC(element, dc);
        EXPECT_EQ(masse.tmUnderlined != 0, s.schrift == Fenster::Schrift::Unterstrichen);
        if (s.schrift != Fenster::Schrift::Fett) continue;
        // bold strokes: more ink than the captions' font leaves, though a
        // narrow bold face (that keeps large figures clear of the captions)
        // leaves less than a wide one; a bold drawn as regular leaves the same
        std::wstring name;
        const int fett = Tinte(schrift(s.kennung), ziffern, &name);
        EXPECT_GE(fett * 10, normal * 11) << Schmal(name) << ": " << fett << " gegen " << normal << " Punkte";
    }

    // the bytes of a large log, right-aligned, stay clear of the caption before them
    const RECT beschriftung = ImFenster(GetDlgItem(fenster_.Handle(), Fenster::Label2), fenster_.Handle());
    const RECT bytes = ImFenster(GetDlgItem(fenster_.Handle(), Fenster::AnzeigeBytesGesamt), fenster_.Handle());
    EXPECT_LT(beschriftung.left + breite(Fenster::Label2, L"WWW-Anfragen,"),
              bytes.right - breite(Fenster::AnzeigeBytesGesamt, L"999.999.999.999"));
}

// The link as drawn: its underline ends where the ink of its last letter does.
TEST_F(FensterImProzess, LinkUnterstreichungEndetMitDemText) {
    HWND link = GetDlgItem(fenster_.Handle(), Fenster::Label6);
    RECT flaeche;
    GetClientRect(link, &flaeche);
    const int breite = flaeche.right, hoehe = flaeche.bottom;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), breite, -hoehe, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* punkte = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bild = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &punkte, nullptr, 0);
    HGDIOBJ alt = SelectObject(dc, bild);
    FillRect(dc, &flaeche, GetSysColorBrush(COLOR_BTNFACE));
    SendMessageW(link, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    const auto* punkt = static_cast<const std::uint32_t*>(punkte);
    const std::uint32_t grund = punkt[static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe) - 1] & 0xFFFFFF;
    auto gefaerbt = [&](int x, int y) {
        return (punkt[static_cast<std::size_t>(y) * static_cast<std::size_t>(breite) + static_cast<std::size_t>(x)] & 0xFFFFFF) != grund;
    };
    // the underline: the row with the longest run of colour from the left
    int linie = -1, linienende = 0;
    for (int y = 0; y < hoehe; ++y) {
        int x = 0;
        while (x < breite && gefaerbt(x, y)) ++x;
        if (x > linienende) linie = y, linienende = x;
    }
    int tintenende = 0;
    for (int y = 0; y < linie; ++y)
        for (int x = 0; x < breite; ++x)
            if (gefaerbt(x, y)) tintenende = std::max(tintenende, x + 1);
    SelectObject(dc, alt);
    DeleteObject(bild);
    DeleteDC(dc);
    ASSERT_GE(linie, 0) << "keine Unterstreichung";
    EXPECT_GT(tintenende, 100) << "kein Text über der Linie";
    EXPECT_EQ(linienende, tintenende);
}

class Windowsrohr {
public:
    Windowsrohr()
        : pfad_(L"\\\\.\\pipe\\netzkamm-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++zaehler_)),
          rohr_(CreateNamedPipeW(pfad_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 16, 0, 0,
                                 nullptr)) {}
    ~Windowsrohr() { Schliessen(); }
    const std::wstring& Pfad() const { return pfad_; }
    // once a reader has come
    void Schreiben(std::string_view text) {
        if (!verbunden_) ConnectNamedPipe(rohr_, nullptr);
        verbunden_ = true;
        DWORD geschrieben = 0;
        WriteFile(rohr_, text.data(), static_cast<DWORD>(text.size()), &geschrieben, nullptr);
    }
    void Schliessen() {
        if (rohr_ != INVALID_HANDLE_VALUE) CloseHandle(rohr_);
        rohr_ = INVALID_HANDLE_VALUE;
    }

private:
    static inline int zaehler_ = 0;
    std::wstring pfad_;
    HANDLE rohr_;
    bool verbunden_ = false;
};

// A log chosen during a run replaces it, chosen or dropped (a folder, for its
// files): the first run stops without its box, and list and figures are those
// of the second logs alone.
TEST_F(FensterImProzess, ZweiterLaufLoestDenErstenAb) {
    TempOrdner ordner;
    const std::string a = Dateiinhalt(Daten / "fenster_kurz.log"), b = Dateiinhalt(Daten / "klein.log");
    ordner.Datei("b.log", b);
    ordner.Datei("a.log", a);
    const fs::path zusammen = ordner.Datei("zusammen", a + b);
    const fs::path logs = ordner.Pfad() / "logs";
    fs::create_directory(logs);
    fs::rename(ordner.Pfad() / "a.log", logs / "a.log");
    fs::rename(ordner.Pfad() / "b.log", logs / "b.log");
    for (const bool gezogen : {false, true}) {
        SCOPED_TRACE(gezogen ? "ein Ordner fallen gelassen" : "zwei Logs gewählt");
        Windowsrohr rohr;
        std::atomic<int> boxen{0};
        std::atomic<bool> fertig{false};
        const DWORD thread = GetCurrentThreadId();
        std::thread beantworter([&] {
            while (!fertig) {
                if (HWND box = BoxFinden(thread, L"Info", 20ms)) {
                    ++boxen;
                    Bestaetigen(box);
                    Warten([&] { return IsWindow(box) ? nullptr : box; });
                }
            }
        });
        fenster_.Analysieren({rohr.Pfad()});
        rohr.Schreiben(Logzeile(7000000, "http://x.example.com/rohr.iso"));
        Pumpen([&] { return fenster_.Liste().Zeilen() == 1; });
        ASSERT_EQ(fenster_.Liste().Zeilen(), 1u) << "der erste Lauf kam nicht an";
        if (gezogen)
            Fallenlassen(fenster_.Handle(), {logs});
        else
            fenster_.Analysieren({logs / "a.log", logs / "b.log"});
        Pumpen([&] { return boxen > 0 && !fenster_.Lauf().Aktiv(); });
        Pumpen([] { return false; }, 200ms);  // a box of the first run would have come by now
        fertig = true;
        beantworter.join();
        EXPECT_EQ(boxen, 1);
        const auto [satz, eintraege] = Bericht(zusammen);
        EXPECT_EQ(Kennzahlsatz(fenster_.Handle()), satz);
        EXPECT_EQ(ListView_GetItemCount(Liste()), static_cast<int>(eintraege));
    }
}

struct Menuepunkt {
    std::wstring text;  // empty for a separator
    bool frei;
    bool operator==(const Menuepunkt&) const = default;
};

void PrintTo(const Menuepunkt& punkt, std::ostream* aus) { *aus << Schmal(punkt.text) << (punkt.frei ? "" : " (grau)"); }

// The context menu the list shows for this row, read while it is open and
// then closed.
// The context menu over a row (-1: below every row), read and closed; empty
// where none came within warten.
std::vector<Menuepunkt> Kontextmenue(HWND fenster, HWND liste, int zeile, std::chrono::milliseconds warten = 10s) {
    std::vector<Menuepunkt> punkte;
    const DWORD thread = GetCurrentThreadId();
    std::thread leser([&] {
        HWND menue = Warten([&] { return ThreadFenster(thread, L"#32768"); }, warten);
        if (menue == nullptr) return;
        auto* griff = reinterpret_cast<HMENU>(SendMessageW(menue, MN_GETHMENU, 0, 0));
        for (int i = 0; i < GetMenuItemCount(griff); ++i) {
            wchar_t text[256]{};
            GetMenuStringW(griff, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
            const UINT zustand = GetMenuState(griff, static_cast<UINT>(i), MF_BYPOSITION);
            punkte.push_back({text, (zustand & MF_SEPARATOR) != 0 || (zustand & (MF_GRAYED | MF_DISABLED)) == 0});
        }
        PostMessageW(menue, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    RECT rechteck{};
    if (zeile >= 0) {
        ListView_GetItemRect(liste, zeile, &rechteck, LVIR_BOUNDS);
    } else {
        GetClientRect(liste, &rechteck);
        rechteck.top = rechteck.bottom - 10;
    }
    POINT stelle{(rechteck.left + rechteck.right) / 2, (rechteck.top + rechteck.bottom) / 2};
    ClientToScreen(liste, &stelle);
    SendMessageW(fenster, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(liste), MAKELPARAM(stelle.x, stelle.y));
    leser.join();
    return punkte;
}

// The tool tip the window gives a row.
std::wstring Tooltip(HWND fenster, HWND liste, int zeile) {
    wchar_t text[80] = L"?";
    NMLVGETINFOTIPW tipp{};
    tipp.hdr = {liste, static_cast<UINT_PTR>(Fenster::Liste), LVN_GETINFOTIPW};
    tipp.pszText = text;
    tipp.cchTextMax = 80;
    tipp.iItem = zeile;
    SendMessageW(fenster, WM_NOTIFY, Fenster::Liste, reinterpret_cast<LPARAM>(&tipp));
    return text;
}

// Who fetched an entry: its tool tip, copied, and only that client's
// downloads, named in the title, while the figures stay those of the run.
TEST_F(FensterImProzess, ClientsEinesEintrags) {
    Laufen({Daten / "fenster_innen.log"});
    fenster_.Liste().Leeren();
    Aufnehmen({{3000000, "http://x.example.com/a", "10.0.0.7"},
               {4000000, "/b", "10.0.0.8"},
               {5000000, "ftp://x.example.com/c", "10.0.0.7"},
               {2000000, "http://x.example.com/d", "10.0.0.7"}});
    ASSERT_EQ(ListView_GetItemCount(Liste()), 4);
    const std::string figuren = Kennzahlsatz(fenster_.Handle());
    const std::wstring tipps[] = {L"10.0.0.7", L"10.0.0.7", L"10.0.0.8", L"10.0.0.7"};
    for (int zeile = 0; zeile < 4; ++zeile) EXPECT_EQ(Tooltip(fenster_.Handle(), Liste(), zeile), tipps[zeile]);

    auto menue = [](const wchar_t* client, bool oeffenbar, bool gefiltert) {
        std::vector<Menuepunkt> punkte{
            {L"Eintrag kopieren\tStrg+C", true},
            {L"Adresse kopieren", true},
            {L"Adresse im Browser \u00f6ffnen", oeffenbar},
            {L"", true},
            {L"Client kopieren", true},
        };
        if (gefiltert) {
            punkte.push_back({L"Alle Downloads zeigen", true});
        } else {
            punkte.push_back({std::wstring(L"Nur Downloads von ") + client, true});
            punkte.push_back({L"Nur Downloads vom ", false});  // no time
        }
        punkte.push_back({L"", true});
        punkte.push_back({L"Bericht speichern\u2026", true});
        return punkte;
    };
    EXPECT_EQ(Kontextmenue(fenster_.Handle(), Liste(), 2), menue(L"10.0.0.8", false, false));
    EXPECT_EQ(fenster_.AusgewaehlteZeile(), 2u) << "das Menü gilt der Zeile unter der Maus";
    EXPECT_EQ(Kontextmenue(fenster_.Handle(), Liste(), 3), menue(L"10.0.0.7", true, false));
    SendMessageW(fenster_.Handle(), WM_COMMAND, Fenster::ClientKopieren, 0);
    EXPECT_EQ(Zwischenablage(), L"10.0.0.7");

    SendMessageW(fenster_.Handle(), WM_COMMAND, Fenster::NurClient, 0);
    EXPECT_EQ(Text(fenster_.Handle()), L"Netzkamm Logdateiauswertung \u2013 10.0.0.7");
    ASSERT_EQ(ListView_GetItemCount(Liste()), 3);
    for (int zeile = 0; zeile < 3; ++zeile) EXPECT_EQ(Tooltip(fenster_.Handle(), Liste(), zeile), L"10.0.0.7");
    EXPECT_EQ(fenster_.AusgewaehlteZeile(), std::nullopt);
    EXPECT_EQ(Kennzahlsatz(fenster_.Handle()), figuren);
    EXPECT_EQ(Kontextmenue(fenster_.Handle(), Liste(), 0), menue(L"10.0.0.7", true, true));

    SendMessageW(fenster_.Handle(), WM_COMMAND, Fenster::AlleZeigen, 0);
    EXPECT_EQ(Text(fenster_.Handle()), Fenster::Titel);
    EXPECT_EQ(ListView_GetItemCount(Liste()), 4);
    EXPECT_EQ(Kennzahlsatz(fenster_.Handle()), figuren);

    // a new run shows all its downloads
    SendMessageW(fenster_.Handle(), WM_COMMAND, Fenster::NurClient, 0);
    Laufen({Daten / "fenster_kurz.log"});
    EXPECT_EQ(Text(fenster_.Handle()), Fenster::Titel);
    EXPECT_EQ(static_cast<std::size_t>(ListView_GetItemCount(Liste())), Bericht(Daten / "fenster_kurz.log").second);
}

// Away from every entry the menu offers the run's page alone, once a run has
// begun: a run that listed nothing can be saved too.
TEST_F(FensterImProzess, BerichtOhneEintrag) {
    EXPECT_EQ(Kontextmenue(fenster_.Handle(), Liste(), -1, 500ms), std::vector<Menuepunkt>{}) << "ein Menü ohne Lauf";
    TempOrdner ordner;
    Laufen({ordner.Datei("klein.log", Logzeile(1000, "http://a.example.com/klein"))});
    ASSERT_EQ(ListView_GetItemCount(Liste()), 0);
    EXPECT_EQ(Kontextmenue(fenster_.Handle(), Liste(), -1), (std::vector<Menuepunkt>{{L"Bericht speichern\u2026", true}}));
}

// When: the tool tip gives the wall clock as the log wrote it beside the
// client, and the menu narrows to that day's downloads, named in the title.
TEST_F(FensterImProzess, TagEinesEintrags) {
    using namespace std::chrono;
    constexpr local_days tag{year{2026} / 12 / 14};
    Laufen({Daten / "fenster_innen.log"});
    fenster_.Liste().Leeren();
    Aufnehmen({{3000000, "/a", "10.0.0.7", Zeitpunkt(tag + 8h + 3min + 12s, 1h)},
               {4000000, "/b", "10.0.0.8", Zeitpunkt(tag + 24h, 1h)},
               {5000000, "/c", "", Zeitpunkt(tag + 23h + 59min + 59s, -5h)},
               {6000000, "/d", "10.0.0.9"}});
    ASSERT_EQ(ListView_GetItemCount(Liste()), 4);
    const std::string figuren = Kennzahlsatz(fenster_.Handle());
    const std::wstring tipps[] = {L"10.0.0.7, 14.12.2026, 08:03:12", L"10.0.0.8, 15.12.2026, 00:00:00",
                                  L"14.12.2026, 23:59:59", L"10.0.0.9"};
    for (int zeile = 0; zeile < 4; ++zeile) EXPECT_EQ(Tooltip(fenster_.Handle(), Liste(), zeile), tipps[zeile]);

    // the filter's item stands before the run's page and its line
    auto filterPunkt = [&](int zeile) {
        const std::vector<Menuepunkt> menue = Kontextmenue(fenster_.Handle(), Liste(), zeile);
        return menue.size() < 3 ? Menuepunkt{} : menue[menue.size() - 3];
    };
    EXPECT_EQ(filterPunkt(3), (Menuepunkt{L"Nur Downloads vom ", false}));
    EXPECT_EQ(filterPunkt(2), (Menuepunkt{L"Nur Downloads vom 14.12.2026", true}));
    SendMessageW(fenster_.Handle(), WM_COMMAND, Fenster::NurTag, 0);
    EXPECT_EQ(Text(fenster_.Handle()), L"Netzkamm Logdateiauswertung \u2013 14.12.2026");
    ASSERT_EQ(ListView_GetItemCount(Liste()), 2);
    EXPECT_EQ(Tooltip(fenster_.Handle(), Liste(), 0), tipps[0]);
    EXPECT_EQ(Tooltip(fenster_.Handle(), Liste(), 1), tipps[2]);
    EXPECT_EQ(Kennzahlsatz(fenster_.Handle()), figuren);
    EXPECT_EQ(filterPunkt(0), (Menuepunkt{L"Alle Downloads zeigen", true}));

    SendMessageW(fenster_.Handle(), WM_COMMAND, Fenster::AlleZeigen, 0);
    EXPECT_EQ(Text(fenster_.Handle()), Fenster::Titel);
    EXPECT_EQ(ListView_GetItemCount(Liste()), 4);
}

// A pick made while the rows come stays on its entry, as selected row and as
// caret, wherever the entries that follow land; so does the top row of a list
// scrolled away from its beginning.
TEST_F(FensterImProzess, GehalteneZeilenFolgenIhrenEintraegen) {
    using Eintraege = std::vector<Eintrag>;
    struct Fall {
        const char* name;
        Eintraege vorher;
        std::size_t gewaehlt;
        Eintraege danach;
        std::size_t zeileDanach;
    };
    const Fall faelle[] = {
        {"Neue davor", {{3000000, "c"}, {4000000, "d"}}, 1, {{2000000, "a"}, {1500000, "b"}}, 3},
        {"Neue dahinter", {{3000000, "c"}}, 0, {{5000000, "e"}, {3000001, "d"}}, 0},
        {"Zwillinge", {{3000000, "c"}, {3000000, "c"}}, 1, {{3000000, "c"}, {2000000, "a"}}, 2},
        {"gemischt", {{2000000, "b"}, {6000000, "f"}}, 1, {{1000001, "a"}, {7000000, "g"}, {3000000, "c"}}, 3},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        fenster_.Liste().Leeren();
        Aufnehmen(fall.vorher);
        fenster_.ZeileAuswaehlen(fall.gewaehlt);
        const std::string gewaehlt = fenster_.Liste().Text(fall.gewaehlt);
        Aufnehmen(fall.danach);
        EXPECT_EQ(ListView_GetItemCount(Liste()), static_cast<int>(fall.vorher.size() + fall.danach.size()));
        EXPECT_EQ(fenster_.AusgewaehlteZeile(), fall.zeileDanach);
        EXPECT_EQ(ListView_GetNextItem(Liste(), -1, LVNI_FOCUSED), static_cast<int>(fall.zeileDanach));
        EXPECT_EQ(ListView_GetSelectedCount(Liste()), 1u);
        EXPECT_EQ(fenster_.Liste().Text(fall.zeileDanach), gewaehlt);
    }

    // the top row: held once scrolled, at the beginning the beginning stays
    Eintraege viele, kleinere;
    for (int i = 0; i < 300; ++i) viele.push_back({5000000 + i, "v"});
    for (int i = 0; i < 20; ++i) kleinere.push_back({2000000 + i, "k"});
    for (const int oben : {0, 150}) {
        SCOPED_TRACE(oben);
        fenster_.Liste().Leeren();
        Aufnehmen(viele);
        ListView_Scroll(Liste(), 0, oben * Fenster::Zeilenhoehe);
        ASSERT_EQ(ListView_GetTopIndex(Liste()), oben);
        Aufnehmen(kleinere);
        EXPECT_EQ(ListView_GetTopIndex(Liste()), oben == 0 ? 0 : oben + 20);
    }
}

class LangeListe : public FensterImProzess {
protected:
    static constexpr std::size_t Zeilen = 5'000'000;

    void SetUp() override {
        FensterImProzess::SetUp();
        std::string adresse;
        for (std::size_t i = 0; i < Zeilen; ++i) {
            adresse = "http://www" + std::to_string(i % 9) + ".example.com/pub/datei" + std::to_string(i) + ".iso";
            fenster_.Liste().Aufnehmen({static_cast<std::int64_t>(4'000'000'000 - i), adresse, "10.0.0.1"});
        }
        fenster_.Liste().Einordnen();
        Pumpen([] { return true; });
    }
    void Taste(UINT taste, bool strg = false) {
        BYTE zustand[256];
        GetKeyboardState(zustand);
        zustand[VK_CONTROL] = strg ? 0x80 : 0;
        SetKeyboardState(zustand);
        SendMessageW(Liste(), WM_KEYDOWN, taste, 1);
        SendMessageW(Liste(), WM_KEYUP, taste, 0xC0000001);
        zustand[VK_CONTROL] = 0;
        SetKeyboardState(zustand);
        Pumpen([] { return true; });
    }
    bool Sichtbar(std::size_t zeile) const {
        const auto oben = static_cast<std::size_t>(ListView_GetTopIndex(Liste()));
        return zeile >= oben && zeile < oben + static_cast<std::size_t>(ListView_GetCountPerPage(Liste()));
    }
};

TEST_F(LangeListe, ZeilenhoeheTastenUndKopieren) {
    EXPECT_EQ(ListView_GetItemCount(Liste()), static_cast<int>(Zeilen));
    RECT zeile{};
    ASSERT_TRUE(ListView_GetItemRect(Liste(), 0, &zeile, LVIR_BOUNDS));
    EXPECT_EQ(zeile.bottom - zeile.top, Fenster::Zeilenhoehe);
    RECT innen;
    GetClientRect(Liste(), &innen);
    EXPECT_EQ(ListView_GetCountPerPage(Liste()), innen.bottom / Fenster::Zeilenhoehe);
    EXPECT_EQ(GetWindowLongPtrW(Liste(), GWL_STYLE) & WS_HSCROLL, 0) << "keine waagrechte Leiste";

    SetFocus(Liste());
    fenster_.ZeileAuswaehlen(0);
    const auto seite = static_cast<std::size_t>(ListView_GetCountPerPage(Liste()));
    struct Schritt {
        UINT taste;
        std::size_t zeile;
    };
    const Schritt schritte[] = {
        {VK_DOWN, 1},         {VK_NEXT, 1 + seite}, {VK_NEXT, 1 + 2 * seite},
        {VK_END, Zeilen - 1}, {VK_UP, Zeilen - 2},  {VK_PRIOR, Zeilen - 2 - seite},
        {VK_HOME, 0},         {VK_UP, 0},
    };
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(s.taste);
        Taste(s.taste);
        EXPECT_EQ(fenster_.AusgewaehlteZeile(), s.zeile);
        EXPECT_TRUE(Sichtbar(s.zeile));
    }

    Taste(VK_END);
    Taste('C', true);
    EXPECT_EQ(Schmal(Zwischenablage()), fenster_.Liste().Text(Zeilen - 1));
}

TEST(Programmtitel, DateinameOhneOrdnerUndEndungKleinMitGrossemAnfang) {
    const std::pair<const wchar_t*, const wchar_t*> faelle[] = {
        {L"C:\\Programme\\Netzkamm\\netzkamm-auswertung.exe", L"Netzkamm-auswertung"},
        {L"C:\\x.y\\NETZKAMM-Auswertung.EXE", L"Netzkamm-auswertung"},
        {L"\\\\server\\freigabe\\\u00e4rger.v2.exe", L"\u00c4rger.v2"},
        {L"auswertung", L"Auswertung"},
    };
    for (const auto& [pfad, titel] : faelle) {
        SCOPED_TRACE(Schmal(pfad));
        EXPECT_EQ(Programmtitel(pfad), titel);
    }
}

// The three ways a log reaches the window keep umlauts as they are.
TEST(Pfade, UmlauteAusDialogAblageUndBefehlszeile) {
    const std::wstring name = L"gr\u00f6\u00dfe.log";
    // the dialog: one file, then several in one folder
    std::wstring antwort = L"C:\\Logs\\" + name + L'\0' + L'\0';
    EXPECT_EQ(PfadeAusDialog(antwort.c_str()), std::vector<fs::path>{L"C:\\Logs\\" + name});
    antwort = std::wstring(L"C:\\L\u00f6gs") + L'\0' + name + L'\0' + L"b.log" + L'\0' + L'\0';
    EXPECT_EQ(PfadeAusDialog(antwort.c_str()), (std::vector<fs::path>{L"C:\\L\u00f6gs\\" + name, L"C:\\L\u00f6gs\\b.log"}));

    // a drop, as the shell hands it over
    HGLOBAL speicher = Ablage({L"C:\\" + name, L"D:\\x y\\" + name});
    EXPECT_EQ(PfadeAusAblage(static_cast<HDROP>(speicher)), (std::vector<fs::path>{L"C:\\" + name, L"D:\\x y\\" + name}));
    GlobalFree(speicher);

    EXPECT_EQ(PfadeAusBefehlszeile((L"netzkamm-auswertung.exe \"C:\\a b\\" + name + L"\" " + name).c_str()),
              (std::vector<fs::path>{L"C:\\a b\\" + name, name}));
    EXPECT_TRUE(PfadeAusBefehlszeile(L"netzkamm-auswertung.exe").empty());
}

}  // namespace
