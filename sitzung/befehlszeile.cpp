/*
 * Turns the process's arguments into paths, then sorts those paths into log files and a time
 * range. Each platform's Programmparameter drops the program's name. FensteraufrufLesen walks the
 * rest once from left to right, reads times relative to the moment passed in, and throws instead
 * of returning a half-read call.
 */
#include "befehlszeile.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "anzeigetexte.h"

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
    // The array is one block that LocalFree releases as a whole, so each argument is copied into a
    // path first. A null result leaves the list empty.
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

Fensteraufruf FensteraufrufLesen(const std::vector<std::filesystem::path>& parameter, std::chrono::sys_seconds jetzt) {
    Fensteraufruf aufruf;
    auto text = [](const std::filesystem::path& p) {
        const std::u8string u8 = p.u8string();
        return std::string(u8.begin(), u8.end());
    };
    bool optionen = true;
    for (std::size_t i = 0; i < parameter.size(); ++i) {
        const std::string argument = text(parameter[i]);
        if (!optionen || !argument.starts_with("--")) {
            // Keeps the path as it came; its UTF-8 text serves only to recognise options.
            aufruf.logs.push_back(parameter[i]);
            continue;
        }
        if (argument == "--") {
            optionen = false;
            continue;
        }
        // Without "=" find gives npos and the whole argument is the name; "--von=X" gives "--von".
        const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
        // An unknown option counts as a log under its full text.
        if (name != "--von" && name != "--bis") {
            aufruf.logs.push_back(parameter[i]);
            continue;
        }
        // "--von=" yields an empty value and leaves the next argument alone. A bare "--von"
        // consumes the next one, even if that begins with "--"; at the end of the line the value
        // stays empty.
        std::string wert;
        if (name.size() < argument.size())
            wert = argument.substr(name.size() + 1);
        else if (i + 1 < parameter.size())
            wert = text(parameter[++i]);
        const auto angabe = ZeitangabeLesen(wert, jetzt);
        if (!angabe) throw std::invalid_argument(UngueltigeZeitangabe(wert));
        // --von from the first moment its text names, --bis to the last
        if (name == "--von")
            aufruf.zeitraum.Von = angabe->Anfang;
        else
            aufruf.zeitraum.Bis = angabe->Ende;
    }
    // Compared only after the loop, as the two options may come in either order and a repeated one
    // replaces the earlier.
    if (aufruf.zeitraum.Verkehrt()) throw std::invalid_argument("--von liegt nach --bis.");
    return aufruf;
}
