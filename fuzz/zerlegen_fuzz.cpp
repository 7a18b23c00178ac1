// ZeileZerlegen against the field cuts done step by step on copies, against
// its quick padded form, and against itself on the part of the line that the
// reader keeps.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "logleser.h"
#include "zahltext.h"

namespace {

// at most 1000 bytes of s from position ab on
std::string Nach(const std::string& s, std::size_t ab) {
    return ab >= s.size() ? std::string() : s.substr(ab, 1000);
}

struct Modellergebnis {
    std::string adresse;
    std::int64_t groesse;
};

Modellergebnis Modell(const std::string& zeile) {
    constexpr auto npos = std::string::npos;
    std::size_t q = zeile.find('"');
    std::string rest = q == npos ? zeile.substr(0, 1000) : Nach(zeile, q + 1);
    std::size_t l = rest.find(' ');
    if (l != npos) rest = Nach(rest, l + 1);

    Modellergebnis e{std::string(), 0};
    l = rest.find(' ');
    if (l != npos) {
        std::size_t f = rest.find('?');
        e.adresse = rest.substr(0, f != npos && f < l ? f : l);
    }

    q = rest.find('"');
    rest = q == npos ? Nach(rest, 1) : Nach(rest, q + 2);
    l = rest.find(' ');
    if (l != npos) rest = Nach(rest, l + 1);
    l = rest.find(' ');
    std::string feld = l == npos ? std::string() : rest.substr(0, l + 1);
    e.groesse = ZahlLesen(feld);
    return e;
}

// What the reader keeps of a line.
std::string_view Reduziert(std::string_view zeile) {
    std::size_t q = zeile.find('"');
    return q == std::string_view::npos ? zeile.substr(0, 1000) : zeile.substr(q, 1001);
}

[[noreturn]] void Fehler(const char* was, std::string_view zeile) {
    std::fprintf(stderr, "%s (Zeile von %zu Bytes)\n", was, zeile.size());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    std::string_view zeile(reinterpret_cast<const char*>(daten), groesse);
    Anfrage ist = ZeileZerlegen(zeile);

    // the address is a view into the line itself
    if (!ist.Adresse.empty() &&
        (ist.Adresse.data() < zeile.data() || ist.Adresse.data() + ist.Adresse.size() > zeile.data() + zeile.size()))
        Fehler("Adresse zeigt nicht in die Zeile", zeile);

    Modellergebnis soll = Modell(std::string(zeile));
    if (ist.Adresse != soll.adresse) Fehler("Adresse weicht vom Modell ab", zeile);
    if (ist.Groesse != soll.groesse) Fehler("Groesse weicht vom Modell ab", zeile);

    // the quick cut the run uses agrees, whatever lies in the padding behind
    // the line (an exact allocation, so a read past the padding is caught)
    for (char fuellung : {'"', ' ', '?'}) {
        std::size_t platz = std::max(zeile.size(), ZeilenPolster);
        std::unique_ptr<char[]> gepolstert(new char[platz]);
        std::fill_n(gepolstert.get(), platz, fuellung);
        std::copy(zeile.begin(), zeile.end(), gepolstert.get());
        Anfrage schnell = ZeileZerlegenGepolstert(std::string_view(gepolstert.get(), zeile.size()));
        if (std::string_view(schnell.Adresse) != ist.Adresse || schnell.Groesse != ist.Groesse)
            Fehler("gepolsterter Schnitt weicht ab", zeile);
    }

    // the cut never looks past the bytes the reader keeps
    std::string behalten(Reduziert(zeile));
    Anfrage kurz = ZeileZerlegen(behalten);
    if (kurz.Adresse != ist.Adresse || kurz.Groesse != ist.Groesse)
        Fehler("Schnitt haengt von Bytes hinter dem Feldfenster ab", zeile);
    return 0;
}
