// The decompressing source, fed in chunks of fuzzer-chosen sizes.
//
// Byte 0: bits 0-1 the format (gzip, zstd, xz, bzip2), bit 2 the raw mode,
// bits 3-5 how many chunk sizes follow, bit 6 a stop after a few blocks.
// Then the chunk sizes, one byte each.
// Raw mode: the rest is the compressed file itself; whatever it holds, the
// source ends with the bytes or with a read failure naming the damage.
// Otherwise: three bytes of damage (where the file is cut, where a byte is
// flipped, how much garbage follows), one byte for where the text is split
// into two streams, then the text. The text is compressed as two streams one
// after another, then damaged; undamaged, it must come back exactly, and
// damaged it must fail or give what the intact streams hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "eafehler.h"
#include "entpacken.h"
#include "komprimieren.h"
#include "speicherquelle.h"

namespace {

// Enough to see every path; a small input of zeros may unfold into far more.
constexpr std::size_t Hoechstens = std::size_t{8} << 20;

// A window of gigabytes, which a few bytes may ask for, costs a second under
// the sanitizers; streams of these inputs need far less.
constexpr Entpackgrenzen Grenzen{std::uint64_t{16} << 20};

[[noreturn]] void Fehler(const char* was) {
    std::fprintf(stderr, "%s\n", was);
    std::abort();
}

struct Ergebnis {
    std::string text;
    bool fehler = false;
};

Ergebnis Lesen(std::string datei, std::vector<std::size_t> stuecke, int bloeckeHoechstens, Kompression art) {
    Ergebnis ergebnis;
    auto quelle = Entpackend(std::make_unique<Speicherquelle>(std::move(datei), std::move(stuecke)), Grenzen);
    std::string_view uebertrag;
    try {
        for (int block = 0; block != bloeckeHoechstens && ergebnis.text.size() < Hoechstens; ++block) {
            const std::string vorher(uebertrag);
            std::span<char> neu = quelle->Naechster(uebertrag);
            if (neu.size() < vorher.size() || std::memcmp(neu.data(), vorher.data(), vorher.size()) != 0)
                Fehler("Übertrag nicht vorn im Block");
            // the padding behind the block must be readable
            volatile char polster = neu.data()[neu.size() + ZeilenPolster - 1];
            (void)polster;
            if (neu.size() == vorher.size()) break;
            ergebnis.text.append(neu.data() + vorher.size(), neu.size() - vorher.size());
            const std::size_t k = std::min<std::size_t>(neu.size(), block % 3 == 0 ? 0 : 100);
            uebertrag = std::string_view(neu.data() + neu.size() - k, k);
        }
    } catch (const EAFehler& fehler) {
        if (art == Kompression::Keine) Fehler("Fehler beim Klartext");
        const std::string name(KompressionName(art));
        const std::string text = fehler.what();
        // (a frame may ask for a window larger than the memory at hand)
        if ((fehler.Code() != FehlerBeschaedigt && fehler.Code() != FehlerUnvollstaendig &&
             fehler.Code() != FehlerZuVielSpeicher) ||
            text.find("(" + name + ")") == std::string::npos)
            Fehler("Fehler ohne Schaden und Format");
        ergebnis.fehler = true;
    }
    return ergebnis;  // the source goes here, at whatever point it stood
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse < 1) return 0;
    constexpr Kompression Formate[] = {Kompression::Gzip, Kompression::Zstd, Kompression::Xz, Kompression::Bzip2};
    const Kompression art = Formate[daten[0] & 3u];
    const bool roh = (daten[0] & 4u) != 0;
    const std::size_t anzahl = (daten[0] >> 3) & 7u;
    const int bloeckeHoechstens = (daten[0] & 64u) != 0 ? 1 + (daten[0] >> 7) : -1;
    std::size_t i = 1;
    std::vector<std::size_t> stuecke;
    for (; stuecke.size() < anzahl && i < groesse; ++i) stuecke.push_back(daten[i] < 200 ? daten[i] + 1u : (daten[i] - 199u) * 4096u);
    if (stuecke.empty()) stuecke.push_back(65536);

    if (roh) {
        std::string datei(reinterpret_cast<const char*>(daten + i), groesse - i);
        // what the first bytes make of it, whatever byte 0 said
        const Kompression erkannt = *KompressionErkennen(std::string_view(datei).substr(0, SignaturLaenge), true);
        const Ergebnis ergebnis = Lesen(datei, std::move(stuecke), bloeckeHoechstens, erkannt);
        if (erkannt == Kompression::Keine &&
            (ergebnis.fehler || (bloeckeHoechstens < 0 && ergebnis.text != datei)))
            Fehler("Klartext nicht unverändert");
        return 0;
    }

    if (i + 4 > groesse) return 0;
    const std::uint8_t schnitt = daten[i], kipp = daten[i + 1], muell = daten[i + 2], teilung = daten[i + 3];
    i += 4;
    const std::string_view text(reinterpret_cast<const char*>(daten + i), groesse - i);
    const std::size_t mitte = text.size() * teilung / 255;
    const std::optional<std::string> erster = Komprimiert(art, text.substr(0, mitte), true);
    const std::optional<std::string> zweiter = Komprimiert(art, text.substr(mitte), true);
    if (!erster || !zweiter) return 0;
    std::string datei = *erster + *zweiter;
    bool beschaedigt = false;
    // cut: at a fraction of the file, never at the very end
    if (schnitt != 0) {
        datei.resize(datei.size() * (schnitt - 1u) / 255);
        beschaedigt = true;
    }
    if (kipp != 0 && !datei.empty()) {
        datei[datei.size() * (kipp - 1u) / 255] ^= static_cast<char>(1u << (kipp & 7u));
        beschaedigt = true;
    }
    if (muell != 0) {
        datei.append(muell, static_cast<char>(muell));
        beschaedigt = true;
    }

    // damage in the first bytes may leave no signature: then it is a plain log
    const bool klartext = KompressionErkennen(std::string_view(datei).substr(0, SignaturLaenge), true) != art;
    const Ergebnis ergebnis = Lesen(datei, std::move(stuecke), bloeckeHoechstens, art);
    const bool ganz = bloeckeHoechstens < 0 && ergebnis.text.size() < Hoechstens;
    if (klartext) {
        if (ergebnis.fehler || (ganz && ergebnis.text != datei)) Fehler("Klartext nicht unverändert");
    } else if (!beschaedigt) {
        if (ergebnis.fehler) Fehler("intakte Datei als beschädigt gemeldet");
        if (ganz && ergebnis.text != text) Fehler("Text weicht ab");
        if (!ganz && text.substr(0, ergebnis.text.size()) != ergebnis.text) Fehler("Anfang weicht ab");
    } else if (!ergebnis.fehler && text.substr(0, ergebnis.text.size()) != ergebnis.text &&
               ergebnis.text != text) {
        // a damaged file read without failure: at most the intact streams
        Fehler("beschädigte Datei ohne Fehler und mit anderem Text");
    }
    return 0;
}
