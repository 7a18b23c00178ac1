#include "anzeigetexte.h"

#include <algorithm>
#include <new>

#include "zahltext.h"

std::string EintragText(std::int64_t groesse, std::string_view adresse) {
    std::string eintrag = Tausenderpunkte(GanzzahlText12(groesse));
    eintrag.push_back(' ');
    eintrag.append(adresse);
    return eintrag;
}

std::string ProzentVon(const Zaehler& zaehler) {
    if (zaehler.BytesGesamt == 0) return "0.00 %";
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
    if (ende > 0 && static_cast<unsigned char>(meldung[ende - 1]) > '.') meldung.insert(ende, 1, '.');
    return meldung;
}

std::string Fehlertext(const std::exception& fehler) {
    if (dynamic_cast<const std::bad_alloc*>(&fehler) != nullptr) return "Zu wenig Arbeitsspeicher";
    return fehler.what();
}
