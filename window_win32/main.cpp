/*
 * Registers the control classes first, since the window's list view cannot be created without
 * them, then shows the window before the command line's logs are run. Messages reach
 * Vorverarbeiten ahead of dispatch, and the quit message's code becomes the exit status.
 */
#include <windows.h>
#include <commctrl.h>

#include "hauptfenster.h"
#include "windowshilfen.h"

int WINAPI wWinMain(HINSTANCE instanz, HINSTANCE, PWSTR, int anzeigen) {
    const INITCOMMONCONTROLSEX steuerelemente{sizeof steuerelemente, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&steuerelemente);
    Hauptfenster fenster(instanz, PfadeAusBefehlszeile(GetCommandLineW()));
    if (fenster.Handle() == nullptr) return 1;
    ShowWindow(fenster.Handle(), anzeigen);
    UpdateWindow(fenster.Handle());
    fenster.Parameterauswertung();

    MSG nachricht;
    while (GetMessageW(&nachricht, nullptr, 0, 0) > 0) {
        if (fenster.Vorverarbeiten(nachricht)) continue;
        TranslateMessage(&nachricht);
        DispatchMessageW(&nachricht);
    }
    return static_cast<int>(nachricht.wParam);
}
