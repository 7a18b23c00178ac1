#pragma once
// The run as one self-contained HTML page to look at and send on: the head
// (logs, time range, limit, when made), the three figures, the traffic over
// time as an SVG bar chart, the clients with the most bytes above the limit,
// and the biggest downloads. The page loads nothing and runs no script.
//
// Addresses, clients and log names come from the log or the command line:
// every byte of them passes through HtmlMaskieren, and the page stays below
// 2 MB whatever they hold.

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "auswertung.h"

struct SeitenLog {
    std::string Name;                     // as given
    std::optional<std::int64_t> Groesse;  // in bytes; none for a pipe
};

// One bar of the traffic chart: the wall-clock hour or day it begins, as the
// log writes it.
struct Zeitabschnitt {
    std::chrono::local_seconds Beginn{};
    std::int64_t BytesGelistet = 0;  // of the listed downloads
    std::int64_t BytesUebrige = 0;   // of every other line
};

enum class Einteilung { Stunde, Tag };

struct SeitenClient {
    std::string Client;
    std::int64_t Downloads = 0;
    std::int64_t BytesUeberGrenze = 0;
};

struct SeitenDownload {
    std::int64_t Groesse = 0;
    std::string Zeit;  // as shown, empty where the line has none
    std::string Client;
    std::string Adresse;
};

struct Seitendaten {
    std::vector<SeitenLog> Logs;
    std::string ZeitVon, ZeitBis;  // first and last time as shown; empty: none
    std::int64_t Grenze = 0;
    std::string Erstellt;  // when the page was made, as shown
    Zaehler Kennzahlen;
    std::int64_t AnzahlDownloads = 0;  // listed entries in all, beyond those given below

    Einteilung VerlaufJe = Einteilung::Stunde;
    std::vector<Zeitabschnitt> Verlauf;  // in any order; missing hours or days had no traffic
    std::int64_t OhneZeitGelistet = 0, OhneZeitUebrige = 0;  // bytes of lines without a time

    std::vector<SeitenClient> Clients;      // most bytes above the limit first; the first 20 are shown
    std::vector<SeitenDownload> Downloads;  // largest first; the first 500 are shown
};

inline constexpr std::size_t SeitenClientsHoechstens = 20;
inline constexpr std::size_t SeitenDownloadsHoechstens = 500;

void HtmlSeiteSchreiben(std::ostream& aus, const Seitendaten& daten);

// Outside bytes as HTML text, fit for element content and quoted attributes:
// & < > " ' as references, control bytes as their visible pictures (U+2400
// onwards), a byte that is not part of valid UTF-8 as U+FFFD. Where the
// result would pass hoechstens bytes, it ends after the last whole character
// that fits, followed by "…".
void HtmlMaskieren(std::string& aus, std::string_view bytes, std::size_t hoechstens = std::string::npos);

// German short forms of the page's axes: "1,5 GB", "250 MB", "0"
// (powers of 1000, one decimal below 10 of a unit).
std::string KurzeGroesse(std::int64_t bytes);
// "14.12."
std::string TagText(std::chrono::local_seconds zeit);
// "14.12.2026, 08:03:12": the form of the page's times, for those who fill it
std::string ZeitText(std::chrono::local_seconds zeit);
