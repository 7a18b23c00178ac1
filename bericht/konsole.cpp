/*
 * Sends report text to a stream, choosing per stream between a Windows console writer and the C
 * library. KonsoleEinrichten fills the stream table, Ausgeben looks streams up in it, and Drucken
 * formats first and then goes through Ausgeben. Until KonsoleEinrichten has run, text goes out
 * through fwrite.
 */
#include "konsole.h"

#include <cstdarg>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <optional>

#include "plattform.h"

namespace {

constexpr std::string_view BisZeilenende = "\033[K";

struct Konsolenstrom {
    std::FILE* strom;
    DWORD kennung;
    std::optional<Konsolenschreiber> schreiber;
};
Konsolenstrom stroeme[] = {{stdout, STD_OUTPUT_HANDLE, {}}, {stderr, STD_ERROR_HANDLE, {}}};

// How many bytes at the end begin a UTF-8 character that is not complete yet.
std::size_t Unvollstaendig(std::string_view text) {
    for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
        const auto c = static_cast<unsigned char>(text[text.size() - n]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t laenge = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return laenge > n ? n : 0;
    }
    return 0;
}

}  // namespace

void KonsoleEinrichten() {
    for (Konsolenstrom& k : stroeme) {
        HANDLE h = GetStdHandle(k.kennung);
        DWORD modus = 0;
        // GetConsoleMode fails for files and pipes, so their entry keeps no writer and gets the
        // bytes as they are.
        if (GetConsoleMode(h, &modus)) k.schreiber.emplace(h);
    }
}

void Ausgeben(std::FILE* strom, std::string_view text) {
    for (Konsolenstrom& k : stroeme) {
        if (k.strom != strom || !k.schreiber) continue;
        std::fflush(strom);  // whatever went through the C library first
        k.schreiber->Schreiben(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), strom);
}

void Konsolenschreiber::Schreiben(std::string_view utf8) {
    std::string zusammen;
    if (!angefangen_.empty()) {
        zusammen = std::move(angefangen_) + std::string(utf8);
        angefangen_.clear();
        // The view now points into zusammen, which therefore has to live until the function ends.
        utf8 = zusammen;
    }
    const std::size_t rest = Unvollstaendig(utf8);
    // Held back for the next call, because converting half a character to UTF-16 would garble it.
    angefangen_.assign(utf8.substr(utf8.size() - rest));
    utf8.remove_suffix(rest);
    for (std::size_t stelle; (stelle = utf8.find(BisZeilenende)) != std::string_view::npos;) {
        Text(utf8.substr(0, stelle));
        BisZeilenendeLoeschen();
        utf8.remove_prefix(stelle + BisZeilenende.size());
    }
    Text(utf8);
}

void Konsolenschreiber::Text(std::string_view utf8) {
    if (utf8.empty()) return;
    const std::wstring breit = Breit(utf8);
    DWORD geschrieben = 0;
    WriteConsoleW(konsole_, breit.data(), static_cast<DWORD>(breit.size()), &geschrieben, nullptr);
}

// blanks from the cursor to the end of its line; the cursor stays
void Konsolenschreiber::BisZeilenendeLoeschen() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(konsole_, &info)) return;
    // With 80 columns and the cursor in column 30, 50 cells are blanked.
    const auto anzahl = static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X);
    DWORD geschrieben = 0;
    FillConsoleOutputCharacterW(konsole_, L' ', anzahl, info.dwCursorPosition, &geschrieben);
    FillConsoleOutputAttribute(konsole_, info.wAttributes, anzahl, info.dwCursorPosition, &geschrieben);
}

#endif

void Drucken(std::FILE* strom, const char* format, ...) {
    std::va_list argumente;
    va_start(argumente, format);
    std::va_list nochmal;
    va_copy(nochmal, argumente);
    // Measuring uses up argumente, so the second pass needs its own copy. A negative result is a
    // formatting error and prints nothing.
    const int laenge = std::vsnprintf(nullptr, 0, format, argumente);
    va_end(argumente);
    if (laenge > 0) {
        std::vector<char> text(static_cast<std::size_t>(laenge) + 1);
        std::vsnprintf(text.data(), text.size(), format, nochmal);
        Ausgeben(strom, std::string_view(text.data(), static_cast<std::size_t>(laenge)));
    }
    va_end(nochmal);
}
