#include <gtest/gtest.h>

#include "auswertung.h"
#include "komprimieren.h"
#include "speicherquelle.h"
#include "testhilfen.h"

#include <sstream>

namespace {

// Every call a sink gets, as text, in order; a stop set at a chosen call.
class Protokoll final : public Senke {
public:
    std::vector<std::string> aufrufe;
    std::atomic<bool> abbruch{false};
    // The default is the largest size_t, a count no recording reaches, so a case that names no
    // stop runs to its end.
    std::size_t stoppNach = static_cast<std::size_t>(-1);  // calls

    void DateiGeoeffnet(const Logdatei& datei) override { Notieren("offen " + std::to_string(datei.Dateigroesse())); }
    void Aufnehmen(const Download& d) override {
        std::ostringstream text;
        // An entry without a time is written with -1, so a time lost in one run shows up as a
        // difference.
        text << "eintrag " << d.Groesse << " " << d.Adresse << " " << d.Client << " "
             << (d.Zeit ? d.Zeit.Augenblick().time_since_epoch().count() : -1);
        Notieren(text.str());
    }
    void ZaehlerGeaendert(const Zaehler& z) override {
        Notieren("zaehler " + Zahlen(z));
    }
    void LogGelesen(const Zaehler& z) override { Notieren("gelesen " + Zahlen(z)); }
    void Hinweis(std::string_view text) override { Notieren("hinweis " + std::string(text)); }

private:
    static std::string Zahlen(const Zaehler& z) {
        return std::to_string(z.Zeilennummer) + " " + std::to_string(z.BytesGesamt) + " " +
               std::to_string(z.BytesUeberGrenze) + " " + std::to_string(z.ZeilenOhneAnfrage) + " " +
               std::to_string(z.OhneZeit);
    }
    void Notieren(std::string aufruf) {
        aufrufe.push_back(std::move(aufruf));
        // Checked after the push, so the call that completes the count is itself recorded: 12
        // raises the flag during the twelfth call. Calls that still arrive afterwards are recorded
        // too, so stopping late in one run makes the comparison fail.
        if (aufrufe.size() == stoppNach) abbruch = true;
    }
};

std::string Zeile(std::int64_t groesse, int nummer, const char* umbruch = "\n") {
    return "10.0.0." + std::to_string(nummer % 7) + " - - [15/Dec/2026:00:00:" + std::to_string(10 + nummer % 50) +
           " +0100] \"GET http://example.com/" + std::to_string(nummer) + " HTTP/1.1\" 200 " +
           std::to_string(groesse) + " \"-\" \"Wget/1.21\"" + umbruch;
}

// Lines of mixed sizes (every 97th listed), mixed breaks, now and then a line
// without a request or of Squid's shape.
std::string Gemischt(int zeilen, int anfang = 0) {
    static const char* const umbrueche[] = {"\n", "\r\n", "\r"};
    std::string log;
    for (int i = anfang; i < anfang + zeilen; ++i) {
        if (i % 113 == 5)
            log += "#Fields: kein Eintrag\n";
        else if (i % 89 == 3)
            log += "1765792800.123 87 10.0.0.1 TCP_MISS/200 " + std::to_string(2000000 + i) +
                   " GET http://squid/" + std::to_string(i) + " - HIER_DIRECT/- -\r\n";
        else
            log += Zeile(i % 97 == 0 ? 1000001 + i : 100 + i % 1000, i, umbrueche[i % 3]);
    }
    return log;
}

struct Log {
    std::string inhalt;
    std::vector<std::size_t> bloecke;  // the chunks the source hands out
    bool alsDatei = false;             // read from a file instead, whose blocks the pieces hold
    std::size_t fehlerAb = std::string::npos;  // reading fails from this byte on
    bool nurBloecke = false;                   // not readable at any place, so every piece comes in blocks
    std::size_t gekuerztAuf = std::string::npos;  // cut away from here on since it was opened
};

struct Fall {
    const char* name;
    std::vector<Log> logs;
    std::size_t stoppNach = static_cast<std::size_t>(-1);
};

std::vector<std::string> Aufrufe(const Fall& fall, const Verteilung& verteilung) {
    TempOrdner ordner;
    std::vector<Logquelle> quellen;
    for (std::size_t i = 0; i < fall.logs.size(); ++i) {
        const Log& log = fall.logs[i];
        const std::string name = "log" + std::to_string(i);
        if (log.alsDatei)
            quellen.push_back(DateiQuelle(ordner.Datei(name, log.inhalt)));
        else
            quellen.push_back({name, [&log] {
                return std::make_unique<Speicherquelle>(
                    log.inhalt, log.bloecke,
                    Speicherart{.fehlerAb = log.fehlerAb, .abLesbar = !log.nurBloecke, .gekuerztAuf = log.gekuerztAuf});
            }});
    }
    Protokoll senke;
    senke.stoppNach = fall.stoppNach;
    const Zaehler ende = Auswertung(quellen, 1000000, senke.abbruch, senke, {}, verteilung);
    senke.aufrufe.push_back("ende " + std::to_string(ende.Zeilennummer) + " " + std::to_string(ende.BytesGesamt));
    return senke.aufrufe;
}

// the calls from the first that differs on, a few of them
std::string Ab(const std::vector<std::string>& aufrufe, std::size_t ab) {
    // Shows at most five calls. An empty text means this recording ended where the other one went
    // on.
    std::string text;
    for (std::size_t i = ab; i < std::min(aufrufe.size(), ab + 5); ++i) text += "  " + std::to_string(i) + ": " + aufrufe[i] + "\n";
    return text;
}

// The sink gets the same calls in the same order from one thread and from
// many, whatever the pieces and blocks the log is cut into.
TEST(Stueckarbeit, GleicheAufrufeWieEinFaden) {
    const std::string gemischt = Gemischt(25000);
    const std::string kurz = Gemischt(40);
    std::string ohneUmbruch = Gemischt(30);
    ohneUmbruch += Zeile(3000000, 99, "");
    std::string crlfAmBlockende;
    for (int i = 0; i < 300; ++i) crlfAmBlockende += Zeile(i % 5 == 0 ? 2000000 : 10, i, "\r\n");
    const std::string langeZeile = "10.0.0.9 - - [x] \"GET http://lang/" + std::string(5000, 'a') + " HTTP/1.1\" 200 7000000\n";
    const std::string gestreamt =
        "10.0.0.9 - - [x] \"GET http://strom/" + std::string(200000, 'b') + " HTTP/1.1\" 200 8000000\r\n";
    const std::optional<std::string> gzip = Komprimiert(Kompression::Gzip, gemischt);
    // every 10000th line listed too, or none of them
    std::string alleGelistet, keinerGelistet;
    for (int i = 0; i < 20001; ++i) {
        alleGelistet += Zeile(2000000 + i, i);
        keinerGelistet += Zeile(100 + i % 50, i, i % 2 ? "\n" : "\r\n");
    }

    std::vector<Fall> faelle = {
        {"gemischt", {{gemischt, {}}}},
        {"kleineBloecke", {{gemischt, {1, 7, 300, 4096, 65536}, false, std::string::npos, true}}},
        {"teileUndKleineBloecke", {{gemischt, {1, 7, 300, 4096, 65536}}}},
        // in the middle of a part: a line longer than a piece's room, then the part again
        {"zeileLaengerAlsTeilstueck", {{gemischt + gestreamt + gemischt, {}}}},
        // cut away meanwhile: the run ends with the last whole line before the cut
        {"gekuerzt", {{gemischt, {}, false, std::string::npos, false, gemischt.size() / 2 + 17}}},
        {"gekuerztNachEinemBlock", {{gemischt, {}, false, std::string::npos, false, 300000}}},
        {"ctrlZImStueck", {{kurz + "\x1a" + kurz, {}}}},
        {"ctrlZMittenInZeile", {{kurz + "10.0.0.1 - - [x] \"GET http://z/ HTTP/1.1\" 200 5000000\x1a" + kurz, {}}}},
        {"ctrlZVorLangerZeile", {{kurz + "\x1a" + gestreamt + kurz, {}}, {kurz, {}}}},
        // what lies past a Ctrl-Z is no part of the file, though pieces are read past it
        {"ctrlZVorLesefehler", {{kurz + "\x1a" + kurz + kurz, {kurz.size() + 2 * kurz.size() / 3}, false, 2 * kurz.size()}, {kurz, {}}}},
        {"letzteZeileOhneUmbruch", {{ohneUmbruch, {}}}},
        // the CR closing a block, its LF opening the next
        {"crLfGeteilt", {{crlfAmBlockende, {Zeile(10, 0, "\r\n").size() - 1, 2, 333}}}},
        {"leereZeilen", {{"\n\r\n\r\r" + kurz + "\n\n", {}}}},
        {"zeileLaengerAlsStueck", {{kurz + langeZeile + kurz, {}}}},
        {"zeileLaengerAlsBlock", {{kurz + gestreamt + kurz + gestreamt, {}}}},
        {"anhaltenBeiZaehlern", {{gemischt, {}}}, 300},
        {"anhaltenBeimEintrag", {{gemischt, {}}}, 12},
        {"mehrereLogs", {{kurz, {}}, {ohneUmbruch, {}}, {kurz + "\x1a" + kurz, {}}, {gemischt, {}}}},
        {"anhaltenImZweitenLog", {{kurz, {}}, {gemischt, {}}, {kurz, {}}}, 200},
        {"leererLog", {{"", {}}, {kurz, {}}}},
        {"datei", {{gemischt, {}, true}}},
        {"dateiMitCtrlZUndLangerZeile", {{kurz + gestreamt + gemischt + "\x1a" + kurz, {}, true}, {gemischt, {}, true}}},
        {"anhaltenInDatei", {{gemischt, {}, true}}, 700},
        {"alleGelistet", {{alleGelistet, {}}}},
        {"keinerGelistet", {{keinerGelistet, {}}, {keinerGelistet, {}}}},
        // at the 10000th line's counters: its entry comes first, or its size is counted
        {"anhaltenBeiZehntausendGelistet", {{alleGelistet, {}}}, 1 + 2 * 9999 + 1},
        {"anhaltenBeiZehntausend", {{keinerGelistet, {}}}, 2},
    };
    if (gzip) {
        faelle.push_back({"gzip", {{*gzip, {}}}});
        faelle.push_back({"gzipUndPlain", {{kurz, {}}, {*gzip, {1000}}}});
    }

    for (const Fall& fall : faelle) {
        const std::vector<std::string> einer = Aufrufe(fall, {1});
        for (const Verteilung verteilung : {Verteilung{2, 1}, Verteilung{4, 100}, Verteilung{3, 4000}, Verteilung{16}}) {
            SCOPED_TRACE(std::string(fall.name) + " mit " + std::to_string(verteilung.Faeden) + " Fäden, Stücke von " +
                         std::to_string(verteilung.Stueckgroesse) + " Byte");
            const std::vector<std::string> viele = Aufrufe(fall, verteilung);
            if (viele != einer) {
                std::size_t ab = 0;
                while (ab < einer.size() && ab < viele.size() && einer[ab] == viele[ab]) ++ab;
                ADD_FAILURE() << "erwartet:\n" << Ab(einer, ab) << "erhalten:\n" << Ab(viele, ab);
            }
        }
    }
}

}  // namespace
