#pragma once
// The program's one window on Windows, in plain Win32: the controls of
// steuerelemente.h and the list drawn row by row from the list's state. It
// draws what the session (sitzung.h) tells it and forwards clicks, drops,
// keys and the close request; the runs, their pacing, the list's state and
// the rules for entries live in the session layer. One window procedure hands
// each message to a small handler.

#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "listenstand.h"
#include "sitzung.h"

class Hauptfenster final : public Listenbeobachter {
public:
    // Posted by the session's worker when a run has ended, and to itself
    // when more waits than one tick takes.
    static constexpr UINT NachrichtAbholen = WM_APP + 1;
    // Posted by the thread that writes the run's page when it is done.
    static constexpr UINT NachrichtBerichtGeschrieben = WM_APP + 2;

    // The logs named are analysed from Parameterauswertung on.
    explicit Hauptfenster(HINSTANCE instanz, std::vector<std::filesystem::path> parameter = {});
    ~Hauptfenster() override;
    Hauptfenster(const Hauptfenster&) = delete;
    Hauptfenster& operator=(const Hauptfenster&) = delete;

    HWND Handle() const noexcept { return fenster_; }

    // The run over the logs of the command line, if any, once the window is shown.
    void Parameterauswertung();
    // A run over these logs, as if they had been chosen in the dialog.
    void Analysieren(std::vector<std::filesystem::path> logs);

    // The limit field's text in the ANSI code page, as the run reads it.
    std::string GrenzwertText() const;
    std::optional<std::size_t> AusgewaehlteZeile() const { return gewaehlt_; }
    void ZeileAuswaehlen(std::size_t zeile);

    Listenstand& Liste() noexcept { return stand_; }
    const Sitzung& Lauf() const noexcept { return sitzung_; }

    // For the message loop: Tab and Shift+Tab between the controls, Enter
    // in the limit field.
    bool Vorverarbeiten(MSG& nachricht);

    std::vector<std::size_t> GehalteneZeilen() override;
    void ZeilenEingeordnet(std::size_t vorher, std::size_t jetzt, const std::vector<std::size_t>& gehalten) override;
    void VorDemLeeren() override;
    void NachDemLeeren() override;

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
    void BeiUhr(HWND fenster, UINT kennung);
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
    void SpalteAnpassen(int rand = 0);
    void RollbalkenVorbereiten(std::size_t zeilen);
    void ZeileZeichnen(const DRAWITEMSTRUCT& zeichnung);
    void LinkZeichnen(const DRAWITEMSTRUCT& zeichnung);
    void DialogOeffnen();
    // Enter in the limit field.
    void GrenzwertBestaetigt();
    // "Bericht speichern…": the dialog, the run's page there, written on a
    // thread of its own while the window goes on answering, then the browser
    void BerichtSpeichern();
    void BerichtGeschrieben();
    bool SchreibtBericht() const noexcept { return berichtFaden_.joinable(); }
    // The session's news, taken and drawn at a pace set by their cost (takt.h).
    void Abholen();
    void Weiterholen(Takt::Uhr::duration abstand);
    void KennzahlenZeigen();
    void EndeZeigen(const Sitzung::Neues& ende);
    // the title names the client whose downloads alone are shown
    void TitelSetzen();
    void AufZeile(UINT befehl);
    void InZwischenablage(std::string_view text) const;
    void Oeffnen(const std::string& adresse) const;
    int Skaliert(int wert) const noexcept;

    HINSTANCE instanz_;
    std::vector<std::filesystem::path> parameter_;
    HWND fenster_ = nullptr;
    HWND liste_ = nullptr;
    // the worker's way to the window, cleared when the window goes
    std::atomic<HWND> postfach_{nullptr};
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    std::array<HFONT, 4> schriften_{};  // in the order of Fenster::Schrift
    HBITMAP logo_ = nullptr;
    HWND fokus_ = nullptr;  // the control that had the focus when the window was left
    // kept from the list's notifications: asking the list for them walks its rows
    std::optional<std::size_t> gewaehlt_;
    std::optional<std::size_t> caret_;
    std::wstring gesucht_;  // the type-ahead's text so far
    LONG getippt_ = 0;      // message time of its last letter
    std::array<std::wstring, 3> kennzahlen_;  // as shown
    bool kennzahlenOffen_ = false;            // newer figures wait for the next frame
    std::chrono::steady_clock::time_point kennzahlenGezeigt_{};
    bool endeZeigen_ = false;  // the completion or error box is up
    Listenstand stand_;
    Sitzung sitzung_;  // after the list it fills, so that its worker stops first
    std::filesystem::path berichtZiel_;
    std::exception_ptr berichtFehler_;  // the page's thread's, read once it is joined
    std::atomic<bool> berichtAbbruch_{false};
    std::thread berichtFaden_;
};
