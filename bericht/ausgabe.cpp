#include "ausgabe.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "konsole.h"

namespace {

void Schreiben(std::FILE* aus, std::string_view text) { Ausgeben(aus, text); }

bool IstSteuerzeichen(unsigned char c) { return c < 32 || c == 127; }

std::string ZahlJson(std::int64_t wert) { return nlohmann::json(wert).dump(); }

}  // namespace

Listenzeile EintragZerlegen(std::string_view eintrag) {
    const std::size_t anfang = eintrag.find_first_not_of(' ');
    if (anfang == std::string_view::npos) return {};
    const std::size_t ende = eintrag.find(' ', anfang);
    std::string ziffern;
    for (char c : eintrag.substr(anfang, ende - anfang))
        if (c != '.') ziffern.push_back(c);
    Listenzeile zeile;
    std::from_chars(ziffern.data(), ziffern.data() + ziffern.size(), zeile.groesse);
    if (ende != std::string_view::npos) zeile.adresse = eintrag.substr(ende + 1);
    return zeile;
}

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
    Drucken(aus, "%s WWW-Anfragen, %s Byte Gesamtdownload, %s über Dateigrenzgröße.\n",
                 stand.kennzahlen[0].c_str(), stand.kennzahlen[1].c_str(), stand.kennzahlen[2].c_str());
    stand.eintraege([aus, terminal](std::string_view eintrag) {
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
    stand.eintraege([&](std::string_view eintrag) {
        const Listenzeile teile = EintragZerlegen(eintrag);
        const std::string adresse =
            terminal ? SteuerzeichenMaskiert(teile.adresse) : std::string(teile.adresse);
        zeile = std::to_string(teile.groesse);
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
                       ",\"prozent\":" + nlohmann::json(stand.kennzahlen[2]).dump() + ",\"eintraege\":[";
    Schreiben(aus, kopf);
    bool erster = true;
    std::string zeile;
    stand.eintraege([&](std::string_view eintrag) {
        const Listenzeile teile = EintragZerlegen(eintrag);
        zeile = erster ? "\n" : ",\n";
        erster = false;
        zeile += "{\"groesse\":" + ZahlJson(teile.groesse) + ",\"adresse\":";
        const std::string adresse = nlohmann::json(std::string(teile.adresse))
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
