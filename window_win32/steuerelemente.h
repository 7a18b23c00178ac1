#pragma once
// The window's controls: the shared form's table (formular.h) with what
// Win32 adds to it, from which the window creates them and against which the
// test driver checks them. Places are in pixels at 96 dpi, in the window's
// client area; the window scales them to the monitor's dpi.
//
// The table's order is the controls' z-order and so their Tab order.

#include <windows.h>
#include <commctrl.h>

#include <array>

#include "einstellungen.h"
#include "formular.h"

namespace Fenster {

inline constexpr wchar_t Titel[] = L"Netzkamm Logdateiauswertung";
inline constexpr wchar_t Klasse[] = L"NetzkammAuswertung";
inline constexpr int Links = Formular::Links, Oben = Formular::Oben, Breite = Formular::Breite, Hoehe = Formular::Hoehe;
inline constexpr int Zeilenhoehe = Formular::Zeilenhoehe;

// A wide text the same as a UTF-8 one (of the Basic Multilingual Plane).
constexpr bool WieUtf8(const wchar_t* breit, const char* utf8) {
    for (;; ++breit) {
        const auto b = [&] { return static_cast<unsigned char>(*utf8++); };
        unsigned zeichen = b();
        if (zeichen >= 0xE0)
            zeichen = (zeichen & 0x0Fu) << 12 | (b() & 0x3Fu) << 6 | (b() & 0x3Fu);
        else if (zeichen >= 0xC0)
            zeichen = (zeichen & 0x1Fu) << 6 | (b() & 0x3Fu);
        if (static_cast<unsigned>(*breit) != zeichen) return false;
        if (zeichen == 0) return true;
    }
}
static_assert(WieUtf8(Titel, Formular::Titel));

// the form's points at 96 dpi, in pixels
inline constexpr wchar_t Schriftart[] = L"MS Sans Serif";
inline constexpr int Schrifthoehe = (Formular::Punkte * 96 + 36) / 72;
inline constexpr int KleineSchrifthoehe = (Formular::KleinePunkte * 96 + 36) / 72;
static_assert(Schrifthoehe == 11 && KleineSchrifthoehe == 8 && WieUtf8(Schriftart, Formular::Schriftart));

using Schrift = Formular::Schrift;

inline constexpr COLORREF Systemfarbe = CLR_INVALID;
constexpr COLORREF Farbe(Formular::Farbe f) { return f.system ? Systemfarbe : RGB(f.rot, f.gruen, f.blau); }
inline constexpr COLORREF Kennzahlfarbe = Farbe(Formular::Kennzahlfarbe);
inline constexpr COLORREF Linkfarbe = Farbe(Formular::Linkfarbe);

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

// A control of the shared form with its Win32 class and styles.
constexpr Steuerelement Aus(Formular::Nummer nummer, Kennung kennung, const wchar_t* klasse, DWORD stil,
                            DWORD exStil = 0) {
    const Formular::Element& e = Formular::Elemente[nummer];
    return {kennung, e.name, klasse, e.text, e.x, e.y, e.breite, e.hoehe, stil, exStil, e.schrift, Farbe(e.farbe), e.hand};
}

inline constexpr std::array<Steuerelement, 14> Steuerelemente{{
    Aus(Formular::Image1, Image1, WC_STATICW, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY),
    Aus(Formular::Label1, Label1, WC_STATICW, Beschriftung),
    Aus(Formular::Button1, Button1, WC_BUTTONW, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON),
    Aus(Formular::Grenzwert, Grenzwert, WC_EDITW, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE),
    Aus(Formular::Bevel1, Bevel1, WC_STATICW, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW),
    Aus(Formular::AnzeigeZeilenNummer, AnzeigeZeilenNummer, WC_STATICW, Kennzahl),
    Aus(Formular::Label2, Label2, WC_STATICW, Beschriftung),
    Aus(Formular::AnzeigeBytesGesamt, AnzeigeBytesGesamt, WC_STATICW, Kennzahl),
    Aus(Formular::Label3, Label3, WC_STATICW, Beschriftung),
    Aus(Formular::Prozent, Prozent, WC_STATICW, Kennzahl),
    Aus(Formular::Label4, Label4, WC_STATICW, Beschriftung),
    // owner data: the control keeps nothing per row, owner drawn: rows of
    // exactly Zeilenhoehe
    Aus(Formular::Liste, Liste, WC_LISTVIEWW,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_OWNERDATA | LVS_OWNERDRAWFIXED |
            LVS_SINGLESEL | LVS_SHOWSELALWAYS,
        WS_EX_CLIENTEDGE),
    // drawn by the window, so that the underline ends with the text
    Aus(Formular::Label6, Label6, WC_STATICW, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY),
    Aus(Formular::Label5, Label5, WC_STATICW, WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX),
}};

// every control of the form, in its order, and with its alignment
constexpr bool WieDasFormular() {
    for (std::size_t i = 0; i < Steuerelemente.size(); ++i) {
        const auto& s = Steuerelemente[i];
        if (static_cast<std::size_t>(s.kennung - Image1) != i) return false;
        const bool rechts = (s.stil & SS_TYPEMASK) == SS_RIGHT;
        if (rechts != (Formular::Elemente[i].ausrichtung == Formular::Ausrichtung::Rechts)) return false;
    }
    return Steuerelemente.size() == Formular::Anzahl;
}
static_assert(WieDasFormular());

// The three figures in the order of the run's Kennzahl.
inline constexpr std::array<Kennung, 3> Kennzahlen{AnzeigeZeilenNummer, AnzeigeBytesGesamt, Prozent};

// The list's context menu, about the selected entry, in the order of the
// shared Befehl (checked where both are known, hauptfenster.cpp).
enum Befehl : UINT {
    EintragKopieren = 201,
    AdresseKopieren,
    AdresseOeffnen,
    ClientKopieren,
    NurClient,
    NurTag,
    AlleZeigen,
    BerichtSpeichern,
};

// The title while only one client's or one day's downloads are shown: Titel, an en dash, the client or the day.
inline constexpr wchar_t TitelTrenner[] = L" \u2013 ";
static_assert(WieUtf8(TitelTrenner, Formular::TitelTrenner));

}  // namespace Fenster
