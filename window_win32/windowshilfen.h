#pragma once
// Paths as Windows hands them over, the program's title and the error box.
// Text to and from UTF-16 (Breit, Schmal) comes from plattform.h.

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "befehlszeile.h"  // PfadeAusBefehlszeile
#include "plattform.h"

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
