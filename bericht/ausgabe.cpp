#include "ausgabe.h"


#include <nlohmann/json.hpp>

#include "konsole.h"

namespace {

void Schreiben(std::FILE* aus, std::string_view text) { Ausgeben(aus, text); }

bool IstSteuerzeichen(unsigned char c) { return c < 32 || c == 127; }

std::string ZahlJson(std::int64_t wert) { return nlohmann::json(wert).dump(); }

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
    const std::array<std::string, 3> kennzahlen = KennzahlTexte(stand.zaehler);
    Drucken(aus, "%s WWW-Anfragen, %s Byte Gesamtdownload, %s über Dateigrenzgröße.\n", kennzahlen[0].c_str(),
            kennzahlen[1].c_str(), kennzahlen[2].c_str());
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
    Schreiben(aus, "groesse,adresse\r\n");
    std::string zeile;
    stand.eintraege([&](const Download& download) {
        const std::string adresse =
            terminal ? SteuerzeichenMaskiert(download.Adresse) : std::string(download.Adresse);
        zeile = std::to_string(download.Groesse);
        zeile.push_back(',');
        if (adresse.find_first_of(",\"\r\n") == std::string::npos) {
            zeile += adresse;
        } else {
            zeile.push_back('"');
            for (char c : adresse) {
                if (c == '"') zeile.push_back('"');
                zeile.push_back(c);
            }
            zeile.push_back('"');
        }
        zeile += "\r\n";
        Schreiben(aus, zeile);
    });
}

void JsonSchreiben(std::FILE* aus, const Berichtsstand& stand) {
    // streamed entry by entry: a list of millions must not be held twice
    std::string kopf = "{\"anfragen\":" + ZahlJson(stand.zaehler.Zeilennummer) +
                       ",\"bytes_gesamt\":" + ZahlJson(stand.zaehler.BytesGesamt) +
                       ",\"bytes_ueber_grenze\":" + ZahlJson(stand.zaehler.BytesUeberGrenze) +
                       ",\"grenze\":" + ZahlJson(stand.grenze) +
                       ",\"prozent\":" + nlohmann::json(ProzentVon(stand.zaehler)).dump() + ",\"eintraege\":[";
    Schreiben(aus, kopf);
    bool erster = true;
    std::string zeile;
    stand.eintraege([&](const Download& download) {
        zeile = erster ? "\n" : ",\n";
        erster = false;
        zeile += "{\"groesse\":" + ZahlJson(download.Groesse) + ",\"adresse\":";
        const std::string adresse = nlohmann::json(std::string(download.Adresse))
                                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // DEL is the one control byte JSON may leave raw; escaped, it means the same
        for (char c : adresse) {
            if (c == '\x7f')
                zeile += "\\u007f";
            else
                zeile.push_back(c);
        }
        zeile.push_back('}');
        Schreiben(aus, zeile);
    });
    Schreiben(aus, erster ? "]}\n" : "\n]}\n");
}
