#include "ausgabe.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "konsole.h"
#include "zahltext.h"

namespace {

void Schreiben(std::FILE* aus, std::string_view text) { Ausgeben(aus, text); }

// The rows of a long output (millions of clients), made into text in batches
// on every core and written in their order on a thread of their own, while
// the next ones are made. A short one is made here, on this thread.
template <class Zahlen>
class Reihenausgabe {
public:
    // formatieren appends a row's text; nummer counts the rows from 0
    using Formatierer = std::function<void(std::string& text, const Zahlen& zeile, std::size_t nummer)>;

    Reihenausgabe(std::FILE* aus, Formatierer formatieren) : aus_(aus), formatieren_(std::move(formatieren)) {
        stapel_[0].zeilen.reserve(Stapelgroesse);
    }
    ~Reihenausgabe() { Anhalten(); }
    Reihenausgabe(const Reihenausgabe&) = delete;
    Reihenausgabe& operator=(const Reihenausgabe&) = delete;

    void Zeile(const Zahlen& zeile) {
        Stapel& stapel = stapel_[kopf_ % Ring];
        stapel.zeilen.push_back(zeile);
        if (stapel.zeilen.size() == Stapelgroesse) Abgeben();
    }

    // Every row written when it returns.
    void Abschliessen() {
        if (!stapel_[kopf_ % Ring].zeilen.empty()) Abgeben();
        Anhalten();
        if (fehler_) std::rethrow_exception(fehler_);
    }

private:
    static constexpr std::size_t Stapelgroesse = 2048;
    static constexpr std::size_t Ring = 8;
    enum class Zustand { Frei, Wartend, Fertig };
    struct Stapel {
        std::vector<Zahlen> zeilen;
        std::size_t erste = 0;  // the number of its first row
        std::string text;
        Zustand zustand = Zustand::Frei;
    };

    void Formatieren(Stapel& stapel) const {
        stapel.text.clear();
        for (std::size_t i = 0; i < stapel.zeilen.size(); ++i) formatieren_(stapel.text, stapel.zeilen[i], stapel.erste + i);
    }

    void Starten() {
        const unsigned kerne = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
        try {
            faeden_.emplace_back([this] { Schreiberschleife(); });
            for (unsigned i = 0; i < kerne; ++i) faeden_.emplace_back([this] { Formatiererschleife(); });
        } catch (const std::system_error&) {
            // with fewer threads it still gets done; with none, here
            if (faeden_.empty()) ohneFaeden_ = true;
        }
        if (faeden_.size() == 1) {
            Anhalten();
            ohneFaeden_ = true;
        }
    }

    void Abgeben() {
        if (faeden_.empty() && !ohneFaeden_) Starten();
        Stapel& stapel = stapel_[kopf_ % Ring];
        stapel.erste = gezaehlt_;
        gezaehlt_ += stapel.zeilen.size();
        if (ohneFaeden_) {
            Formatieren(stapel);
            Ausgeben(aus_, stapel.text);
            stapel.zeilen.clear();
            return;
        }
        {
            std::unique_lock sperre(mutex_);
            stapel.zustand = Zustand::Wartend;
            wartend_.push_back(kopf_ % Ring);
            ++kopf_;
            // the next batch waits until its last text is written
            geaendert_.wait(sperre, [this] { return stapel_[kopf_ % Ring].zustand == Zustand::Frei; });
        }
        geaendert_.notify_all();
        stapel_[kopf_ % Ring].zeilen.reserve(Stapelgroesse);
    }

    void Anhalten() noexcept {
        if (faeden_.empty()) return;
        {
            std::lock_guard sperre(mutex_);
            ende_ = true;
        }
        geaendert_.notify_all();
        for (std::thread& faden : faeden_) faden.join();
        faeden_.clear();
    }

    void Formatiererschleife() {
        std::unique_lock sperre(mutex_);
        for (;;) {
            geaendert_.wait(sperre, [this] { return ende_ || !wartend_.empty(); });
            if (wartend_.empty()) return;
            Stapel& stapel = stapel_[wartend_.front()];
            wartend_.pop_front();
            sperre.unlock();
            try {
                Formatieren(stapel);
            } catch (...) {
                stapel.text.clear();
                sperre.lock();
                if (!fehler_) fehler_ = std::current_exception();
                sperre.unlock();
            }
            sperre.lock();
            stapel.zustand = Zustand::Fertig;
            geaendert_.notify_all();
        }
    }

    void Schreiberschleife() {
        std::unique_lock sperre(mutex_);
        for (;;) {
            geaendert_.wait(sperre, [this] {
                return stapel_[schwanz_ % Ring].zustand == Zustand::Fertig || (ende_ && schwanz_ == kopf_);
            });
            if (stapel_[schwanz_ % Ring].zustand != Zustand::Fertig) return;
            Stapel& stapel = stapel_[schwanz_ % Ring];
            const bool schreiben = !fehler_;
            sperre.unlock();
            if (schreiben) Ausgeben(aus_, stapel.text);
            stapel.zeilen.clear();
            sperre.lock();
            stapel.zustand = Zustand::Frei;
            ++schwanz_;
            geaendert_.notify_all();
        }
    }

    std::FILE* aus_;
    const Formatierer formatieren_;
    std::array<Stapel, Ring> stapel_;
    std::size_t kopf_ = 0;      // batches handed over
    std::size_t schwanz_ = 0;   // batches written
    std::size_t gezaehlt_ = 0;  // rows handed over
    bool ohneFaeden_ = false;
    std::mutex mutex_;
    std::condition_variable geaendert_;
    std::deque<std::size_t> wartend_;
    bool ende_ = false;
    std::exception_ptr fehler_;
    std::vector<std::thread> faeden_;
};

bool IstSteuerzeichen(unsigned char c) { return c < 32 || c == 127; }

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

void ZahlAnhaengen(std::string& zeile, std::int64_t wert) {
    char ziffern[24];
    zeile.append(ziffern, std::to_chars(ziffern, ziffern + sizeof ziffern, wert).ptr);
}

// The width of Tausenderpunkte(GanzzahlText(wert)).
std::size_t GruppiertBreite(std::int64_t wert) {
    char ziffern[24];
    const auto laenge = static_cast<std::size_t>(std::to_chars(ziffern, ziffern + sizeof ziffern, wert).ptr - ziffern);
    const std::size_t vorzeichen = wert < 0 ? 1 : 0;
    return laenge + (laenge - vorzeichen - 1) / 3;
}

// Tausenderpunkte(GanzzahlText(wert)), right-aligned in breite places; made
// in place, as it runs four times for each of millions of clients.
void GruppiertAnhaengen(std::string& zeile, std::int64_t wert, std::size_t breite) {
    char ziffern[24];
    const char* const ende = std::to_chars(ziffern, ziffern + sizeof ziffern, wert).ptr;
    const char* anfang = ziffern;
    char text[40];
    std::size_t laenge = 0;
    if (wert < 0) text[laenge++] = *anfang++;
    const auto n = static_cast<std::size_t>(ende - anfang);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) text[laenge++] = '.';
        text[laenge++] = anfang[i];
    }
    if (breite > laenge) zeile.append(breite - laenge, ' ');
    zeile.append(text, laenge);
}

// An RFC 4180 field: quoted when it holds a comma, a quote or a line break.
void CsvFeldAnhaengen(std::string& zeile, std::string_view bytes, bool terminal) {
    const std::string maskiert = terminal ? SteuerzeichenMaskiert(bytes) : std::string();
    const std::string_view feld = terminal ? std::string_view(maskiert) : bytes;
    if (feld.find_first_of(",\"\r\n") == std::string_view::npos) {
        zeile += feld;
        return;
    }
    zeile.push_back('"');
    for (char c : feld) {
        if (c == '"') zeile.push_back('"');
        zeile.push_back(c);
    }
    zeile.push_back('"');
}

// A JSON string of bytes: invalid UTF-8 replaced, every control byte escaped.
void JsonTextAnhaengen(std::string& zeile, std::string_view bytes) {
    // printable ASCII without quote or backslash stands as it is
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= ' ' && c < 127 && c != '"' && c != '\\'; })) {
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
void JsonObjektAnhaengen(std::string& zeile, std::initializer_list<std::pair<std::string_view, JsonWert>> felder) {
    char trenner = '{';
    for (const auto& [name, wert] : felder) {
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
// in its column. A client, of any length, follows them; a day or hour, of one
// width, goes before them.
template <class Zahlen>
void ZahlenTextSchreiben(std::FILE* aus, const std::function<void(const std::function<void(const Zahlen&)>&)>& zeilen,
                         const std::function<std::string(const Zahlen&)>& davor,
                         const std::function<void(std::string&, const Zahlen&)>& danach) {
    constexpr std::array<std::int64_t Zahlen::*, 4> spalten = {&Zahlen::Anfragen, &Zahlen::BytesGesamt, &Zahlen::Downloads,
                                                               &Zahlen::BytesUeberGrenze};
    constexpr std::array<std::string_view, 4> namen = {" Anfragen  ", " Byte  ", " Downloads  ", " Byte über Grenze  "};
    // one space more after a singular keeps the next column where it was
    constexpr std::array<std::string_view, 4> einzahl = {" Anfrage   ", " Byte  ", " Download   ", " Byte über Grenze  "};
    // the widest text of a column is that of its largest or its smallest value
    std::array<std::int64_t, 4> kleinste, groesste;
    kleinste.fill(std::numeric_limits<std::int64_t>::max());
    groesste.fill(std::numeric_limits<std::int64_t>::min());
    std::size_t davorBreite = 0;
    zeilen([&](const Zahlen& zahlen) {
        for (std::size_t s = 0; s < spalten.size(); ++s) {
            kleinste[s] = std::min(kleinste[s], zahlen.*spalten[s]);
            groesste[s] = std::max(groesste[s], zahlen.*spalten[s]);
        }
        if (davor) davorBreite = std::max(davorBreite, davor(zahlen).size());
    });
    std::array<std::size_t, 4> breiten;
    for (std::size_t s = 0; s < spalten.size(); ++s)
        breiten[s] = std::max(GruppiertBreite(kleinste[s]), GruppiertBreite(groesste[s]));
    Reihenausgabe<Zahlen> ausgabe(aus, [&](std::string& zeile, const Zahlen& zahlen, std::size_t) {
        const std::size_t anfang = zeile.size();
        if (davor) {
            const std::string text = davor(zahlen);
            zeile += text;
            zeile.append(davorBreite - text.size() + 2, ' ');
        }
        for (std::size_t s = 0; s < spalten.size(); ++s) {
            GruppiertAnhaengen(zeile, zahlen.*spalten[s], breiten[s]);
            zeile += zahlen.*spalten[s] == 1 ? einzahl[s] : namen[s];
        }
        if (danach)
            danach(zeile, zahlen);
        else
            while (zeile.size() > anfang && zeile.back() == ' ') zeile.pop_back();
        zeile.push_back('\n');
    });
    zeilen([&](const Zahlen& zahlen) { ausgabe.Zeile(zahlen); });
    ausgabe.Abschliessen();
}

constexpr std::string_view OhneZeitangabe = "ohne Zeitangabe";

}  // namespace

std::string SteuerzeichenMaskiert(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    MaskiertAnhaengen(text, bytes);
    return text;
}

void TextSchreiben(std::FILE* aus, const Berichtsstand& stand, bool terminal) {
    SatzSchreiben(aus, stand.zaehler);
    if (stand.clients) {
        ZahlenTextSchreiben<ClientZahlen>(aus, stand.clients, {}, [terminal](std::string& zeile, const ClientZahlen& client) {
            if (terminal)
                MaskiertAnhaengen(zeile, client.Client);
            else
                zeile += client.Client;
        });
        return;
    }
    if (stand.zeiten) {
        ZahlenTextSchreiben<ZeitZahlen>(
            aus, stand.zeiten,
            [&stand](const ZeitZahlen& zahlen) {
                return zahlen.Beginn ? AbschnittText(zahlen, stand.einteilung) : std::string(OhneZeitangabe);
            },
            {});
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
        Reihenausgabe<ClientZahlen> ausgabe(aus, [terminal](std::string& text, const ClientZahlen& client, std::size_t) {
            CsvFeldAnhaengen(text, client.Client, terminal);
            for (std::int64_t zahl : {client.Anfragen, client.BytesGesamt, client.Downloads, client.BytesUeberGrenze}) {
                text.push_back(',');
                ZahlAnhaengen(text, zahl);
            }
            text += "\r\n";
        });
        stand.clients([&](const ClientZahlen& client) { ausgabe.Zeile(client); });
        ausgabe.Abschliessen();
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
        Reihenausgabe<ClientZahlen> ausgabe(aus, [](std::string& text, const ClientZahlen& client, std::size_t nummer) {
            text += nummer == 0 ? "\n" : ",\n";
            JsonObjektAnhaengen(text, {{"client", client.Client},
                                        {"anfragen", client.Anfragen},
                                        {"bytes_gesamt", client.BytesGesamt},
                                        {"downloads", client.Downloads},
                                        {"bytes_ueber_grenze", client.BytesUeberGrenze}});
        });
        stand.clients([&](const ClientZahlen& client) {
            ausgabe.Zeile(client);
            erster = false;
        });
        ausgabe.Abschliessen();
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
