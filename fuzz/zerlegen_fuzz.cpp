// The run's field cut against the literal rules of the tests: on a line the
// reader holds whole, whatever lies in the padding behind it; on a line fed to
// the cut in pieces, each in storage of its own that is gone once handed over;
// on a line as a piece of a plain run cuts it; and through the reader on
// lines long enough to stream past its buffer.
//
// Input: one byte for the piece size, one that sometimes asks for a long run
// of one of the line's own bytes (up to a few hundred kilobytes), then the line.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bytequelle.h"

#include "entpacken.h"
#include "feldschnitt.h"
#include "logleser.h"
#include "speicherquelle.h"
#include "stueckschnitt.h"
#include "zerlegen_orakel.h"

namespace {

[[noreturn]] void Fehler(const char* was, std::string_view zeile) {
    std::fprintf(stderr, "%s (Zeile von %zu Bytes)\n", was, zeile.size());
    std::abort();
}

void Vergleichen(const Anfrage& ist, const Anfrage& soll, const char* wo, std::string_view zeile) {
    if (ist.Adresse != soll.Adresse || ist.Groesse != soll.Groesse || ist.Client != soll.Client) Fehler(wo, zeile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse < 3) return 0;
    const std::size_t stueck = 1 + std::size_t{daten[0]};
    const std::size_t wiederholung = daten[1] < 16 ? std::size_t{daten[1]} * 20000 : 0;
    // one line: its breaks become ordinary bytes
    std::string zeile(reinterpret_cast<const char*>(daten) + 2, groesse - 2);
    for (char& c : zeile)
        if (c == '\r' || c == '\n' || c == '\x1a') c = 'x';
    if (wiederholung != 0) {
        const std::size_t stelle = zeile.size() / 2;
        zeile.insert(stelle, wiederholung, zeile[stelle]);
    }
    const Anfrage soll = ZeileZerlegenWoertlich(zeile);

    // in pieces, each freed once handed over, so a view kept into one shows
    {
        Feldschnitt schnitt;
        const std::size_t laenge = wiederholung != 0 ? stueck * 251 : stueck;
        std::size_t pos = 0;
        for (; zeile.size() - pos > laenge; pos += laenge) {
            std::unique_ptr<char[]> teil(new char[laenge]);
            std::memcpy(teil.get(), zeile.data() + pos, laenge);
            schnitt.Weiter({teil.get(), laenge});
        }
        std::unique_ptr<char[]> letztes(new char[zeile.size() - pos + 1]);
        std::memcpy(letztes.get(), zeile.data() + pos, zeile.size() - pos);
        Vergleichen(schnitt.Letztes({letztes.get(), zeile.size() - pos}), soll, "Schnitt in Stuecken weicht ab", zeile);
    }

    // as a piece cut at once, the line ended by a break or by the piece,
    // with a mark of the walk's in the padding behind it; now and then
    // several times over, so that the sizes are read four lines at a time,
    // under a limit that most sizes stay below or one that few do
    {
        static Stueckschnitt schnitt;
        const bool mitUmbruch = daten[0] % 2 == 0;
        const std::size_t kopien = 1 + std::size_t{daten[0]} / 2 % 6;
        std::string stueck;
        for (std::size_t k = 1; k < kopien; ++k) stueck += zeile + "\r\n";
        stueck += zeile + (mitUmbruch ? "\r\n" : "");
        const std::size_t laenge = stueck.size();
        stueck.append(ZeilenPolster, "\" \r"[daten[0] % 3]);
        const std::int64_t grenze = daten[0] % 5 == 0 ? std::int64_t{1} << 40 : 1000;
        std::vector<std::int64_t> groessen;
        std::vector<std::uint8_t> erkannt;
        schnitt.Schneiden({stueck.data(), laenge}, grenze, groessen, erkannt);
        if (groessen.size() != kopien - 1 + (zeile.empty() && !mitUmbruch ? 0u : 1u))
            Fehler("Stueck: falsche Zeilenzahl", zeile);
        std::vector<bool> sonder(groessen.size());
        for (const Stueckschnitt::Sonderzeile& zeileSonder : schnitt.Sonderzeilen()) {
            const Anfrage ist = ZeileZerlegen(Stueckschnitt::Zeile({stueck.data(), laenge}, zeileSonder));
            Vergleichen(ist, soll, "Stueck: Schnitt weicht ab", zeile);
            if (ist.Groesse != soll.Groesse || ist.Erkannt != soll.Erkannt) Fehler("Stueck: Groesse weicht ab", zeile);
            sonder[zeileSonder.Nummer] = true;
        }
        for (std::size_t k = 0; k < groessen.size(); ++k) {
            if (sonder[k]) continue;
            if (groessen[k] != soll.Groesse || (erkannt[k] != 0) != soll.Erkannt) Fehler("Stueck: Groesse weicht ab", zeile);
            if (groessen[k] > grenze) Fehler("Stueck: Zeile ueber der Grenze nicht gelassen", zeile);
        }
    }

    // through the reader, whole or streamed, with blocks of a chosen size (a
    // line that begins like a compressed stream is the decompressing source's)
    const bool klartext =
        KompressionErkennen(std::string_view(zeile).substr(0, SignaturLaenge), true) == Kompression::Keine;
    for (char polster : {'"', ' ', '?'}) {
        if (!klartext) break;
        Logdatei log(std::make_unique<Speicherquelle>(zeile, std::vector<std::size_t>{stueck * 509},
                                                      Speicherart{.polster = polster}));
        if (log.AmEnde()) {
            if (!zeile.empty()) Fehler("keine Zeile", zeile);
            break;
        }
        const GepolsterteZeile gelesen = *log.ZeileLesen();
        const Anfrage ist = ZeileZerlegen(gelesen);
        Vergleichen(ist, soll, gelesen.Gestreamt() ? "gestreamter Schnitt weicht ab" : "Schnitt weicht ab", zeile);
        const std::string_view text = gelesen.Text();
        if (!gelesen.Gestreamt() && !ist.Adresse.empty() &&
            (ist.Adresse.data() < text.data() || ist.Adresse.data() + ist.Adresse.size() > text.data() + text.size()))
            Fehler("Adresse zeigt nicht in die Zeile", zeile);
        if (!log.AmEnde()) Fehler("mehr als eine Zeile", zeile);
    }
    return 0;
}
