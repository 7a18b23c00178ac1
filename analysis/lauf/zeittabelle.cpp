#include "zeittabelle.h"

#include "auswertung.h"

using namespace std::chrono;

void ZeitTabelle::Zaehlen(ZeitZahlen& zahlen, std::int64_t groesse, bool gelistet) noexcept {
    zahlen.Anfragen = Aufsummieren(zahlen.Anfragen, 1);
    zahlen.BytesGesamt = Aufsummieren(zahlen.BytesGesamt, groesse);
    if (gelistet) {
        zahlen.Downloads = Aufsummieren(zahlen.Downloads, 1);
        zahlen.BytesUeberGrenze = Aufsummieren(zahlen.BytesUeberGrenze, groesse);
    }
}

void ZeitTabelle::Zeile(Zeitpunkt zeit, std::int64_t groesse, bool gelistet) {
    if (!zeit) {
        Zaehlen(ohneZeit_, groesse, gelistet);
        return;
    }
    const local_seconds beginn = einteilung_ == Zeiteinteilung::Tag ? local_seconds(floor<days>(zeit.Wanduhr()))
                                                                    : local_seconds(floor<hours>(zeit.Wanduhr()));
    const std::int64_t abschnitt = beginn.time_since_epoch().count();
    if (letzte_ == nullptr || abschnitt != letzterAbschnitt_) {
        auto [stelle, neu] = zeilen_.try_emplace(abschnitt);
        if (neu) stelle->second.Beginn = beginn;
        letzte_ = &stelle->second;
        letzterAbschnitt_ = abschnitt;
    }
    Zaehlen(*letzte_, groesse, gelistet);
}

void ZeitTabelle::FuerJeden(const std::function<void(const ZeitZahlen&)>& f) const {
    for (const auto& [abschnitt, zahlen] : zeilen_) f(zahlen);
    if (ohneZeit_.Anfragen != 0) f(ohneZeit_);
}
