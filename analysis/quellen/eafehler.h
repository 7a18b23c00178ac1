#pragma once
// File errors as the user reads them: a code of the file table and its text.

#include <stdexcept>
#include <string>

// A failed open or read, carrying the text the user sees.
class EAFehler : public std::runtime_error {
public:
    EAFehler(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int Code() const noexcept { return code_; }

    // From the system's error code (errno, or GetLastError on Windows); with
    // ordnerFehlt a missing file counts as a wrong name. Each platform's file
    // layer maps its own codes.
    static EAFehler AusSystemfehler(int systemcode, bool ordnerFehlt = false);
    // A write to the report's output that failed, from what the C library
    // left of it (errno; on Windows the system's own code it saw, as errno
    // there is the library's, not the system's).
    static EAFehler AusAusgabefehler();

private:
    int code_;
};

// Where whoever reads the output has gone before the end: a pipe into a
// program that quit, such as head or more.
inline constexpr const char* AusgabeGeschlossenText = "Die Ausgabe wurde geschlossen, bevor der Bericht ganz geschrieben war";

// The text for a file error code: 2 to 5, 100, 101, 106 have their own.
std::string EAFehlerText(int code);
