// schnitt-bench LOGDATEI [GRENZWERT]: the cut of a plain run's pieces on one
// thread, the log held in memory, so that neither the disk nor the threads
// count: each piece cut at once by Stueckschnitt, against the same pieces
// read line by line by Logdatei and cut by ZeileZerlegen, as a run on one
// core reads. The results are compared. Prints one "name value" line per
// figure:
//
//   zeilen        lines in the log
//   stueck_ns     the piece cut, nanoseconds a line (best of five)
//   zeilen_ns     the line by line cut, the same way
//   verhaeltnis   stueck_ns / zeilen_ns

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "auswertung.h"
#include "bytequelle.h"
#include "logleser.h"
#include "speicherquelle.h"
#include "stueckschnitt.h"
#include "zahltext.h"

namespace {

using Uhr = std::chrono::steady_clock;

struct Ergebnis {
    std::vector<std::int64_t> groessen;
    std::vector<std::uint8_t> erkannt;
    std::int64_t gelistet = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Aufruf: schnitt-bench LOGDATEI [GRENZWERT]\n", stderr);
        return 2;
    }
    const std::int64_t grenze = argc > 2 ? ZahlLesen(argv[2]) : 1000000;
    std::ifstream datei(argv[1], std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(datei)), std::istreambuf_iterator<char>());
    log.append(ZeilenPolster, '\0');
    const std::string_view text(log.data(), log.size() - ZeilenPolster);

    // pieces as the run cuts them: whole lines of about a block each
    std::vector<std::string_view> stuecke;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t ende = std::min(text.size(), pos + Blockgroesse);
        if (ende != text.size()) ende = text.find('\n', ende - 1) + 1;
        if (ende == 0) ende = text.size();
        stuecke.push_back(text.substr(pos, ende - pos));
        pos = ende;
    }

    auto messen = [&](auto&& schneiden, Ergebnis& ergebnis) {
        double beste = 1e30;
        for (int runde = 0; runde < 5; ++runde) {
            ergebnis = {};
            std::vector<std::int64_t> groessen;
            std::vector<std::uint8_t> erkannt;
            const Uhr::time_point anfang = Uhr::now();
            for (std::string_view stueck : stuecke) {
                schneiden(stueck, groessen, erkannt, ergebnis.gelistet);
                ergebnis.groessen.insert(ergebnis.groessen.end(), groessen.begin(), groessen.end());
                ergebnis.erkannt.insert(ergebnis.erkannt.end(), erkannt.begin(), erkannt.end());
            }
            beste = std::min(beste, std::chrono::duration<double>(Uhr::now() - anfang).count());
        }
        return beste;
    };

    Stueckschnitt schnitt;
    Ergebnis imStueck, jeZeile;
    const double stueckS = messen(
        [&](std::string_view stueck, auto& groessen, auto& erkannt, std::int64_t& gelistet) {
            schnitt.Schneiden(stueck, grenze, groessen, erkannt);
            for (const Stueckschnitt::Sonderzeile& sonder : schnitt.Sonderzeilen()) {
                const Anfrage anfrage = ZeileZerlegen(Stueckschnitt::Zeile(stueck, sonder));
                groessen[sonder.Nummer] = anfrage.Groesse;
                erkannt[sonder.Nummer] = anfrage.Erkannt ? 1 : 0;
                gelistet += anfrage.Groesse > grenze ? 1 : 0;
            }
        },
        imStueck);
    const double zeilenS = messen(
        [&](std::string_view stueck, auto& groessen, auto& erkannt, std::int64_t& gelistet) {
            groessen.clear();
            erkannt.clear();
            Logdatei log(std::make_unique<Speicherquelle>(std::string(stueck)));
            while (!log.AmEnde()) {
                const Anfrage anfrage = ZeileZerlegen(*log.ZeileLesen());
                groessen.push_back(anfrage.Groesse);
                erkannt.push_back(anfrage.Erkannt ? 1 : 0);
                gelistet += anfrage.Groesse > grenze ? 1 : 0;
            }
        },
        jeZeile);
    if (imStueck.groessen != jeZeile.groessen || imStueck.erkannt != jeZeile.erkannt ||
        imStueck.gelistet != jeZeile.gelistet) {
        std::fputs("FEHLER: die beiden Schnitte geben Verschiedenes\n", stderr);
        return 1;
    }
    const double zeilen = static_cast<double>(jeZeile.groessen.size());
    std::printf("zeilen %zu\n", jeZeile.groessen.size());
    std::printf("stueck_ns %.2f\n", stueckS * 1e9 / zeilen);
    std::printf("zeilen_ns %.2f\n", zeilenS * 1e9 / zeilen);
    std::printf("verhaeltnis %.3f\n", stueckS / zeilenS);
}
