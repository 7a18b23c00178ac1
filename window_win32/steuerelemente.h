#pragma once
// The window's controls: one table of places, texts and looks, from which the
// window creates them and against which the test driver checks them. Places
// are in pixels at 96 dpi, in the window's client area; the window scales
// them to the monitor's dpi.
//
// The table's order is the controls' z-order and so their Tab order.

#include <windows.h>
#include <commctrl.h>

#include <array>

#include "einstellungen.h"

namespace Fenster {

inline constexpr wchar_t Titel[] = L"Netzkamm Logdateiauswertung";
inline constexpr wchar_t Klasse[] = L"NetzkammAuswertung";
inline constexpr int Links = 259, Oben = 125, Breite = 673, Hoehe = 456;
inline constexpr int Zeilenhoehe = 13;

// "MS Sans Serif" 8 pt at 96 dpi; the notice below the list 6 pt
inline constexpr wchar_t Schriftart[] = L"MS Sans Serif";
inline constexpr int Schrifthoehe = 11, KleineSchrifthoehe = 8;

enum class Schrift { Normal, Fett, Unterstrichen, Klein };

inline constexpr COLORREF Systemfarbe = CLR_INVALID;
inline constexpr COLORREF Kennzahlfarbe = RGB(0, 128, 128);
inline constexpr COLORREF Linkfarbe = RGB(0, 0, 255);

enum Kennung : int {
    Image1 = 101,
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
};

struct Steuerelement {
    Kennung kennung;
    const char* name;
    const wchar_t* klasse;
    const char* text;  // UTF-8
    int x, y, breite, hoehe;
    DWORD stil;
    DWORD exStil;
    Schrift schrift;
    COLORREF farbe;
    bool hand;  // a link: hand cursor, a click opens its address
};

inline constexpr DWORD Beschriftung = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
inline constexpr DWORD Kennzahl = WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX;

inline constexpr std::array<Steuerelement, 14> Steuerelemente{{
    {Image1, "Image1", WC_STATICW, "", 0, 0, 57, 57, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, 0,
     Schrift::Normal, Systemfarbe, true},
    {Label1, "Label1", WC_STATICW, "Dateigrenzgröße (Byte):", 328, 16, 128, 13, Beschriftung, 0, Schrift::Normal,
     Systemfarbe, false},
    {Button1, "Button1", WC_BUTTONW, "Logdatei öffnen", 536, 16, 137, 33,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, Schrift::Normal, Systemfarbe, false},
    {Grenzwert, "Grenzwert", WC_EDITW, "1000000", 456, 16, 73, 21,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, Schrift::Normal, Systemfarbe, false},
    {Bevel1, "Bevel1", WC_STATICW, "", 0, 48, 673, 9, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, Schrift::Normal,
     Systemfarbe, false},
    {AnzeigeZeilenNummer, "AnzeigeZeilenNummer", WC_STATICW, "0", 0, 64, 98, 13, Kennzahl, 0, Schrift::Fett,
     Kennzahlfarbe, false},
    {Label2, "Label2", WC_STATICW, "WWW-Anfragen,", 104, 64, 120, 13, Beschriftung, 0, Schrift::Normal,
     Systemfarbe, false},
    {AnzeigeBytesGesamt, "AnzeigeBytesGesamt", WC_STATICW, "0", 104, 64, 185, 13, Kennzahl, 0, Schrift::Fett,
     Kennzahlfarbe, false},
    {Label3, "Label3", WC_STATICW, "Byte Gesamtdownload,", 296, 64, 130, 13, Beschriftung, 0, Schrift::Normal,
     Systemfarbe, false},
    {Prozent, "Prozent", WC_STATICW, "0,00 %", 296, 64, 177, 13, Kennzahl, 0, Schrift::Fett, Kennzahlfarbe, false},
    {Label4, "Label4", WC_STATICW, "über Dateigrenzgröße.", 480, 64, 193, 13, Beschriftung, 0, Schrift::Normal,
     Systemfarbe, false},
    // owner data: the control keeps nothing per row, owner drawn: rows of
    // exactly Zeilenhoehe
    {Liste, "Liste", WC_LISTVIEWW, "", 0, 88, 673, 353,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_OWNERDATA | LVS_OWNERDRAWFIXED |
         LVS_SINGLESEL | LVS_SHOWSELALWAYS,
     WS_EX_CLIENTEDGE, Schrift::Normal, Systemfarbe, false},
    // drawn by the window, so that the underline ends with the text
    {Label6, "Label6", WC_STATICW, Einstellungen::Homepage, 0, 442, 210, 13,
     WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, 0, Schrift::Unterstrichen, Linkfarbe, true},
    {Label5, "Label5", WC_STATICW, Einstellungen::Hinweis, 336, 442, 331, 13,
     WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, 0, Schrift::Klein, Systemfarbe, false},
}};

// The three figures in the order of the run's Kennzahl.
inline constexpr std::array<Kennung, 3> Kennzahlen{AnzeigeZeilenNummer, AnzeigeBytesGesamt, Prozent};

// The list's context menu, about the selected entry.
enum Befehl : UINT { EintragKopieren = 201, AdresseKopieren, AdresseOeffnen, ClientKopieren, NurClient, AlleZeigen };

// The title while only one client's downloads are shown: Titel, an en dash, the client.
inline constexpr wchar_t TitelTrenner[] = L" \u2013 ";

}  // namespace Fenster
