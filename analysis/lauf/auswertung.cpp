#include "auswertung.h"

#include <limits>

#include "zahltext.h"

std::atomic<bool> Abbruch{false};

std::int64_t Aufsummieren(std::int64_t summe, std::int64_t wert) noexcept {
    std::int64_t ergebnis;
    if (__builtin_add_overflow(summe, wert, &ergebnis))
        return wert > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return ergebnis;
}

std::string ListenEintrag(std::int64_t groesse, std::string_view adresse) {
    std::string eintrag = Tausenderpunkte(GanzzahlText12(groesse));
    eintrag.push_back(' ');
    eintrag.append(adresse);
    return eintrag;
}

std::string ProzentVon(const Zaehler& zaehler) {
    if (zaehler.BytesGesamt == 0) return "0.00 %";
    long double anteil = static_cast<long double>(zaehler.BytesUeberGrenze) * 100 /
                         static_cast<long double>(zaehler.BytesGesamt);
    return ProzentText(anteil);
}

std::array<std::string, 3> KennzahlTexte(const Zaehler& zaehler) {
    return {Tausenderpunkte(GanzzahlText(zaehler.Zeilennummer)), Tausenderpunkte(GanzzahlText(zaehler.BytesGesamt)),
            ProzentVon(zaehler)};
}

void Anzeige::ZaehlerAktualisieren(const Zaehler& zaehler) {
    const std::array<std::string, 3> texte = KennzahlTexte(zaehler);
    KennzahlSetzen(Kennzahl::ZeilenNummer, texte[0]);
    KennzahlSetzen(Kennzahl::BytesGesamt, texte[1]);
    KennzahlSetzen(Kennzahl::Prozent, texte[2]);
    ZaehlerGezeigt(zaehler);
}

void AnzeigeAktualisieren(const Zaehler& zaehler, Anzeige& anzeige) { anzeige.ZaehlerAktualisieren(zaehler); }

void Auswertung(const std::filesystem::path& pfad, Anzeige& anzeige) {
    Auswertung([&pfad] { return DateiOeffnen(pfad); }, anzeige);
}

void Auswertung(const std::function<std::unique_ptr<Bytequelle>()>& oeffnen, Anzeige& anzeige) {
    anzeige.FensterZeigen();
    Logdatei datei(oeffnen());  // closed on every way out, a failure included
    anzeige.DateiGeoeffnet(datei);

    Zaehler zaehler;
    anzeige.ListeLeeren();
    // the limit is read once, so editing the field mid-run changes nothing
    const std::int64_t grenze = ZahlLesen(PunkteEntfernen(anzeige.GrenzwertText()));
    Abbruch = false;

    // a line of gigabytes must not keep the window from answering
    datei.SetzeZwischendurch([&anzeige] {
        anzeige.EreignisseVerarbeiten();
        return !Abbruch;
    });

    while (!Abbruch && !datei.AmEnde()) {
        const GepolsterteZeile zeile = datei.ZeileLesen();
        zaehler.Zeilennummer = Aufsummieren(zaehler.Zeilennummer, 1);
        if (zaehler.Zeilennummer % 10000 == 0) AnzeigeAktualisieren(zaehler, anzeige);

        Anfrage anfrage = ZeileZerlegen(zeile);
        zaehler.BytesGesamt = Aufsummieren(zaehler.BytesGesamt, anfrage.Groesse);
        if (anfrage.Groesse > grenze) {
            anzeige.EintragHinzufuegen(ListenEintrag(anfrage.Groesse, anfrage.Adresse));
            zaehler.BytesUeberGrenze = Aufsummieren(zaehler.BytesUeberGrenze, anfrage.Groesse);
            AnzeigeAktualisieren(zaehler, anzeige);
        }
        anzeige.EreignisseVerarbeiten();
    }

    datei.Schliessen();
    AnzeigeAktualisieren(zaehler, anzeige);
    anzeige.FertigMelden();
}

std::string MitSchlusspunkt(std::string meldung) {
    if (!meldung.empty() && static_cast<unsigned char>(meldung.back()) > '.') meldung.push_back('.');
    return meldung;
}
