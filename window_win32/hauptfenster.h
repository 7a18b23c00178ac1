#pragma once
// The program's one window on Windows, in plain Win32: the controls of
// steuerelemente.h, the list drawn row by row from a Fensterquelle, and the
// window's requests (open dialog, drop, command line, entry actions, close)
// handed to that source. One window procedure hands each message to a small
// handler.

#include <windows.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fensterquelle.h"

class Hauptfenster {
public:
    // Posted by a source whose rows or figures changed, from any thread.
    static constexpr UINT NachrichtAktualisieren = WM_APP + 1;

    Hauptfenster(HINSTANCE instanz, Fensterquelle& quelle);
    ~Hauptfenster();
    Hauptfenster(const Hauptfenster&) = delete;
    Hauptfenster& operator=(const Hauptfenster&) = delete;

    HWND Handle() const noexcept { return fenster_; }

    // Reads the row count and the figures anew and redraws the list.
    void Aktualisieren();
    // The limit field's text in the ANSI code page, as the run reads it.
    std::string GrenzwertText() const;
    std::optional<std::size_t> AusgewaehlteZeile() const;
    void ZeileAuswaehlen(std::size_t zeile);

    void FehlerMelden(std::string_view meldung) const;
    void FertigMelden() const;

    // For the message loop: Tab and Shift+Tab between the controls.
    bool Vorverarbeiten(MSG& nachricht) const;

private:
    static LRESULT CALLBACK Fensterprozedur(HWND fenster, UINT nachricht, WPARAM wParam, LPARAM lParam);

    BOOL BeiErstellen(HWND fenster, LPCREATESTRUCTW erstellung);
    void BeiBefehl(HWND fenster, int kennung, HWND steuerelement, UINT meldung);
    LRESULT BeiMeldung(HWND fenster, int kennung, NMHDR* kopf);
    void BeiKontextmenue(HWND fenster, HWND steuerelement, UINT x, UINT y);
    void BeiAblage(HWND fenster, HDROP ablage);
    void BeiZeichnen(HWND fenster, const DRAWITEMSTRUCT* zeichnung);
    void BeiAbmessen(HWND fenster, MEASUREITEMSTRUCT* abmessung);
    HBRUSH BeiStatischerFarbe(HWND fenster, HDC dc, HWND steuerelement, int art);
    BOOL BeiMauszeiger(HWND fenster, HWND unter, UINT treffer, UINT nachricht);
    void BeiAktivieren(HWND fenster, UINT zustand, HWND anderes, BOOL minimiert);
    void BeiSchliessen(HWND fenster);
    void BeiZerstoeren(HWND fenster);
    void BeiDpiWechsel(UINT dpi, const RECT& vorschlag);

    static LRESULT CALLBACK Listenprozedur(HWND liste, UINT nachricht, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR selbst);
    bool ListenTaste(UINT taste);
    void Tippen(wchar_t zeichen);
    void AuswahlAufheben();
    void SchriftenErstellen();
    void Anordnen();
    void SpalteAnpassen();
    void ZeileZeichnen(const DRAWITEMSTRUCT& zeichnung);
    void DialogOeffnen();
    void InZwischenablage(const std::string& text) const;
    void Oeffnen(const std::string& adresse) const;
    int Skaliert(int wert) const noexcept;

    HINSTANCE instanz_;
    Fensterquelle& quelle_;
    HWND fenster_ = nullptr;
    HWND liste_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    std::array<HFONT, 4> schriften_{};  // in the order of Fenster::Schrift
    HBITMAP logo_ = nullptr;
    std::array<std::wstring, 3> kennzahlen_;
    HWND fokus_ = nullptr;
    // kept from the list's notifications: asking the list for it walks its rows
    std::optional<std::size_t> gewaehlt_;
    std::wstring gesucht_;  // the type-ahead's text so far
    LONG getippt_ = 0;  // message time of its last letter  // the control that had the focus when the window was left
};
