// The Win32 window's list on made-up rows, with none and with five million:
// the process's memory, and the time to draw a page at the top, in the middle
// and at the end while paging through it. A list of millions should cost no
// more than an empty one, and a page as much anywhere.
//
//   liste_win32_bench [ZEILEN]

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hauptfenster.h"
#include "platzhalterquelle.h"
#include "steuerelemente.h"

namespace {

void Pumpen() {
    MSG nachricht;
    while (PeekMessageW(&nachricht, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&nachricht);
        DispatchMessageW(&nachricht);
    }
}

// what the process has committed for itself
double SpeicherMB() {
    PROCESS_MEMORY_COUNTERS zaehler{};
    GetProcessMemoryInfo(GetCurrentProcess(), &zaehler, sizeof zaehler);
    return static_cast<double>(zaehler.PagefileUsage) / 1e6;
}

// Milliseconds per page for so many Page Down presses, each drawn at once.
double Blaettern(HWND liste, int seiten) {
    const auto anfang = std::chrono::steady_clock::now();
    for (int i = 0; i < seiten; ++i) {
        SendMessageW(liste, WM_KEYDOWN, VK_NEXT, 1);
        UpdateWindow(liste);
    }
    Pumpen();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - anfang).count() / seiten;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t viele = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 5'000'000;
    const INITCOMMONCONTROLSEX steuerelemente{sizeof steuerelemente, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&steuerelemente);
    for (std::size_t zeilen : {std::size_t{0}, viele}) {
        Platzhalterquelle quelle(zeilen);
        const double vorher = SpeicherMB();
        Hauptfenster fenster(GetModuleHandleW(nullptr), quelle);
        ShowWindow(fenster.Handle(), SW_SHOW);
        Pumpen();
        const double mitFenster = SpeicherMB();
        HWND liste = GetDlgItem(fenster.Handle(), Fenster::Liste);
        SetFocus(liste);
        std::printf("%zu Zeilen: %.1f MB, davon Fenster %+.1f MB", zeilen, mitFenster, mitFenster - vorher);
        if (zeilen > 0) {
            const int seiten = 200;
            fenster.ZeileAuswaehlen(0);
            const double oben = Blaettern(liste, seiten);
            fenster.ZeileAuswaehlen(zeilen / 2);
            const double mitte = Blaettern(liste, seiten);
            fenster.ZeileAuswaehlen(zeilen - 1 - static_cast<std::size_t>(seiten) * 30);
            const double unten = Blaettern(liste, seiten);
            std::printf(", je Seite %.2f ms oben, %.2f ms Mitte, %.2f ms unten, nach dem Blättern %+.1f MB", oben,
                        mitte, unten, SpeicherMB() - mitFenster);
        }
        std::printf("\n");
        DestroyWindow(fenster.Handle());
        Pumpen();
    }
    return 0;
}
