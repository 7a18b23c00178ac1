/*
 * Turns the arguments of a call into the settings of a run, or into an early end with its exit
 * status and texts. What follows "--" is set aside first, then the limit is picked out by hand,
 * then CLI11 reads the remaining options, and only after that are the plain arguments told apart
 * as logs or an old-style limit. The checks at the end run one after the other, and the first that
 * fails decides the message. The settings gather in one structure, which is returned only when the
 * checks have passed.
 */
#include "aufruf.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include <CLI/CLI.hpp>

#include "anzeigetexte.h"
#include "zahltext.h"

namespace {

// Goes into both the help and the message of a wrong call, so it brings its own line break.
constexpr const char* Aufruf = "Aufruf: netzkamm-bericht [OPTIONEN] LOGDATEI...\n";

// Written out by hand: the default limit repeats the one in Aufrufdaten and the format names
// repeat Formate, so a change there has to be made in this text too.
constexpr const char* Hilfe =
    "Wertet Netzkamm-Logdateien aus: Anzahl der WWW-Anfragen, Gesamtdownload und\n"
    "alle Downloads über der Dateigrenzgröße, nach Größe sortiert. Mehrere\n"
    "Logdateien ergeben eine Auswertung, als wären sie eine Datei.\n"
    "\n"
    "Argumente:\n"
    "  LOGDATEI...       die Logdateien, auch komprimiert; \"-\" liest die\n"
    "                    Standardeingabe (höchstens einmal)\n"
    "\n"
    "Optionen:\n"
    "  -g, --grenze=N    Dateigrenzgröße in Byte, Vorgabe 1000000: Ziffern, in\n"
    "                    Dreiergruppen mit Punkten erlaubt (1.000.000), dahinter\n"
    "                    eine Einheit: k, M, G, T (Tausender, mit oder ohne B)\n"
    "                    oder KiB, MiB, GiB, TiB (1024er); Groß- und\n"
    "                    Kleinschreibung gleich (10MB, 10mb, 10M, 2GiB)\n"
    "  --je-client       statt der Liste je Client: Anfragen, Byte gesamt,\n"
    "                    Downloads und Byte über der Grenze, geordnet nach Byte\n"
    "                    über der Grenze, dann Byte gesamt\n"
    "  --je-tag          statt der Liste je Tag (--je-stunde: je Stunde) der\n"
    "  --je-stunde       Uhrzeit, wie der Log sie schreibt: dieselben vier Zahlen,\n"
    "                    zeitlich geordnet, zuletzt die Zeilen ohne Zeitangabe;\n"
    "                    nur eine von --je-client, --je-tag, --je-stunde\n"
    "  --von=ZEIT        nur Zeilen ab ZEIT\n"
    "  --bis=ZEIT        nur Zeilen bis ZEIT, einschließlich allem, was ZEIT\n"
    "                    nennt (bis 2026-12-14 heißt bis 23:59:59). ZEIT ist\n"
    "                    2026-12-14, 2026-12-14T08:00 oder 2026-12-14 08:00:00,\n"
    "                    ohne Versatz die Uhrzeit, wie der Log sie schreibt, mit\n"
    "                    Versatz (Z, +01:00) ein Zeitpunkt; oder heute, gestern.\n"
    "                    Zeilen ohne Zeitangabe zählen dann nicht (ihre Anzahl\n"
    "                    steht auf der Standardfehlerausgabe)\n"
    "  --format=FORMAT   text (Vorgabe): die Kennzahlen als ein Satz, dann je\n"
    "                    Zeile ein Eintrag der Liste (oder ein Client)\n"
    "                    csv: Kopfzeile groesse,adresse,client,zeit (oder\n"
    "                    client, tag oder stunde, dann anfragen,bytes_gesamt,\n"
    "                    downloads,bytes_ueber_grenze), dann je Eintrag eine Zeile\n"
    "                    json: ein Objekt mit anfragen, zeilen_ohne_anfrage,\n"
    "                    bytes_gesamt, bytes_ueber_grenze, grenze, prozent und\n"
    "                    eintraege (oder clients, tage, stunden)\n"
    "                    html: eine Seite zum Ansehen und Weitergeben, mit dem\n"
    "                    Verkehr je Stunde (oder Tag), den 20 Clients mit den\n"
    "                    meisten Byte über der Grenze und den 500 größten\n"
    "                    Downloads (--je-client ändert sie nicht)\n"
    "  -o, --ausgabe=DATEI\n"
    "                    in DATEI schreiben statt auf die Standardausgabe; sie\n"
    "                    entsteht erst, wenn der Bericht ganz geschrieben ist\n"
    "  -h, --help        diese Hilfe zeigen\n"
    "  --version         die Version zeigen\n"
    "\n"
    "Wie früher: netzkamm-bericht LOGDATEI GRENZWERT, mit genau zwei Argumenten,\n"
    "deren zweites nur aus Ziffern und Punkten besteht, ist dasselbe wie\n"
    "netzkamm-bericht --grenze=GRENZWERT LOGDATEI.\n"
    "\n"
    "Enthält mehr als die Hälfte der Zeilen einer Logdatei keine WWW-Anfrage,\n"
    "steht das als Hinweis auf der Standardfehlerausgabe; gezählt wird jede Zeile.\n"
    "\n"
    "Exit-Status: 0 fertig; 1 Fehler (Meldung auf der Standardfehlerausgabe);\n"
    "2 falscher Aufruf; 130 nach Strg+C, mit dem bis dahin Gefundenen.\n";

// One table serves both steps of --format: IsMember checks the name against the keys, Transformer
// puts the value in its place. Neither is given a filter, so "CSV" does not match "csv". The
// message for an unknown format spells the names out itself and needs a new one added as well.
const std::map<std::string, Format> Formate = {{"text", Format::Text}, {"csv", Format::Csv}, {"json", Format::Json},
                                                 {"html", Format::Html}};

// A wrong call: what was wrong and how it is done, for standard error.
Aufrufende FalscherAufruf(const std::string& grund) {
    // Nothing is masked here: a reason that quotes what the user typed has to come in masked
    // already if it goes to a terminal.
    return {2, "", "netzkamm-bericht: " + grund + "\n" + Aufruf + "Mehr mit „netzkamm-bericht --help“.\n"};
}

// Digits and points only: the limit of the call of old, LOGDATEI GRENZWERT.
// A name of points alone is a folder, not a number.
bool SchlichteZahl(const std::string& text) {
    // "1.000.000" and "500" pass; "10MB" fails the first test and stays a log's name, ".." fails
    // the second.
    return text.find_first_not_of("0123456789.") == std::string::npos &&
           text.find_first_of("0123456789") != std::string::npos;
}

}  // namespace

// The arguments come by value because they are split, cut and reversed on their way to CLI11.
std::variant<Aufrufdaten, Aufrufende> AufrufLesen(std::vector<std::string> argumente, bool terminal) {
    // Quotes the user's text for a message; control bytes are masked only where a terminal would
    // act on them.
    auto zitiert = [terminal](const std::string& text) {
        return "„" + (terminal ? SteuerzeichenMaskiert(text) : text) + "“";
    };
    Aufrufdaten daten;
    CLI::App app("netzkamm-bericht");
    app.set_help_flag();  // ours, in German
    app.allow_extras();   // unknown options reported below, in German
    // a path such as /logs/a.log is an argument on Windows too, not an option
    app.allow_windows_style_options(false);
    bool hilfe = false, version = false;
    // Collects the plain arguments in the order typed. Whether the last one is a limit is settled
    // after parsing, once their number is known.
    std::vector<std::string> positionen;
    app.add_flag("-h,--help", hilfe);
    app.add_flag("--version", version);
    app.add_flag("--je-client", daten.jeClient);
    bool jeTag = false, jeStunde = false;
    app.add_flag("--je-tag", jeTag);
    app.add_flag("--je-stunde", jeStunde);
    // Optional, so that an option given with an empty value can be told from one left out.
    std::optional<std::string> von, bis;
    app.add_option("--von", von);
    app.add_option("--bis", bis);
    // transforms run last added first: the name is checked, then mapped
    CLI::Option* format = app.add_option("--format", daten.format)
                              ->transform(CLI::Transformer(Formate))
                              ->transform(CLI::IsMember(Formate));
    // Kept for its count() below: the empty string in daten.ausgabe already stands for standard
    // output.
    CLI::Option* ausgabe = app.add_option("-o,--ausgabe", daten.ausgabe);
    app.add_option("positionen", positionen);
    // after "--" everything is an argument, e.g. a log named "-x.log"
    const auto trenner = std::find(argumente.begin(), argumente.end(), "--");
    // Set aside before the limit is looked for, so a log named "-g5" after "--" is not taken for
    // one. It also means that "-g --" has no value and is refused.
    std::vector<std::string> nachTrenner;
    if (trenner != argumente.end()) {
        nachTrenner.assign(trenner + 1, argumente.end());
        argumente.erase(trenner, argumente.end());
    }
    // The limit is taken here, as it stands, whatever it looks like: "-g -1"
    // and "--grenze=" are wrong limits, not an unknown option and a limit
    // that takes the next argument. "--format=" is an empty format likewise:
    // handed on as "--format" and its value, which is then checked; so are
    // "--von=", "--bis=" and "--ausgabe=".
    std::optional<std::string> grenzwert;
    for (std::size_t i = 0; i < argumente.size();) {
        const std::string& argument = argumente[i];
        std::size_t laenge = 1;
        std::string wert;
        // The first equals sign ends the option's name, so a value may hold more of them:
        // "--ausgabe=a=b.csv" is split into "--ausgabe" and "a=b.csv".
        const std::size_t gleich = argument.find('=');
        if (gleich != std::string::npos &&
            (argument.starts_with("--format=") || argument.starts_with("--von=") || argument.starts_with("--bis=") ||
             argument.starts_with("--ausgabe="))) {
            // The value is copied out first: argument refers into the vector, where the next two
            // lines overwrite the element and may move the whole storage.
            wert = argument.substr(gleich + 1);
            argumente[i] = argument.substr(0, gleich);
            argumente.insert(argumente.begin() + static_cast<std::ptrdiff_t>(i + 1), wert);
            // Steps over the name and the value just inserted, so a value that begins with "-g" is
            // not read as a limit.
            i += 2;
            continue;
        }
        if (argument == "-g" || argument == "--grenze") {
            if (i + 1 == argumente.size()) return FalscherAufruf("Option ohne Wert oder doppelt angegeben.");
            wert = argumente[i + 1];
            laenge = 2;
        } else if (argument.starts_with("--grenze=")) {
            wert = argument.substr(9);
        } else if (argument.starts_with("-g")) {
            // The short form with its value attached, "-g10MB". "--grenze" cannot end up here, as
            // its second character is a dash.
            wert = argument.substr(2);
        } else {
            ++i;
            continue;
        }
        if (grenzwert) return FalscherAufruf("Dateigrenzgröße doppelt angegeben.");
        grenzwert = wert;
        // i stays where it is, as the erased arguments are replaced by the ones behind them.
        argumente.erase(argumente.begin() + static_cast<std::ptrdiff_t>(i),
                        argumente.begin() + static_cast<std::ptrdiff_t>(i + laenge));
    }
    std::reverse(argumente.begin(), argumente.end());  // CLI11 takes them last first
    // ValidationError and ArgumentMismatch both derive from ParseError, so the general handler has
    // to come last.
    try {
        app.parse(argumente);
    } catch (const CLI::ValidationError&) {
        // --format is the only option with a check attached, so a failed validation can only be
        // about its value.
        return FalscherAufruf("Unbekanntes Format " + zitiert(format->results().front()) + " (text, csv, json oder html).");
    } catch (const CLI::ArgumentMismatch&) {
        return FalscherAufruf("Option ohne Wert oder doppelt angegeben.");
    } catch (const CLI::ParseError&) {
        return FalscherAufruf("Ungültiger Aufruf.");
    }
    // Help goes before the version, and both before the checks below, so "--help" works without a
    // log. A doubled limit or a parse error has ended the call by now.
    if (hilfe) return Aufrufende{0, std::string(Aufruf) + Hilfe, ""};
    if (version) return Aufrufende{0, "netzkamm-bericht " NETZKAMM_VERSION "\n", ""};
    // Added only after parsing, so CLI11 does not see these names; they still count as plain
    // arguments in the checks below.
    positionen.insert(positionen.end(), nachTrenner.begin(), nachTrenner.end());
    if (!app.remaining().empty()) {
        // positionen takes any number of plain arguments, so what CLI11 leaves over are options it
        // does not know. Only the first is named.
        const std::string unbekannt = app.remaining().front();
        return FalscherAufruf("Unbekannte Option: " + (terminal ? SteuerzeichenMaskiert(unbekannt) : unbekannt));
    }
    // The call of old: "a.log 1.000.000" leaves one log and the limit 1.000.000. With three
    // arguments, or with "10MB" as the second, they all stay logs.
    if (positionen.size() == 2 && SchlichteZahl(positionen[1])) {
        if (grenzwert) return FalscherAufruf("Dateigrenzgröße doppelt angegeben.");
        grenzwert = positionen[1];
        positionen.pop_back();
    }
    // before a missing log: "--grenze a.log" forgot the limit, not the log
    if (grenzwert) {
        const std::optional<std::int64_t> wert = GroesseStrengLesen(*grenzwert);
        if (!wert) return FalscherAufruf("Ungültige Dateigrenzgröße " + zitiert(*grenzwert) + ".");
        daten.grenze = *wert;
    }
    // The flags add up as 0 or 1, so any two of them exceed 1.
    if (jeTag + jeStunde + daten.jeClient > 1)
        return FalscherAufruf("Nur eine von --je-client, --je-tag und --je-stunde.");
    if (jeTag || jeStunde) daten.einteilung = jeTag ? Zeiteinteilung::Tag : Zeiteinteilung::Stunde;
    // Taken once, so that both bounds are read against the same moment even if midnight passes in
    // between.
    const auto jetzt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // Both options go through the same steps; the address of the target tells them apart. --von
    // takes the beginning of the stretch its text names and --bis the end, so the same day given
    // for both covers that whole day.
    for (const auto& [text, grenze] : {std::pair{&von, &daten.zeitraum.Von}, std::pair{&bis, &daten.zeitraum.Bis}}) {
        if (!*text) continue;
        const std::optional<Zeitangabe> angabe = ZeitangabeLesen(**text, jetzt);
        if (!angabe)
            return FalscherAufruf(UngueltigeZeitangabe(terminal ? SteuerzeichenMaskiert(**text) : **text));
        *grenze = grenze == &daten.zeitraum.Von ? angabe->Anfang : angabe->Ende;
    }
    if (daten.zeitraum.Verkehrt()) return FalscherAufruf("--von liegt nach --bis.");
    if (positionen.empty()) return FalscherAufruf("LOGDATEI fehlt.");
    // Without the count, a call that never named --ausgabe would be refused too.
    if (ausgabe->count() != 0 && daten.ausgabe.empty()) return FalscherAufruf("Ausgabedatei ohne Namen.");
    // Standard input can be read through only once, so a second "-" would find nothing left. A "-"
    // after "--" counts as well.
    if (std::count(positionen.begin(), positionen.end(), "-") > 1)
        return FalscherAufruf("Die Standardeingabe („-“) ist mehrfach angegeben.");
    daten.logdateien = std::move(positionen);
    return daten;
}
