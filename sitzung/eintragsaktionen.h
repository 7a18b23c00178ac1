#pragma once
// What the faces do with entries and dropped files, the same in every window.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "auswertung.h"

// Whether a browser is the one to open an address: http, https or ftp (in
// any case), "://", and a host.
bool ImBrowserOeffenbar(std::string_view adresse) noexcept;

// What a drop of these local paths analyses: a folder stands for its regular
// files sorted by name (not its sub-folders), anything else for itself. Empty
// when nothing is left to analyse, and the drop is refused.
std::vector<std::filesystem::path> GezogeneLogs(const std::vector<std::filesystem::path>& gezogen);

// A day in German form: "14.12.2026".
std::string TagTextDeutsch(std::chrono::local_days tag);

// An entry's tool tip: who fetched it and when, "10.0.0.7, 14.12.2026,
// 08:03:12"; either alone where the other is missing. The client's bytes as
// the log wrote them, the rest ASCII.
std::string Tooltiptext(const Download& eintrag);

// The list's context menu about one entry, in its order.
enum class Befehl {
    EintragKopieren,
    AdresseKopieren,
    AdresseOeffnen,
    ClientKopieren,
    NurClient,
    NurTag,
    AlleZeigen,
    BerichtSpeichern,
};
struct Menuepunkt {
    Befehl befehl;
    const char* text;          // UTF-8
    std::string anhang;        // after the text: the entry's client bytes, or its day
    const char* kurzbefehl;    // the key shown beside it, if any
    bool frei;                 // greyed out when not
    bool trennlinieDavor;
};
// An address only a browser should open is offered where one is; the client's
// items need a client, the day's a time. While the list is narrowed, the
// last but one item shows all downloads again. The run's page is offered once
// it has ended (laeuft: a run goes on).
std::vector<Menuepunkt> Kontextmenue(const Download& eintrag, bool gefiltert, bool laeuft = false);
// Away from every entry (a run that listed nothing, say) the menu offers only
// the run's page; the face shows it once a run has begun.
std::vector<Menuepunkt> KontextmenueOhneEintrag(bool laeuft);
