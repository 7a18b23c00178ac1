/*
 * Turns the path lists Windows returns from its open dialog and from drag and drop into path
 * vectors, and shows errors in a modal box. The functions share no state. Only the error box
 * builds on another one here, taking its caption from the running program's own path.
 */
#include "windowshilfen.h"

#include <shellapi.h>

#include "anzeigetexte.h"

std::wstring Programmtitel(std::wstring_view programmdatei) {
    std::wstring name = std::filesystem::path(programmdatei).stem().wstring();
    if (name.empty()) return name;
    CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    CharUpperBuffW(name.data(), 1);
    return name;
}

std::vector<std::filesystem::path> PfadeAusDialog(const wchar_t* antwort) {
    const std::wstring_view erstes(antwort);
    // The buffer must end with an extra null: "C:\a", "b.txt", "c.txt", "" gives two joined paths,
    // while an empty second string means the first is already complete.
    const wchar_t* name = antwort + erstes.size() + 1;
    if (*name == L'\0') return {std::filesystem::path(erstes)};
    std::vector<std::filesystem::path> pfade;
    for (; *name != L'\0'; name += std::wcslen(name) + 1) pfade.push_back(std::filesystem::path(erstes) / name);
    return pfade;
}

std::vector<std::filesystem::path> PfadeAusAblage(HDROP ablage) {
    std::vector<std::filesystem::path> pfade;
    const UINT anzahl = DragQueryFileW(ablage, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < anzahl; ++i) {
        std::wstring pfad(DragQueryFileW(ablage, i, nullptr, 0), L'\0');
        // The length excludes the terminator, so +1 lets it land on the string's own.
        DragQueryFileW(ablage, i, pfad.data(), static_cast<UINT>(pfad.size() + 1));
        pfade.emplace_back(std::move(pfad));
    }
    return pfade;
}

void FehlerZeigen(HWND eigner, std::string_view meldung) {
    std::wstring programm(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, programm.data(), static_cast<DWORD>(programm.size()));
        // A truncated path returns the full buffer size, so 260 characters become 520 and the call
        // repeats.
        if (n < programm.size()) {
            programm.resize(n);
            break;
        }
        programm.resize(programm.size() * 2);
    }
    // our messages are UTF-8, whatever the system's code page
    MessageBoxW(eigner, Breit(MitSchlusspunkt(std::string(meldung))).c_str(), Programmtitel(programm).c_str(),
                MB_OK | MB_ICONSTOP);
}
