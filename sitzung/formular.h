#pragma once
// The window's form, the same in every toolkit: its title, place and size,
// and every control's name, text, place, font and colour. The Qt form
// (tform1.ui) and the Win32 table (steuerelemente.h) are checked against it.
// Places are pixels at 96 dpi, in the window's client area; the order is the
// controls' z-order and so their Tab order.

#include <array>
#include <cstdint>
#include <string_view>

#include "einstellungen.h"

namespace Formular {

inline constexpr char Titel[] = "Netzkamm Logdateiauswertung";
// The title while only one client's downloads are shown: Titel, this, the client.
inline constexpr char TitelTrenner[] = " \u2013 ";
inline constexpr int Links = 259, Oben = 125, Breite = 673, Hoehe = 456;
inline constexpr int Zeilenhoehe = 13;  // a row of the list

inline constexpr char Schriftart[] = "MS Sans Serif";
inline constexpr int Punkte = 8, KleinePunkte = 6;  // the notice below the list is small

enum class Schrift { Normal, Fett, Unterstrichen, Klein };

struct Farbe {
    bool system = true;  // the desktop's text colour
    std::uint8_t rot = 0, gruen = 0, blau = 0;
    constexpr bool operator==(const Farbe&) const = default;
};
inline constexpr Farbe Systemfarbe{};
inline constexpr Farbe Kennzahlfarbe{false, 0, 128, 128};
inline constexpr Farbe Linkfarbe{false, 0, 0, 255};

enum class Ausrichtung { Links, Rechts };

struct Element {
    const char* name;
    const char* text;  // UTF-8
    int x, y, breite, hoehe;
    Schrift schrift;
    Farbe farbe;
    Ausrichtung ausrichtung;
    bool hand;  // a link: hand cursor, a click opens its address
};

enum Nummer : std::size_t {
    Image1,
    Label1,
    Button1,
    Grenzwert,
    Bevel1,
    AnzeigeZeilenNummer,
    Label2,
    AnzeigeBytesGesamt,
    Label3,
    Prozent,
    Label4,
    Liste,
    Label6,
    Label5,
    Anzahl
};

inline constexpr auto L = Ausrichtung::Links;
inline constexpr auto R = Ausrichtung::Rechts;

inline constexpr std::array<Element, Anzahl> Elemente{{
    {"Image1", "", 0, 0, 57, 57, Schrift::Normal, Systemfarbe, L, true},
    {"Label1", "Dateigrenzgröße (Byte):", 328, 16, 128, 13, Schrift::Normal, Systemfarbe, L, false},
    {"Button1", "Logdatei öffnen", 536, 16, 137, 33, Schrift::Normal, Systemfarbe, L, false},
    {"Grenzwert", "1000000", 456, 16, 73, 21, Schrift::Normal, Systemfarbe, L, false},
    {"Bevel1", "", 0, 48, 673, 9, Schrift::Normal, Systemfarbe, L, false},
    // a figure's box reaches far to the left; its right alignment keeps the
    // figure's end beside its caption
    {"AnzeigeZeilenNummer", "0", 0, 64, 98, 13, Schrift::Fett, Kennzahlfarbe, R, false},
    {"Label2", "WWW-Anfragen,", 104, 64, 120, 13, Schrift::Normal, Systemfarbe, L, false},
    {"AnzeigeBytesGesamt", "0", 104, 64, 185, 13, Schrift::Fett, Kennzahlfarbe, R, false},
    {"Label3", "Byte Gesamtdownload,", 296, 64, 130, 13, Schrift::Normal, Systemfarbe, L, false},
    {"Prozent", "0,00 %", 296, 64, 177, 13, Schrift::Fett, Kennzahlfarbe, R, false},
    {"Label4", "über Dateigrenzgröße.", 480, 64, 193, 13, Schrift::Normal, Systemfarbe, L, false},
    {"Liste", "", 0, 88, 673, 353, Schrift::Normal, Systemfarbe, L, false},
    {"Label6", Einstellungen::Homepage, 0, 442, 210, 13, Schrift::Unterstrichen, Linkfarbe, L, true},
    {"Label5", Einstellungen::Hinweis, 336, 442, 331, 13, Schrift::Klein, Systemfarbe, R, false},
}};

// The three figures in the order of the run's Kennzahl.
inline constexpr std::array<Nummer, 3> Kennzahlen{AnzeigeZeilenNummer, AnzeigeBytesGesamt, Prozent};

// What the open dialog offers besides all files: plain logs, compressed ones
// and numbered rotations (access.log.1, access.log.2.gz). Patterns with * and
// ? only, which every dialog understands.
inline constexpr char LogdateienFilter[] = "Logdateien";
inline constexpr char AlleDateienFilter[] = "Alle Dateien";
inline constexpr std::array<std::string_view, 8> Logdateimuster{"*.log",  "*.log.*", "*_log", "*_log.*",
                                                                 "*.gz",   "*.zst",   "*.xz",  "*.bz2"};
inline constexpr char DialogTitel[] = "Logdatei öffnen";

}  // namespace Formular
