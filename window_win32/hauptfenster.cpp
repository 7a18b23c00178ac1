#include "hauptfenster.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "anzeigetexte.h"
#include "eintragsaktionen.h"
#include "ressourcen.h"
#include "steuerelemente.h"
#include "windowshilfen.h"

namespace {

// the list view computes a row's place in pixels, in int
constexpr std::size_t HoechstensZeilen = static_cast<std::size_t>(INT_MAX / Fenster::Zeilenhoehe);
constexpr UINT_PTR Uhr = 1;

// Not WS_CLIPCHILDREN: the labels are transparent, and a figure reaching left
// over its caption's empty end is drawn on the window's own background.
constexpr DWORD Fensterstil = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

const Fenster::Steuerelement* Beschreibung(int kennung) {
    for (const auto& s : Fenster::Steuerelemente)
        if (s.kennung == kennung) return &s;
    return nullptr;
}

Hauptfenster* Von(HWND fenster) { return reinterpret_cast<Hauptfenster*>(GetWindowLongPtrW(fenster, GWLP_USERDATA)); }

SIZE Fenstergroesse(UINT dpi) {
    RECT r{0, 0, MulDiv(Fenster::Breite, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
           MulDiv(Fenster::Hoehe, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI)};
    AdjustWindowRectExForDpi(&r, Fensterstil, FALSE, 0, dpi);
    return {r.right - r.left, r.bottom - r.top};
}

// AlphaBlend wants the colours multiplied by their opacity already.
HBITMAP LogoLaden(HINSTANCE instanz) {
    auto* bild = static_cast<HBITMAP>(
        LoadImageW(instanz, MAKEINTRESOURCEW(RESSOURCE_LOGO), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    DIBSECTION dib{};
    if (bild == nullptr || GetObjectW(bild, sizeof dib, &dib) != sizeof dib || dib.dsBm.bmBitsPixel != 32) return bild;
    auto* punkt = static_cast<BYTE*>(dib.dsBm.bmBits);
    const auto anzahl = static_cast<std::size_t>(dib.dsBm.bmWidth) * static_cast<std::size_t>(dib.dsBm.bmHeight);
    for (std::size_t i = 0; i < anzahl; ++i, punkt += 4)
        for (int kanal = 0; kanal < 3; ++kanal) punkt[kanal] = static_cast<BYTE>(punkt[kanal] * punkt[3] / 255);
    return bild;
}

// text into a notification's buffer of so many characters, cut short to fit
void Kopieren(const std::wstring& text, wchar_t* ziel, int platz) {
    const auto n = std::min(text.size(), static_cast<std::size_t>(platz - 1));
    std::copy_n(text.data(), n, ziel);
    ziel[n] = L'\0';
}

// One state of one row, followed through the list's notifications.
void Verfolgen(const NMLISTVIEW& aenderung, UINT zustand, std::optional<std::size_t>& zeile) {
    if ((aenderung.uNewState & zustand) != 0 && aenderung.iItem >= 0)
        zeile = static_cast<std::size_t>(aenderung.iItem);
    else if ((aenderung.uOldState & zustand) != 0 &&
             (aenderung.iItem < 0 || zeile == static_cast<std::size_t>(aenderung.iItem)))
        zeile.reset();
}

// Stand-ins for the bold figures, narrowest first: a wide one pushes a
// figure of hundreds of gigabytes into the caption before it.
constexpr const wchar_t* Ersatzschriften[] = {L"DejaVu Sans Condensed", L"DejaVu Sans"};

// A menu item's command: the window's ids follow the shared order.
constexpr UINT Befehlsnummer(Befehl befehl) noexcept { return Fenster::EintragKopieren + static_cast<UINT>(befehl); }
static_assert(Befehlsnummer(Befehl::AdresseKopieren) == Fenster::AdresseKopieren &&
              Befehlsnummer(Befehl::AdresseOeffnen) == Fenster::AdresseOeffnen &&
              Befehlsnummer(Befehl::ClientKopieren) == Fenster::ClientKopieren &&
              Befehlsnummer(Befehl::NurClient) == Fenster::NurClient && Befehlsnummer(Befehl::NurTag) == Fenster::NurTag &&
              Befehlsnummer(Befehl::AlleZeigen) == Fenster::AlleZeigen &&
              Befehlsnummer(Befehl::BerichtSpeichern) == Fenster::BerichtSpeichern);

// The face the system really draws a font in.
std::wstring Schriftname(HFONT schrift) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ alt = SelectObject(dc, schrift);
    wchar_t name[LF_FACESIZE]{};
    GetTextFaceW(dc, LF_FACESIZE, name);
    SelectObject(dc, alt);
    ReleaseDC(nullptr, dc);
    return name;
}

// How far a text's ink reaches from its start, in pixels: its extent ends with
// the last letter's room after it, where an underline has no business.
int Tintenbreite(HDC vorlage, HFONT schrift, const std::wstring& text) {
    HDC dc = CreateCompatibleDC(vorlage);
    HGDIOBJ alteSchrift = SelectObject(dc, schrift);
    SIZE ausmass{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &ausmass);
    int breite = ausmass.cx;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), ausmass.cx, -ausmass.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* punkte = nullptr;
    if (HBITMAP bild = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &punkte, nullptr, 0); bild != nullptr) {
        HGDIOBJ altesBild = SelectObject(dc, bild);
        RECT flaeche{0, 0, ausmass.cx, ausmass.cy};
        FillRect(dc, &flaeche, GetStockBrush(WHITE_BRUSH));
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
        GdiFlush();
        const auto* punkt = static_cast<const std::uint32_t*>(punkte);
        auto tinte = [&](int x) {
            for (int y = 0; y < ausmass.cy; ++y)
                if ((punkt[static_cast<std::size_t>(y) * static_cast<std::size_t>(ausmass.cx) + static_cast<std::size_t>(x)] & 0xFFFFFFu) != 0xFFFFFFu)
                    return true;
            return false;
        };
        while (breite > 0 && !tinte(breite - 1)) --breite;
        SelectObject(dc, altesBild);
        DeleteObject(bild);
    }
    SelectObject(dc, alteSchrift);
    DeleteDC(dc);
    return breite;
}

// A menu takes "&" for the letter after it.
std::wstring Menuetext(std::wstring text) {
    for (std::size_t i = 0; (i = text.find(L'&', i)) != std::wstring::npos; i += 2) text.insert(i, 1, L'&');
    return text;
}

}  // namespace

Hauptfenster::Hauptfenster(HINSTANCE instanz, std::vector<std::filesystem::path> parameter)
    : instanz_(instanz),
      parameter_(std::move(parameter)),
      stand_(HoechstensZeilen),
      sitzung_(stand_, [this] { PostMessageW(postfach_.load(), NachrichtAbholen, 0, 0); }) {
    stand_.Beobachten(this);
    WNDCLASSEXW klasse{};
    if (!GetClassInfoExW(instanz, Fenster::Klasse, &klasse)) {
        klasse = {};
        klasse.cbSize = sizeof klasse;
        klasse.lpfnWndProc = Fensterprozedur;
        klasse.hInstance = instanz;
        klasse.hIcon = LoadIconW(instanz, MAKEINTRESOURCEW(RESSOURCE_PROGRAMMSYMBOL));
        klasse.hIconSm =
            static_cast<HICON>(LoadImageW(instanz, MAKEINTRESOURCEW(RESSOURCE_PROGRAMMSYMBOL), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        klasse.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        klasse.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        klasse.lpszClassName = Fenster::Klasse;
        RegisterClassExW(&klasse);
    }
    logo_ = LogoLaden(instanz);
    // sized for the main monitor; WM_CREATE corrects it for the one it lands on
    const SIZE groesse = Fenstergroesse(GetDpiForSystem());
    CreateWindowExW(0, Fenster::Klasse, Fenster::Titel, Fensterstil, Fenster::Links, Fenster::Oben, groesse.cx,
                    groesse.cy, nullptr, nullptr, instanz, this);
}

Hauptfenster::~Hauptfenster() {
    // a page begun is left unwritten
    if (berichtFaden_.joinable()) {
        berichtAbbruch_ = true;
        berichtFaden_.join();
    }
    if (fenster_ != nullptr) DestroyWindow(fenster_);
    stand_.Beobachten(nullptr);
    for (HFONT schrift : schriften_) DeleteObject(schrift);
    if (logo_ != nullptr) DeleteObject(logo_);
}

int Hauptfenster::Skaliert(int wert) const noexcept {
    return MulDiv(wert, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
}

LRESULT CALLBACK Hauptfenster::Fensterprozedur(HWND fenster, UINT nachricht, WPARAM wParam, LPARAM lParam) {
    if (nachricht == WM_NCCREATE) {
        auto* selbst = static_cast<Hauptfenster*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        selbst->fenster_ = fenster;
        SetWindowLongPtrW(fenster, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(selbst));
    }
    Hauptfenster* f = Von(fenster);
    if (f == nullptr) return DefWindowProcW(fenster, nachricht, wParam, lParam);
    switch (nachricht) {
        HANDLE_MSG(fenster, WM_CREATE, f->BeiErstellen);
        HANDLE_MSG(fenster, WM_COMMAND, f->BeiBefehl);
        HANDLE_MSG(fenster, WM_NOTIFY, f->BeiMeldung);
        HANDLE_MSG(fenster, WM_CONTEXTMENU, f->BeiKontextmenue);
        HANDLE_MSG(fenster, WM_DROPFILES, f->BeiAblage);
        HANDLE_MSG(fenster, WM_DRAWITEM, f->BeiZeichnen);
        HANDLE_MSG(fenster, WM_MEASUREITEM, f->BeiAbmessen);
        HANDLE_MSG(fenster, WM_CTLCOLORSTATIC, f->BeiStatischerFarbe);
        HANDLE_MSG(fenster, WM_SETCURSOR, f->BeiMauszeiger);
        HANDLE_MSG(fenster, WM_ACTIVATE, f->BeiAktivieren);
        HANDLE_MSG(fenster, WM_TIMER, f->BeiUhr);
        HANDLE_MSG(fenster, WM_CLOSE, f->BeiSchliessen);
        HANDLE_MSG(fenster, WM_DESTROY, f->BeiZerstoeren);
        case WM_DPICHANGED: f->BeiDpiWechsel(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
        case NachrichtAbholen: f->Abholen(); return 0;
        case NachrichtBerichtGeschrieben: f->BerichtGeschrieben(); return 0;
        default: break;
    }
    return DefWindowProcW(fenster, nachricht, wParam, lParam);
}

BOOL Hauptfenster::BeiErstellen(HWND fenster, LPCREATESTRUCTW) {
    dpi_ = GetDpiForWindow(fenster);
    SchriftenErstellen();
    for (const auto& s : Fenster::Steuerelemente) {
        HWND element = CreateWindowExW(s.exStil, s.klasse, Breit(s.text).c_str(), s.stil, 0, 0, 0, 0, fenster,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.kennung)), instanz_, nullptr);
        if (element == nullptr) return FALSE;
        if (s.kennung == Fenster::Liste) liste_ = element;
    }
    // the entry's client as its tool tip
    ListView_SetExtendedListViewStyle(liste_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
    SetWindowSubclass(liste_, Listenprozedur, 0, reinterpret_cast<DWORD_PTR>(this));
    LVCOLUMNW spalte{};
    spalte.mask = LVCF_WIDTH;
    ListView_InsertColumn(liste_, 0, &spalte);
    Anordnen();
    const SIZE groesse = Fenstergroesse(dpi_);
    SetWindowPos(fenster, nullptr, 0, 0, groesse.cx, groesse.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    DragAcceptFiles(fenster, TRUE);
    postfach_ = fenster;
    return TRUE;
}

void Hauptfenster::SchriftenErstellen() {
    for (HFONT& schrift : schriften_) {
        const auto art = static_cast<Fenster::Schrift>(&schrift - schriften_.data());
        LOGFONTW muster{};
        muster.lfHeight =
            -Skaliert(art == Fenster::Schrift::Klein ? Fenster::KleineSchrifthoehe : Fenster::Schrifthoehe);
        muster.lfWeight = art == Fenster::Schrift::Fett ? FW_BOLD : FW_NORMAL;
        muster.lfUnderline = art == Fenster::Schrift::Unterstrichen;
        muster.lfCharSet = DEFAULT_CHARSET;
        wcscpy_s(muster.lfFaceName, Fenster::Schriftart);
        HFONT alt = schrift;
        schrift = CreateFontIndirectW(&muster);
        // Windows makes its face bold itself. Where it is missing (Wine), the
        // stand-in's bold looks regular at this size: a face with a real bold then, if there.
        if (const std::wstring gezeichnet = Schriftname(schrift);
            art == Fenster::Schrift::Fett && gezeichnet != Fenster::Schriftart && gezeichnet != L"Microsoft Sans Serif") {
            for (const wchar_t* ersatzname : Ersatzschriften) {
                wcscpy_s(muster.lfFaceName, ersatzname);
                HFONT ersatz = CreateFontIndirectW(&muster);
                const bool da = Schriftname(ersatz) == ersatzname;
                if (da) std::swap(schrift, ersatz);
                DeleteObject(ersatz);
                if (da) break;
            }
        }
        if (alt != nullptr) DeleteObject(alt);
    }
}

void Hauptfenster::Anordnen() {
    for (const auto& s : Fenster::Steuerelemente) {
        HWND element = GetDlgItem(fenster_, s.kennung);
        SetWindowFont(element, schriften_[static_cast<std::size_t>(s.schrift)], FALSE);
        SetWindowPos(element, nullptr, Skaliert(s.x), Skaliert(s.y), Skaliert(s.breite), Skaliert(s.hoehe),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SpalteAnpassen();
    InvalidateRect(fenster_, nullptr, TRUE);
}

// one column as wide as the list, so no horizontal scroll bar appears
void Hauptfenster::SpalteAnpassen(int rand) {
    RECT innen;
    GetClientRect(liste_, &innen);
    if (const int breite = innen.right - rand; ListView_GetColumnWidth(liste_, 0) != breite)
        ListView_SetColumnWidth(liste_, 0, breite);
}

// Before the list gets so many rows: where they bring the vertical scroll
// bar, the column makes room for it first, or a horizontal one would come and
// go with it, each redrawing the list's frame (slow under Wine).
void Hauptfenster::RollbalkenVorbereiten(std::size_t zeilen) {
    if ((GetWindowLongPtrW(liste_, GWL_STYLE) & WS_VSCROLL) == 0 &&
        zeilen > static_cast<std::size_t>(std::max(0, ListView_GetCountPerPage(liste_))))
        SpalteAnpassen(GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_));
}

void Hauptfenster::Parameterauswertung() {
    try {
        if (sitzung_.Starten(parameter_, GrenzwertText())) Weiterholen({});
    } catch (const std::invalid_argument& fehler) {
        FehlerZeigen(fenster_, fehler.what());
    }
}

void Hauptfenster::Analysieren(std::vector<std::filesystem::path> logs) {
    sitzung_.Laufen(std::move(logs), GrenzwertText());
    Weiterholen({});
}

// A timer, not a posted message, even when more waits: the timer comes only
// once input and painting are done, so the window answers between two takes.
void Hauptfenster::Weiterholen(Takt::Uhr::duration abstand) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(abstand).count();
    SetTimer(fenster_, Uhr, static_cast<UINT>(std::clamp<decltype(ms)>(ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM)),
             nullptr);
}

void Hauptfenster::BeiUhr(HWND, UINT kennung) {
    if (kennung == Uhr) Abholen();
}

void Hauptfenster::Abholen() {
    if (endeZeigen_) return;  // a late wake-up while the box is up
    const auto beginn = Takt::Uhr::now();
    const Sitzung::Neues neues = sitzung_.Abholen();
    kennzahlenOffen_ = kennzahlenOffen_ || neues.kennzahlen;
    if (neues.ende != Sitzung::Neues::Ende::Keins) {
        EndeZeigen(neues);
        return;
    }
    // figures at most once a frame
    if (kennzahlenOffen_ && std::chrono::steady_clock::now() - kennzahlenGezeigt_ >= Takt::Bildabstand)
        KennzahlenZeigen();
    if (!sitzung_.Aktiv()) {
        KillTimer(fenster_, Uhr);
        return;
    }
    if (neues.mehr) {
        Weiterholen({});
        return;
    }
    // What is new is drawn now, so that the next take waits by what taking
    // and drawing cost together: under a slow display, taking less often
    // leaves the run its cores.
    RedrawWindow(fenster_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Weiterholen(sitzung_.NaechstesAbholen(Takt::Uhr::now() - beginn));
}

void Hauptfenster::KennzahlenZeigen() {
    kennzahlenOffen_ = false;
    kennzahlenGezeigt_ = std::chrono::steady_clock::now();
    const std::array<std::string, 3> texte = sitzung_.Kennzahlen();
    for (std::size_t i = 0; i < texte.size(); ++i) {
        std::wstring text = Breit(texte[i], CP_ACP);
        if (text == kennzahlen_[i]) continue;
        kennzahlen_[i] = std::move(text);
        HWND element = GetDlgItem(fenster_, Fenster::Kennzahlen[i]);
        SetWindowTextW(element, kennzahlen_[i].c_str());
        // the old figure is cleared by the window's background under it
        RECT flaeche;
        GetWindowRect(element, &flaeche);
        MapWindowRect(nullptr, fenster_, &flaeche);
        RedrawWindow(fenster_, &flaeche, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

void Hauptfenster::EndeZeigen(const Sitzung::Neues& ende) {
    KillTimer(fenster_, Uhr);
    endeZeigen_ = true;
    // figures and list in their final state before the box
    if (kennzahlenOffen_) KennzahlenZeigen();
    RedrawWindow(fenster_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (ende.ende == Sitzung::Neues::Ende::Fertig)
        MessageBoxW(fenster_, Breit(ende.meldung).c_str(), L"Info", MB_OK);
    else
        FehlerZeigen(fenster_, ende.meldung);
    endeZeigen_ = false;
    switch (sitzung_.EndeBestaetigt()) {
        case Sitzung::NachDemEnde::Weiter: break;
        case Sitzung::NachDemEnde::WiederZeigen: ShowWindow(fenster_, SW_SHOW); break;
        case Sitzung::NachDemEnde::Beenden: DestroyWindow(fenster_); break;
    }
}

void Hauptfenster::GrenzwertBestaetigt() {
    if (endeZeigen_) return;
    try {
        switch (sitzung_.GrenzeGeaendert(GrenzwertText())) {
            case Sitzung::Neuwert::Nichts: break;
            case Sitzung::Neuwert::Gelesen: Weiterholen({}); break;
            case Sitzung::Neuwert::Eingegrenzt: KennzahlenZeigen(); break;
        }
    } catch (const std::exception& fehler) {
        FehlerZeigen(fenster_, Fehlertext(fehler));
    }
}

void Hauptfenster::TitelSetzen() {
    std::wstring titel = Fenster::Titel;
    if (const auto& filter = stand_.Filter()) titel += Fenster::TitelTrenner + Breit(filter->Text(), CP_ACP);
    SetWindowTextW(fenster_, titel.c_str());
}

// The rows the list view holds: the selected one, the caret, and the top row
// once the list is scrolled away from its beginning (at the beginning the
// largest downloads stay in view as they come).
std::vector<std::size_t> Hauptfenster::GehalteneZeilen() {
    std::vector<std::size_t> zeilen;
    if (gewaehlt_) zeilen.push_back(*gewaehlt_);
    if (caret_) zeilen.push_back(*caret_);
    if (const int oben = ListView_GetTopIndex(liste_); oben > 0) zeilen.push_back(static_cast<std::size_t>(oben));
    return zeilen;
}

void Hauptfenster::ZeilenEingeordnet(std::size_t, std::size_t jetzt, const std::vector<std::size_t>& gehalten) {
    auto naechste = gehalten.begin();
    auto neuerPlatz = [&](const std::optional<std::size_t>& alt) {
        return alt ? std::optional<std::size_t>(*naechste++) : std::nullopt;
    };
    const std::optional<std::size_t> wahl = neuerPlatz(gewaehlt_), caret = neuerPlatz(caret_);
    const int obenVorher = ListView_GetTopIndex(liste_);
    const std::optional<std::size_t> oben = neuerPlatz(obenVorher > 0 ? std::optional<std::size_t>(obenVorher) : std::nullopt);

    RollbalkenVorbereiten(jetzt);
    ListView_SetItemCountEx(liste_, static_cast<int>(jetzt), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    // the old rows first, so that the notifications leave the new ones
    if (gewaehlt_ != wahl || caret_ != caret) {
        if (gewaehlt_) ListView_SetItemState(liste_, static_cast<int>(*gewaehlt_), 0, LVIS_SELECTED);
        if (caret_) ListView_SetItemState(liste_, static_cast<int>(*caret_), 0, LVIS_FOCUSED);
        if (wahl) ListView_SetItemState(liste_, static_cast<int>(*wahl), LVIS_SELECTED, LVIS_SELECTED);
        if (caret) ListView_SetItemState(liste_, static_cast<int>(*caret), LVIS_FOCUSED, LVIS_FOCUSED);
    }
    if (oben && static_cast<int>(*oben) != obenVorher) {
        const int zeilen = static_cast<int>(*oben) - obenVorher;
        ListView_Scroll(liste_, 0, zeilen * Skaliert(Fenster::Zeilenhoehe));
    }
    SpalteAnpassen();
    // the rows on screen may all have moved by what was sorted in
    InvalidateRect(liste_, nullptr, FALSE);
}

// The rows are replaced: the old ones lose their states while they still exist.
void Hauptfenster::VorDemLeeren() {
    if (gewaehlt_) ListView_SetItemState(liste_, static_cast<int>(*gewaehlt_), 0, LVIS_SELECTED);
    if (caret_) ListView_SetItemState(liste_, static_cast<int>(*caret_), 0, LVIS_FOCUSED);
    gewaehlt_.reset();
    caret_.reset();
}

void Hauptfenster::NachDemLeeren() {
    // through none, so that the new rows are shown from the top
    ListView_SetItemCountEx(liste_, 0, 0);
    RollbalkenVorbereiten(stand_.Zeilen());
    ListView_SetItemCountEx(liste_, static_cast<int>(stand_.Zeilen()), 0);
    SpalteAnpassen();
    InvalidateRect(liste_, nullptr, TRUE);
    TitelSetzen();
}

std::string Hauptfenster::GrenzwertText() const {
    HWND feld = GetDlgItem(fenster_, Fenster::Grenzwert);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(feld)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(feld, text.data(), static_cast<int>(text.size()))));
    return Schmal(text, CP_ACP);
}

void Hauptfenster::ZeileAuswaehlen(std::size_t zeile) {
    AuswahlAufheben();
    const int nummer = static_cast<int>(zeile);
    ListView_SetItemState(liste_, nummer, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(liste_, nummer, FALSE);
}

bool Hauptfenster::Vorverarbeiten(MSG& nachricht) {
    if (fenster_ == nullptr) return false;
    // the dialog handling would make Enter a click on no button
    if (nachricht.message == WM_KEYDOWN && nachricht.wParam == VK_RETURN &&
        nachricht.hwnd == GetDlgItem(fenster_, Fenster::Grenzwert)) {
        GrenzwertBestaetigt();
        return true;
    }
    return IsDialogMessageW(fenster_, &nachricht);
}

void Hauptfenster::BeiBefehl(HWND, int kennung, HWND, UINT meldung) {
    switch (kennung) {
        case Fenster::Button1:
            if (meldung == BN_CLICKED) DialogOeffnen();
            break;
        case Fenster::Image1:
            if (meldung == STN_CLICKED) Oeffnen(Einstellungen::Logoseite);
            break;
        case Fenster::Label6:
            if (meldung == STN_CLICKED) Oeffnen(Einstellungen::Homepage);
            break;
        case Fenster::BerichtSpeichern: BerichtSpeichern(); break;
        case Fenster::EintragKopieren:
        case Fenster::AdresseKopieren:
        case Fenster::AdresseOeffnen:
        case Fenster::ClientKopieren:
        case Fenster::NurClient:
        case Fenster::NurTag:
        case Fenster::AlleZeigen:
            // the list may be refused the memory for its other rows
            try {
                AufZeile(static_cast<UINT>(kennung));
            } catch (const std::exception& fehler) {
                FehlerZeigen(fenster_, Fehlertext(fehler));
            }
            break;
        default: break;
    }
}

// An action of the context menu on the selected entry, if there is one.
void Hauptfenster::AufZeile(UINT befehl) {
    if (befehl == Fenster::AlleZeigen) {
        stand_.AlleZeigen();
        return;
    }
    if (!gewaehlt_ || *gewaehlt_ >= stand_.Zeilen()) return;
    const Download eintrag = stand_.Eintrag(*gewaehlt_);
    switch (befehl) {
        case Fenster::EintragKopieren: InZwischenablage(stand_.Text(*gewaehlt_)); break;
        case Fenster::AdresseKopieren: InZwischenablage(eintrag.Adresse); break;
        case Fenster::ClientKopieren: InZwischenablage(eintrag.Client); break;
        case Fenster::AdresseOeffnen:
            if (ImBrowserOeffenbar(eintrag.Adresse)) Oeffnen(std::string(eintrag.Adresse));
            break;
        case Fenster::NurClient:
            if (!eintrag.Client.empty()) stand_.Filtern(Listenfilter::Client(eintrag.Client));
            break;
        case Fenster::NurTag:
            if (eintrag.Zeit)
                stand_.Filtern(Listenfilter::Tag(std::chrono::floor<std::chrono::days>(eintrag.Zeit.Wanduhr())));
            break;
        default: break;
    }
}

LRESULT Hauptfenster::BeiMeldung(HWND, int kennung, NMHDR* kopf) {
    if (kennung != Fenster::Liste) return 0;
    switch (kopf->code) {
        case LVN_GETDISPINFOW: {
            // the text for screen readers; the rows themselves are drawn in ZeileZeichnen
            LVITEMW& eintrag = reinterpret_cast<NMLVDISPINFOW*>(kopf)->item;
            const auto zeile = static_cast<std::size_t>(eintrag.iItem);
            if ((eintrag.mask & LVIF_TEXT) != 0 && eintrag.cchTextMax > 0 && zeile < stand_.Zeilen())
                Kopieren(Breit(stand_.Text(zeile), CP_ACP), eintrag.pszText, eintrag.cchTextMax);
            return 0;
        }
        case LVN_GETINFOTIPW: {
            // who fetched it, and when
            auto* tipp = reinterpret_cast<NMLVGETINFOTIPW*>(kopf);
            const auto zeile = static_cast<std::size_t>(tipp->iItem);
            if (tipp->cchTextMax > 0 && zeile < stand_.Zeilen())
                Kopieren(Breit(Tooltiptext(stand_.Eintrag(zeile)), CP_ACP), tipp->pszText, tipp->cchTextMax);
            return 0;
        }
        case LVN_ITEMCHANGED: {
            const auto* aenderung = reinterpret_cast<NMLISTVIEW*>(kopf);
            if ((aenderung->uChanged & LVIF_STATE) == 0) return 0;
            Verfolgen(*aenderung, LVIS_SELECTED, gewaehlt_);
            Verfolgen(*aenderung, LVIS_FOCUSED, caret_);
            return 0;
        }
        case LVN_KEYDOWN:
            if (reinterpret_cast<NMLVKEYDOWN*>(kopf)->wVKey == 'C' && GetKeyState(VK_CONTROL) < 0)
                AufZeile(Fenster::EintragKopieren);
            return 0;
        default: return 0;
    }
}

// Some list views walk every row to find the next one or to clear a selection
// (Wine's takes seconds on millions of rows), so the moves and the type-ahead
// are made here, and the old selection is cleared by its row before a click.
LRESULT CALLBACK Hauptfenster::Listenprozedur(HWND liste, UINT nachricht, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR daten) {
    auto* selbst = reinterpret_cast<Hauptfenster*>(daten);
    switch (nachricht) {
        case WM_KEYDOWN:
            if (selbst->ListenTaste(static_cast<UINT>(wParam))) return 0;
            break;
        case WM_CHAR:
            if (wParam >= L' ') {
                selbst->Tippen(static_cast<wchar_t>(wParam));
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: selbst->AuswahlAufheben(); break;
        case WM_NCDESTROY: RemoveWindowSubclass(liste, Listenprozedur, 0); break;
        default: break;
    }
    return DefSubclassProc(liste, nachricht, wParam, lParam);
}

void Hauptfenster::AuswahlAufheben() {
    if (gewaehlt_) ListView_SetItemState(liste_, static_cast<int>(*gewaehlt_), 0, LVIS_SELECTED);
}

// Letters typed in quick succession find the first entry that begins with
// them; a letter typed after a pause starts a new search below the current row.
void Hauptfenster::Tippen(wchar_t zeichen) {
    constexpr LONG Tippabstand = 400;  // ms
    const LONG jetzt = GetMessageTime();
    const bool weiter = !gesucht_.empty() && jetzt - getippt_ < Tippabstand;
    getippt_ = jetzt;
    if (!weiter) gesucht_.clear();
    gesucht_.push_back(zeichen);
    const std::size_t zeilen = stand_.Zeilen();
    if (zeilen == 0) return;
    std::size_t ab = gewaehlt_.value_or(0);
    if (!weiter && gewaehlt_) ab = (ab + 1) % zeilen;
    if (const auto zeile = stand_.Suchen(Schmal(gesucht_, CP_ACP), ab)) ZeileAuswaehlen(*zeile);
}

// Page Up and Page Down move by the rows that fit, Home and End to the ends.
bool Hauptfenster::ListenTaste(UINT taste) {
    const int zeilen = ListView_GetItemCount(liste_);
    if (zeilen == 0) return false;
    const int seite = std::max(1, ListView_GetCountPerPage(liste_));
    const int aktuell = gewaehlt_ ? static_cast<int>(*gewaehlt_) : -1;
    int ziel;
    switch (taste) {
        case VK_UP: ziel = aktuell - 1; break;
        case VK_DOWN: ziel = aktuell + 1; break;
        case VK_PRIOR: ziel = aktuell - seite; break;
        case VK_NEXT: ziel = aktuell < 0 ? seite - 1 : aktuell + seite; break;
        case VK_HOME: ziel = 0; break;
        case VK_END: ziel = zeilen - 1; break;
        default: return false;
    }
    ZeileAuswaehlen(static_cast<std::size_t>(std::clamp(ziel, 0, zeilen - 1)));
    return true;
}

void Hauptfenster::BeiKontextmenue(HWND, HWND steuerelement, UINT x, UINT y) {
    if (steuerelement != liste_) return;
    POINT stelle{static_cast<short>(x), static_cast<short>(y)};
    std::optional<std::size_t> zeile;
    if (stelle.x == -1 && stelle.y == -1) {
        // from the keyboard: about the selected entry, below it (at the
        // list's corner without one)
        zeile = AusgewaehlteZeile();
        RECT rechteck{};
        if (zeile) ListView_GetItemRect(liste_, static_cast<int>(*zeile), &rechteck, LVIR_BOUNDS);
        stelle = {rechteck.left, rechteck.bottom};
        ClientToScreen(liste_, &stelle);
    } else {
        // about the entry under the mouse, which becomes the selected one
        LVHITTESTINFO treffer{};
        treffer.pt = stelle;
        ScreenToClient(liste_, &treffer.pt);
        if (const int nummer = ListView_HitTest(liste_, &treffer); nummer >= 0) {
            zeile = static_cast<std::size_t>(nummer);
            ZeileAuswaehlen(*zeile);
        }
    }
    const bool laeuft = sitzung_.Aktiv() || SchreibtBericht();
    std::vector<Menuepunkt> punkte;
    if (zeile)
        punkte = Kontextmenue(stand_.Eintrag(*zeile), stand_.Filter().has_value(), laeuft);
    else if (sitzung_.HatLetztenLauf())
        punkte = KontextmenueOhneEintrag(laeuft);
    else
        return;
    HMENU menue = CreatePopupMenu();
    for (const Menuepunkt& punkt : punkte) {
        if (punkt.trennlinieDavor) AppendMenuW(menue, MF_SEPARATOR, 0, nullptr);
        std::wstring text = Breit(punkt.text) + Breit(punkt.anhang, CP_ACP);
        if (punkt.kurzbefehl != nullptr) text += L"\t" + Breit(punkt.kurzbefehl);
        AppendMenuW(menue, MF_STRING | (punkt.frei ? MF_ENABLED : MF_GRAYED),
                    Befehlsnummer(punkt.befehl), Menuetext(std::move(text)).c_str());
    }
    TrackPopupMenu(menue, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, stelle.x, stelle.y, 0, fenster_, nullptr);
    DestroyMenu(menue);
}

// Files and folders dropped are analysed as if chosen in the dialog; a drop
// that leaves nothing to analyse is refused.
void Hauptfenster::BeiAblage(HWND, HDROP ablage) {
    std::vector<std::filesystem::path> logs = GezogeneLogs(PfadeAusAblage(ablage));
    DragFinish(ablage);
    if (!logs.empty()) Analysieren(std::move(logs));
}

void Hauptfenster::DialogOeffnen() {
    // room for many names chosen at once
    std::vector<wchar_t> antwort(1 << 16, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = fenster_;
    dialog.lpstrFile = antwort.data();
    dialog.nMaxFile = static_cast<DWORD>(antwort.size());
    dialog.lpstrTitle = L"Logdatei \u00f6ffnen";
    // names and patterns, each ended by a null, the list by one more
    std::wstring filter = Breit(Formular::LogdateienFilter) + L'\0';
    for (std::string_view muster : Formular::Logdateimuster) filter += Breit(muster) + L';';
    filter.back() = L'\0';
    filter += Breit(Formular::AlleDateienFilter) + L'\0' + L"*.*" + L'\0';
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // several logs at once, such as a rotated week, are one run
    if (!GetOpenFileNameW(&dialog)) return;
    Analysieren(PfadeAusDialog(antwort.data()));
}

void Hauptfenster::BerichtSpeichern() {
    if (sitzung_.Aktiv() || SchreibtBericht()) return;
    const std::filesystem::path vorschlag = sitzung_.BerichtVorschlag();
    std::vector<wchar_t> antwort(1 << 15, L'\0');
    const std::wstring name = vorschlag.filename().wstring();
    std::copy_n(name.c_str(), std::min(name.size(), antwort.size() - 1), antwort.data());
    const std::wstring ordner = vorschlag.parent_path().wstring();
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = fenster_;
    dialog.lpstrFile = antwort.data();
    dialog.nMaxFile = static_cast<DWORD>(antwort.size());
    dialog.lpstrInitialDir = ordner.empty() ? nullptr : ordner.c_str();
    dialog.lpstrTitle = L"Bericht speichern";
    dialog.lpstrFilter = L"HTML-Seiten\0*.html;*.htm\0Alle Dateien\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrDefExt = L"html";
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameW(&dialog)) return;
    // reading a log of gigabytes anew takes a while: the window goes on
    // answering, with the busy pointer, and the menu item greyed
    berichtZiel_ = antwort.data();
    berichtFehler_ = nullptr;
    berichtAbbruch_ = false;
    berichtFaden_ = std::thread([this, auftrag = sitzung_.BerichtAuftrag(berichtZiel_)] {
        try {
            auftrag(berichtAbbruch_);
        } catch (...) {
            berichtFehler_ = std::current_exception();
        }
        PostMessageW(postfach_.load(), NachrichtBerichtGeschrieben, 0, 0);
    });
    SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
}

void Hauptfenster::BerichtGeschrieben() {
    if (!berichtFaden_.joinable()) return;
    berichtFaden_.join();
    // the pointer, busy until now, as it should be where it stands
    POINT maus{};
    GetCursorPos(&maus);
    if (HWND unter = WindowFromPoint(maus); unter != nullptr && (unter == fenster_ || IsChild(fenster_, unter)))
        SendMessageW(unter, WM_SETCURSOR, reinterpret_cast<WPARAM>(unter), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    if (!berichtFehler_) {
        ShellExecuteW(fenster_, L"open", berichtZiel_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    FehlerZeigen(fenster_, Sitzung::BerichtFehlertext(std::exchange(berichtFehler_, nullptr), berichtZiel_));
}

void Hauptfenster::InZwischenablage(std::string_view text) const {
    const std::wstring breit = Breit(text, CP_ACP);
    const std::size_t bytes = (breit.size() + 1) * sizeof(wchar_t);
    HGLOBAL speicher = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (speicher == nullptr) return;
    std::copy_n(breit.c_str(), breit.size() + 1, static_cast<wchar_t*>(GlobalLock(speicher)));
    GlobalUnlock(speicher);
    if (OpenClipboard(fenster_)) {
        EmptyClipboard();
        if (SetClipboardData(CF_UNICODETEXT, speicher) != nullptr) speicher = nullptr;
        CloseClipboard();
    }
    if (speicher != nullptr) GlobalFree(speicher);
}

void Hauptfenster::Oeffnen(const std::string& adresse) const {
    ShellExecuteW(fenster_, L"open", Breit(adresse, CP_ACP).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Hauptfenster::BeiZeichnen(HWND, const DRAWITEMSTRUCT* zeichnung) {
    HDC dc = zeichnung->hDC;
    RECT flaeche = zeichnung->rcItem;
    switch (zeichnung->CtlID) {
        case Fenster::Liste: ZeileZeichnen(*zeichnung); break;
        case Fenster::Image1: {
            BITMAP bild{};
            if (logo_ == nullptr || GetObjectW(logo_, sizeof bild, &bild) == 0) break;
            HDC quelle = CreateCompatibleDC(dc);
            HGDIOBJ alt = SelectObject(quelle, logo_);
            const BLENDFUNCTION mischung{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(dc, flaeche.left, flaeche.top, flaeche.right - flaeche.left, flaeche.bottom - flaeche.top,
                       quelle, 0, 0, bild.bmWidth, bild.bmHeight, mischung);
            SelectObject(quelle, alt);
            DeleteDC(quelle);
            break;
        }
        case Fenster::Label6: LinkZeichnen(*zeichnung); break;
        case Fenster::Bevel1:
            // the bottom line only: shadow above light
            DrawEdge(dc, &flaeche, EDGE_ETCHED, BF_BOTTOM);
            break;
        default: break;
    }
}

// The link's text underlined, the line cut where the ink ends.
void Hauptfenster::LinkZeichnen(const DRAWITEMSTRUCT& zeichnung) {
    HDC dc = zeichnung.hDC;
    RECT flaeche = zeichnung.rcItem;
    FillRect(dc, &flaeche, GetSysColorBrush(COLOR_BTNFACE));
    const int laenge = GetWindowTextLengthW(zeichnung.hwndItem);
    std::wstring text(static_cast<std::size_t>(laenge) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(zeichnung.hwndItem, text.data(), laenge + 1)));
    const auto* s = Beschreibung(Fenster::Label6);
    RECT textflaeche = flaeche;
    textflaeche.right = std::min(flaeche.right,
                                 flaeche.left + Tintenbreite(dc, schriften_[static_cast<std::size_t>(Fenster::Schrift::Normal)], text));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, s->farbe);
    const int gesichert = SaveDC(dc);
    SelectObject(dc, schriften_[static_cast<std::size_t>(s->schrift)]);
    IntersectClipRect(dc, textflaeche.left, textflaeche.top, textflaeche.right, textflaeche.bottom);
    TextOutW(dc, textflaeche.left, textflaeche.top, text.c_str(), static_cast<int>(text.size()));
    RestoreDC(dc, gesichert);
}

void Hauptfenster::ZeileZeichnen(const DRAWITEMSTRUCT& zeichnung) {
    HDC dc = zeichnung.hDC;
    RECT flaeche = zeichnung.rcItem;
    const bool gewaehlt = (zeichnung.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &flaeche, GetSysColorBrush(gewaehlt ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (zeichnung.itemID >= stand_.Zeilen()) return;
    const std::wstring text = Breit(stand_.Text(zeichnung.itemID), CP_ACP);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(gewaehlt ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ alt = SelectObject(dc, schriften_[static_cast<std::size_t>(Fenster::Schrift::Normal)]);
    RECT textflaeche = flaeche;
    textflaeche.left += Skaliert(2);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textflaeche,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, alt);
    if ((zeichnung.itemState & ODS_FOCUS) != 0 && (SendMessageW(liste_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0)
        DrawFocusRect(dc, &flaeche);
}

void Hauptfenster::BeiAbmessen(HWND, MEASUREITEMSTRUCT* abmessung) {
    if (abmessung->CtlType == ODT_LISTVIEW) abmessung->itemHeight = static_cast<UINT>(Skaliert(Fenster::Zeilenhoehe));
}

HBRUSH Hauptfenster::BeiStatischerFarbe(HWND, HDC dc, HWND steuerelement, int) {
    const auto* s = Beschreibung(GetDlgCtrlID(steuerelement));
    SetTextColor(dc, s != nullptr && s->farbe != Fenster::Systemfarbe ? s->farbe : GetSysColor(COLOR_BTNTEXT));
    SetBkMode(dc, TRANSPARENT);
    return GetStockBrush(NULL_BRUSH);
}

BOOL Hauptfenster::BeiMauszeiger(HWND fenster, HWND unter, UINT treffer, UINT nachricht) {
    if (SchreibtBericht() && treffer == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
    }
    const auto* s = Beschreibung(GetDlgCtrlID(unter));
    if (unter != fenster && s != nullptr && s->hand && treffer == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return FORWARD_WM_SETCURSOR(fenster, unter, treffer, nachricht, DefWindowProcW);
}

// The focus comes back to where it was, at first to the first control in Tab order.
void Hauptfenster::BeiAktivieren(HWND fenster, UINT zustand, HWND, BOOL minimiert) {
    if (zustand == WA_INACTIVE) {
        HWND fokus = GetFocus();
        if (fokus != nullptr && IsChild(fenster, fokus)) fokus_ = fokus;
    } else if (!minimiert) {
        SetFocus(fokus_ != nullptr ? fokus_ : GetNextDlgTabItem(fenster, nullptr, FALSE));
    }
}

// During a run the window hides; the run stops and shows its box first.
void Hauptfenster::BeiSchliessen(HWND fenster) {
    if (sitzung_.SchliessenAngefragt() == Sitzung::Schliessen::Beenden)
        DestroyWindow(fenster);
    else
        ShowWindow(fenster, SW_HIDE);
}

void Hauptfenster::BeiZerstoeren(HWND) {
    postfach_ = nullptr;
    fenster_ = nullptr;
    liste_ = nullptr;
    PostQuitMessage(0);
}

void Hauptfenster::BeiDpiWechsel(UINT dpi, const RECT& vorschlag) {
    dpi_ = dpi;
    SchriftenErstellen();
    Anordnen();
    SetWindowPos(fenster_, nullptr, vorschlag.left, vorschlag.top, vorschlag.right - vorschlag.left,
                 vorschlag.bottom - vorschlag.top, SWP_NOZORDER | SWP_NOACTIVATE);
}
