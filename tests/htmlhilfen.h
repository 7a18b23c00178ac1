#pragma once
// Shared by the page's tests: data sets to write pages from, and a reader of
// the elements a page (or a browser's DOM of it) really holds.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "htmlseite.h"

// Two days of a small office by the hour, from three rotated logs: the
// figures, bars, clients and downloads agree with each other to the byte.
Seitendaten Beispieldaten();

inline constexpr std::string_view FeindlicheAdresse = "http://x/<script>alert(1)</script>";
inline constexpr std::string_view FeindlicherClient = "<img src=x onerror=alert(1)>";

// Every outside text of the page made of the two above, short and long (so
// that shortened texts and their titles carry them too).
Seitendaten FeindlicheDaten();

// A log of an office by the hour, from 14/Dec/2026 on: every hour five
// clients fetch pages, every third hour one of them a download above
// 1.000.000 byte. What the page must show of it, counted as it is written.
struct Stundenlog {
    std::string text;
    std::size_t stunden = 0, stundenMitDownload = 0;
    std::string spitzenClient;  // the most bytes above the limit
    std::int64_t spitzenBytes = 0;
};
Stundenlog StundenlogErzeugen(int tage);

struct HtmlElement {
    std::string name;  // lower case
    std::vector<std::pair<std::string, std::string>> attribute;
};

// The start tags of a page in order, read as a browser tokenises them:
// comments and the doctype skipped, the text of style, script, title and
// textarea read raw up to their end tag, attribute values quoted or not.
std::vector<HtmlElement> HtmlElemente(std::string_view html);

// How often a text occurs.
std::size_t Vorkommen(std::string_view text, std::string_view gesucht);
