// The line reader fed from memory in chunks of fuzzer-chosen sizes, so every
// block boundary the reader may meet (a CR at the end of one block, its LF at
// the start of the next, a line cut anywhere) comes up. The lines it gives
// must be the reduced lines of a plain splitter, and the run's cut of each
// must be the literal cut of the whole line.
//
// Input: byte 0 = number of chunk sizes (low 4 bits), whether a long run is
// inserted (bits 4 to 6 all set) and the padding behind the last block (bit
// 7: a double quote, else a space); then the chunk sizes, one byte each;
// with a run three more bytes: its length (b * b * 4 bytes, up to 254 KiB,
// well past the carry-over), its byte, where it goes;
// the rest is the file's content.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entpacken.h"
#include "logleser.h"
#include "speicherquelle.h"
#include "zerlegen_orakel.h"

namespace {

struct Zerlegt {
    std::vector<std::size_t> stueckgroessen;
    char polster = ' ';
    std::string inhalt;
};

// Into z, whose storage is kept from input to input: a long run would
// otherwise cost fresh pages every time.
void Auspacken(const std::uint8_t* d, std::size_t n, Zerlegt& z) {
    z.stueckgroessen.clear();
    z.polster = ' ';
    z.inhalt.clear();
    if (n == 0) return;
    std::size_t i = 1;
    std::size_t anzahl = d[0] & 15u;
    // only every eighth input has a run
    bool lauf = (d[0] & 0x70u) == 0x70u;
    z.polster = (d[0] & 0x80u) != 0 ? '"' : ' ';
    for (std::size_t k = 0; k < anzahl && i < n; ++k, ++i)
        z.stueckgroessen.push_back(d[i] < 128 ? d[i] + 1u : (d[i] - 127u) * 512u);
    std::size_t laufLaenge = 0, laufStelle = 0;
    char laufByte = 'a';
    if (lauf && i + 3 <= n) {
        // a run of line breaks would only make many empty lines, which short
        // inputs cover as well; the pacing of a line of megabytes is left to
        // the unit tests, as such inputs would crowd out the short ones
        laufLaenge = std::size_t{d[i]} * d[i] * 4;
        laufByte = d[i + 1] == '\r' || d[i + 1] == '\n' ? 'a' : static_cast<char>(d[i + 1]);
        laufStelle = d[i + 2];
        i += 3;
    }
    z.inhalt.assign(reinterpret_cast<const char*>(d + i), n - i);
    if (laufLaenge > 0)
        z.inhalt.insert(laufStelle % (z.inhalt.size() + 1), laufLaenge, laufByte);
}

// Splits text (up to its first Ctrl-Z) at CR LF, CR and LF; keeps the breaks
// so the pieces can be joined again.
void Referenz(std::string_view text, std::vector<std::string_view>& zeilen,
              std::vector<std::string_view>& umbrueche) {
    text = text.substr(0, text.find('\x1a'));
    // with the library's finds, which are not instrumented: this runs over
    // every byte of inputs of megabytes
    std::size_t a = 0, cr = text.find('\r'), lf = text.find('\n');
    while (a < text.size()) {
        if (cr < a) cr = text.find('\r', a);
        if (lf < a) lf = text.find('\n', a);
        const std::size_t e = std::min({cr, lf, text.size()});
        if (e == text.size()) {
            zeilen.push_back(text.substr(a));
            umbrueche.push_back(text.substr(text.size()));
            break;
        }
        std::size_t b = text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n' ? 2 : 1;
        zeilen.push_back(text.substr(a, e - a));
        umbrueche.push_back(text.substr(e, b));
        a = e + b;
    }
}

// What the reader hands out of a line that lies whole in its buffer.
std::string_view AbQuote(std::string_view zeile) {
    std::size_t q = zeile.find('"');
    return q == std::string_view::npos ? zeile : zeile.substr(q);
}

[[noreturn]] void Fehler(const char* was, std::size_t zeile) {
    std::fprintf(stderr, "%s (Zeile %zu)\n", was, zeile);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    static Zerlegt z;
    Auspacken(daten, groesse, z);
    // a compressed stream is the decompressing source's fuzz target's
    if (KompressionErkennen(std::string_view(z.inhalt).substr(0, SignaturLaenge), true) != Kompression::Keine) return 0;

    static std::vector<std::string_view> soll, umbrueche;
    soll.clear();
    umbrueche.clear();
    Referenz(z.inhalt, soll, umbrueche);
    // the pieces must lie back to back and cover the input up to a Ctrl-Z
    const char* weiter = z.inhalt.data();
    for (std::size_t i = 0; i < soll.size(); ++i) {
        if (soll[i].data() != weiter || umbrueche[i].data() != weiter + soll[i].size())
            Fehler("Referenz gibt die Eingabe nicht wieder", i + 1);
        weiter += soll[i].size() + umbrueche[i].size();
    }
    if (weiter != z.inhalt.data() + std::min(z.inhalt.size(), z.inhalt.find('\x1a')))
        Fehler("Referenz gibt die Eingabe nicht wieder", 0);

    static std::vector<std::pair<bool, std::string>> ist;  // streamed, text
    ist.clear();
    int zwischendurch = 0;
    std::uint64_t gelesen = 0;
    bool ctrlZ = z.inhalt.find('\x1a') != std::string::npos;
    {
        // after a few hundred chunks the rest comes in large blocks: a run of
        // megabytes in chunks of a few bytes would take the fuzzer's whole time
        Logdatei datei(std::make_unique<Speicherquelle>(z.inhalt, z.stueckgroessen,
                                                       Speicherart{.stueckeHoechstens = 256, .polster = z.polster}));
        datei.SetzeZwischendurch([&zwischendurch] {
            ++zwischendurch;
            return true;
        });
        while (!datei.AmEnde()) {
            const GepolsterteZeile zeile = *datei.ZeileLesen();
            if (ist.size() >= soll.size()) Fehler("mehr Zeilen als die Referenz", ist.size() + 1);
            const Anfrage schnell = ZeileZerlegen(zeile), genau = ZeileZerlegenWoertlich(soll[ist.size()]);
            if (schnell.Adresse != genau.Adresse || schnell.Groesse != genau.Groesse || schnell.Client != genau.Client)
                Fehler("Schnitt weicht vom woertlichen ab", ist.size() + 1);
            ist.emplace_back(zeile.Gestreamt(), zeile.Text());
        }
        gelesen = datei.GeleseneBytes();
    }

    if (ist.size() != soll.size()) Fehler("weniger Zeilen als die Referenz", ist.size());
    for (std::size_t i = 0; i < soll.size(); ++i)
        if (!ist[i].first && ist[i].second != AbQuote(soll[i])) Fehler("Zeile weicht von der Referenz ab", i + 1);
    if (gelesen > z.inhalt.size() || (!ctrlZ && gelesen != z.inhalt.size()))
        Fehler("gelesene Bytes stimmen nicht", 0);
    if (static_cast<std::uint64_t>(zwischendurch) > gelesen / (std::uint64_t{4} << 20) + 1)
        Fehler("Zwischendurch zu oft", 0);
    return 0;
}
