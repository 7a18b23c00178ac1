#include "auswertung.h"

#include <limits>
#include <optional>

#include "anzeigetexte.h"

namespace {

constexpr std::int64_t Aktualisierungsabstand = 10000;

// One log of the run, read into the counters it continues. It stays in
// datei, closed, until the next log opens or the run ends, as the sink was told.
template <bool JedeZeile>
void LogLesen(const Logquelle& log, std::int64_t grenze, const std::atomic<bool>& abbruch, Senke& senke,
              Zaehler& zaehler, std::optional<Logdatei>& datei) {
    const Zaehler vorher = zaehler;
    datei.emplace(log.Oeffnen());  // closed on every way out, a failure included
    senke.DateiGeoeffnet(*datei);
    // a line of gigabytes or a silent pipe must not keep a stop waiting
    datei->SetzeZwischendurch([&abbruch, &senke] {
        senke.Zwischendurch();
        return !abbruch.load(std::memory_order_relaxed);
    });

    while (!abbruch.load(std::memory_order_relaxed) && !datei->AmEnde()) {
        const std::optional<GepolsterteZeile> gelesen = datei->ZeileLesen();
        if (!gelesen) break;  // only a whole line counts
        const GepolsterteZeile& zeile = *gelesen;
        zaehler.Zeilennummer = Aufsummieren(zaehler.Zeilennummer, 1);
        if (zaehler.Zeilennummer % Aktualisierungsabstand == 0) senke.ZaehlerGeaendert(zaehler);

        const Anfrage anfrage = ZeileZerlegen(zeile);
        zaehler.BytesGesamt = Aufsummieren(zaehler.BytesGesamt, anfrage.Groesse);
        zaehler.ZeilenOhneAnfrage += anfrage.Erkannt ? 0 : 1;
        const Download download{anfrage.Groesse, anfrage.Adresse, anfrage.Client};
        if constexpr (JedeZeile) senke.ZeileGelesen(download, anfrage.Groesse > grenze);
        if (anfrage.Groesse > grenze) {
            senke.Aufnehmen(download);
            zaehler.BytesUeberGrenze = Aufsummieren(zaehler.BytesUeberGrenze, anfrage.Groesse);
            senke.ZaehlerGeaendert(zaehler);
        }
    }
    datei->Schliessen();
    // the figures are those of the whole lines read; the user learns it was not all
    if (datei->Gekuerzt())
        senke.Hinweis(log.Name + ": " + GekuerztMeldung);
    else if (datei->ZeileVerworfen())
        senke.Hinweis(log.Name + ": " + AngehaltenMeldung);
    const std::int64_t zeilen = zaehler.Zeilennummer - vorher.Zeilennummer;
    const std::int64_t ohneAnfrage = zaehler.ZeilenOhneAnfrage - vorher.ZeilenOhneAnfrage;
    const bool ganz = !abbruch.load(std::memory_order_relaxed);
    if (ganz && ohneAnfrage > zeilen - ohneAnfrage) senke.Hinweis(OhneAnfrageHinweis(log.Name, ohneAnfrage, zeilen));
}

}  // namespace

std::int64_t Aufsummieren(std::int64_t summe, std::int64_t wert) noexcept {
    std::int64_t ergebnis;
    if (__builtin_add_overflow(summe, wert, &ergebnis))
        return wert > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return ergebnis;
}

Logquelle DateiQuelle(const std::filesystem::path& pfad) {
    const std::u8string name = pfad.u8string();
    return {std::string(name.begin(), name.end()), [pfad] { return DateiOeffnen(pfad); }};
}

Logquelle StandardeingabeQuelle() { return {"-", StandardeingabeOeffnen}; }

Zaehler Auswertung(std::span<const Logquelle> logs, std::int64_t grenze, const std::atomic<bool>& abbruch,
                   Senke& senke) {
    Zaehler zaehler;
    std::optional<Logdatei> datei;
    const bool jedeZeile = senke.JedeZeile();
    for (const Logquelle& log : logs) {
        if (abbruch.load(std::memory_order_relaxed)) break;
        try {
            if (jedeZeile)
                LogLesen<true>(log, grenze, abbruch, senke, zaehler, datei);
            else
                LogLesen<false>(log, grenze, abbruch, senke, zaehler, datei);
        } catch (const Logfehler&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;  // the memory is short, not the log at fault
        } catch (const std::exception& fehler) {
            throw Logfehler(log.Name, fehler.what());
        }
        if (!abbruch.load(std::memory_order_relaxed)) senke.LogGelesen(zaehler);
    }
    senke.ZaehlerGeaendert(zaehler);
    return zaehler;
}

Zaehler Auswertung(const Logquelle& log, std::int64_t grenze, const std::atomic<bool>& abbruch, Senke& senke) {
    return Auswertung(std::span(&log, 1), grenze, abbruch, senke);
}
