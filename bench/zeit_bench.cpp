// zeit-bench LOGDATEI [GRENZWERT]: what reading the lines' times costs a run,
// against the plain run of the same log (best of three rounds, taking turns).
// Prints one "name value" line per figure:
//
//   zeilen                lines of the log
//   schlicht_s            the plain run: no range, no figures per time
//   bereich_s             a range that holds every line (every time read and compared)
//   je_stunde_s           figures per hour of every line
//   bereich_verhaeltnis   bereich_s / schlicht_s
//   je_stunde_verhaeltnis je_stunde_s / schlicht_s
//   ohne_zeit             lines the range left out for want of a time

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>

#include "auswertung.h"
#include "zahltext.h"
#include "zeitraum.h"
#include "zeittabelle.h"

namespace {

using Uhr = std::chrono::steady_clock;

struct Zaehlend : Senke {
    std::int64_t eintraege = 0;
    void Aufnehmen(const Download& download) override { eintraege += download.Zeit ? 1 : 0; }
    void ZaehlerGeaendert(const Zaehler&) override {}
};

struct JeStunde : Zaehlend {
    ZeitTabelle tabelle{Zeiteinteilung::Stunde};
    bool JedeZeile() const override { return true; }
    bool ZeitJedeZeile() const override { return true; }
    void ZeileGelesen(const Download& zeile, bool gelistet) override {
        tabelle.Zeile(zeile.Zeit, zeile.Groesse, gelistet);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Aufruf: zeit-bench LOGDATEI [GRENZWERT]\n", stderr);
        return 2;
    }
    const std::int64_t grenze = argc > 2 ? ZahlLesen(argv[2]) : 1000000;
    const Logquelle log = DateiQuelle(argv[1]);
    std::atomic<bool> abbruch{false};

    Zeitraum alles;
    alles.Von = Zeitgrenze{std::chrono::seconds(std::chrono::local_days(std::chrono::year(1) / 1 / 1).time_since_epoch())};
    alles.Bis = Zeitgrenze{std::chrono::seconds(std::chrono::local_days(std::chrono::year(9999) / 12 / 31).time_since_epoch())};

    double schlicht = 1e300, bereich = 1e300, jeStunde = 1e300;
    Zaehler z;
    auto messen = [&](double& bestes, auto&& lauf) {
        const auto beginn = Uhr::now();
        lauf();
        bestes = std::min(bestes, std::chrono::duration<double>(Uhr::now() - beginn).count());
    };
    try {
        for (int runde = 0; runde < 3; ++runde) {
            messen(schlicht, [&] {
                Zaehlend senke;
                z = Auswertung(log, grenze, abbruch, senke);
            });
            messen(bereich, [&] {
                Zaehlend senke;
                z = Auswertung(log, grenze, abbruch, senke, alles);
            });
            messen(jeStunde, [&] {
                JeStunde senke;
                Auswertung(log, grenze, abbruch, senke);
            });
        }
    } catch (const std::exception& fehler) {
        std::fprintf(stderr, "%s: %s\n", argv[1], fehler.what());
        return 1;
    }
    std::printf("zeilen %lld\n", static_cast<long long>(z.Zeilennummer + z.OhneZeit));
    std::printf("schlicht_s %.3f\nbereich_s %.3f\nje_stunde_s %.3f\n", schlicht, bereich, jeStunde);
    std::printf("bereich_verhaeltnis %.3f\nje_stunde_verhaeltnis %.3f\n", bereich / schlicht, jeStunde / schlicht);
    std::printf("ohne_zeit %lld\n", static_cast<long long>(z.OhneZeit));
}
