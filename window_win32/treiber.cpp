// The Windows window's tests. The driver part starts netzkamm-auswertung.exe
// as a user would, finds its window by the title and reads the controls from
// outside; the rest creates the window in this process with a stand-in
// source, for what needs a long list or a box to be seen.

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hauptfenster.h"
#include "platzhalterquelle.h"
#include "steuerelemente.h"
#include "windowshilfen.h"

namespace {

using namespace std::chrono_literals;

// WM_GETTEXT is sent because GetWindowTextW does not fetch the text of a control in another
// process, while the system carries this message's buffer across. Text beyond 1023 characters is
// cut off.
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

// From screen to client coordinates: with the client area's corner at (100, 120), a control at
// (108, 140) on the screen comes out at (8, 20), comparable with the table.
RECT ImFenster(HWND element, HWND fenster) {
    RECT r;
    GetWindowRect(element, &r);
    MapWindowRect(nullptr, fenster, &r);
    return r;
}

// The program under test: the build's, or the installed one named in
// NETZKAMM_AUSWERTUNG.
std::wstring Programm() {
    if (const wchar_t* pfad = _wgetenv(L"NETZKAMM_AUSWERTUNG")) return pfad;
    return Breit(AUSWERTUNG_PROGRAMM);
}

// netzkamm-auswertung.exe running, its window found by the title.
class Programmlauf {
public:
    explicit Programmlauf(const std::wstring& argumente = L"") {
        // The quotes keep a program path with spaces in one piece. The string is a local, writable
        // one because CreateProcessW may change the command line it is given.
        std::wstring befehl = L"\"" + Programm() + L"\" " + argumente;
        STARTUPINFOW start{};
        start.cb = sizeof start;
        // On failure prozess_ stays zeroed and fenster_ null: the tests see the missing window,
        // and the destructor has nothing to end or close.
        if (!CreateProcessW(nullptr, befehl.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &prozess_))
            return;
        // Idle input does not yet mean a visible window, so the search below goes on for up to 30
        // seconds of its own.
        WaitForInputIdle(prozess_.hProcess, 30000);
        for (auto ende = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < ende;) {
            HWND gefunden = FindWindowW(nullptr, Fenster::Titel);
            DWORD kennung = 0;
            // The title alone could belong to another running copy; the process id ties the window
            // to the process started here.
            if (gefunden != nullptr && GetWindowThreadProcessId(gefunden, &kennung) != 0 &&
                kennung == prozess_.dwProcessId && IsWindowVisible(gefunden)) {
                fenster_ = gefunden;
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
    }
    ~Programmlauf() {
        if (prozess_.hProcess == nullptr) return;
        // A wait of zero only asks whether the process still runs. One that a test has already
        // closed is left alone, and one still running is ended so that it does not outlive the
        // tests.
        if (WaitForSingleObject(prozess_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(prozess_.hProcess, 1);
        CloseHandle(prozess_.hProcess);
        CloseHandle(prozess_.hThread);
    }
    // A copy would close the same two handles a second time.
    Programmlauf(const Programmlauf&) = delete;
    Programmlauf& operator=(const Programmlauf&) = delete;

    HWND Fenster() const { return fenster_; }
    // The program's first thread, which creates the window and runs its message loop, and so the
    // one whose focus Fokus has to ask for.
    DWORD Thread() const { return prozess_.dwThreadId; }
    // The exit status once it ended within the time, else -1.
    int Ende(std::chrono::milliseconds warten) const {
        // If the process was not started, the wait fails at once, which gives -1 as well.
        if (WaitForSingleObject(prozess_.hProcess, static_cast<DWORD>(warten.count())) != WAIT_OBJECT_0) return -1;
        DWORD status = 0;
        GetExitCodeProcess(prozess_.hProcess, &status);
        return static_cast<int>(status);
    }

private:
    PROCESS_INFORMATION prozess_{};
    HWND fenster_ = nullptr;
};

// GetFocus knows only the calling thread's own queue, so the focus in the other process is read
// through its thread's GUI state. The call fails unless cbSize is set; failure and a thread
// without focus both give null.
HWND Fokus(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// Asks every 20 ms for up to 10 seconds and returns the first handle that is not null. To wait for
// one particular window, the caller's function returns null for any other.
HWND Warten(const std::function<HWND()>& suchen) {
    for (auto ende = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < ende;) {
        if (HWND gefunden = suchen()) return gefunden;
        std::this_thread::sleep_for(20ms);
    }
    return nullptr;
}

// One running program serves all tests of this suite, so each has to leave the window open and in
// a state the others can use.
class Programmfenster : public testing::Test {
protected:
    // started on a log with umlauts in its name, as from a file manager: the
    // window comes up the same
    static void SetUpTestSuite() { lauf_ = new Programmlauf(L"gr\u00f6\u00dfe.log"); }
    static void TearDownTestSuite() {
        delete lauf_;
        lauf_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(lauf_->Fenster(), nullptr) << "kein Fenster „Netzkamm Logdateiauswertung“"; }

    static Programmlauf* lauf_;
};
Programmlauf* Programmfenster::lauf_ = nullptr;

TEST_F(Programmfenster, FensterHatPlatzUndGroesse) {
    HWND fenster = lauf_->Fenster();
    ASSERT_EQ(GetDpiForWindow(fenster), 96u) << "die Tabelle gilt für 96 dpi";
    RECT aussen, innen;
    GetWindowRect(fenster, &aussen);
    GetClientRect(fenster, &innen);
    // The place is that of the outer frame, the size that of the client area, so the two come from
    // different rectangles.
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
        // Windows compares class names without regard to case, and so does this check.
        EXPECT_EQ(_wcsicmp(Klassenname(element).c_str(), s.klasse), 0) << Schmal(Klassenname(element));
        const RECT r = ImFenster(element, fenster);
        EXPECT_EQ(r.left, s.x);
        EXPECT_EQ(r.top, s.y);
        EXPECT_EQ(r.right - r.left, s.breite);
        EXPECT_EQ(r.bottom - r.top, s.hoehe);
        EXPECT_TRUE(IsWindowVisible(element));
    }
}

TEST_F(Programmfenster, AnfangstexteUndLeereListe) {
    HWND fenster = lauf_->Fenster();
    // The texts are written out rather than taken from the table, so that an accidental change to
    // the form makes the test fail.
    const std::pair<Fenster::Kennung, const wchar_t*> erwartet[] = {
        {Fenster::AnzeigeZeilenNummer, L"0"},
        {Fenster::AnzeigeBytesGesamt, L"0"},
        {Fenster::Prozent, L"0,00 %"},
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
    // This message carries no pointer, so it can be sent to the list of another process as it is.
    EXPECT_EQ(SendMessageW(GetDlgItem(fenster, Fenster::Liste), LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(Programmfenster, TabGehtVonKnopfZuFeldZuListe) {
    HWND fenster = lauf_->Fenster();
    SetForegroundWindow(fenster);
    const Fenster::Kennung reihe[] = {Fenster::Button1, Fenster::Grenzwert, Fenster::Liste, Fenster::Button1};
    // The focus arrives some time after the window has come to the front, so it is waited for; the
    // first control to get it must be the button.
    ASSERT_EQ(Warten([&] { return Fokus(lauf_->Thread()); }), GetDlgItem(fenster, reihe[0]));
    for (std::size_t i = 1; i < std::size(reihe); ++i) {
        SCOPED_TRACE(i);
        HWND von = Fokus(lauf_->Thread());
        // Posted, not sent: the Tab key is handled in Vorverarbeiten, which sees what the message
        // loop takes from the queue. A sent message would go straight to the control's window
        // procedure and bypass it.
        PostMessageW(von, WM_KEYDOWN, VK_TAB, 0);
        PostMessageW(von, WM_KEYUP, VK_TAB, 0xC0000000);
        HWND ziel = GetDlgItem(fenster, reihe[i]);
        // The posted key is handled later in the other process, so the focus is polled. If it does
        // not reach the target in time, Warten gives null and the comparison fails.
        EXPECT_EQ(Warten([&] {
                      HWND jetzt = Fokus(lauf_->Thread());
                      return jetzt == ziel ? jetzt : nullptr;
                  }),
                  ziel);
    }
}

// Uses a program of its own, as the one shared by the other tests must stay open. Status 0 also
// tells a proper end of the message loop from a process that was terminated with 1 or is still
// running, which gives -1.
TEST(Programmende, SchliessenBeendetDasProgramm) {
    Programmlauf lauf;
    ASSERT_NE(lauf.Fenster(), nullptr);
    PostMessageW(lauf.Fenster(), WM_CLOSE, 0, 0);
    EXPECT_EQ(lauf.Ende(20s), 0);
}

// ---- the window in this process ----

// An owner-drawn list view sends WM_MEASUREITEM from its own messages, so the
// window has to run its loop; these tests pump it until a condition holds.
bool Pumpen(const std::function<bool()>& fertig, std::chrono::milliseconds hoechstens = 5s) {
    // The queue is emptied before the condition is first asked, so a condition that is true from
    // the start still handles everything waiting once. The time limit is looked at only between
    // rounds; a handler that runs long is not interrupted.
    for (auto ende = std::chrono::steady_clock::now() + hoechstens;;) {
        MSG nachricht;
        while (PeekMessageW(&nachricht, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&nachricht);
            DispatchMessageW(&nachricht);
        }
        if (fertig()) return true;
        if (std::chrono::steady_clock::now() > ende) return false;
        std::this_thread::sleep_for(5ms);
    }
}

class FensterImProzess : public testing::Test {
protected:
    explicit FensterImProzess(std::size_t zeilen = 0) : quelle_(zeilen), fenster_(GetModuleHandleW(nullptr), quelle_) {}
    void SetUp() override {
        ASSERT_NE(fenster_.Handle(), nullptr);
        ShowWindow(fenster_.Handle(), SW_SHOW);
        Pumpen([] { return true; });
    }
    HWND Liste() const { return GetDlgItem(fenster_.Handle(), Fenster::Liste); }

    // Declared before the window that is built on it, so it is constructed first and destroyed
    // last.
    Platzhalterquelle quelle_;
    Hauptfenster fenster_;
};

struct Box {
    std::wstring titel;
    // The texts of the static controls that are neither icons nor empty, in the order of the box's
    // children.
    std::vector<std::wstring> texte;
    int knoepfe = 0;
    bool symbol = false;
};

// Waits on its own thread for a box of this title, reads it and presses OK.
class Boxleser {
public:
    // A modal box holds the thread that opens it until it is closed, so finding it and pressing OK
    // need a second thread. It has to be waiting before the call that opens the box.
    explicit Boxleser(std::wstring titel)
        : faden_([this, titel = std::move(titel)] {
              HWND box = Warten([&] {
                  // #32770 is the system's window class for dialogs, message boxes included. An
                  // invisible match is passed over and looked for again.
                  HWND gefunden = FindWindowW(L"#32770", titel.c_str());
                  return gefunden != nullptr && IsWindowVisible(gefunden) ? gefunden : nullptr;
              });
              if (box == nullptr) return;
              box_.titel = titel;
              for (HWND kind = GetWindow(box, GW_CHILD); kind != nullptr; kind = GetWindow(kind, GW_HWNDNEXT)) {
                  const std::wstring klasse = Klassenname(kind);
                  const auto stil = static_cast<DWORD>(GetWindowLongPtrW(kind, GWL_STYLE));
                  if (_wcsicmp(klasse.c_str(), L"Button") == 0 && IsWindowVisible(kind)) ++box_.knoepfe;
                  if (_wcsicmp(klasse.c_str(), L"Static") != 0) continue;
                  // An icon control counts only if it is visible and really holds an icon; an
                  // empty one does not make a symbol.
                  if ((stil & SS_TYPEMASK) == SS_ICON) {
                      box_.symbol =
                          box_.symbol || (IsWindowVisible(kind) && SendMessageW(kind, STM_GETICON, 0, 0) != 0);
                  } else if (!Text(kind).empty()) {
                      box_.texte.push_back(Text(kind));
                  }
              }
              gesehen_ = true;
              // Everything is read before this, because the controls go when the box closes.
              // Posting returns at once, so the reader does not wait for the box to finish.
              PostMessageW(box, WM_COMMAND, IDOK, 0);
          }) {}
    // Without a box this waits until the reader's 10 seconds are over.
    ~Boxleser() { faden_.join(); }
    // Joining first makes box_ complete and ends all writing to it, so it needs no lock. The
    // reference is good for as long as the reader lives.
    const Box& Gelesen() {
        faden_.join();
        // Joining a thread twice throws, so an empty one takes its place for the destructor to
        // join.
        faden_ = std::thread([] {});
        return box_;
    }
    bool Gesehen() const { return gesehen_; }

private:
    Box box_;
    std::atomic<bool> gesehen_{false};
    // Declared last because the thread starts while the object is being constructed and uses the
    // two members above, which must exist by then.
    std::thread faden_;
};

// The window runs inside the test program here, so the error box is looked for under a title made
// from the test program's own file name.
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
    // A full stop is added unless the message ends in one or in a closing bracket. A question mark
    // does not count as an end, hence "Was nun?.".
    const Fall faelle[] = {
        {"Datei nicht gefunden", L"Datei nicht gefunden."},
        {"E/A-Fehler 5.", L"E/A-Fehler 5."},
        {"Logdatei ist unvollst\u00e4ndig (gzip)", L"Logdatei ist unvollst\u00e4ndig (gzip)"},
        {"Was nun?", L"Was nun?."},
        {"Pfad C:\\gr\u00f6\u00dfe.log", L"Pfad C:\\gr\u00f6\u00dfe.log."},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.meldung);
        // Each reader handles a single box, so every case gets a new one, started before the
        // message is reported.
        Boxleser leser(EigenerTitel());
        fenster_.FehlerMelden(fall.meldung);
        const Box& box = leser.Gelesen();
        ASSERT_TRUE(leser.Gesehen());
        EXPECT_EQ(box.texte, std::vector<std::wstring>{fall.text});
        EXPECT_TRUE(box.symbol);
        EXPECT_EQ(box.knoepfe, 1);
    }
}

TEST_F(FensterImProzess, FertigboxOhneSymbol) {
    Boxleser leser(L"Info");
    fenster_.FertigMelden();
    const Box& box = leser.Gelesen();
    ASSERT_TRUE(leser.Gesehen());
    EXPECT_EQ(box.texte, std::vector<std::wstring>{L"Fertig!"});
    EXPECT_FALSE(box.symbol);
    EXPECT_EQ(box.knoepfe, 1);
}

TEST(Programmtitel, DateinameOhneOrdnerUndEndungKleinMitGrossemAnfang) {
    // Only the last ending goes, so "ärger.v2.exe" keeps ".v2", and the dot in the folder "x.y"
    // plays no part. The first letter is raised even if it is an umlaut, and the rest is lowered.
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
    EXPECT_EQ(PfadeAusDialog(antwort.c_str()), std::vector<std::filesystem::path>{L"C:\\Logs\\" + name});
    // With several files the dialog gives the folder once, then the bare names, each ended by a
    // null and the whole by one more. The nulls are appended as characters because a literal
    // converted to a string would stop at the first.
    antwort = std::wstring(L"C:\\L\u00f6gs") + L'\0' + name + L'\0' + L"b.log" + L'\0' + L'\0';
    EXPECT_EQ(PfadeAusDialog(antwort.c_str()),
              (std::vector<std::filesystem::path>{L"C:\\L\u00f6gs\\" + name, L"C:\\L\u00f6gs\\b.log"}));

    // a drop: DROPFILES followed by wide names, as the shell hands them over
    const std::wstring namen = L"C:\\" + name + L'\0' + L"D:\\x y\\" + name + L'\0' + L'\0';
    HGLOBAL speicher = GlobalAlloc(GHND, sizeof(DROPFILES) + namen.size() * sizeof(wchar_t));
    auto* ablage = static_cast<DROPFILES*>(GlobalLock(speicher));
    // The names begin right behind the header, at this offset from the start of the block. The
    // size allocated covers both closing nulls, as they were appended to the string and count in
    // its length.
    ablage->pFiles = sizeof(DROPFILES);
    ablage->fWide = TRUE;
    std::memcpy(ablage + 1, namen.data(), namen.size() * sizeof(wchar_t));
    GlobalUnlock(speicher);
    EXPECT_EQ(PfadeAusAblage(static_cast<HDROP>(speicher)),
              (std::vector<std::filesystem::path>{L"C:\\" + name, L"D:\\x y\\" + name}));
    GlobalFree(speicher);

    // The quotes hold the path with a space together, the bare name is an argument of its own, and
    // the program's name is left out.
    EXPECT_EQ(PfadeAusBefehlszeile((L"netzkamm-auswertung.exe \"C:\\a b\\" + name + L"\" " + name).c_str()),
              (std::vector<std::filesystem::path>{L"C:\\a b\\" + name, name}));
    EXPECT_TRUE(PfadeAusBefehlszeile(L"netzkamm-auswertung.exe").empty());
}

class LangeListe : public FensterImProzess {
protected:
    static constexpr std::size_t Zeilen = 5'000'000;
    LangeListe() : FensterImProzess(Zeilen) {}

    void Taste(UINT taste, bool strg = false) {
        BYTE zustand[256];
        GetKeyboardState(zustand);
        // A sent key message does not change the thread's key state, so Ctrl is set there by hand:
        // the high bit, 0x80, means held down. It is cleared again below, or later keys would
        // count as pressed with Ctrl.
        zustand[VK_CONTROL] = strg ? 0x80 : 0;
        SetKeyboardState(zustand);
        SendMessageW(Liste(), WM_KEYDOWN, taste, 1);
        SendMessageW(Liste(), WM_KEYUP, taste, 0xC0000001);
        zustand[VK_CONTROL] = 0;
        SetKeyboardState(zustand);
        Pumpen([] { return true; });
    }
    std::optional<std::size_t> Gewaehlt() const { return fenster_.AusgewaehlteZeile(); }
    bool Sichtbar(std::size_t zeile) const {
        // The count per page covers whole rows only, so a row cut off at the bottom is not visible
        // here. With row 10 on top and 20 per page, rows 10 to 29 are.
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
    // The division drops a partial last row: rows of 13 pixels in a height of 200 would give 15.
    EXPECT_EQ(ListView_GetCountPerPage(Liste()), innen.bottom / Fenster::Zeilenhoehe);
    EXPECT_EQ(GetWindowLongPtrW(Liste(), GWL_STYLE) & WS_HSCROLL, 0) << "keine waagrechte Leiste";

    SetFocus(Liste());
    fenster_.ZeileAuswaehlen(0);
    const auto seite = static_cast<std::size_t>(ListView_GetCountPerPage(Liste()));
    struct Schritt {
        UINT taste;
        std::size_t zeile;
    };
    // Each step goes on from the row the one before reached. With 20 rows per page the selection
    // runs 1, 21, 41, 4,999,999, 4,999,998, 4,999,978, 0 and stays at 0, since Up on the first row
    // has nowhere to go.
    const Schritt schritte[] = {
        {VK_DOWN, 1},         {VK_NEXT, 1 + seite}, {VK_NEXT, 1 + 2 * seite},
        {VK_END, Zeilen - 1}, {VK_UP, Zeilen - 2},  {VK_PRIOR, Zeilen - 2 - seite},
        {VK_HOME, 0},         {VK_UP, 0},
    };
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(s.taste);
        Taste(s.taste);
        EXPECT_EQ(Gewaehlt(), s.zeile);
        EXPECT_TRUE(Sichtbar(s.zeile));
    }

    Taste(VK_END);
    Taste('C', true);
    ASSERT_TRUE(OpenClipboard(fenster_.Handle()));
    HANDLE daten = GetClipboardData(CF_UNICODETEXT);
    // The memory belongs to the clipboard, so the text is copied out before the clipboard is
    // closed and the handle is not freed. If there is no text, the empty string makes the
    // comparison below fail.
    const std::wstring kopiert = daten != nullptr ? static_cast<const wchar_t*>(GlobalLock(daten)) : L"";
    if (daten != nullptr) GlobalUnlock(daten);
    CloseClipboard();
    EXPECT_EQ(Schmal(kopiert), quelle_.Zeilentext(Zeilen - 1));
}

}  // namespace
