#include "ausgabe.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <deque>
#include <exception>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "gleichlauf.h"
#include "konsole.h"
#include "stueckarbeit.h"
#include "zahltext.h"

namespace {

void Schreiben(std::FILE* aus, std::string_view text) { Ausgeben(aus, text); }

// Rows in sections, one after the other, each to be gone through on its own
// on any thread.
template <class Zahlen>
struct Abschnitte {
    // Sections are numbered from 0 to anzahl - 1.
    std::size_t anzahl = 0;
    // Calls the given function for each row of one section. Different sections are asked for from
    // several threads at once, and the text form may ask for the same section twice, so it has to
    // give the same rows each time.
    std::function<void(std::size_t abschnitt, const std::function<void(const Zahlen&)>&)> in;
};

// All rows as one section.
template <class Zahlen>
Abschnitte<Zahlen> EinAbschnitt(const std::function<void(const std::function<void(const Zahlen&)>&)>& zeilen) {
    // Holds zeilen by reference, so the caller's function has to outlive the result. The section
    // number is ignored, as there is only one.
    return {1, [&zeilen](std::size_t, const std::function<void(const Zahlen&)>& f) { zeilen(f); }};
}

// the cores the process may use, as the run counts them
unsigned Kerne() { return FaedenFuer({}); }

// arbeit(k) for every section k, on every core, in any order.
template <class Arbeit>
void AufAllenKernen(std::size_t anzahl, const Arbeit& arbeit) {
    Sperre mutex;
    std::size_t naechster = 0;
    std::exception_ptr fehler;
    const auto schleife = [&] {
        for (;;) {
            std::size_t k;
            {
                std::lock_guard sperre(mutex);
                if (naechster == anzahl || fehler) return;
                k = naechster++;
            }
            try {
                arbeit(k);
            } catch (...) {
                std::lock_guard sperre(mutex);
                fehler = std::current_exception();
            }
        }
    };
    std::vector<std::thread> faeden;
    for (unsigned i = 1; i < std::min<std::size_t>(Kerne(), anzahl); ++i) {
        try {
            faeden.emplace_back(schleife);
        } catch (const std::system_error&) {
            break;  // with fewer threads it still gets done
        }
    }
    schleife();
    for (std::thread& faden : faeden) faden.join();
    if (fehler) std::rethrow_exception(fehler);
}

// A section's text, each row written in place at its end: the room a row
// may take is had at once, and what it leaves unused is not filled first
// (std::string's resize zeroes it, a few hundred bytes for each of millions
// of rows).
class Abschnittstext {
public:
    void clear() noexcept { laenge_ = 0; }
    // n more bytes that may be written at the end; EndeBei says where the text ends then
    char* Platz(std::size_t n) {
        if (platz_ - laenge_ < n) Wachsen(n);
        return daten_.get() + laenge_;
    }
    void EndeBei(const char* ende) noexcept { laenge_ = static_cast<std::size_t>(ende - daten_.get()); }
    void Kuerzen(std::size_t laenge) noexcept { laenge_ = std::min(laenge_, laenge); }
    void Anhaengen(std::string_view text) {
        char* const p = Platz(text.size());
        if (!text.empty()) std::memcpy(p, text.data(), text.size());
        laenge_ += text.size();
    }
    operator std::string_view() const noexcept { return {daten_.get(), laenge_}; }

private:
    void Wachsen(std::size_t n) {
        const std::size_t platz = std::max(2 * platz_, laenge_ + n + 4096);
        auto daten = std::make_unique_for_overwrite<char[]>(platz);
        if (laenge_ != 0) std::memcpy(daten.get(), daten_.get(), laenge_);
        daten_ = std::move(daten);
        platz_ = platz;
    }
    std::unique_ptr<char[]> daten_;
    std::size_t laenge_ = 0, platz_ = 0;
};

// The sections of a long output (millions of clients) made into text on
// every core, a few ahead, and written in their order here while the next
// ones are made. vorneWeg: that many bytes of the first text are left out
// (a separator that only goes between rows). Returns whether any row was.
// formatieren is a type of its own, not a std::function: it runs for every row.
// Text: what a section's text is made in, std::string or Abschnittstext.
template <class Zahlen, class Text, class Formatieren>
bool AbschnitteSchreiben(std::FILE* aus, const Abschnitte<Zahlen>& abschnitte, const Formatieren& formatieren,
                         std::size_t vorneWeg = 0) {
    bool geschriebenEtwas = false;
    const auto ausgeben = [&](std::string_view text) {
        const std::size_t weg = geschriebenEtwas ? 0 : std::min(vorneWeg, text.size());
        if (!text.empty()) geschriebenEtwas = true;
        Ausgeben(aus, text.substr(weg));
    };
    if (abschnitte.anzahl <= 1) {
        Text text;
        for (std::size_t k = 0; k < abschnitte.anzahl; ++k)
            abschnitte.in(k, [&](const Zahlen& zahlen) { formatieren(text, zahlen); });
        ausgeben(text);
        return geschriebenEtwas;
    }
    const std::size_t ring = 2 * std::size_t{Kerne()} + 2;
    std::vector<Text> texte(ring);
    std::vector<std::size_t> fertig(ring, 0);  // section k done: k + 1 in its place
    Sperre mutex;
    Bedingung geaendert;
    std::size_t naechster = 0, geschrieben = 0;
    std::exception_ptr fehler;
    const auto formatierer = [&] {
        for (;;) {
            std::size_t k;
            {
                std::unique_lock sperre(mutex);
                // a section's place is free once the one ring places before it is written
                geaendert.wait(sperre, [&] { return naechster == abschnitte.anzahl || fehler || naechster < geschrieben + ring; });
                if (naechster == abschnitte.anzahl || fehler) return;
                k = naechster++;
            }
            Text& text = texte[k % ring];
            text.clear();
            try {
                abschnitte.in(k, [&](const Zahlen& zahlen) { formatieren(text, zahlen); });
            } catch (...) {
                std::lock_guard sperre(mutex);
                fehler = std::current_exception();
            }
            {
                std::lock_guard sperre(mutex);
                fertig[k % ring] = k + 1;
            }
            geaendert.notify_all();
        }
    };
    std::vector<std::thread> faeden;
    for (unsigned i = 0; i < Kerne(); ++i) {
        try {
            faeden.emplace_back(formatierer);
        } catch (const std::system_error&) {
            break;
        }
    }
    const auto beenden = [&] {
        {
            std::lock_guard sperre(mutex);
            if (!fehler) fehler = std::make_exception_ptr(std::bad_alloc());
        }
        geaendert.notify_all();
        for (std::thread& faden : faeden) faden.join();
    };
    if (faeden.empty()) {
        // no thread at all: here, one after the other
        for (std::size_t k = 0; k < abschnitte.anzahl; ++k) {
            Text text;
            abschnitte.in(k, [&](const Zahlen& zahlen) { formatieren(text, zahlen); });
            ausgeben(text);
        }
        return geschriebenEtwas;
    }
    try {
        for (std::size_t k = 0; k < abschnitte.anzahl; ++k) {
            {
                std::unique_lock sperre(mutex);
                geaendert.wait(sperre, [&] { return fertig[k % ring] == k + 1 || fehler; });
                if (fehler) break;
            }
            ausgeben(texte[k % ring]);
            {
                std::lock_guard sperre(mutex);
                geschrieben = k + 1;
            }
            geaendert.notify_all();
        }
    } catch (...) {
        beenden();
        throw;
    }
    for (std::thread& faden : faeden) faden.join();
    if (fehler) std::rethrow_exception(fehler);
    return geschriebenEtwas;
}

// Takes an unsigned char because bytes from 128 on, as in UTF-8 letters, would be negative in a
// signed one and count as below 32.
bool IstSteuerzeichen(unsigned char c) { return c < 32 || c == 127; }

// Writes a control byte as \x and two hex digits: an escape, 27, has the halves 1 and 11 and
// becomes \x1b. Other bytes go through unchanged, so UTF-8 text stays readable.
void MaskiertAnhaengen(std::string& ziel, std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (IstSteuerzeichen(b)) {
            ziel += "\\x";
            ziel.push_back(hex[b >> 4]);
            ziel.push_back(hex[b & 15]);
        } else {
            ziel.push_back(c);
        }
    }
}

// The longest value, the smallest 64-bit number, takes 20 characters, so to_chars cannot run out
// of room in 24.
void ZahlAnhaengen(std::string& zeile, std::int64_t wert) {
    char ziffern[24];
    zeile.append(ziffern, std::to_chars(ziffern, ziffern + sizeof ziffern, wert).ptr);
}

// The width of Tausenderpunkte(GanzzahlText(wert)).
std::size_t GruppiertBreite(std::int64_t wert) {
    // unsigned: the smallest value has no positive counterpart
    const std::uint64_t betrag = wert < 0 ? 0 - static_cast<std::uint64_t>(wert) : static_cast<std::uint64_t>(wert);
    // the digits from the bits, as it runs four times for each of millions of clients
    static constexpr std::array<std::uint64_t, 20> zehner = [] {
        std::array<std::uint64_t, 20> z{};
        z[0] = 1;
        for (std::size_t i = 1; i < z.size(); ++i) z[i] = z[i - 1] * 10;
        return z;
    }();
    // 0 counted as 1, of as many digits; no power of ten past 1 is odd, so no other moves
    const std::uint64_t mindestensEins = betrag | 1;
    const auto ungefaehr = static_cast<std::size_t>(std::bit_width(mindestensEins) * 1233 >> 12);
    const std::size_t ziffern = ungefaehr + (mindestensEins >= zehner[ungefaehr] ? 1 : 0);
    return ziffern + (ziffern - 1) / 3 + (wert < 0 ? 1 : 0);
}

// The widest text GruppiertSchreiben makes.
constexpr std::size_t GruppiertHoechstens = 26;
// What GruppiertSchreiben and the columns' names, copied at their full width, may write past the end they return.
constexpr std::size_t Schreibueberhang = 32;

// n bytes, at least one Wort and at most two, as two words that may overlap.
template <class Wort>
void WortweiseKopieren(char* p, const char* quelle, std::size_t n) {
    Wort vorn, hinten;
    std::memcpy(&vorn, quelle, sizeof vorn);
    std::memcpy(&hinten, quelle + n - sizeof hinten, sizeof hinten);
    std::memcpy(p, &vorn, sizeof vorn);
    std::memcpy(p + n - sizeof hinten, &hinten, sizeof hinten);
}

// n bytes (few, as of a client) copied without a call to the C library: this
// runs for each of millions of rows. Only the n bytes at quelle are read.
char* KurzKopieren(char* p, const char* quelle, std::size_t n) {
    if (n > 16)
        std::memcpy(p, quelle, n);
    else if (n >= 8)
        WortweiseKopieren<std::uint64_t>(p, quelle, n);
    else if (n >= 4)
        WortweiseKopieren<std::uint32_t>(p, quelle, n);
    else
        for (std::size_t i = 0; i < n; ++i) p[i] = quelle[i];
    return p + n;
}

// Tausenderpunkte(GanzzahlText(wert)), right-aligned in breite places, at p;
// returns its end, having written up to Schreibueberhang bytes past it when
// breite is below GruppiertHoechstens. Made in place from the back, three
// digits at a time, as it runs four times for each of millions of clients.
char* GruppiertSchreiben(char* p, std::int64_t wert, std::size_t breite) {
    const std::size_t laenge = GruppiertBreite(wert);
    const std::size_t luecke = breite > laenge ? breite - laenge : 0;
    // the padding in whole words: the digits overwrite what is too much
    for (std::size_t i = 0; i < luecke; i += 8) std::memcpy(p + i, "        ", 8);
    char* const ende = p + luecke + laenge;
    char* q = ende;
    // unsigned: the smallest value has no positive counterpart
    std::uint64_t betrag = wert < 0 ? 0 - static_cast<std::uint64_t>(wert) : static_cast<std::uint64_t>(wert);
    // each group of three behind its point, from a table of all thousand
    static constexpr std::array<std::array<char, 4>, 1000> gruppen = [] {
        std::array<std::array<char, 4>, 1000> g{};
        for (unsigned i = 0; i < 1000; ++i)
            g[i] = {'.', static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10), static_cast<char>('0' + i % 10)};
        return g;
    }();
    while (betrag >= 1000) {
        q -= 4;
        std::memcpy(q, gruppen[betrag % 1000].data(), 4);
        betrag /= 1000;
    }
    do {
        *--q = static_cast<char>('0' + betrag % 10);
        betrag /= 10;
    } while (betrag != 0);
    if (wert < 0) *--q = '-';
    return ende;
}

// An RFC 4180 field: quoted when it holds a comma, a quote or a line break.
void CsvFeldAnhaengen(std::string& zeile, std::string_view bytes, bool terminal) {
    // Masked before the check for quoting, so a line break that has become \x0a no longer calls
    // for quotes. The string has to live as long as feld, which views it.
    const std::string maskiert = terminal ? SteuerzeichenMaskiert(bytes) : std::string();
    const std::string_view feld = terminal ? std::string_view(maskiert) : bytes;
    if (feld.find_first_of(",\"\r\n") == std::string_view::npos) {
        zeile += feld;
        return;
    }
    zeile.push_back('"');
    for (char c : feld) {
        // A quote inside the field is doubled: a"b becomes "a""b".
        if (c == '"') zeile.push_back('"');
        zeile.push_back(c);
    }
    zeile.push_back('"');
}

// A JSON string of bytes: invalid UTF-8 replaced, every control byte escaped.
void JsonTextAnhaengen(std::string& zeile, std::string_view bytes) {
    // printable ASCII without quote or backslash stands as it is
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= ' ' && c < 127 && c != '"' && c != '\\'; })) {
        // Bytes from 128 on do not get here whether char is signed or not: they are either
        // negative or above 127. An empty text does, and gives two quotes.
        zeile.push_back('"');
        zeile += bytes;
        zeile.push_back('"');
        return;
    }
    const std::string text =
        nlohmann::json(std::string(bytes)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // DEL is the one control byte JSON may leave raw; escaped, it means the same
    for (char c : text) {
        if (c == '\x7f')
            zeile += "\\u007f";
        else
            zeile.push_back(c);
    }
}

// One object of a list: {"name":value,...}, numbers as numbers, texts as
// JSON strings, null as null.
using JsonWert = std::variant<std::int64_t, std::string_view, std::nullptr_t>;
// At least one field is needed, as the opening brace is written along with the first. Names go out
// unescaped, so they have to be plain text without quotes or backslashes.
void JsonObjektAnhaengen(std::string& zeile, std::initializer_list<std::pair<std::string_view, JsonWert>> felder) {
    char trenner = '{';
    for (const auto& [name, wert] : felder) {
        // Writes the brace before the first field and a comma before each later one.
        zeile.push_back(std::exchange(trenner, ','));
        zeile.push_back('"');
        zeile += name;
        zeile += "\":";
        if (const auto* zahl = std::get_if<std::int64_t>(&wert))
            ZahlAnhaengen(zeile, *zahl);
        else if (std::holds_alternative<std::nullptr_t>(wert))
            zeile += "null";
        else
            JsonTextAnhaengen(zeile, std::get<std::string_view>(wert));
    }
    zeile.push_back('}');
}

void SatzSchreiben(std::FILE* aus, const Zaehler& zaehler) {
    const std::array<std::string, 3> kennzahlen = KennzahlTexte(zaehler);
    Drucken(aus, "%s WWW-Anfragen, %s Byte Gesamtdownload, %s über Dateigrenzgröße.\n", kennzahlen[0].c_str(),
            kennzahlen[1].c_str(), kennzahlen[2].c_str());
}

// One aligned line a row: its four figures, each grouped and right-aligned
// in its column. A client, of any length, follows them (maskieren: its
// control bytes masked); a day or hour, of one width, goes before them.
// spannen: the smallest and the largest of each figure, where known.
template <class Zahlen>
void ZahlenTextSchreiben(std::FILE* aus, const Abschnitte<Zahlen>& zeilen,
                         const std::function<std::string(const Zahlen&)>& davor,
                         const std::function<std::string_view(const Zahlen&)>& danach, bool maskieren,
                         const std::optional<std::pair<Zahlen, Zahlen>>& spannen = std::nullopt) {
    constexpr std::array<std::int64_t Zahlen::*, 4> spalten = {&Zahlen::Anfragen, &Zahlen::BytesGesamt, &Zahlen::Downloads,
                                                               &Zahlen::BytesUeberGrenze};
    // each name padded to one size, so that it is copied in one move
    struct Name {
        char text[24];
        std::size_t laenge;
    };
    constexpr auto benennen = [](std::string_view name) {
        Name n{{}, name.size()};
        for (std::size_t i = 0; i < name.size(); ++i) n.text[i] = name[i];
        return n;
    };
    static constexpr std::array<Name, 4> namen = {benennen(" Anfragen  "), benennen(" Byte  "), benennen(" Downloads  "),
                                                  benennen(" Byte über Grenze  ")};
    // one space more after a singular keeps the next column where it was
    static constexpr std::array<Name, 4> einzahl = {benennen(" Anfrage   "), benennen(" Byte  "), benennen(" Download   "),
                                                    benennen(" Byte über Grenze  ")};
    // the widest text of a column is that of its largest or its smallest
    // value: found for each section on its own, then across them
    struct Spanne {
        std::array<std::int64_t, 4> kleinste, groesste;
        std::size_t davorBreite = 0;
    };
    std::vector<Spanne> teilspannen(spannen && !davor ? 0 : zeilen.anzahl);
    AufAllenKernen(teilspannen.size(), [&](std::size_t k) {
        Spanne& spanne = teilspannen[k];
        spanne.kleinste.fill(std::numeric_limits<std::int64_t>::max());
        spanne.groesste.fill(std::numeric_limits<std::int64_t>::min());
        zeilen.in(k, [&](const Zahlen& zahlen) {
            for (std::size_t s = 0; s < spalten.size(); ++s) {
                spanne.kleinste[s] = std::min(spanne.kleinste[s], zahlen.*spalten[s]);
                spanne.groesste[s] = std::max(spanne.groesste[s], zahlen.*spalten[s]);
            }
            if (davor) spanne.davorBreite = std::max(spanne.davorBreite, davor(zahlen).size());
        });
    });
    std::array<std::int64_t, 4> kleinste, groesste;
    kleinste.fill(std::numeric_limits<std::int64_t>::max());
    groesste.fill(std::numeric_limits<std::int64_t>::min());
    std::size_t davorBreite = 0;
    for (const Spanne& spanne : teilspannen) {
        for (std::size_t s = 0; s < spalten.size(); ++s) {
            kleinste[s] = std::min(kleinste[s], spanne.kleinste[s]);
            groesste[s] = std::max(groesste[s], spanne.groesste[s]);
        }
        davorBreite = std::max(davorBreite, spanne.davorBreite);
    }
    if (teilspannen.empty() && spannen) {
        for (std::size_t s = 0; s < spalten.size(); ++s) {
            kleinste[s] = spannen->first.*spalten[s];
            groesste[s] = spannen->second.*spalten[s];
        }
    }
    std::array<std::size_t, 4> breiten;
    for (std::size_t s = 0; s < spalten.size(); ++s)
        breiten[s] = std::max(GruppiertBreite(kleinste[s]), GruppiertBreite(groesste[s]));
    // the room the four figures take at most
    std::size_t spaltenPlatz = 0;
    for (std::size_t s = 0; s < spalten.size(); ++s)
        spaltenPlatz += std::max(breiten[s], GruppiertHoechstens) + sizeof namen[s].text;
    spaltenPlatz += Schreibueberhang;
    AbschnitteSchreiben<Zahlen, Abschnittstext>(aus, zeilen, [&](Abschnittstext& zeile, const Zahlen& zahlen) {
        const std::size_t anfang = std::string_view(zeile).size();
        if (davor) {
            const std::string text = davor(zahlen);
            char* const p = zeile.Platz(davorBreite + 2);
            std::memcpy(p, text.data(), text.size());
            std::memset(p + text.size(), ' ', davorBreite - text.size() + 2);
            zeile.EndeBei(p + davorBreite + 2);
        }
        const std::string_view nach = danach ? danach(zahlen) : std::string_view();
        const bool nachRoh = danach && !maskieren;
        char* p = zeile.Platz(spaltenPlatz + (nachRoh ? nach.size() + 1 : 0));
        for (std::size_t s = 0; s < spalten.size(); ++s) {
            p = GruppiertSchreiben(p, zahlen.*spalten[s], breiten[s]);
            const Name& name = zahlen.*spalten[s] == 1 ? einzahl[s] : namen[s];
            std::memcpy(p, name.text, sizeof name.text);
            p += name.laenge;
        }
        if (nachRoh) {
            p = KurzKopieren(p, nach.data(), nach.size());
            *p++ = '\n';
            zeile.EndeBei(p);
            return;
        }
        zeile.EndeBei(p);
        if (danach) {
            zeile.Anhaengen(SteuerzeichenMaskiert(nach));
        } else {
            const std::string_view text = zeile;
            std::size_t ende = text.size();
            while (ende > anfang && text[ende - 1] == ' ') --ende;
            zeile.Kuerzen(ende);
        }
        zeile.Anhaengen("\n");
    });
}

// The clients as their sections, where the run gives them so.
Abschnitte<ClientZahlen> ClientAbschnitte(const Berichtsstand& stand) {
    // The writers decide by stand.clients whether clients are listed at all; clientsIn only
    // changes how their rows are fetched.
    if (stand.clientsIn) return {stand.clientAbschnitte, stand.clientsIn};
    return EinAbschnitt<ClientZahlen>(stand.clients);
}

constexpr std::string_view OhneZeitangabe = "ohne Zeitangabe";

}  // namespace

// Reserves for the plain case; the text grows further only if something is masked.
std::string SteuerzeichenMaskiert(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    MaskiertAnhaengen(text, bytes);
    return text;
}

void TextSchreiben(std::FILE* aus, const Berichtsstand& stand, bool terminal) {
    SatzSchreiben(aus, stand.zaehler);
    if (stand.clients) {
        ZahlenTextSchreiben<ClientZahlen>(
            aus, ClientAbschnitte(stand), {}, [](const ClientZahlen& client) { return client.Client; }, terminal,
            stand.clientSpannen);
        return;
    }
    if (stand.zeiten) {
        ZahlenTextSchreiben<ZeitZahlen>(
            aus, EinAbschnitt<ZeitZahlen>(stand.zeiten),
            [&stand](const ZeitZahlen& zahlen) {
                return zahlen.Beginn ? AbschnittText(zahlen, stand.einteilung) : std::string(OhneZeitangabe);
            },
            {}, false);
        return;
    }
    std::string eintrag;
    stand.eintraege([&](const Download& download) {
        eintrag = EintragText(download.Groesse, download.Adresse);
        if (terminal)
            Schreiben(aus, SteuerzeichenMaskiert(eintrag));
        else
            Schreiben(aus, eintrag);
        Schreiben(aus, "\n");
    });
}

void CsvSchreiben(std::FILE* aus, const Berichtsstand& stand, bool terminal) {
    std::string zeile;
    if (stand.clients) {
        Schreiben(aus, "client,anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\n");
        AbschnitteSchreiben<ClientZahlen, std::string>(aus, ClientAbschnitte(stand), [terminal](std::string& text, const ClientZahlen& client) {
            CsvFeldAnhaengen(text, client.Client, terminal);
            for (std::int64_t zahl : {client.Anfragen, client.BytesGesamt, client.Downloads, client.BytesUeberGrenze}) {
                text.push_back(',');
                ZahlAnhaengen(text, zahl);
            }
            text += "\r\n";
        });
        return;
    }
    if (stand.zeiten) {
        zeile = stand.einteilung == Zeiteinteilung::Tag ? "tag" : "stunde";
        zeile += ",anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\n";
        stand.zeiten([&](const ZeitZahlen& zahlen) {
            zeile += AbschnittText(zahlen, stand.einteilung);
            for (std::int64_t zahl : {zahlen.Anfragen, zahlen.BytesGesamt, zahlen.Downloads, zahlen.BytesUeberGrenze}) {
                zeile.push_back(',');
                ZahlAnhaengen(zeile, zahl);
            }
            zeile += "\r\n";
        });
        Schreiben(aus, zeile);
        return;
    }
    Schreiben(aus, "groesse,adresse,client,zeit\r\n");
    stand.eintraege([&](const Download& download) {
        zeile.clear();
        ZahlAnhaengen(zeile, download.Groesse);
        zeile.push_back(',');
        CsvFeldAnhaengen(zeile, download.Adresse, terminal);
        zeile.push_back(',');
        CsvFeldAnhaengen(zeile, download.Client, terminal);
        zeile.push_back(',');
        zeile += ZeitText(download.Zeit);
        zeile += "\r\n";
        Schreiben(aus, zeile);
    });
}

void JsonSchreiben(std::FILE* aus, const Berichtsstand& stand) {
    // streamed entry by entry: a list of millions must not be held twice
    std::string zeile = "{\"anfragen\":";
    ZahlAnhaengen(zeile, stand.zaehler.Zeilennummer);
    zeile += ",\"zeilen_ohne_anfrage\":";
    ZahlAnhaengen(zeile, stand.zaehler.ZeilenOhneAnfrage);
    zeile += ",\"bytes_gesamt\":";
    ZahlAnhaengen(zeile, stand.zaehler.BytesGesamt);
    zeile += ",\"bytes_ueber_grenze\":";
    ZahlAnhaengen(zeile, stand.zaehler.BytesUeberGrenze);
    zeile += ",\"grenze\":";
    ZahlAnhaengen(zeile, stand.grenze);
    zeile += ",\"prozent\":";
    JsonTextAnhaengen(zeile, ProzentVon(stand.zaehler));
    zeile += stand.clients  ? ",\"clients\":["
             : !stand.zeiten ? ",\"eintraege\":["
             : stand.einteilung == Zeiteinteilung::Tag ? ",\"tage\":["
                                                      : ",\"stunden\":[";
    Schreiben(aus, zeile);
    bool erster = true;
    auto anfangen = [&] {
        zeile = erster ? "\n" : ",\n";
        erster = false;
    };
    if (stand.clients) {
        // each row after a separator, which the first leaves out
        erster = !AbschnitteSchreiben<ClientZahlen, std::string>(
            aus, ClientAbschnitte(stand),
            [](std::string& text, const ClientZahlen& client) {
                text += ",\n";
                JsonObjektAnhaengen(text, {{"client", client.Client},
                                           {"anfragen", client.Anfragen},
                                           {"bytes_gesamt", client.BytesGesamt},
                                           {"downloads", client.Downloads},
                                           {"bytes_ueber_grenze", client.BytesUeberGrenze}});
            },
            1);
    } else if (stand.zeiten) {
        const std::string_view schluessel = stand.einteilung == Zeiteinteilung::Tag ? "tag" : "stunde";
        stand.zeiten([&](const ZeitZahlen& zahlen) {
            anfangen();
            const std::string abschnitt = AbschnittText(zahlen, stand.einteilung);
            JsonObjektAnhaengen(zeile, {{schluessel, zahlen.Beginn ? JsonWert(abschnitt) : JsonWert(nullptr)},
                                        {"anfragen", zahlen.Anfragen},
                                        {"bytes_gesamt", zahlen.BytesGesamt},
                                        {"downloads", zahlen.Downloads},
                                        {"bytes_ueber_grenze", zahlen.BytesUeberGrenze}});
            Schreiben(aus, zeile);
        });
    } else {
        std::string zeit;
        stand.eintraege([&](const Download& download) {
            anfangen();
            zeit = ZeitText(download.Zeit);
            JsonObjektAnhaengen(zeile, {{"groesse", download.Groesse},
                                        {"adresse", download.Adresse},
                                        {"client", download.Client},
                                        {"zeit", download.Zeit ? JsonWert(zeit) : JsonWert(nullptr)}});
            Schreiben(aus, zeile);
        });
    }
    Schreiben(aus, erster ? "]}\n" : "\n]}\n");
}
