// The run's field cut of a line, as the reader hands it over, against the
// literal cut of the whole line, whatever lies in the padding behind it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "logleser.h"
#include "speicherquelle.h"
#include "zerlegen_orakel.h"

namespace {

// What the reader keeps of a line.
std::string_view Reduziert(std::string_view zeile) {
    std::size_t q = zeile.find('"');
    return q == std::string_view::npos ? zeile.substr(0, FeldFenster) : zeile.substr(q, FeldFenster + 1);
}

[[noreturn]] void Fehler(const char* was, std::string_view zeile) {
    std::fprintf(stderr, "%s (Zeile von %zu Bytes)\n", was, zeile.size());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    // one line: its breaks become ordinary bytes
    std::string zeile(reinterpret_cast<const char*>(daten), groesse);
    for (char& c : zeile)
        if (c == '\r' || c == '\n' || c == '\x1a') c = 'x';
    if (zeile.empty()) return 0;
    const Anfrage soll = ZeileZerlegenWoertlich(zeile);

    // the literal cut never looks past the bytes the reader keeps
    const Anfrage kurz = ZeileZerlegenWoertlich(Reduziert(zeile));
    if (kurz.Adresse != soll.Adresse || kurz.Groesse != soll.Groesse)
        Fehler("Schnitt haengt von Bytes hinter dem Feldfenster ab", zeile);

    for (char polster : {'"', ' ', '?'}) {
        Logdatei log(std::make_unique<Speicherquelle>(zeile, std::vector<std::size_t>{}, static_cast<std::size_t>(-1),
                                                      polster));
        if (log.AmEnde()) Fehler("keine Zeile", zeile);
        const GepolsterteZeile gelesen = log.ZeileLesen();
        const Anfrage ist = ZeileZerlegen(gelesen);
        if (ist.Adresse != soll.Adresse || ist.Groesse != soll.Groesse) Fehler("Schnitt weicht vom woertlichen ab", zeile);
        const std::string_view text = gelesen.Text();
        if (!ist.Adresse.empty() &&
            (ist.Adresse.data() < text.data() || ist.Adresse.data() + ist.Adresse.size() > text.data() + text.size()))
            Fehler("Adresse zeigt nicht in die Zeile", zeile);
        if (!log.AmEnde()) Fehler("mehr als eine Zeile", zeile);
    }
    return 0;
}
