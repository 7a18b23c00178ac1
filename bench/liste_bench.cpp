// liste-bench LOGDATEI [GRENZWERT]: the sorted list on the entries of a real
// log, in the log's order, against the plain way of getting the same order
// (collect every entry, then one stable sort). Prints one "name value" line
// per figure:
//
//   eintraege          entries listed (sizes above GRENZWERT, default 0)
//   liste_s            inserting them one by one into SortierteListe and
//                      walking it once in order, as the console report does
//   schuebe_s          the same, ordered every 16384 entries (the most the
//                      window takes at once) and walked
//   sortieren_s        the reference: a vector of entries and std::stable_sort
//   verhaeltnis        liste_s / sortieren_s
//   verhaeltnis_schuebe  schuebe_s / sortieren_s
//   ns_je_eintrag      liste_s per entry
//   textbytes          the bytes of the entries' addresses in all

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "auswertung.h"
#include "logleser.h"
#include "sortierteliste.h"
#include "zahltext.h"

namespace {

using Uhr = std::chrono::steady_clock;

double Sekunden(Uhr::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Aufruf: liste-bench LOGDATEI [GRENZWERT]\n", stderr);
        return 2;
    }
    const std::int64_t grenze = argc > 2 ? ZahlLesen(argv[2]) : 0;

    // read and cut as a run does
    struct Eintrag {
        std::int64_t groesse;
        std::string adresse;
        Download Sicht() const { return {groesse, adresse, {}}; }
    };
    std::vector<Eintrag> eintraege;
    try {
        Logdatei log(argv[1]);
        while (!log.AmEnde()) {
            const Anfrage anfrage = ZeileZerlegen(*log.ZeileLesen());
            if (anfrage.Groesse > grenze) eintraege.push_back({anfrage.Groesse, std::string(anfrage.Adresse)});
        }
    } catch (const std::exception& fehler) {
        std::fprintf(stderr, "%s: %s\n", argv[1], fehler.what());
        return 1;
    }

    // best of three, each on fresh structures
    double liste = 1e300, schuebe = 1e300, sortieren = 1e300;
    bool gleich = true;
    std::size_t laenge = 0;
    for (int runde = 0; runde < 3; ++runde) {
        auto beginn = Uhr::now();
        std::vector<Eintrag> referenz(eintraege);
        std::stable_sort(referenz.begin(), referenz.end(),
                         [](const Eintrag& a, const Eintrag& b) { return EintragKleiner(a.Sicht(), b.Sicht()); });
        sortieren = std::min(sortieren, Sekunden(Uhr::now() - beginn));

        for (bool inSchueben : {false, true}) {
            beginn = Uhr::now();
            SortierteListe sortiert;
            for (std::size_t i = 0; i < eintraege.size(); ++i) {
                sortiert.Einfuegen(eintraege[i].Sicht());
                if (inSchueben && (i + 1) % 16384 == 0) sortiert.Einordnen();
            }
            sortiert.FuerJeden([&](const Download& e) { laenge += e.Adresse.size(); });
            double& bestes = inSchueben ? schuebe : liste;
            bestes = std::min(bestes, Sekunden(Uhr::now() - beginn));

            std::size_t i = 0;
            sortiert.FuerJeden([&](const Download& e) {
                gleich = gleich && i < referenz.size() && referenz[i].groesse == e.Groesse && referenz[i].adresse == e.Adresse;
                ++i;
            });
            gleich = gleich && i == referenz.size();
        }
    }
    if (!gleich) {
        std::fputs("Liste und Referenz weichen voneinander ab\n", stderr);
        return 1;
    }
    std::printf("eintraege %zu\nliste_s %.4f\nschuebe_s %.4f\nsortieren_s %.4f\nverhaeltnis %.2f\n"
                "verhaeltnis_schuebe %.2f\nns_je_eintrag %.0f\ntextbytes %zu\n",
                eintraege.size(), liste, schuebe, sortieren, liste / sortieren, schuebe / sortieren,
                eintraege.empty() ? 0.0 : liste * 1e9 / static_cast<double>(eintraege.size()), laenge / 6);
    return 0;
}
