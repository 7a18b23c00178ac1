#include "ausgabe.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "zahltext.h"

namespace {

void Schreiben(std::FILE* aus, std::string_view text) { std::fwrite(text.data(), 1, text.size(), aus); }

bool IstSteuerzeichen(unsigned char c) { return c < 32 || c == 127; }

std::string ZahlJson(std::int64_t wert) { return nlohmann::json(wert).dump(); }

std::string Gruppiert(std::int64_t wert) { return Tausenderpunkte(GanzzahlText(wert)); }

// An RFC 4180 field: quoted when it holds a comma, a quote or a line break.
void CsvFeldAnhaengen(std::string& zeile, std::string_view bytes, bool terminal) {
    const std::string feld = terminal ? SteuerzeichenMaskiert(bytes) : std::string(bytes);
    if (feld.find_first_of(",\"\r\n") == std::string::npos) {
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

void SatzSchreiben(std::FILE* aus, const Zaehler& zaehler) {
    const std::array<std::string, 3> kennzahlen = KennzahlTexte(zaehler);
    std::fprintf(aus, "%s WWW-Anfragen, %s Byte Gesamtdownload, %s über Dateigrenzgröße.\n",
                 kennzahlen[0].c_str(), kennzahlen[1].c_str(), kennzahlen[2].c_str());
}

// One aligned line a client: its four figures, each grouped and right-aligned
// in its column, then the client, which may be of any length.
void ClientsTextSchreiben(std::FILE* aus, const std::vector<ClientZahlen>& clients, bool terminal) {
    constexpr std::array<std::int64_t ClientZahlen::*, 4> spalten = {
        &ClientZahlen::Anfragen, &ClientZahlen::BytesGesamt, &ClientZahlen::Downloads, &ClientZahlen::BytesUeberGrenze};
    constexpr std::array<std::string_view, 4> namen = {" Anfragen  ", " Byte  ", " Downloads  ", " Byte über Grenze  "};
    // the widest text of a column is that of its largest or its smallest value
    std::array<std::size_t, 4> breiten{};
    for (std::size_t s = 0; s < spalten.size(); ++s) {
        const auto [kleinster, groesster] = std::minmax_element(
            clients.begin(), clients.end(), [&](const ClientZahlen& a, const ClientZahlen& b) { return a.*spalten[s] < b.*spalten[s]; });
        if (kleinster != clients.end())
            breiten[s] = std::max(Gruppiert((*kleinster).*spalten[s]).size(), Gruppiert((*groesster).*spalten[s]).size());
    }
    std::string zeile;
    for (const ClientZahlen& client : clients) {
        zeile.clear();
        for (std::size_t s = 0; s < spalten.size(); ++s) {
            const std::string zahl = Gruppiert(client.*spalten[s]);
            zeile.append(breiten[s] - zahl.size(), ' ');
            zeile += zahl;
            zeile += namen[s];
        }
        zeile += terminal ? SteuerzeichenMaskiert(client.Client) : std::string(client.Client);
        zeile.push_back('\n');
        Schreiben(aus, zeile);
    }
}

}  // namespace

std::string SteuerzeichenMaskiert(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (IstSteuerzeichen(b)) {
            text += "\\x";
            text.push_back(hex[b >> 4]);
            text.push_back(hex[b & 15]);
        } else {
            text.push_back(c);
        }
    }
    return text;
}

void TextSchreiben(std::FILE* aus, const Berichtsstand& stand, bool terminal) {
    SatzSchreiben(aus, stand.zaehler);
    if (stand.clients) {
        ClientsTextSchreiben(aus, *stand.clients, terminal);
        return;
    }
    std::string eintrag;
    stand.eintraege([&](const Download& download) {
        eintrag = EintragText(download.Groesse, download.Adresse);
        if (terminal)
            Schreiben(aus, SteuerzeichenMaskiert(eintrag));
        else
            Schreiben(aus, eintrag);
        std::fputc('\n', aus);
    });
}

void CsvSchreiben(std::FILE* aus, const Berichtsstand& stand, bool terminal) {
    std::string zeile;
    if (stand.clients) {
        Schreiben(aus, "client,anfragen,bytes_gesamt,downloads,bytes_ueber_grenze\r\n");
        for (const ClientZahlen& client : *stand.clients) {
            zeile.clear();
            CsvFeldAnhaengen(zeile, client.Client, terminal);
            for (std::int64_t zahl : {client.Anfragen, client.BytesGesamt, client.Downloads, client.BytesUeberGrenze}) {
                zeile.push_back(',');
                zeile += GanzzahlText(zahl);
            }
            zeile += "\r\n";
            Schreiben(aus, zeile);
        }
        return;
    }
    Schreiben(aus, "groesse,adresse,client\r\n");
    stand.eintraege([&](const Download& download) {
        zeile = GanzzahlText(download.Groesse);
        zeile.push_back(',');
        CsvFeldAnhaengen(zeile, download.Adresse, terminal);
        zeile.push_back(',');
        CsvFeldAnhaengen(zeile, download.Client, terminal);
        zeile += "\r\n";
        Schreiben(aus, zeile);
    });
}

void JsonSchreiben(std::FILE* aus, const Berichtsstand& stand) {
    // streamed entry by entry: a list of millions must not be held twice
    Schreiben(aus, "{\"anfragen\":" + ZahlJson(stand.zaehler.Zeilennummer) +
                       ",\"bytes_gesamt\":" + ZahlJson(stand.zaehler.BytesGesamt) +
                       ",\"bytes_ueber_grenze\":" + ZahlJson(stand.zaehler.BytesUeberGrenze) +
                       ",\"grenze\":" + ZahlJson(stand.grenze) +
                       ",\"prozent\":" + nlohmann::json(ProzentVon(stand.zaehler)).dump() +
                       (stand.clients ? ",\"clients\":[" : ",\"eintraege\":["));
    bool erster = true;
    std::string zeile;
    auto anfangen = [&] {
        zeile = erster ? "\n" : ",\n";
        erster = false;
    };
    if (stand.clients) {
        for (const ClientZahlen& client : *stand.clients) {
            anfangen();
            zeile += "{\"client\":";
            JsonTextAnhaengen(zeile, client.Client);
            zeile += ",\"anfragen\":" + ZahlJson(client.Anfragen) + ",\"bytes_gesamt\":" + ZahlJson(client.BytesGesamt) +
                     ",\"downloads\":" + ZahlJson(client.Downloads) +
                     ",\"bytes_ueber_grenze\":" + ZahlJson(client.BytesUeberGrenze) + "}";
            Schreiben(aus, zeile);
        }
    } else {
        stand.eintraege([&](const Download& download) {
            anfangen();
            zeile += "{\"groesse\":" + ZahlJson(download.Groesse) + ",\"adresse\":";
            JsonTextAnhaengen(zeile, download.Adresse);
            zeile += ",\"client\":";
            JsonTextAnhaengen(zeile, download.Client);
            zeile.push_back('}');
            Schreiben(aus, zeile);
        });
    }
    Schreiben(aus, erster ? "]}\n" : "\n]}\n");
}
