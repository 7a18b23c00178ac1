#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "feldschnitt.h"
#include "bytequelle.h"
#include "logleser.h"
#include "speicherquelle.h"
#include "stueckschnitt.h"
#include "zerlegen.h"
#include "zerlegen_orakel.h"

namespace {

// Holds copies because the views in an Anfrage point into storage that is gone once the helper
// returns.
struct Geschnitten {
    std::string adresse;
    std::int64_t groesse = 0;
    std::string client;
    // Only ImLauf works this out; elsewhere it stays true.
    bool adresseInDerZeile = true;
    bool erkannt = false;
};

// The line as the run cuts it: read from a source that holds just this line,
// with padding of the given byte behind it. A line that fits the reader's
// buffer is cut whole, a longer one while it streams past.
Geschnitten ImLauf(const std::string& zeile, char polster = '"') {
    // The padding is a mark the cut itself looks for. If the cut reads on past the end of the line
    // and uses what it finds, the address or the size comes out different.
    Logdatei log(std::make_unique<Speicherquelle>(zeile, std::vector<std::size_t>{}, Speicherart{.polster = polster}));
    // The default result fits the table's row for the empty line: no address and size 0.
    if (log.AmEnde()) return {};  // the empty line is no line
    const GepolsterteZeile gelesen = *log.ZeileLesen();
    const Anfrage anfrage = ZeileZerlegen(gelesen);
    const std::string_view text = gelesen.Text();
    // Both ends of the address must lie within the line's text, so an address that reaches into
    // the padding is caught even if its bytes look right. An empty address may point anywhere, and
    // a streamed line is not held in one piece, so both are exempt.
    const bool drin = anfrage.Adresse.empty() || gelesen.Gestreamt() ||
                      (anfrage.Adresse.data() >= text.data() &&
                       anfrage.Adresse.data() + anfrage.Adresse.size() <= text.data() + text.size());
    return {std::string(anfrage.Adresse), anfrage.Groesse, std::string(anfrage.Client), drin, anfrage.Erkannt};
}

// The line fed in pieces of the given lengths (the last one takes the rest),
// each in storage of its own that is spoilt once the piece is handed over, so
// a view kept into an earlier piece shows.
Geschnitten Gestueckelt(Feldschnitt& schnitt, const std::string& zeile, const std::vector<std::size_t>& laengen) {
    std::size_t pos = 0;
    std::string stueck;
    for (std::size_t laenge : laengen) {
        // Stops before a piece that would reach the end, so that Letztes is left with at least one
        // byte unless the line is empty. For 10 bytes in pieces of 4, Weiter gets 4 and 4 and
        // Letztes gets 2.
        if (pos + laenge >= zeile.size()) break;
        stueck.assign(zeile, pos, laenge);
        schnitt.Weiter(stueck);
        // Blanks are marks to the cut, so a view kept into this piece would change its content and
        // the comparison would fail.
        std::fill(stueck.begin(), stueck.end(), ' ');
        pos += laenge;
    }
    // Needs a name of its own: the result may point into it and is copied only in the return
    // statement.
    const std::string letztes = zeile.substr(pos);
    const Anfrage anfrage = schnitt.Letztes(letztes);
    return {std::string(anfrage.Adresse), anfrage.Groesse, std::string(anfrage.Client), true, anfrage.Erkannt};
}

// 16384 equal pieces are not enough for the longest lines at length 1; what is left then goes to
// Letztes in one large piece.
std::vector<std::size_t> Gleich(std::size_t laenge) { return std::vector<std::size_t>(1u << 14, laenge); }

struct Fall {
    const char* name;
    std::string zeile;
    std::string adresse;
    std::int64_t groesse;
    std::optional<std::string> client = std::nullopt;  // where the row is about it
};

std::string Anfragezeile(const std::string& adresse, const std::string& hinten = " 200 5 -") {
    return "10.0.0.1 - - [15/Dec/2026:00:00:00 +0100] \"GET " + adresse + " HTTP/1.1\"" + hinten;
}

// Squid's native log: time elapsed client result/status size method address ...
const std::string squid = "1765792800.123 87 10.0.0.1 TCP_MISS/200 4512 GET http://a.de/x - HIER_DIRECT/192.0.2.7 text/html";

// Replaces the first occurrence only. If the text is not there, replace throws, so a row that no
// longer fits its base line fails instead of testing the unchanged line.
std::string Ersetzt(std::string text, const std::string& alt, const std::string& neu) {
    return text.replace(text.find(alt), alt.size(), neu);
}

// "GET /" + pad + " HTTP/1.1\" 200 5 ": the space after the size is byte n
// after the quote
std::string SpaceNachSizeBei(std::size_t n) {
    // The fixed text around the padding takes 22 bytes: 5 for "GET /", 10 for the protocol with
    // its blank and quote, 7 for " 200 5 ". With n = 1000 the padding is 978 bytes and the blank
    // after the 5 is the 1000th byte.
    return "h \"GET /" + std::string(n - 22, 'a') + " HTTP/1.1\" 200 5 \"-\" \"Agent\"";
}

const std::vector<Fall>& Faelle() {
    static const std::vector<Fall> faelle = {
        {"combined", Anfragezeile("http://a.de/b.html", " 200 1234 \"-\" \"Mozilla/5.0 (X11)\""), "http://a.de/b.html", 1234, "10.0.0.1"},
        {"commonGroesseAmEnde", Anfragezeile("/b.html", " 200 1234"), "/b.html", 1234},
        {"groesseAmEndeOhneStatus", Anfragezeile("/b", " 1234"), "/b", 0},
        {"nurStatus", Anfragezeile("/b", " 200"), "/b", 0},
        {"nachStatusNurLeerzeichen", Anfragezeile("/b", " 200 "), "/b", 0},
        {"minusAmEnde", Anfragezeile("a.de:443", " 200 -"), "a.de:443", 0},
        {"minusVorLeerzeichen", Anfragezeile("a.de:443", " 200 - \"-\""), "a.de:443", 0},
        {"negativAmEndeGanzGelesen", Anfragezeile("/b", " 200 -42"), "/b", -42},
        {"negativVorLeerzeichenOhneVorzeichen", Anfragezeile("/b", " 200 -42 -"), "/b", 42},
        {"hexAmEnde", Anfragezeile("/b", " 200 0x10"), "/b", 16},
        {"plusVorzeichen", Anfragezeile("/", " 200 +5 -"), "/", 5},
        {"zwanzigZiffern", Anfragezeile("/", " 200 12345678901234567890 -"), "/", 1234567890123456789},
        // the size field is the second space alone, 128 bytes after the quote
        {"leeresGroessenfeldHinterDenMasken", Anfragezeile("/" + std::string(107, 'a'), " 200  345 -"),
         "/" + std::string(107, 'a'), 0},
        {"nullenVorXBleibenDezimal", Anfragezeile("/b", " 200 000x10 -"), "/b", 0},
        {"nullenVorHex", Anfragezeile("/b", " 200 0x" + std::string(3000, '0') + "1F -"), "/b", 31},
        {"vieleNullen", Anfragezeile("/b", " 200 " + std::string(3000, '0') + "42 -"), "/b", 42},
        {"vieleNullenAmEnde", Anfragezeile("/b", " 200 -" + std::string(3000, '0') + "42"), "/b", -42},
        {"endloseZiffern", Anfragezeile("/b", " 200 1" + std::string(3000, '9') + " -"), "/b", 1999999999999999999},
        {"groesseUeber32Bit", Anfragezeile("/x.iso", " 200 4700000000 -"), "/x.iso", 4700000000},
        {"abfrageAbgeschnitten", Anfragezeile("http://a.de/s?q=1"), "http://a.de/s", 5},
        {"fragezeichenNurImProtokoll", "h \"GET http://a.de/s HTTP/1.0?\" 200 5 -", "http://a.de/s", 5},
        {"adresseOhneLeerzeichenDahinter", "h \"GET /a?b", "", 0},
        {"quoteInDerAdresse", "h \"GET /a\"b HTTP/1.0\" 200 7 -", "/a\"b", 0},
        {"ohneMethode", "h \"/a\" 200 7 -", "200", 7},
        {"leer", "", "", 0},
        {"nurQuote", "\"", "", 0},
        {"ohneLeerzeichenNachQuote", "h \"GET\"/a\"200\"5", "", 0},
        {"ohneQuote", "10.0.0.1 - - [x] kaputte Zeile ohne Anfuehrungszeichen", "-", 0},
        // signed downloads: queries of many kilobytes
        {"signierteAdresse", Anfragezeile("https://dl.example.net/paket.tar.xz?X-Signatur=" + std::string(5000, 'Q'), " 200 734003200 \"-\" \"-\""),
         "https://dl.example.net/paket.tar.xz", 734003200},
        {"signiertGroesseAmEnde", Anfragezeile("https://dl.example.net/a?s=" + std::string(70000, 'Q'), " 200 734003200"),
         "https://dl.example.net/a", 734003200, "10.0.0.1"},
        {"adresse999", Anfragezeile("/" + std::string(998, 'a')), "/" + std::string(998, 'a'), 5},
        {"adresse1000", Anfragezeile("/" + std::string(999, 'a')), "/" + std::string(999, 'a'), 5},
        {"adresse1001", Anfragezeile("/" + std::string(1000, 'a')), "/" + std::string(999, 'a'), 5},
        {"adresseVieleKilobyte", Anfragezeile("/" + std::string(90000, 'a') + "?x"), "/" + std::string(999, 'a'), 5},
        {"groesseEndetBei999", SpaceNachSizeBei(999), "/" + std::string(977, 'a'), 5},
        {"groesseEndetBei1000", SpaceNachSizeBei(1000), "/" + std::string(978, 'a'), 5},
        {"groesseEndetBei1001", SpaceNachSizeBei(1001), "/" + std::string(979, 'a'), 5},
        // the client: the line's start up to its first space or quote
        {"clientNachLeerzeichen", " 10.0.0.1 - - [x] \"GET /a HTTP/1.1\" 200 5 -", "/a", 5, ""},
        {"clientNachQuote", "\"GET /a HTTP/1.1\" 200 5 -", "/a", 5, ""},
        {"clientVorQuoteOhneLeerzeichen", "10.0.0.1\"GET /a HTTP/1.1\" 200 5 -", "/a", 5, "10.0.0.1"},
        {"clientOhneLeerzeichenUndQuote", "10.0.0.1", "", 0, "10.0.0.1"},
        {"clientOhneQuote", "10.0.0.1 - - [x] GET /a", "-", 0, "10.0.0.1"},
        {"clientIpv6", "2001:db8::8a2e:370:7334 - - [x] \"GET /a HTTP/1.1\" 200 5 -", "/a", 5, "2001:db8::8a2e:370:7334"},
        {"client255", std::string(255, 'c') + " \"GET /a HTTP/1.1\" 200 5 -", "/a", 5, std::string(255, 'c')},
        {"client256", std::string(256, 'c') + " \"GET /a HTTP/1.1\" 200 5 -", "/a", 5, std::string(255, 'c')},
        {"clientLangBisZurQuote", std::string(300, 'c') + "\"GET /a HTTP/1.1\" 200 5 -", "/a", 5, std::string(255, 'c')},
        {"clientLangOhneQuote", std::string(300, 'c'), "", 0, std::string(255, 'c')},
        {"clientLangeZeile", std::string(300, 'c') + " \"GET /a?" + std::string(70000, 'q') + " HTTP/1.1\" 200 5 -", "/a", 5,
         std::string(255, 'c')},
        // Squid's native log
        {"squid", squid, "http://a.de/x", 4512, "10.0.0.1"},
        {"squidBreiteSpalten", "1765792800.123     87 10.0.0.1 TCP_MISS/200 4512 GET http://a.de/x.html - HIER_DIRECT/192.0.2.7 text/html",
         "http://a.de/x.html", 4512},
        {"squidAbfrage", Ersetzt(squid, "http://a.de/x", "http://a.de/s?q=1"), "http://a.de/s", 4512},
        {"squidFuehrendeLeerzeichen", "   " + squid, "http://a.de/x", 4512, "10.0.0.1"},
        {"squidIpv6", Ersetzt(squid, "10.0.0.1", "2001:db8::1"), "http://a.de/x", 4512, "2001:db8::1"},
        {"squidNegativeDauer", "1765792800.123 -1 10.0.0.1 NONE_NONE/400 0 NONE error:invalid-request - HIER_NONE/- -",
         "error:invalid-request", 0},
        {"squidKleinbuchstaben", Ersetzt(squid, "TCP_MISS", "tcp_miss"), "http://a.de/x", 4512},
        {"squidGenauSiebenFelder", "1765792800.123 5 10.0.0.1 TCP_HIT/200 77 GET http://a.de/x", "http://a.de/x", 77},
        {"squidGroesseUeber32Bit", Ersetzt(squid, "4512", "4700000000"), "http://a.de/x", 4700000000},
        {"squidLangeAdresse", Ersetzt(squid, "http://a.de/x", "/" + std::string(1500, 'b') + "?" + std::string(3000, 'c')),
         "/" + std::string(999, 'b'), 4512},
        {"squidLangerVorspann", Ersetzt(squid, "10.0.0.1", std::string(80000, 'k')), "http://a.de/x", 4512, std::string(255, 'k')},
        // near misses: cut in steps from the first byte, which takes the
        // elapsed time as the address and the client as the size
        {"squidSechsFelder", "1765792800.123 87 10.0.0.1 TCP_MISS/200 4512 GET", "87", 10, "1765792800.123"},
        {"squidZeitOhneBruch", Ersetzt(squid, "1765792800.123", "1765792800"), "87", 10},
        {"squidZeitOhneNachkomma", Ersetzt(squid, "1765792800.123", "1765792800."), "87", 10},
        {"squidZeitOhneVorkomma", Ersetzt(squid, "1765792800.123", ".123"), "87", 10},
        {"squidZeitZweiPunkte", Ersetzt(squid, "1765792800.123", "1765792800.1.2"), "87", 10},
        {"squidDauerMitBuchstabe", Ersetzt(squid, " 87 ", " 8a "), "8a", 10},
        {"squidDauerNurMinus", Ersetzt(squid, " 87 ", " - "), "-", 10},
        {"squidDauerMinusHinten", Ersetzt(squid, " 87 ", " 87- "), "87-", 10},
        {"squidErgebnisOhneStrich", Ersetzt(squid, "TCP_MISS/200", "TCP_MISS"), "87", 10},
        {"squidErgebnisMitBindestrich", Ersetzt(squid, "TCP_MISS/200", "TCP-MISS/200"), "87", 10},
        {"squidErgebnisOhneArt", Ersetzt(squid, "TCP_MISS/200", "/200"), "87", 10},
        {"squidErgebnisBuchstabeImStatus", Ersetzt(squid, "TCP_MISS/200", "TCP_MISS/2A/0"), "87", 10},
        {"squidErgebnisOhneStatus", Ersetzt(squid, "TCP_MISS/200", "TCP_MISS/"), "87", 10},
        {"squidGroesseMitEinheit", Ersetzt(squid, "4512", "4512k"), "87", 10},
        {"squidQuoteGanzHinten", squid + " \"x\"", "", 0},
        {"squidMitTabulatoren", "1765792800.123\t87\t10.0.0.1\tTCP_MISS/200\t4512\tGET\thttp://a.de/x", "", 0},
    };
    return faelle;
}

// Every row against the literal rules, the run's cut and the cut fed in
// pieces of several sizes; the client as the literal rules take it, and as
// the row says where it says.
TEST(Feldschnitt, RegelnAnIhrenGrenzen) {
    Feldschnitt schnitt;  // one for all rows: each line starts afresh
    for (const Fall& fall : Faelle()) {
        SCOPED_TRACE(fall.name);
        // The literal rules are held to the row first. If they fail here, the table and the rules
        // disagree, whatever the two faster ways do.
        Anfrage woertlich = ZeileZerlegenWoertlich(fall.zeile);
        EXPECT_EQ(woertlich.Adresse, fall.adresse);
        EXPECT_EQ(woertlich.Groesse, fall.groesse);
        if (fall.client) {
            EXPECT_EQ(woertlich.Client, *fall.client);
        }

        Geschnitten imLauf = ImLauf(fall.zeile);
        EXPECT_EQ(imLauf.adresse, fall.adresse);
        EXPECT_EQ(imLauf.groesse, fall.groesse);
        EXPECT_EQ(imLauf.client, woertlich.Client);
        EXPECT_EQ(imLauf.erkannt, woertlich.Erkannt);

        // Length 1 splits between any two bytes and 2 and 3 shift the seams; 999 and 1000 put one
        // next to the limit of the address. 65536 passes most rows whole, straight to Letztes.
        for (std::size_t laenge : {1, 2, 3, 16, 999, 1000, 4096, 65536}) {
            SCOPED_TRACE(laenge);
            Geschnitten stuecke = Gestueckelt(schnitt, fall.zeile, Gleich(laenge));
            EXPECT_EQ(stuecke.adresse, fall.adresse);
            EXPECT_EQ(stuecke.groesse, fall.groesse);
            EXPECT_EQ(stuecke.client, woertlich.Client);
            EXPECT_EQ(stuecke.erkannt, woertlich.Erkannt);
        }
    }
}

// Random lines of the marks the cut reacts to, around the lengths where it
// changes its way (the masks' 64 and 128 bytes, the address's 1000): bytes
// for even i, words for odd i.
std::string Zufallszeile(std::mt19937& zufall, int i) {
    static const char zeichen[] = {' ', ' ', ' ', '"', '"', '?', '1', '2', '0', '0', 'x', '$', '-', 'a', '/', '.', '_', 'T'};
    static const std::vector<std::string> woerter = {
        "GET", "\"GET", "/a?b", "HTTP/1.1\"", "200", "-", "-1", "0", "00x5", "0x1F", "42", "\"", "?", "\"-\"",
        "1765792800.123", "1765792800.", "87", "10.0.0.1", "TCP_MISS/200", "TCP_MISS/", "http://a.de/x?s=1",
        std::string(70, '0') + "7", std::string(990, 'a'), std::string(1010, 'q'), "-" + std::string(40, '0') + "9",
        std::string(254, 'c'), std::string(300, 'c') + "\"", "12345678", "123456789", "99999999",
    };
    std::string zeile;
    if (i % 2 == 0) {
        std::size_t laenge = zufall() % (i % 20 == 0 ? 2600 : 200);
        for (std::size_t k = 0; k < laenge; ++k) zeile.push_back(zeichen[zufall() % sizeof zeichen]);
    } else {
        zeile.append(zufall() % 4 == 0 ? zufall() % 3 : 0, ' ');
        for (std::size_t n = 3 + zufall() % 10; n > 0; --n) {
            zeile += woerter[zufall() % woerter.size()];
            zeile.append(zufall() % 8 == 0 ? 2 : 1, ' ');
        }
        if (zufall() % 2 == 0) zeile.pop_back();
    }
    return zeile;
}

// Those lines whole and in random pieces, against the literal rules.
TEST(Feldschnitt, WieDieWoertlichenRegeln) {
    std::mt19937 zufall(7);
    Feldschnitt schnitt;
    for (int i = 0; i < 60000; ++i) {
        const std::string zeile = Zufallszeile(zufall, i);
        Anfrage woertlich = ZeileZerlegenWoertlich(zeile);

        Geschnitten imLauf = ImLauf(zeile, "\" ?"[i % 3]);
        ASSERT_EQ(imLauf.adresse, woertlich.Adresse) << zeile;
        ASSERT_EQ(imLauf.groesse, woertlich.Groesse) << zeile;
        ASSERT_EQ(imLauf.client, woertlich.Client) << zeile;
        ASSERT_TRUE(imLauf.adresseInDerZeile) << zeile;
        ASSERT_EQ(imLauf.erkannt, woertlich.Erkannt) << zeile;

        std::vector<std::size_t> laengen;
        for (std::size_t summe = 0; summe < zeile.size();) laengen.push_back(1 + zufall() % (i % 3 == 0 ? 4 : 300)), summe += laengen.back();
        Geschnitten stuecke = Gestueckelt(schnitt, zeile, laengen);
        ASSERT_EQ(stuecke.adresse, woertlich.Adresse) << zeile;
        ASSERT_EQ(stuecke.groesse, woertlich.Groesse) << zeile;
        ASSERT_EQ(stuecke.client, woertlich.Client) << zeile;
        ASSERT_EQ(stuecke.erkannt, woertlich.Erkannt) << zeile;
    }
}

// A piece's lines as the rules read: breaks are CR LF, CR and LF; a Ctrl-Z
// ends the file; what follows the last break is a line if it holds a byte.
std::vector<std::string> ZeilenWoertlich(const std::string& text) {
    std::vector<std::string> zeilen;
    std::string zeile;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '\x1a'; ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            zeile += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        zeilen.push_back(zeile);
        zeile.clear();
    }
    if (!zeile.empty()) zeilen.push_back(zeile);
    return zeilen;
}

// A line of the usual shape, its size of one to nine digits, now and then
// its method or address long, or one of those lines instead.
std::string UeblicheZeile(std::mt19937& zufall, int i) {
    if (zufall() % 8 == 0) return Zufallszeile(zufall, i);
    static const std::vector<std::string> methoden = {"GET", "POST", "CONNECT", "G"};
    static const std::vector<std::string> adressen = {"http://a.de/", "http://www.example.com/downloads/x?q=1",
                                                      "http://a.de/" + std::string(70, 'p'), "a.de:443"};
    return "10.0.0." + std::to_string(zufall() % 256) + " - - [15/Dec/2026:00:00:00 +0100] \"" +
           methoden[zufall() % methoden.size()] + " " + adressen[zufall() % adressen.size()] + " HTTP/1.1\" 200 " +
           std::to_string(zufall() % static_cast<std::uint64_t>(std::pow(10, 1 + zufall() % 9))) + (zufall() % 2 == 0 ? " \"-\" \"-\"" : "");
}

// Pieces of those lines, or of mostly usual ones, broken by LF, CR LF and
// CR alone, the last line now and then without a break or ended early by a
// Ctrl-Z, cut at once in both ways, the lines left to ZeileZerlegen cut by
// it, against the literal rules line by line. Every line above the limit
// must be among those left, in order, as they make the run's entries; the
// others' clients come from the marks. Marks lie in the padding behind the
// piece.
TEST(Stueckschnitt, WieDieWoertlichenRegeln) {
    std::mt19937 zufall(5);
    Stueckschnitt schnelle(Stueckschnitt::Weg::Schnellster), allgemeine(Stueckschnitt::Weg::Allgemein);
    int zeilennummer = 0;
    for (int runde = 0; runde < 3000; ++runde) {
        std::string stueck;
        const int anzahl = static_cast<int>(zufall() % (runde % 10 == 0 ? 200 : 12));
        for (int k = 0; k < anzahl; ++k) {
            stueck += runde % 3 == 1 ? UeblicheZeile(zufall, zeilennummer++) : Zufallszeile(zufall, zeilennummer++);
            if (zufall() % 60 == 0) stueck += "\x1a";
            if (k + 1 < anzahl || zufall() % 2 == 0) stueck += std::vector<std::string>{"\n", "\r\n", "\r"}[zufall() % 3];
        }
        const std::string speicher = stueck + std::string(ZeilenPolster, "\" \r\n"[runde % 4]);
        const std::string_view text(speicher.data(), stueck.size());
        const std::vector<std::string> soll = ZeilenWoertlich(stueck);
        // of the usual lines, most below the limit
        const std::int64_t grenze = runde % 3 == 1 ? 50000000 : 40;

        for (Stueckschnitt* schnitt : {&schnelle, &allgemeine}) {
            SCOPED_TRACE(testing::PrintToString(stueck) + (schnitt == &schnelle ? " schnell" : " allgemein"));
            std::vector<std::int64_t> groessen;
            std::vector<std::uint8_t> erkannt;
            const Stueckschnitt::Summen summen = schnitt->Schneiden(text, grenze, groessen, erkannt);
            EXPECT_EQ(summen.CtrlZ, stueck.find('\x1a') != std::string::npos);
            std::vector<bool> sonder(groessen.size());
            for (const Stueckschnitt::Sonderzeile& zeile : schnitt->Sonderzeilen()) {
                ASSERT_LT(zeile.Nummer, groessen.size());
                ASSERT_TRUE(&zeile == schnitt->Sonderzeilen().data() || zeile.Nummer > (&zeile - 1)->Nummer);
                const Anfrage anfrage = ZeileZerlegen(Stueckschnitt::Zeile(text, zeile));
                groessen[zeile.Nummer] = anfrage.Groesse;
                erkannt[zeile.Nummer] = anfrage.Erkannt ? 1 : 0;
                sonder[zeile.Nummer] = true;
            }
            ASSERT_EQ(groessen.size(), soll.size());
            std::int64_t summe = 0, ohneAnfrage = 0;
            for (std::size_t k = 0; k < soll.size(); ++k) {
                const Anfrage woertlich = ZeileZerlegenWoertlich(soll[k]);
                ASSERT_EQ(groessen[k], woertlich.Groesse) << soll[k];
                ASSERT_EQ(erkannt[k] != 0, woertlich.Erkannt) << soll[k];
                if (woertlich.Groesse > grenze) {
                    ASSERT_TRUE(sonder[k]) << soll[k];
                }
                if (!sonder[k]) summe += woertlich.Groesse, ohneAnfrage += woertlich.Erkannt ? 0 : 1;
            }
            EXPECT_EQ(summen.Summe, summe);
            EXPECT_EQ(summen.OhneAnfrage, ohneAnfrage);

            // each line's client, for a run per client
            for (std::size_t k = 0; k < soll.size(); ++k) {
                if (!sonder[k]) {
                    ASSERT_EQ(schnitt->Client(text, static_cast<std::uint32_t>(k)), ZeileZerlegenWoertlich(soll[k]).Client)
                        << soll[k];
                }
            }
        }
    }
}

}  // namespace
