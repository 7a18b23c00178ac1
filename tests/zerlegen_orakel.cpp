/*
 * Cuts address and size out of a log line by looking for one mark after another and narrowing the
 * view each time. The order of the steps matters, because each works on what the one before has
 * left.
 */
#include "zerlegen_orakel.h"

#include <algorithm>

#include "zahltext.h"

Anfrage ZeileZerlegenWoertlich(std::string_view zeile) noexcept {
    constexpr auto npos = std::string_view::npos;
    auto nach = [](std::string_view text, std::size_t stelle) {
        // The clamp is for marks at the very end: with the quote as last byte, quote + 2 lies
        // behind the text, where substr throws and noexcept would end the program.
        return text.substr(std::min(stelle, text.size()), FeldFenster);
    };

    std::size_t quote = zeile.find('"');
    std::string_view rest = quote == npos ? zeile.substr(0, FeldFenster) : nach(zeile, quote + 1);

    std::size_t leer = rest.find(' ');
    if (leer != npos) rest = nach(rest, leer + 1);  // drops the method

    Anfrage anfrage;
    leer = rest.find(' ');
    if (leer != npos) anfrage.Adresse = rest.substr(0, std::min(leer, rest.substr(0, leer).find('?')));

    quote = rest.find('"');
    rest = quote == npos ? nach(rest, 1) : nach(rest, quote + 2);

    leer = rest.find(' ');
    if (leer != npos) rest = nach(rest, leer + 1);  // drops the status

    leer = rest.find(' ');
    anfrage.Groesse = leer == npos ? 0 : ZahlLesen(rest.substr(0, leer + 1));
    return anfrage;
}
