#include "zerlegen_orakel.h"

#include <algorithm>
#include <vector>

#include "zahltext.h"

namespace {

constexpr auto npos = std::string_view::npos;

// what the list shows of an address, what is kept of a client
constexpr std::size_t AdresseHoechstens = 1000;
constexpr std::size_t ClientHoechstens = 255;

std::string_view Nach(std::string_view text, std::size_t stelle) {
    return text.substr(std::min(stelle, text.size()));
}

bool IstZiffer(char c) { return c >= '0' && c <= '9'; }
bool IstBuchstabe(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool NurZiffern(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IstZiffer);
}

// The fields of a line split at runs of spaces; leading spaces make no
// empty field.
std::vector<std::string_view> Felder(std::string_view zeile) {
    std::vector<std::string_view> felder;
    for (std::size_t i = 0; i < zeile.size();) {
        if (zeile[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t ende = std::min(zeile.find(' ', i), zeile.size());
        felder.push_back(zeile.substr(i, ende - i));
        i = ende;
    }
    return felder;
}

// time "1765792800.123", elapsed "-1" or "87", result "TCP_MISS/200", size
bool IstZeit(std::string_view f) {
    std::size_t punkt = f.find('.');
    return punkt != npos && NurZiffern(f.substr(0, punkt)) && NurZiffern(f.substr(punkt + 1));
}
bool IstDauer(std::string_view f) { return NurZiffern(f.substr(!f.empty() && f[0] == '-' ? 1 : 0)); }
bool IstErgebnis(std::string_view f) {
    std::size_t strich = f.find('/');
    if (strich == npos || strich == 0) return false;
    std::string_view art = f.substr(0, strich);
    return std::all_of(art.begin(), art.end(), IstBuchstabe) && NurZiffern(f.substr(strich + 1));
}

std::string_view AdresseOhneAbfrage(std::string_view adresse) {
    return adresse.substr(0, adresse.find('?')).substr(0, AdresseHoechstens);
}

std::string_view Client(std::string_view text) { return text.substr(0, ClientHoechstens); }

}  // namespace

Anfrage ZeileZerlegenWoertlich(std::string_view zeile) {
    Anfrage anfrage;

    // time elapsed client result/status size method address ...
    if (zeile.find('"') == npos) {
        std::vector<std::string_view> f = Felder(zeile);
        if (f.size() >= 7 && IstZeit(f[0]) && IstDauer(f[1]) && IstErgebnis(f[3]) && NurZiffern(f[4])) {
            anfrage.Adresse = AdresseOhneAbfrage(f[6]);
            anfrage.Groesse = ZahlLesen(f[4]);
            anfrage.Client = Client(f[2]);
            anfrage.Erkannt = true;
            return anfrage;
        }
    }

    // client ... "METHOD address PROTOCOL" status size
    anfrage.Client = Client(zeile.substr(0, zeile.find_first_of(" \"")));

    // "METHOD address PROTOCOL" status size
    std::size_t quote = zeile.find('"');
    std::string_view rest = quote == npos ? zeile : Nach(zeile, quote + 1);

    std::size_t leer = rest.find(' ');
    const std::string_view methode = rest.substr(0, leer);
    if (leer != npos) rest = Nach(rest, leer + 1);  // drops the method

    leer = rest.find(' ');
    if (leer != npos) anfrage.Adresse = AdresseOhneAbfrage(rest.substr(0, leer));
    // a request: in quotes, a method beginning and ending with a letter, an address
    anfrage.Erkannt = quote != npos && leer != npos && !anfrage.Adresse.empty() && !methode.empty() &&
                      IstBuchstabe(methode.front()) && IstBuchstabe(methode.back());

    quote = rest.find('"');
    rest = quote == npos ? Nach(rest, 1) : Nach(rest, quote + 2);

    leer = rest.find(' ');
    const bool statusGedroppt = leer != npos;
    if (statusGedroppt) rest = Nach(rest, leer + 1);

    leer = rest.find(' ');
    std::string_view feld = leer != npos ? rest.substr(0, leer + 1) : statusGedroppt ? rest : std::string_view();
    anfrage.Groesse = ZahlLesen(feld);
    return anfrage;
}
