/*
 * Finds or creates a line's row when the shortcut in Zeile does not fit, and hands out the rows in
 * key order.
 */
#include "zeittabelle.h"

using namespace std::chrono;

void ZeitTabelle::ZeileSuchen(Zeitpunkt zeit, std::int64_t groesse, bool gelistet) {
    if (!zeit) {
        // letzte_ stays as it is, so the next line with a time can still use the shortcut.
        Zaehlen(ohneZeit_, groesse, gelistet);
        return;
    }
    const local_seconds beginn = einteilung_ == Zeiteinteilung::Tag ? local_seconds(floor<days>(zeit.Wanduhr()))
                                                                    : local_seconds(floor<hours>(zeit.Wanduhr()));
    auto [stelle, neu] = zeilen_.try_emplace(beginn.time_since_epoch().count());
    if (neu) stelle->second.Beginn = beginn;
    // Map nodes do not move on insertion, so the pointer stays valid as rows are added.
    letzte_ = &stelle->second;
    letzterBeginn_ = stelle->first;
    Zaehlen(*letzte_, groesse, gelistet);
}

void ZeitTabelle::FuerJeden(const std::function<void(const ZeitZahlen&)>& f) const {
    for (const auto& [beginn, zahlen] : zeilen_) f(zahlen);
    if (ohneZeit_.Anfragen != 0) f(ohneZeit_);
}
