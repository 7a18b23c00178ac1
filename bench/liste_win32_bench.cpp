// The Win32 window's list on made-up entries, with none and with five million:
// the process's memory (the window, and the entries in the list), and the time
// to draw a page at the top, in the middle and at the end while paging through
// it. The window should keep nothing per row, and a page cost as much anywhere.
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
        const double vorher = SpeicherMB();
        Hauptfenster fenster(GetModuleHandleW(nullptr));
        ShowWindow(fenster.Handle(), SW_SHOW);
        Pumpen();
        const double mitFenster = SpeicherMB();
        std::string adresse;
        for (std::size_t i = 0; i < zeilen; ++i) {
            adresse = "http://www" + std::to_string(i % 9) + ".example.com/pub/datei" + std::to_string(i) + ".iso";
            fenster.Liste().Aufnehmen({static_cast<std::int64_t>(4'000'000'000 - i), adresse, "10.0.0.1"});
        }
        fenster.Liste().Einordnen();
        Pumpen();
        const double mitListe = SpeicherMB();
        HWND liste = GetDlgItem(fenster.Handle(), Fenster::Liste);
        SetFocus(liste);
        std::printf("%zu Zeilen: %.1f MB, davon Fenster %+.1f MB, Einträge %+.1f MB", zeilen, mitListe,
                    mitFenster - vorher, mitListe - mitFenster);
        if (zeilen > 0) {
            const int seiten = 200;
            fenster.ZeileAuswaehlen(0);
            const double oben = Blaettern(liste, seiten);
            fenster.ZeileAuswaehlen(zeilen / 2);
            const double mitte = Blaettern(liste, seiten);
            fenster.ZeileAuswaehlen(zeilen - 1 - static_cast<std::size_t>(seiten) * 30);
            const double unten = Blaettern(liste, seiten);
            std::printf(", je Seite %.2f ms oben, %.2f ms Mitte, %.2f ms unten, nach dem Blättern %+.1f MB", oben,
                        mitte, unten, SpeicherMB() - mitListe);
        }
        std::printf("\n");
        DestroyWindow(fenster.Handle());
        Pumpen();
    }
    return 0;
}
