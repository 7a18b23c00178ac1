#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "komprimieren.h"
#include "logleser.h"
#include "speicherquelle.h"
#include "testhilfen.h"
#include "zerlegen_orakel.h"

#ifndef _WIN32
#include <unistd.h>

#include <thread>
#endif

namespace {

std::vector<std::string> AlleZeilen(Logdatei& log) {
    std::vector<std::string> zeilen;
    while (!log.AmEnde()) zeilen.emplace_back(log.ZeileLesen()->Text());
    return zeilen;
}

std::vector<std::string> AlleZeilen(const std::filesystem::path& datei) {
    Logdatei log(datei);
    return AlleZeilen(log);
}

// The cut the run makes of one line: through the reader, as the run gets it.
struct Geschnitten {
    std::string adresse;
    std::int64_t groesse;
    std::string client;
};

// Each line as the reader hands it out: its text where it lay whole in the
// buffer, and the cut the run makes of it.
struct Gelesen {
    bool gestreamt;
    std::string text;
    Geschnitten schnitt;
};

std::vector<Gelesen> AllesGelesen(const std::filesystem::path& datei) {
    Logdatei log(datei);
    std::vector<Gelesen> zeilen;
    while (!log.AmEnde()) {
        const GepolsterteZeile zeile = *log.ZeileLesen();
        const Anfrage anfrage = ZeileZerlegen(zeile);
        zeilen.push_back({zeile.Gestreamt(), std::string(zeile.Text()),
                          {std::string(anfrage.Adresse), anfrage.Groesse, std::string(anfrage.Client)}});
    }
    return zeilen;
}

// The lines read against the lines written: the text from the first quote on
// (all of it without one) where a line lay whole, and always the cut that the
// literal rules make of the whole line.
void WieGeschrieben(const std::vector<Gelesen>& gelesen, const std::vector<std::string>& geschrieben) {
    ASSERT_EQ(gelesen.size(), geschrieben.size());
    for (std::size_t i = 0; i < gelesen.size(); ++i) {
        SCOPED_TRACE("Zeile " + std::to_string(i + 1));
        const std::string& zeile = geschrieben[i];
        const std::size_t quote = zeile.find('"');
        if (!gelesen[i].gestreamt) {
            ASSERT_EQ(gelesen[i].text, quote == std::string::npos ? zeile : zeile.substr(quote));
        }
        const Anfrage woertlich = ZeileZerlegenWoertlich(zeile);
        ASSERT_EQ(gelesen[i].schnitt.adresse, woertlich.Adresse);
        ASSERT_EQ(gelesen[i].schnitt.groesse, woertlich.Groesse);
        ASSERT_EQ(gelesen[i].schnitt.client, woertlich.Client);
    }
}

struct UmbruchFall {
    const char* name;
    std::string inhalt;
    std::vector<std::string> zeilen;
};

TEST(ZeileLesen, UmbruchArten) {
    const UmbruchFall faelle[] = {
        {"leereDatei", "", {}},
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"crAllein", "a\rb\r", {"a", "b"}},
        {"lfAllein", "a\nb\n", {"a", "b"}},
        {"gemischt", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"ohneSchlussumbruch", "a\r\nb", {"a", "b"}},
        {"zweiUmbruecheGebenLeereZeile", "a\r\n\r\nb", {"a", "", "b"}},
        {"lfCrSindZweiUmbrueche", "a\n\rb", {"a", "", "b"}},
        {"crCrLf", "a\r\r\nb", {"a", "", "b"}},
        {"nurUmbrueche", "\r\n\r\n\n", {"", "", ""}},
        {"ctrlZBeendetDatei", "a\r\nb\x1a" "c\r\nd\r\n", {"a", "b"}},
        {"ctrlZAmAnfang", "\x1a" "a\r\n", {}},
        {"ctrlZNachUmbruch", "a\r\n\x1a\r\n", {"a"}},
        {"nulBytesBleiben", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    };
    TempOrdner ordner;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        auto zeilen = AlleZeilen(ordner.Datei(fall.name, fall.inhalt));
        EXPECT_EQ(zeilen, fall.zeilen) << Zeilen(zeilen);
        // every seam between two blocks: a CR at one's end, its LF at the next one's start
        for (std::size_t stueck : {1, 2, 3}) {
            SCOPED_TRACE("Stuecke von " + std::to_string(stueck) + " Byte");
            Logdatei log(std::make_unique<Speicherquelle>(fall.inhalt, std::vector<std::size_t>{stueck}));
            zeilen = AlleZeilen(log);
            EXPECT_EQ(zeilen, fall.zeilen) << Zeilen(zeilen);
            EXPECT_EQ(log.Dateigroesse(), fall.inhalt.size());
            EXPECT_LE(log.GeleseneBytes(), fall.inhalt.size());
            if (fall.inhalt.find('\x1a') == std::string::npos) {
                EXPECT_EQ(log.GeleseneBytes(), fall.inhalt.size());
            }
        }
    }
}

// Lines that reach across a block end of the file, or are many blocks long,
// come out whole or cut as the literal rules cut them, and lose no neighbour.
TEST(ZeileLesen, LangeZeilenUeberBlockgrenzen) {
    const std::string kopf = "10.0.0.1 - - [15/Dec/2026:00:00:00 +0100] ";
    const std::string anfrage = "\"GET http://www.example.com/gross.iso HTTP/1.1\" 200 4700000000 \"-\"";
    std::string inhalt;
    std::vector<std::string> erwartet;
    // short lines up to just before the fourth block's end, then one that straddles it
    while (inhalt.size() < 4 * Blockgroesse - 40) {
        inhalt += kopf + anfrage + "\r\n";
        erwartet.push_back(kopf + anfrage);
    }
    inhalt += kopf + anfrage + "\r";  // the CR ends one block, the LF may start the next
    erwartet.push_back(kopf + anfrage);
    inhalt += "\n";
    // 3 MiB of junk before the quote, then the request
    erwartet.push_back(std::string(3 << 20, 'x') + anfrage + std::string(2000, 'y'));
    inhalt += erwartet.back() + "\n";
    // 3 MiB without any quote
    erwartet.push_back(std::string(3 << 20, 'z'));
    inhalt += erwartet.back() + "\r\n";
    inhalt += "letzte";
    erwartet.push_back("letzte");

    TempOrdner ordner;
    auto zeilen = AllesGelesen(ordner.Datei("lang.log", inhalt));
    WieGeschrieben(zeilen, erwartet);
    ASSERT_EQ(zeilen.size(), erwartet.size());
    EXPECT_TRUE(zeilen[zeilen.size() - 3].gestreamt);
    EXPECT_EQ(zeilen[zeilen.size() - 3].schnitt.groesse, 4700000000);
}

// Lines whose lengths sit around the reader's carry-over and block sizes and
// their sum, shifted against the block ends by short lines, each come out
// whole: no byte lost at a seam, none read twice.
TEST(ZeileLesen, ZeilenlaengenUmDieBlockgroessen) {
    std::vector<std::size_t> laengen;
    for (std::size_t basis : {Vorlauf, Blockgroesse, Vorlauf + Blockgroesse})
        for (std::size_t abstand : {basis - 1, basis, basis + 1, basis - 1001, basis + 999})
            laengen.insert(laengen.end(), {abstand, 1, 0, 37});
    // and many of a few kilobytes, so that most block ends cut one of them
    for (std::size_t i = 0; i < 600; ++i) laengen.push_back(1100 + i * 7919 % 3000);
    std::string inhalt;
    std::vector<std::string> erwartet;
    for (std::size_t i = 0; i < laengen.size(); ++i) {
        std::string zeile(laengen[i], ' ');
        for (std::size_t k = 0; k < zeile.size(); ++k) zeile[k] = static_cast<char>('a' + (i + k) % 26);
        // every other long line has its request near the end
        if (zeile.size() > 1100 && i % 2 == 0) zeile.replace(zeile.size() - 1100, 40, "\"GET /x HTTP/1.0\" 200 7 -         ");
        inhalt += zeile + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        erwartet.push_back(zeile);
    }
    TempOrdner ordner;
    WieGeschrieben(AllesGelesen(ordner.Datei("laengen.log", inhalt)), erwartet);
}

// A stop while a line never ends: the line begun is no line, and the file
// ends there.
TEST(ZeileLesen, ZwischendurchBeendetEndloseZeile) {
    TempOrdner ordner;
    auto datei = ordner.Datei("endlos.log", "\"GET /x HTTP/1.0\" 200 5 " + std::string(20 << 20, 'x'));
    Logdatei log(datei);
    int aufrufe = 0;
    log.SetzeZwischendurch([&] { return ++aufrufe < 2; });
    ASSERT_FALSE(log.AmEnde());
    EXPECT_FALSE(log.ZeileLesen().has_value());
    EXPECT_TRUE(log.ZeileVerworfen());
    EXPECT_TRUE(log.AmEnde());
    EXPECT_EQ(aufrufe, 2);
    EXPECT_LT(log.GeleseneBytes(), std::uint64_t{20} << 20);
}

struct FehlerFall {
    int code;
    const char* text;
};

TEST(EAFehler, TexteJeCode) {
    const FehlerFall faelle[] = {
        {2, "Datei nicht gefunden"},         {3, "Ungültiger Dateiname"},
        {4, "Zu viele geöffnete Dateien"},   {5, "Dateizugriff verweigert"},
        {100, "Versuch hinter dem Dateiende zu lesen"},
        {101, "Zu wenig Speicherplatz"},     {106, "Ungültige numerische Eingabe"},
        {32, "E/A-Fehler 32"},               {0, "E/A-Fehler 0"},
    };
    for (const auto& fall : faelle) EXPECT_EQ(EAFehlerText(fall.code), fall.text);
}

TEST(EAFehler, SystemcodesAufTabelle) {
    const FehlerFall faelle[] = {
        {ENOENT, "Datei nicht gefunden"},    {ENOTDIR, "Ungültiger Dateiname"},
        {EMFILE, "Zu viele geöffnete Dateien"}, {EACCES, "Dateizugriff verweigert"},
        {EISDIR, "Dateizugriff verweigert"}, {ENOSPC, "Zu wenig Speicherplatz"},
        {EIO, "E/A-Fehler 5"},               {ENXIO, "E/A-Fehler 6"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.code);
        EXPECT_STREQ(EAFehler::AusSystemfehler(fall.code).what(), fall.text);
    }
    EXPECT_STREQ(EAFehler::AusSystemfehler(ENOENT, true).what(), "Ungültiger Dateiname");
}

TEST(Logdatei, OeffnenScheitertMitText) {
    TempOrdner ordner;
    const struct {
        const char* name;
        std::filesystem::path pfad;
        const char* text;
    } faelle[] = {
        {"fehlt", ordner.Pfad() / "fehlt.log", "Datei nicht gefunden"},
        {"ordnerFehlt", ordner.Pfad() / "kein Ordner" / "x.log", "Ungültiger Dateiname"},
        {"leererPfad", "", "Ungültiger Dateiname"},
        {"ordnerAlsLog", ordner.Pfad(), "Dateizugriff verweigert"},
    };
    const int vorher = OffeneDateien();
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        try {
            Logdatei log(fall.pfad);
            ADD_FAILURE() << "geöffnet";
        } catch (const EAFehler& fehler) {
            EXPECT_STREQ(fehler.what(), fall.text);
        }
    }
    EXPECT_EQ(OffeneDateien(), vorher);
}

#ifndef _WIN32
// The lines of what the reader saw of a log, from their first quote on; where
// the log was cut short, without the unfinished line at the cut.
std::vector<std::string> ZeilenAbQuote(std::string_view gesehen, bool nurGanze) {
    std::vector<std::string> zeilen;
    while (!gesehen.empty()) {
        const std::size_t cr = gesehen.find('\r');
        if (cr == std::string_view::npos && nurGanze) break;
        const std::string_view zeile = gesehen.substr(0, cr);
        zeilen.emplace_back(zeile.substr(zeile.find('"')));
        gesehen.remove_prefix(cr == std::string_view::npos ? gesehen.size() : std::min(cr + 2, gesehen.size()));
    }
    return zeilen;
}

// A log emptied or cut short while it is read, as copytruncate rotation does
// it: every line read is one the file held, whole, up to the last line break
// before the cut; the unfinished line there is dropped, and the reader tells
// that the file is now shorter than what it read. A file that grew, or was
// cut behind all that is read of it, is no such case: its own last line
// counts without a break. The sizes are long, so a line cut inside them
// shows.
TEST(Logdatei, WaehrendDesLesensGekuerzt) {
    std::string inhalt;
    for (int i = 0; i < 60000; ++i)
        inhalt.append("10.0.0.1 - - [x] \"GET /").append(std::to_string(i)).append(" HTTP/1.1\" 200 9000000000123 -\r\n");
    ASSERT_GT(inhalt.size(), 4 * Blockgroesse);  // more than the first block and what is read ahead
    const std::string neueZeilen = "10.0.0.2 - - [y] \"GET /neu HTTP/1.1\" 200 1 -\r\n";
    const struct {
        const char* name;
        std::uintmax_t laenge;  // the file's length after the first line
        std::string dazu;       // written at its end then
        bool gekuerzt;
        bool begonnen = false;  // its last line is still being written: no line yet
    } faelle[] = {
        {"geleert", 0, "", true},
        {"geleertUndNeuBeschrieben", 0, neueZeilen + neueZeilen, true},
        {"vorDemGelesenenGekuerzt", 1000, "", true},
        {"unveraendert", inhalt.size(), "", false},
        {"gewachsen", inhalt.size(), neueZeilen, false},
        // (as a reader sees a line written across a page's end: up to there)
        {"gewachsenMitBegonnenerZeile", inhalt.size(), neueZeilen + "10.0.0.2 - - [y] \"GET /halb HTTP/1.1\" 200 1", false,
         true},
        {"hinterDemGelesenenGekuerzt", inhalt.size() - 10, "", false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TempOrdner ordner;
        const auto pfad = ordner.Datei("zugriff.log", inhalt);
        Logdatei log(pfad);
        std::vector<std::string> zeilen;
        ASSERT_FALSE(log.AmEnde());
        zeilen.emplace_back(log.ZeileLesen()->Text());
        std::filesystem::resize_file(pfad, fall.laenge);
        std::ofstream(pfad, std::ios::binary | std::ios::app) << fall.dazu;
        while (!log.AmEnde()) {
            const std::optional<GepolsterteZeile> zeile = log.ZeileLesen();
            if (!zeile) break;
            zeilen.emplace_back(zeile->Text());
        }
        EXPECT_TRUE(log.AmEnde());
        EXPECT_EQ(log.Gekuerzt(), fall.gekuerzt);
        log.Schliessen();
        EXPECT_EQ(log.Gekuerzt(), fall.gekuerzt);
        // what the reader saw: the file as it was up to the cut, or as it is now
        const std::string gesehen = fall.gekuerzt ? inhalt.substr(0, log.GeleseneBytes())
                                                  : inhalt.substr(0, fall.laenge) + fall.dazu;
        const std::vector<std::string> erwartet =
            ZeilenAbQuote(fall.begonnen ? gesehen.substr(0, gesehen.find_last_of("\r\n") + 1) : gesehen, fall.gekuerzt);
        if (fall.gekuerzt) {
            EXPECT_LT(erwartet.size(), 60000u);
        }
        // A read racing the cut may get the cut pages' bytes as zeros: such a
        // stretch holds no line break and is dropped with the begun line, so
        // a cut log may give fewer lines, but never one it did not hold.
        if (fall.gekuerzt)
            EXPECT_LE(zeilen.size(), erwartet.size());
        else
            EXPECT_EQ(zeilen.size(), erwartet.size());
        const auto [gelesen, soll] = std::mismatch(zeilen.begin(), zeilen.end(), erwartet.begin(), erwartet.end());
        if (gelesen != zeilen.end() || (soll != erwartet.end() && !fall.gekuerzt))
            ADD_FAILURE() << "Zeile " << (gelesen - zeilen.begin()) << ": "
                          << (gelesen != zeilen.end() ? *gelesen : "(keine)") << " statt "
                          << (soll != erwartet.end() ? *soll : "(keine)");
        EXPECT_EQ(log.ZeileVerworfen(), fall.gekuerzt && (zeilen.size() < erwartet.size() ||
                                                           (!gesehen.ends_with('\n') && !gesehen.ends_with('\r'))));
    }
}
#endif

// Pieces held while the file reads on keep their bytes: the reader's later
// blocks go elsewhere, however many pieces are held at once.
TEST(Logdatei, FestgehalteneStueckeBleibenUnveraendert) {
    std::string inhalt;
    for (int i = 0; inhalt.size() < 3 * Blockgroesse + 1000; ++i)
        inhalt += "10.0.0." + std::to_string(i % 250) + " - - [x] \"GET http://s/" + std::to_string(i) +
                  " HTTP/1.1\" 200 " + std::to_string(i * 7) + " -\n";
    struct Fall {
        const char* name;
        std::string datei;
    };
    std::vector<Fall> faelle = {{"plain", inhalt}};
    if (const std::optional<std::string> gzip = Komprimiert(Kompression::Gzip, inhalt)) faelle.push_back({"gzip", *gzip});
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TempOrdner ordner;
        Logdatei log(ordner.Datei("zugriff.log", fall.datei));
        std::vector<std::pair<std::string_view, std::shared_ptr<const void>>> stuecke;
        while (!log.AmEnde()) {
            const std::string_view stueck = log.StueckLesen(Blockgroesse / 3);
            ASSERT_FALSE(stueck.empty());
            stuecke.emplace_back(stueck, log.StueckFesthalten());
        }
        const auto gehalten = std::count_if(stuecke.begin(), stuecke.end(), [](const auto& s) { return s.second != nullptr; });
        EXPECT_GE(gehalten, 9);  // all but those at the end, whose bytes come as a copy
        std::string gelesen;
        for (const auto& [stueck, halter] : stuecke) gelesen += stueck;
        EXPECT_TRUE(gelesen == inhalt) << "die gehaltenen Stücke wurden überschrieben";
        stuecke.clear();
        log.Schliessen();
    }
}

TEST(Logdatei, UmlauteUndLeerzeichenImPfad) {
    TempOrdner ordner;
    std::filesystem::create_directories(ordner.Pfad() / "Größe Ü");
    std::ofstream(ordner.Pfad() / "Größe Ü" / "Prüfung 1.log", std::ios::binary) << "a\r\n";
    EXPECT_EQ(AlleZeilen(ordner.Pfad() / "Größe Ü" / "Prüfung 1.log"), std::vector<std::string>{"a"});
}

}  // namespace

namespace {

// The run's cut of the reader's lines must give what the literal cut gives
// of the whole line, on lines of every shape and length around its 64-byte
// steps, whatever the bytes behind a line.
TEST(ZeileZerlegen, GepolstertGleichWoertlich) {
    std::mt19937 zufall(11);
    const char alphabet[] = {' ', ' ', ' ', '"', '"', '?', '1', '2', '0', 'x', '$', '-', 'a', '/'};
    for (int runde = 0; runde < 30; ++runde) {
        std::vector<std::string> zeilen(10000);
        std::string inhalt;
        for (std::size_t i = 0; i < zeilen.size(); ++i) {
            zeilen[i].resize(zufall() % (i % 10 == 0 ? 1300 : 200));
            for (char& c : zeilen[i]) c = alphabet[zufall() % sizeof alphabet];
            inhalt += zeilen[i] + '\n';
        }
        inhalt.pop_back();  // the last line ends at the source's end, the padding behind it
        Logdatei log(std::make_unique<Speicherquelle>(inhalt, std::vector<std::size_t>{zufall() % 5000 + 1},
                                                      Speicherart{.polster = alphabet[runde % sizeof alphabet]}));
        for (const std::string& zeile : zeilen) {
            ASSERT_FALSE(log.AmEnde());
            const GepolsterteZeile gelesen = *log.ZeileLesen();
            const Anfrage schnell = ZeileZerlegen(gelesen);
            const Anfrage woertlich = ZeileZerlegenWoertlich(zeile);
            ASSERT_EQ(schnell.Adresse, woertlich.Adresse) << zeile;
            ASSERT_EQ(schnell.Groesse, woertlich.Groesse) << zeile;
            ASSERT_EQ(schnell.Client, woertlich.Client) << zeile;
            if (!schnell.Adresse.empty()) {
                ASSERT_GE(schnell.Adresse.data(), gelesen.Text().data());
                ASSERT_LE(schnell.Adresse.data() + schnell.Adresse.size(), gelesen.Text().data() + gelesen.Text().size());
            }
        }
        EXPECT_TRUE(log.AmEnde());
    }
}

#ifndef _WIN32
// Standard input, redirected to a pipe: its lines, and a writer that stays
// silent is waited for in steps that a stop request ends.
TEST(Standardeingabe, RohrMitSchweigendemSchreiber) {
    const int gesichert = ::dup(STDIN_FILENO);
    int rohr[2];
    ASSERT_EQ(::pipe(rohr), 0);
    ASSERT_EQ(::dup2(rohr[0], STDIN_FILENO), STDIN_FILENO);
    ::close(rohr[0]);
    std::vector<std::string> zeilen;
    int aufrufe = 0;
    {
        Logdatei log(StandardeingabeOeffnen());
        log.SetzeZwischendurch([&] { return ++aufrufe < 3; });
        const std::string text = "a \"GET /x HTTP/1.0\" 200 5 -\r\nb\r\n";
        ASSERT_EQ(::write(rohr[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        zeilen = AlleZeilen(log);  // then nothing comes, the writer keeps its end open
        EXPECT_EQ(log.GeleseneBytes(), text.size());
        EXPECT_EQ(log.Dateigroesse(), 0u);
    }
    ::close(rohr[1]);
    ::dup2(gesichert, STDIN_FILENO);
    ::close(gesichert);
    EXPECT_EQ(zeilen, (std::vector<std::string>{"\"GET /x HTTP/1.0\" 200 5 -", "b"}));
    EXPECT_EQ(aufrufe, 3);
}
#endif

}  // namespace
