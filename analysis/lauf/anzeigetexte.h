#pragma once
// The texts people read, made from a run's numbers in one place for every
// face: the window's figures and list entries, the console report.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "auswertung.h"
#include "zeittabelle.h"

// The list's entry: the size grouped by points, right-aligned in 12 places
// before grouping, one space, the address ("     1.000.000 /a").
std::string EintragText(std::int64_t groesse, std::string_view adresse);

// "3.13 %": the share of the bytes above the limit; "0.00 %" without bytes.
std::string ProzentVon(const Zaehler& zaehler);

// The three figures: count, total, share ("1.234", "5.678.900", "3.13 %").
std::array<std::string, 3> KennzahlTexte(const Zaehler& zaehler);

// The notice on a log most of whose lines hold no request, naming it as
// given: "a.log: Mehr als die Hälfte der Zeilen enthält keine WWW-Anfrage
// (7 von 9); gezählt ist jede Zeile."
std::string OhneAnfrageHinweis(std::string_view log, std::int64_t ohneAnfrage, std::int64_t zeilen);

// The text of an error box: the message, with a full stop added when its
// last byte has a greater code than the full stop. Of a message followed by a
// blank line and a log's name, the part before the blank line.
std::string MitSchlusspunkt(std::string meldung);

// A failure as the user reads it: out of memory in German, everything else
// with its own message.
std::string Fehlertext(const std::exception& fehler);

// A line's time as the log wrote it, to the second, with its offset
// ("2026-12-14T08:03:12+01:00"); empty for none.
std::string ZeitText(Zeitpunkt zeit);

// The same wall clock in German form ("14.12.2026, 08:03:12"); empty for none.
std::string ZeitTextDeutsch(Zeitpunkt zeit);

// A row's day ("2026-12-14") or hour ("2026-12-14T08"); empty for the lines
// without a time.
std::string AbschnittText(const ZeitZahlen& zahlen, Zeiteinteilung einteilung);

// What a ranged run tells about the lines it left out for want of a time.
std::string OhneZeitHinweis(std::int64_t anzahl);

// A time range's text that could not be read.
std::string UngueltigeZeitangabe(std::string_view text);
