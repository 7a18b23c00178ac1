#pragma once
// The logs named on a window's command line, and its time range.

#include <chrono>
#include <filesystem>
#include <vector>

#include "zeitraum.h"

// The arguments after the program's name, as paths taken byte for byte; on
// Windows from the wide command line, so that any name arrives whole.
std::vector<std::filesystem::path> Programmparameter(int argc, char** argv);

#ifdef _WIN32
// The arguments after the program's name in a wide command line.
std::vector<std::filesystem::path> PfadeAusBefehlszeile(const wchar_t* befehlszeile);
#endif

// A window's call: "--von ZEIT" and "--bis ZEIT" (or "--von=ZEIT") as the
// report reads them, "--" before a log whose name begins with "--", the logs.
struct Fensteraufruf {
    std::vector<std::filesystem::path> logs;
    Zeitraum zeitraum;
};
// Throws std::invalid_argument with the message for the user where a ZEIT
// cannot be read, or --von lies after --bis.
Fensteraufruf FensteraufrufLesen(const std::vector<std::filesystem::path>& parameter, std::chrono::sys_seconds jetzt);
