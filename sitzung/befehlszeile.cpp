#include "befehlszeile.h"

#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

std::vector<std::filesystem::path> PfadeAusBefehlszeile(const wchar_t* befehlszeile) {
    std::vector<std::filesystem::path> pfade;
    int anzahl = 0;
    if (wchar_t** argumente = CommandLineToArgvW(befehlszeile, &anzahl)) {
        for (int i = 1; i < anzahl; ++i) pfade.emplace_back(argumente[i]);
        LocalFree(argumente);
    }
    return pfade;
}

std::vector<std::filesystem::path> Programmparameter(int, char**) { return PfadeAusBefehlszeile(GetCommandLineW()); }

#else

std::vector<std::filesystem::path> Programmparameter(int argc, char** argv) {
    std::vector<std::filesystem::path> parameter;
    for (int i = 1; i < argc; ++i) parameter.emplace_back(std::string(argv[i]));
    return parameter;
}

#endif
