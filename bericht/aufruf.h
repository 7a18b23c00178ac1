#pragma once
// The console report's call: the arguments after the program's name, in
// UTF-8, read into what the run needs, or into the end of the call (help,
// version, a wrong call) with what it writes. Nothing is printed here.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ausgabe.h"
#include "zeitraum.h"
#include "zeittabelle.h"

struct Aufrufdaten {
    std::vector<std::string> logdateien;  // as given, "-" for standard input
    std::int64_t grenze = 1000000;
    Format format = Format::Text;
    bool jeClient = false;
    Zeitraum zeitraum;
    std::optional<Zeiteinteilung> einteilung;  // --je-tag, --je-stunde
    std::string ausgabe;  // -o: the file to write instead of standard output
};

// The call ends before any run: its exit status, what it writes on standard
// output (help, version) and on standard error (a wrong call's reason and the
// usage).
struct Aufrufende {
    int status = 0;
    std::string ausgabe;
    std::string fehler;
};

// terminal: standard error is one, so what the user typed that a message
// quotes has its control bytes masked, as addresses are.
std::variant<Aufrufdaten, Aufrufende> AufrufLesen(std::vector<std::string> argumente, bool terminal);
