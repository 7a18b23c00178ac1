#include "auswertung.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

#include "anzeigetexte.h"
#include "clientlauf.h"
#include "stueckelesen.h"

namespace {

constexpr std::int64_t Aktualisierungsabstand = 10000;

// The times of a run's lines, across its logs.
struct Zeitlauf {
    const Zeitraum& raum;
    Zeitleser leser;
    std::int64_t gelesen = 0;  // lines read, in a ranged run
};

// A plain run's file read through the ring of pieces (StueckeLesen), each
// piece's lines replayed into the counters and the sink as the single thread
// would count them.
Stueckende PlainStueckeLesen(Logdatei& datei, std::int64_t grenze, const std::atomic<bool>& abbruch, Senke& senke,
                             Zaehler& zaehler, Zeitleser& leser, Stueckarbeit& arbeit, std::size_t stueckgroesse) {
    return StueckeLesen(datei, arbeit, leser, abbruch, stueckgroesse, [&](const Stueck& stueck) {
        const std::size_t n = stueck.Groessen.size();
        // The counters leap to each listed entry, to each 10000th line (the
        // line's own size not yet counted, as line by line) and to the
        // piece's end. Without a size below zero, sums held at the bound are
        // the same in leaps as line by line. A stop is met after an entry's
        // calls, or after a 10000th line's and its entry's, as line by line
        // before the next line.
        if (!stueck.Negativ &&
            zaehler.Zeilennummer < std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(n) &&
            !abbruch.load(std::memory_order_relaxed)) {
            const Zaehler davor = zaehler;
            // the sizes and lines without a request before line zeile of the
            // piece, summed on from the 10000th line before (they come in order)
            std::size_t summiertBis = 0;
            std::int64_t summeDavor = 0, ohneAnfrageDavor = 0;
            const auto vorZeile = [&](std::size_t zeile) {
                for (; summiertBis < zeile; ++summiertBis) {
                    summeDavor = Aufsummieren(summeDavor, stueck.Groessen[summiertBis]);
                    ohneAnfrageDavor += stueck.Erkannt[summiertBis] ? 0 : 1;
                }
                return std::pair{summeDavor, ohneAnfrageDavor};
            };
            const auto stehen = [&](std::size_t zeile, std::int64_t summe, std::int64_t ohneAnfrage) {
                zaehler.Zeilennummer = davor.Zeilennummer + static_cast<std::int64_t>(zeile) + 1;
                zaehler.BytesGesamt = Aufsummieren(davor.BytesGesamt, summe);
                zaehler.ZeilenOhneAnfrage = davor.ZeilenOhneAnfrage + ohneAnfrage;
            };
            std::size_t marke = static_cast<std::size_t>(Aktualisierungsabstand - 1 -
                                                         davor.Zeilennummer % Aktualisierungsabstand);
            std::size_t naechster = 0;
            while (marke < n || naechster < stueck.Eintraege.size()) {
                if (marke < n && (naechster == stueck.Eintraege.size() || marke <= stueck.Eintraege[naechster].Zeile)) {
                    const auto [summe, ohneAnfrage] = vorZeile(marke);
                    stehen(marke, summe, ohneAnfrage);
                    senke.ZaehlerGeaendert(zaehler);
                    // the line counted whole, unless its entry follows
                    if (naechster == stueck.Eintraege.size() || stueck.Eintraege[naechster].Zeile != marke) {
                        stehen(marke, Aufsummieren(summe, stueck.Groessen[marke]),
                               ohneAnfrage + (stueck.Erkannt[marke] ? 0 : 1));
                        if (abbruch.load(std::memory_order_relaxed)) return false;
                    }
                    marke += static_cast<std::size_t>(Aktualisierungsabstand);
                    continue;
                }
                const Stueck::Eintrag& e = stueck.Eintraege[naechster++];
                const std::int64_t groesse = stueck.Groessen[e.Zeile];
                stehen(e.Zeile, e.Summe, e.OhneAnfrage);
                senke.Aufnehmen({groesse, e.Adresse, e.Client, e.Zeit});
                zaehler.BytesUeberGrenze = Aufsummieren(zaehler.BytesUeberGrenze, groesse);
                senke.ZaehlerGeaendert(zaehler);
                if (abbruch.load(std::memory_order_relaxed)) return false;
            }
            zaehler.Zeilennummer = davor.Zeilennummer + static_cast<std::int64_t>(n);
            zaehler.BytesGesamt = Aufsummieren(davor.BytesGesamt, stueck.Summe);
            zaehler.ZeilenOhneAnfrage = davor.ZeilenOhneAnfrage + stueck.OhneAnfrage;
            return true;
        }
        std::size_t eintrag = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (abbruch.load(std::memory_order_relaxed)) return false;
            zaehler.Zeilennummer = Aufsummieren(zaehler.Zeilennummer, 1);
            if (zaehler.Zeilennummer % Aktualisierungsabstand == 0) senke.ZaehlerGeaendert(zaehler);
            const std::int64_t groesse = stueck.Groessen[i];
            zaehler.BytesGesamt = Aufsummieren(zaehler.BytesGesamt, groesse);
            zaehler.ZeilenOhneAnfrage += stueck.Erkannt[i] ? 0 : 1;
            if (groesse > grenze) {
                const Stueck::Eintrag& e = stueck.Eintraege[eintrag++];
                senke.Aufnehmen({groesse, e.Adresse, e.Client, e.Zeit});
                zaehler.BytesUeberGrenze = Aufsummieren(zaehler.BytesUeberGrenze, groesse);
                senke.ZaehlerGeaendert(zaehler);
            }
        }
        return true;
    });
}

// One log of the run, read into the counters it continues. It stays in
// datei, closed, until the next log opens or the run ends, as the sink was told.
// arbeit: the ring of pieces, where the run goes through one (cut for the
// entries, or for a sink of NurClients). JedeZeit: every line's time is read;
// MitZeitraum: and only those within the range count.
template <bool JedeZeile, bool JedeZeit, bool MitZeitraum>
void LogLesen(const Logquelle& log, std::int64_t grenze, const std::atomic<bool>& abbruch, Senke& senke,
              Zaehler& zaehler, std::optional<Logdatei>& datei, Zeitlauf& zeitlauf, Stueckarbeit* arbeit,
              std::size_t stueckgroesse) {
    static_assert(JedeZeit || !MitZeitraum);
    const Zaehler vorher = zaehler;
    datei.emplace(log.Oeffnen());  // closed on every way out, a failure included
    senke.DateiGeoeffnet(*datei);
    // a line of gigabytes or a silent pipe must not keep a stop waiting
    datei->SetzeZwischendurch([&abbruch, &senke] {
        senke.Zwischendurch();
        return !abbruch.load(std::memory_order_relaxed);
    });

    Stueckende stueckende;
    // a pipe stays on this thread: what came must reach the sink while it is silent
    const bool inStuecken = !JedeZeit && arbeit != nullptr && datei->Dateigroesse() != 0;
    if (inStuecken) {
        // the pieces keep the cores busy; a thread reading ahead would only take turns with them
        datei->SelbstLesen();
        if constexpr (JedeZeile)
            stueckende = ClientStueckeLesen(*datei, grenze, abbruch, senke, zaehler, *senke.NurClients(), *arbeit,
                                            zeitlauf.leser, stueckgroesse);
        else
            stueckende =
                PlainStueckeLesen(*datei, grenze, abbruch, senke, zaehler, zeitlauf.leser, *arbeit, stueckgroesse);
    }
    while (!inStuecken && !abbruch.load(std::memory_order_relaxed) && !datei->AmEnde()) {
        const std::optional<GepolsterteZeile> gelesen = datei->ZeileLesen();
        if (!gelesen) break;  // only a whole line counts
        const GepolsterteZeile& zeile = *gelesen;
        if constexpr (MitZeitraum) {
            // paced by the lines read, so a range far into the logs leaves no long silence
            zeitlauf.gelesen = Aufsummieren(zeitlauf.gelesen, 1);
            if (zeitlauf.gelesen % Aktualisierungsabstand == 0) senke.ZaehlerGeaendert(zaehler);
        } else {
            zaehler.Zeilennummer = Aufsummieren(zaehler.Zeilennummer, 1);
            if (zaehler.Zeilennummer % Aktualisierungsabstand == 0) senke.ZaehlerGeaendert(zaehler);
        }

        const Anfrage anfrage = ZeileZerlegen(zeile);
        const bool gelistet = anfrage.Groesse > grenze;
        Zeitpunkt zeit;
        if constexpr (JedeZeit) {
            zeit = zeitlauf.leser.Lesen(zeile.Kopf(), anfrage.Squid);
            if constexpr (MitZeitraum) {
                if (!zeit) {
                    zaehler.OhneZeit = Aufsummieren(zaehler.OhneZeit, 1);
                    continue;
                }
                if (!zeitlauf.raum.Enthaelt(zeit)) continue;
                zaehler.Zeilennummer = Aufsummieren(zaehler.Zeilennummer, 1);
            }
        }
        zaehler.BytesGesamt = Aufsummieren(zaehler.BytesGesamt, anfrage.Groesse);
        zaehler.ZeilenOhneAnfrage += anfrage.Erkannt ? 0 : 1;
        if constexpr (JedeZeile) {
            if (!JedeZeit && gelistet) zeit = zeitlauf.leser.Lesen(zeile.Kopf(), anfrage.Squid);
            senke.ZeileGelesen({anfrage.Groesse, anfrage.Adresse, anfrage.Client, zeit}, gelistet);
        }
        if (gelistet) {
            if (!JedeZeit && !JedeZeile) zeit = zeitlauf.leser.Lesen(zeile.Kopf(), anfrage.Squid);
            senke.Aufnehmen({anfrage.Groesse, anfrage.Adresse, anfrage.Client, zeit});
            zaehler.BytesUeberGrenze = Aufsummieren(zaehler.BytesUeberGrenze, anfrage.Groesse);
            senke.ZaehlerGeaendert(zaehler);
        }
    }
    datei->Schliessen();
    // the figures are those of the whole lines read; the user learns it was not all
    // (a replay stopped before the lines read ran out never got where the file
    // ended, and a Ctrl-Z ended it before the reader found it short)
    if (stueckende.abgeschnitten || stueckende.ctrlZ) {
    } else if (stueckende.gekuerzt || datei->Gekuerzt())
        senke.Hinweis(log.Name + ": " + GekuerztMeldung);
    else if (datei->ZeileVerworfen())
        senke.Hinweis(log.Name + ": " + AngehaltenMeldung);
    const std::int64_t zeilen = zaehler.Zeilennummer - vorher.Zeilennummer;
    const std::int64_t ohneAnfrage = zaehler.ZeilenOhneAnfrage - vorher.ZeilenOhneAnfrage;
    const bool ganz = !abbruch.load(std::memory_order_relaxed);
    if (ganz && ohneAnfrage > zeilen - ohneAnfrage) senke.Hinweis(OhneAnfrageHinweis(log.Name, ohneAnfrage, zeilen));
}

}  // namespace

Logquelle DateiQuelle(const std::filesystem::path& pfad) {
    const std::u8string name = pfad.u8string();
    return {std::string(name.begin(), name.end()), [pfad] { return DateiOeffnen(pfad); }};
}

Logquelle StandardeingabeQuelle() { return {"-", StandardeingabeOeffnen}; }

Zaehler Auswertung(std::span<const Logquelle> logs, std::int64_t grenze, const std::atomic<bool>& abbruch,
                   Senke& senke, const Zeitraum& zeitraum, const Verteilung& verteilung) {
    Zaehler zaehler;
    std::optional<Logdatei> datei;
    Zeitlauf zeitlauf{zeitraum, {}};
    const bool jedeZeile = senke.JedeZeile();
    const bool jedeZeit = jedeZeile && senke.ZeitJedeZeile();
    const unsigned faeden = FaedenFuer(verteilung);
    std::optional<Stueckarbeit> arbeit;
    // On one core the pieces still pay (their cut is the quicker one), unless
    // one thread was asked for: the line by line way, which the tests hold
    // the pieces against. A sink that counts per client and nothing else
    // goes through them where there are cores for them.
    if ((faeden > 1 || verteilung.Faeden == 0) && !jedeZeile && !zeitraum.Gesetzt())
        arbeit.emplace(faeden - 1, 3 * std::size_t{faeden} + 2, grenze);
    else if (faeden > 1 && jedeZeile && !jedeZeit && !zeitraum.Gesetzt() && senke.NurClients() != nullptr)
        arbeit.emplace(faeden - 1, 3 * std::size_t{faeden} + 2, grenze, Stueckarbeit::Art::Clients);
    Stueckarbeit* const stuecke = arbeit ? &*arbeit : nullptr;
    const std::size_t stueckgroesse = std::max<std::size_t>(verteilung.Stueckgroesse, 1);
    auto lesen = [&](const Logquelle& log) {
        if (zeitraum.Gesetzt()) {
            if (jedeZeile)
                LogLesen<true, true, true>(log, grenze, abbruch, senke, zaehler, datei, zeitlauf, stuecke, stueckgroesse);
            else
                LogLesen<false, true, true>(log, grenze, abbruch, senke, zaehler, datei, zeitlauf, stuecke, stueckgroesse);
        } else if (jedeZeit) {
            LogLesen<true, true, false>(log, grenze, abbruch, senke, zaehler, datei, zeitlauf, stuecke, stueckgroesse);
        } else if (jedeZeile) {
            LogLesen<true, false, false>(log, grenze, abbruch, senke, zaehler, datei, zeitlauf, stuecke, stueckgroesse);
        } else {
            LogLesen<false, false, false>(log, grenze, abbruch, senke, zaehler, datei, zeitlauf, stuecke, stueckgroesse);
        }
    };
    for (const Logquelle& log : logs) {
        if (abbruch.load(std::memory_order_relaxed)) break;
        try {
            lesen(log);
        } catch (const Logfehler&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;  // the memory is short, not the log at fault
        } catch (const std::exception& fehler) {
            throw Logfehler(log.Name, fehler.what());
        }
        if (!abbruch.load(std::memory_order_relaxed)) senke.LogGelesen(zaehler);
    }
    if (zaehler.OhneZeit != 0) senke.Hinweis(OhneZeitHinweis(zaehler.OhneZeit));
    senke.ZaehlerGeaendert(zaehler);
    return zaehler;
}

Zaehler Auswertung(const Logquelle& log, std::int64_t grenze, const std::atomic<bool>& abbruch, Senke& senke,
                   const Zeitraum& zeitraum, const Verteilung& verteilung) {
    return Auswertung(std::span(&log, 1), grenze, abbruch, senke, zeitraum, verteilung);
}
