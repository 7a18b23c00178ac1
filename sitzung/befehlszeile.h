#pragma once
// The logs named on a window's command line.

#include <filesystem>
#include <vector>

// The arguments after the program's name, as paths taken byte for byte; on
// Windows from the wide command line, so that any name arrives whole.
std::vector<std::filesystem::path> Programmparameter(int argc, char** argv);

#ifdef _WIN32
// The arguments after the program's name in a wide command line.
std::vector<std::filesystem::path> PfadeAusBefehlszeile(const wchar_t* befehlszeile);
#endif
