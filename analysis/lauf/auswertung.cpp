#include "auswertung.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

#include "anzeigetexte.h"
#include "clientlauf.h"

namespace {

constexpr std::int64_t Aktualisierungsabstand = 10000;

// The times of a run's lines, across its logs.
struct Zeitlauf {
    const Zeitraum& raum;
    Zeitleser leser;
    std::int64_t gelesen = 0;  // lines read, in a ranged run
};

// A plain run's file read through the ring of pieces: the lines are cut on
// the ring's threads and replayed here in the log's order, each line as the
// single thread would count it. Returns whether a stop cut the replay short
// of lines already read.
bool StueckeLesen(Logdatei& datei, std::int64_t grenze, const std::atomic<bool>& abbruch, Senke& senke,
                  Zaehler& zaehler, Zeitleser& leser, Stueckarbeit& arbeit, std::size_t stueckgroesse) {
    bool abgeschnitten = false;
    auto nachspielen = [&](const Stueck& stueck) {
        if (stueck.Fehler) std::rethrow_exception(stueck.Fehler);
        if (abgeschnitten) return;
        const std::size_t n = stueck.Groessen.size();
        const auto bisMarke =
            static_cast<std::size_t>(Aktualisierungsabstand - zaehler.Zeilennummer % Aktualisierungsabstand);
        // most pieces hold no mark and nothing listed
        if (stueck.Eintraege.empty() && !stueck.Negativ && n < bisMarke &&
            zaehler.Zeilennummer < std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(n) &&
            !abbruch.load(std::memory_order_relaxed)) {
            zaehler.Zeilennummer += static_cast<std::int64_t>(n);
            zaehler.BytesGesamt = Aufsummieren(zaehler.BytesGesamt, stueck.Summe);
            zaehler.ZeilenOhneAnfrage += stueck.OhneAnfrage;
            return;
        }
        std::size_t eintrag = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (abbruch.load(std::memory_order_relaxed)) {
                abgeschnitten = true;
                return;
            }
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
    };
    auto aeltestesNachspielen = [&] {
        nachspielen(arbeit.Aeltestes(leser));
        arbeit.Freigeben();
    };

    bool gelesen = false;
    std::exception_ptr lesefehler;
    for (;;) {
        while (!arbeit.Leer() && arbeit.AeltestesFertig()) aeltestesNachspielen();
        if (!gelesen && !arbeit.Voll()) {
            try {
                if (abbruch.load(std::memory_order_relaxed) || datei.AmEnde()) {
                    gelesen = true;
                    continue;
                }
                const std::string_view zeilen = datei.StueckLesen(stueckgroesse);
                if (!zeilen.empty()) {
                    arbeit.Naechstes().Fassen(zeilen, datei.StueckFesthalten());
                    arbeit.Abgeben();
                } else if (!datei.AmEnde()) {
                    // a line too long for a piece streams past here, with the
                    // lines before it given to the sink first, as a stop
                    // while it streams must find them
                    while (!arbeit.Leer()) aeltestesNachspielen();
                    if (abgeschnitten) {
                        gelesen = true;
                        continue;
                    }
                    const std::optional<GepolsterteZeile> zeile = datei.ZeileLesen();
                    if (!zeile) {
                        gelesen = true;
                        continue;
                    }
                    arbeit.StreamzeileAufnehmen(arbeit.Naechstes(), *zeile, leser);
                    arbeit.FertigAbgeben();
                }
            } catch (...) {
                // the lines read before the failure still count
                lesefehler = std::current_exception();
                gelesen = true;
            }
            continue;
        }
        if (arbeit.Leer()) break;
        aeltestesNachspielen();
    }
    if (lesefehler) std::rethrow_exception(lesefehler);
    return abgeschnitten;
}

// One log of the run, read into the counters it continues. It stays in
// datei, closed, until the next log opens or the run ends, as the sink was told.
// faeden: the threads a file's lines may be cut on for a sink of NurClients.
// JedeZeit: every line's time is read; MitZeitraum: and only those within
// the range count.
template <bool JedeZeile, bool JedeZeit, bool MitZeitraum>
void LogLesen(const Logquelle& log, std::int64_t grenze, const std::atomic<bool>& abbruch, Senke& senke,
              Zaehler& zaehler, std::optional<Logdatei>& datei, Zeitlauf& zeitlauf, Stueckarbeit* arbeit,
              std::size_t stueckgroesse, unsigned faeden = 1) {
    static_assert(JedeZeit || !MitZeitraum);
    const Zaehler vorher = zaehler;
    datei.emplace(log.Oeffnen());  // closed on every way out, a failure included
    senke.DateiGeoeffnet(*datei);
    // a line of gigabytes or a silent pipe must not keep a stop waiting
    datei->SetzeZwischendurch([&abbruch, &senke] {
        senke.Zwischendurch();
        return !abbruch.load(std::memory_order_relaxed);
    });

    bool abgeschnitten = false;
    // a pipe stays on this thread: what came must reach the sink while it is silent
    const bool inStuecken = !JedeZeile && !JedeZeit && arbeit != nullptr && datei->Dateigroesse() != 0;
    if (inStuecken)
        abgeschnitten = StueckeLesen(*datei, grenze, abbruch, senke, zaehler, zeitlauf.leser, *arbeit, stueckgroesse);
    bool nurClients = false;
    if constexpr (JedeZeile && !JedeZeit) {
        ClientTabelle* const clients = senke.NurClients();
        nurClients = clients != nullptr && faeden > 1 && datei->Dateigroesse() != 0;
        if (nurClients)
            abgeschnitten =
                ClientStueckeLesen(*datei, grenze, abbruch, senke, zaehler, *clients, faeden, stueckgroesse);
    }
    while (!inStuecken && !nurClients && !abbruch.load(std::memory_order_relaxed) && !datei->AmEnde()) {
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
    // (a replay stopped before the lines read ran out never got where the file ended)
    if (abgeschnitten) {
    } else if (datei->Gekuerzt())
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
                   Senke& senke, const Zeitraum& zeitraum, const Verteilung& verteilung) {
    Zaehler zaehler;
    std::optional<Logdatei> datei;
    Zeitlauf zeitlauf{zeitraum, {}};
    const bool jedeZeile = senke.JedeZeile();
    const bool jedeZeit = jedeZeile && senke.ZeitJedeZeile();
    const unsigned faeden = FaedenFuer(verteilung);
    std::optional<Stueckarbeit> arbeit;
    if (faeden > 1 && !jedeZeile && !zeitraum.Gesetzt()) arbeit.emplace(faeden - 1, 3 * std::size_t{faeden} + 2, grenze);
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
            LogLesen<true, false, false>(log, grenze, abbruch, senke, zaehler, datei, zeitlauf, stuecke, stueckgroesse, faeden);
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
