#pragma once
// Text and paths between the program's bytes and Windows' UTF-16, and the
// error box.

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "befehlszeile.h"  // PfadeAusBefehlszeile

std::wstring Breit(std::string_view text, UINT codeseite = CP_UTF8);
std::string Schmal(std::wstring_view text, UINT codeseite = CP_UTF8);

// The program's file name without folder and extension, the first letter
// upper case, the rest lower case: "C:\...\NETZKAMM-Auswertung.exe" gives
// "Netzkamm-auswertung".
std::wstring Programmtitel(std::wstring_view programmdatei);

// The open dialog's answer: one full path, or with several files chosen the
// folder followed by their names, each ended by a null character.
std::vector<std::filesystem::path> PfadeAusDialog(const wchar_t* antwort);
std::vector<std::filesystem::path> PfadeAusAblage(HDROP ablage);

// Stop icon, the program's title, the message (UTF-8) with its full stop, OK.
void FehlerZeigen(HWND eigner, std::string_view meldung);
