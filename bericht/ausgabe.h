#pragma once
// The console report's output formats. A finished run is handed over as a
// Berichtsstand; each writer puts it whole on one stream:
//
//   text  the figures as one sentence, then one list entry a line (the form
//         scripts have always parsed, byte for byte)
//   csv   RFC 4180: header groesse,adresse,client,zeit, one row per entry,
//         CR LF; the time as the log wrote it (2026-12-14T08:03:12+01:00) or
//         empty
//   json  one object: the counters as numbers (the lines holding no request
//         among them), the percentage as shown, the entries as
//         {"groesse", "adresse", "client", "zeit"} in list order, the time
//         null where a line has none
//
// With figures per client, the clients take the entries' place: in text one
// aligned line each after the sentence, in CSV rows under the header
// client,anfragen,bytes_gesamt,downloads,bytes_ueber_grenze, in JSON the array
// "clients" of objects with those keys. Figures per day or hour take it
// likewise: the day or hour first in text, the column tag or stunde in CSV,
// the arrays "tage" or "stunden" in JSON; its last row, for the lines without
// a time, has "ohne Zeitangabe", an empty field or null there.
//
// Addresses and clients are bytes. text and csv pass them unchanged, except on
// a terminal, where control bytes are shown escaped so that a crafted log
// cannot drive it. json needs UTF-8: a byte that is not part of valid UTF-8
// becomes U+FFFD.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "auswertung.h"
#include "anzeigetexte.h"
#include "clienttabelle.h"

// html: the page of htmlseite.h, made from a Seitensammler of the run
enum class Format { Text, Csv, Json, Html };

struct Berichtsstand {
    Zaehler zaehler;
    std::int64_t grenze = 0;
    // calls its argument once per list entry, in list order
    std::function<void(const std::function<void(const Download&)>&)> eintraege;
    // when set, calls its argument once per client, in the report's order,
    // and the clients are written instead of the entries
    std::function<void(const std::function<void(const ClientZahlen&)>&)> clients;
    // where set as well, the same in clientAbschnitte sections, one after the
    // other, each of which clientsIn goes through on its own, on any thread
    std::size_t clientAbschnitte = 0;
    std::function<void(std::size_t, const std::function<void(const ClientZahlen&)>&)> clientsIn;
    // where known, the smallest and the largest of each figure of the clients
    std::optional<std::pair<ClientZahlen, ClientZahlen>> clientSpannen;
    // likewise the figures per day or hour, in time order
    std::function<void(const std::function<void(const ZeitZahlen&)>&)> zeiten;
    Zeiteinteilung einteilung = Zeiteinteilung::Tag;
};

// Bytes below 32, and 127, as \xHH; everything else unchanged.
std::string SteuerzeichenMaskiert(std::string_view bytes);

// terminal: standard output is one, so control bytes are masked.
void TextSchreiben(std::FILE* aus, const Berichtsstand& stand, bool terminal);
void CsvSchreiben(std::FILE* aus, const Berichtsstand& stand, bool terminal);
// JSON escapes every control byte itself, so it is the same on a terminal.
void JsonSchreiben(std::FILE* aus, const Berichtsstand& stand);
