#pragma once
// Standard output and standard error as the console report writes them. On a
// Windows console the UTF-8 text goes as UTF-16 through WriteConsoleW, so the
// console shows the German letters whatever its code page, and the progress
// line's erase sequence "\033[K" is carried out. Files, pipes and terminals
// elsewhere get the bytes unchanged.

#include <cstdio>
#include <string>
#include <string_view>

#ifdef __MINGW32__
#define NETZKAMM_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define NETZKAMM_PRINTF(f, a) __attribute__((format(printf, f, a)))
#endif

#ifdef _WIN32

// Looks once whether standard output and standard error are consoles.
void KonsoleEinrichten();
void Ausgeben(std::FILE* strom, std::string_view text);

// One console screen buffer, written in UTF-8. Every "\033[K" becomes blanks
// to the end of the line through the console's own functions: a console may
// accept terminal sequences as a mode and still print them (Wine's does).
class Konsolenschreiber {
public:
    explicit Konsolenschreiber(void* konsole) : konsole_(konsole) {}
    void Schreiben(std::string_view utf8);

private:
    void Text(std::string_view utf8);
    void BisZeilenendeLoeschen();

    void* konsole_;
    std::string angefangen_;  // the first bytes of a character the next call completes
};

#else

inline void KonsoleEinrichten() {}
inline void Ausgeben(std::FILE* strom, std::string_view text) { std::fwrite(text.data(), 1, text.size(), strom); }

#endif

void Drucken(std::FILE* strom, const char* format, ...) NETZKAMM_PRINTF(2, 3);
