/*
 * Turns the figures of a run into display text: grouped numbers, a percentage, dates, notices and
 * error messages. The functions keep no state between calls, so their order does not matter.
 * Numbers go through the helpers of zahltext.h, and the time functions share one step that takes a
 * wall-clock time apart into plain integers for snprintf.
 */
#include "anzeigetexte.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>

#include "zahltext.h"

std::string EintragText(std::int64_t groesse, std::string_view adresse) {
    // Padding comes before grouping, so the points widen the field: 1000000 is padded to 12
    // places, then gains two points and takes 14.
    std::string eintrag = Tausenderpunkte(GanzzahlText12(groesse));
    eintrag.push_back(' ');
    eintrag.append(adresse);
    return eintrag;
}

std::string ProzentVon(const Zaehler& zaehler) {
    if (zaehler.BytesGesamt == 0) return "0.00 %";
    // Multiplied in long double, as 100 times a large byte sum would leave the 64-bit range; 313
    // of 10000 bytes give 3.13.
    const long double anteil = static_cast<long double>(zaehler.BytesUeberGrenze) * 100 /
                               static_cast<long double>(zaehler.BytesGesamt);
    return ProzentText(anteil);
}

std::array<std::string, 3> KennzahlTexte(const Zaehler& zaehler) {
    return {Tausenderpunkte(GanzzahlText(zaehler.Zeilennummer)), Tausenderpunkte(GanzzahlText(zaehler.BytesGesamt)),
            ProzentVon(zaehler)};
}

std::string OhneAnfrageHinweis(std::string_view log, std::int64_t ohneAnfrage, std::int64_t zeilen) {
    std::string text(log);
    text += ": Mehr als die Hälfte der Zeilen enthält keine WWW-Anfrage (";
    text += Tausenderpunkte(GanzzahlText(ohneAnfrage));
    text += " von ";
    text += Tausenderpunkte(GanzzahlText(zeilen));
    text += "); gezählt ist jede Zeile.";
    return text;
}

std::string MitSchlusspunkt(std::string meldung) {
    // a log's name after a blank line stays as it was given
    const std::size_t ende = std::min(meldung.find("\n\n"), meldung.size());
    // Compared as unsigned, so the last byte of a UTF-8 letter such as ü counts as greater than
    // the full stop; a signed char could be negative. A message ending in '!' or ')' stays as it
    // is, and an empty one is not indexed.
    if (ende > 0 && static_cast<unsigned char>(meldung[ende - 1]) > '.') meldung.insert(ende, 1, '.');
    return meldung;
}

std::string Fehlertext(const std::exception& fehler) {
    if (dynamic_cast<const std::bad_alloc*>(&fehler) != nullptr) return "Zu wenig Arbeitsspeicher";
    return fehler.what();
}

namespace {

struct Uhrzeit {
    int jahr, monat, tag, stunde, minute, sekunde;
};

Uhrzeit Zerlegt(std::chrono::local_seconds wanduhr) {
    using namespace std::chrono;
    // Rounds down, not towards zero: one second before the epoch must give 1969-12-31 and
    // 23:59:59, not 1970-01-01 and a negative rest.
    const local_days tag = floor<days>(wanduhr);
    const year_month_day datum(tag);
    const hh_mm_ss<seconds> uhr(wanduhr - tag);
    return {static_cast<int>(datum.year()),         static_cast<int>(static_cast<unsigned>(datum.month())),
            static_cast<int>(static_cast<unsigned>(datum.day())), static_cast<int>(uhr.hours().count()),
            static_cast<int>(uhr.minutes().count()),  static_cast<int>(uhr.seconds().count())};
}

}  // namespace

std::string ZeitText(Zeitpunkt zeit) {
    if (!zeit) return {};
    const Uhrzeit u = Zerlegt(zeit.Wanduhr());
    const int versatz = static_cast<int>(zeit.Versatz().count() / 60);
    // The sign is kept apart, since the division into hours would lose it: -30 minutes is 0 hours,
    // yet must print as -00:30.
    const int betrag = versatz < 0 ? -versatz : versatz;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", u.jahr, u.monat, u.tag, u.stunde,
                  u.minute, u.sekunde, versatz < 0 ? '-' : '+', betrag / 60, betrag % 60);
    return text;
}

std::string ZeitTextDeutsch(Zeitpunkt zeit) {
    if (!zeit) return {};
    const Uhrzeit u = Zerlegt(zeit.Wanduhr());
    char text[80];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d, %02d:%02d:%02d", u.tag, u.monat, u.jahr, u.stunde, u.minute,
                  u.sekunde);
    return text;
}

std::string AbschnittText(const ZeitZahlen& zahlen, Zeiteinteilung einteilung) {
    if (!zahlen.Beginn) return {};
    const Uhrzeit u = Zerlegt(*zahlen.Beginn);
    char text[64];
    if (einteilung == Zeiteinteilung::Tag)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", u.jahr, u.monat, u.tag);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d", u.jahr, u.monat, u.tag, u.stunde);
    return text;
}

std::string OhneZeitHinweis(std::int64_t anzahl) {
    if (anzahl == 1) return "1 Zeile ohne Zeitangabe ist nicht ausgewertet.";
    return Tausenderpunkte(GanzzahlText(anzahl)) + " Zeilen ohne Zeitangabe sind nicht ausgewertet.";
}

std::string UngueltigeZeitangabe(std::string_view text) {
    return "Ungültige Zeitangabe „" + std::string(text) + "“.";
}
