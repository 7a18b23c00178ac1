#include "clientlauf.h"

#include <limits>

#include "stueckelesen.h"

namespace {

// The piece's counts into the run's, as its lines one after another would
// add them.
void Zaehlen(const Stueck& stueck, std::int64_t grenze, Zaehler& zaehler) {
    const auto n = static_cast<std::int64_t>(stueck.Groessen.size());
    if (!stueck.Negativ && zaehler.Zeilennummer < std::numeric_limits<std::int64_t>::max() - n) {
        // no size below zero: a sum held at its bound is the same in one step
        zaehler.Zeilennummer += n;
        zaehler.BytesGesamt = Aufsummieren(zaehler.BytesGesamt, stueck.Summe);
        zaehler.BytesUeberGrenze = Aufsummieren(zaehler.BytesUeberGrenze, stueck.Ueber);
    } else {
        for (const std::int64_t groesse : stueck.Groessen) {
            zaehler.Zeilennummer = Aufsummieren(zaehler.Zeilennummer, 1);
            zaehler.BytesGesamt = Aufsummieren(zaehler.BytesGesamt, groesse);
            if (groesse > grenze) zaehler.BytesUeberGrenze = Aufsummieren(zaehler.BytesUeberGrenze, groesse);
        }
    }
    zaehler.ZeilenOhneAnfrage += stueck.OhneAnfrage;
}

}  // namespace

Stueckende ClientStueckeLesen(Logdatei& datei, std::int64_t grenze, const std::atomic<bool>& abbruch, Senke& senke,
                              Zaehler& zaehler, ClientTabelle& tabelle, Stueckarbeit& arbeit, Zeitleser& leser,
                              std::size_t stueckgroesse) {
    return StueckeLesen(datei, arbeit, leser, abbruch, stueckgroesse, [&](const Stueck& stueck) {
        if (abbruch.load(std::memory_order_relaxed)) return false;
        Zaehlen(stueck, grenze, zaehler);
        tabelle.Uebernehmen(stueck.Clients);
        senke.ZaehlerGeaendert(zaehler);
        return true;
    });
}
