/*
 * Maps file error codes to the German message an EAFehler carries.
 */
#include "eafehler.h"

std::string EAFehlerText(int code) {
    switch (code) {
        case 2: return "Datei nicht gefunden";
        case 3: return "Ungültiger Dateiname";
        case 4: return "Zu viele geöffnete Dateien";
        case 5: return "Dateizugriff verweigert";
        case 100: return "Versuch hinter dem Dateiende zu lesen";
        case 101: return "Zu wenig Speicherplatz";
        case 106: return "Ungültige numerische Eingabe";
        // System codes that AusSystemfehler passes through unchanged land here, keeping their
        // number: 32 gives "E/A-Fehler 32".
        default: return "E/A-Fehler " + std::to_string(code);
    }
}
