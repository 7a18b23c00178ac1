#include <windows.h>
#include <commctrl.h>

#include "hauptfenster.h"
#include "platzhalterquelle.h"
#include "windowshilfen.h"

int WINAPI wWinMain(HINSTANCE instanz, HINSTANCE, PWSTR, int anzeigen) {
    const INITCOMMONCONTROLSEX steuerelemente{sizeof steuerelemente, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&steuerelemente);
    Platzhalterquelle quelle;
    Hauptfenster fenster(instanz, quelle);
    if (fenster.Handle() == nullptr) return 1;
    ShowWindow(fenster.Handle(), anzeigen);
    UpdateWindow(fenster.Handle());
    if (auto pfade = PfadeAusBefehlszeile(GetCommandLineW()); !pfade.empty())
        quelle.LogdateienGewaehlt(Fensterquelle::Herkunft::Befehlszeile, std::move(pfade));

    MSG nachricht;
    while (GetMessageW(&nachricht, nullptr, 0, 0) > 0) {
        if (fenster.Vorverarbeiten(nachricht)) continue;
        TranslateMessage(&nachricht);
        DispatchMessageW(&nachricht);
    }
    return static_cast<int>(nachricht.wParam);
}
