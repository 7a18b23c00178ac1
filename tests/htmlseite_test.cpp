// The HTML page as written: escaping of every outside byte, German number
// forms, what each part holds, and its size for any input.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <sstream>

#include "anzeigetexte.h"
#include "htmlhilfen.h"
#include "htmlseite.h"
#include "zahltext.h"

namespace {

using namespace std::chrono;

// Pages are rendered into strings and searched for exact fragments, most of them within one
// section. Test data is either the office data set, often changed for a single case, or built on
// the spot for extremes such as an empty run, invalid UTF-8 and oversized input. Teil cuts a
// section out, OhneTags reduces it to its text where markup does not matter, and HtmlElemente
// reads the tags where it does. Escaping, short sizes and dates are checked directly through
// tables or single calls before the page tests rely on them.
std::string Seite(const Seitendaten& daten) {
    std::ostringstream aus;
    HtmlSeiteSchreiben(aus, daten);
    return aus.str();
}

// The target starts with seven bytes of its own, which are cut off again afterwards. This shows
// that HtmlMaskieren appends to what is there and does not count it towards the limit.
std::string Maskiert(std::string_view bytes, std::size_t hoechstens = std::string::npos) {
    std::string aus = "vorher:";
    HtmlMaskieren(aus, bytes, hoechstens);
    return aus.substr(7);
}

// The part of a page from the first mark on to the next end mark.
std::string_view Teil(std::string_view seite, std::string_view anfang, std::string_view ende) {
    const std::size_t von = seite.find(anfang);
    if (von == std::string_view::npos) return {};
    // The start mark is included, the end mark is not. Without an end mark the length becomes huge
    // and substr gives the rest of the page. The result points into seite: for a page made in the
    // same expression it must be used or copied before that expression ends.
    return seite.substr(von, seite.find(ende, von) - von);
}

// Nothing is put where a tag was, so a label and its value run together, as in
// "Zeitraum14.12.2026". Character references such as &lt; stay as they are.
std::string OhneTags(std::string_view html) {
    std::string text;
    bool imTag = false;
    for (char c : html) {
        // The order of the three steps drops both brackets: < switches the copying off before its
        // turn, > switches it on again only after its turn.
        if (c == '<') imTag = true;
        if (!imTag) text.push_back(c);
        if (c == '>') imTag = false;
    }
    return text;
}

// Markup characters become references, control bytes their visible pictures, and each byte that is
// not part of valid UTF-8 one U+FFFD. A text with a NUL needs its length given, and a literal is
// split where a hex escape would swallow the letter behind it.
TEST(HtmlMaskieren, JedesAeussereByte) {
    struct Fall {
        const char* name;
        std::string_view bytes;
        // Limit in bytes of the escaped text, including the closing "…" of three bytes. "a&b"
        // becomes "a&amp;b" with 7 bytes and exceeds 6; the mark leaves 3, "&amp;" does not fit
        // into the rest, and "a…" remains. With a limit below 3 the mark still stands alone.
        std::size_t hoechstens;
        std::string_view erwartet;
    };
    constexpr auto alles = std::string::npos;
    const Fall faelle[] = {
        {"leer", "", alles, ""},
        {"einfach", "http://example.org/a.iso", alles, "http://example.org/a.iso"},
        {"die fuenf Zeichen", "&<>\"'", alles, "&amp;&lt;&gt;&quot;&#39;"},
        {"Element", "<img src=x onerror=alert(1)>", alles, "&lt;img src=x onerror=alert(1)&gt;"},
        {"Steuerbytes als Bilder", std::string_view("\x1b[2J\t\r\n\0", 8), alles, "␛[2J␉␍␊␀"},
        {"DEL", "a\x7f", alles, "a␡"},
        {"Umlaute bleiben", "größe€😀", alles, "größe€😀"},
        {"Latin-1 je Byte ersetzt", "gr\xF6\xDF" "e", alles, "gr\uFFFD\uFFFDe"},
        {"ueberlange Form", "\xC0\xAF", alles, "\uFFFD\uFFFD"},
        {"ueberlang in drei Byte", "\xE0\x80\xAF", alles, "\uFFFD\uFFFD\uFFFD"},
        {"Ersatzzeichen der UTF-16-Paare", "\xED\xA0\x80", alles, "\uFFFD\uFFFD\uFFFD"},
        {"ueber U+10FFFF", "\xF4\x90\x80\x80", alles, "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"abgeschnittene Folge am Ende", "a\xE2\x82", alles, "a\uFFFD\uFFFD"},
        {"Folgebyte allein", "\x80" "a", alles, "\uFFFDa"},
        {"passt genau", "abcde", 5, "abcde"},
        {"ein Byte zu lang", "abcdef", 5, "ab…"},
        {"keine halbe Referenz", "a&b", 6, "a…"},
        {"kein halbes Zeichen", "üüü", 5, "ü…"},
        {"Grenze unter dem Schlusszeichen", "abcdef", 2, "…"},
    };
    for (const Fall& fall : faelle) {
        // Names the row in a failure message, as the loop goes on after one.
        SCOPED_TRACE(fall.name);
        EXPECT_EQ(Maskiert(fall.bytes, fall.hoechstens), fall.erwartet);
    }
}

TEST(Zahlformen, KurzeGroessenDerAchse) {
    // Units go in steps of 1000, with one decimal after a comma below ten units and none from
    // there on: 12.4 GB is "12 GB". A zero decimal is dropped. Rounding can carry into the next
    // unit, so 999.999 is "1 MB" and not "1000 kB". The largest int64 needs the unit EB.
    const std::pair<std::int64_t, std::string_view> faelle[] = {
        {0, "0"},
        {999, "999 B"},
        {1'000, "1 kB"},
        {1'500, "1,5 kB"},
        {250'000'000, "250 MB"},
        {999'999, "1 MB"},
        {1'050'000, "1,1 MB"},
        {1'500'000'000, "1,5 GB"},
        {2'000'000'000, "2 GB"},
        {12'400'000'000, "12 GB"},
        {std::numeric_limits<std::int64_t>::max(), "9,2 EB"},
    };
    for (const auto& [bytes, text] : faelle) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(KurzeGroesse(bytes), text);
    }
}

TEST(Zahlformen, TageUndZeiten) {
    const local_seconds zeit = local_days{2026y / December / 4} + hours(8) + minutes(3) + seconds(12);
    EXPECT_EQ(TagText(zeit), "04.12.");
    EXPECT_EQ(ZeitText(zeit), "04.12.2026, 08:03:12");
    // One second before the epoch is a negative count. The day has to be rounded down; rounding
    // towards zero would give 1 January 1970 with a negative time.
    EXPECT_EQ(ZeitText(local_days{1970y / January / 1} - seconds(1)), "31.12.1969, 23:59:59");
    // The last second of a leap day, which must not slip into March.
    EXPECT_EQ(ZeitText(local_days{2024y / February / 29} + hours(23) + minutes(59) + seconds(59)), "29.02.2024, 23:59:59");
}

// Every test gets its own data set, so it may change daten freely.
class HtmlSeite : public ::testing::Test {
protected:
    Seitendaten daten = Beispieldaten();
};

TEST_F(HtmlSeite, KopfNenntLogsZeitraumGrenzeUndZeitpunkt) {
    const std::string seite = Seite(daten);
    // Tags are removed first, so the expected texts do not depend on the markup between a label
    // and its value.
    const std::string kopf = OhneTags(Teil(seite, "<header>", "</header>"));
    for (std::string_view erwartet :
         {"/var/log/netzkamm/access.log (412.337.104 Byte)", "/var/log/netzkamm/access.log.2.gz (41.907.331 Byte)",
          "zusammen 852.357.311 Byte", "Zeitraum14.12.2026, 00:00:07 bis 15.12.2026, 23:59:51",
          "Dateigrenzgröße1.000.000 Byte", "Erstellt16.12.2026, 08:15:02"})
        EXPECT_NE(kopf.find(erwartet), std::string::npos) << erwartet << "\nim Kopf:\n" << kopf;
    // The window title names the first log alone.
    EXPECT_NE(seite.find("<title>Netzkamm Bericht – /var/log/netzkamm/access.log</title>"), std::string::npos);

    // A log without a size is shown as a data stream, and empty times are replaced by a sentence
    // of their own instead of an empty range.
    daten.Logs = {{"-", std::nullopt}};
    daten.ZeitVon = daten.ZeitBis = "";
    const std::string ohne = OhneTags(Teil(Seite(daten), "<header>", "</header>"));
    EXPECT_NE(ohne.find("Logdatei- (Datenstrom)"), std::string::npos) << ohne;
    EXPECT_NE(ohne.find("Zeitraumkeine Zeitangaben"), std::string::npos) << ohne;
}

TEST_F(HtmlSeite, KennzahlenAlsSatzDesFensters) {
    const std::array<std::string, 3> texte = KennzahlTexte(daten.Kennzahlen);
    // Compared as a whole, so extra text or a missing space in the sentence fails too.
    const std::string satz = OhneTags(Teil(Seite(daten), "<p class=\"kennzahlen\"", "</p>") ) ;
    EXPECT_EQ(satz, texte[0] + " WWW-Anfragen, " + texte[1] + " Byte Gesamtdownload, " + texte[2] +
                        " über Dateigrenzgröße.");
    EXPECT_EQ(texte[0], "1.284.553");
    // The share has a decimal point, unlike the sizes on the axis, which have a comma.
    EXPECT_EQ(texte[2].find(','), std::string::npos) << "the share keeps the window's point: " << texte[2];
}

TEST_F(HtmlSeite, VerlaufJeStundeMitGelistetemAnteilJeBalken) {
    const std::string verlauf(Teil(Seite(daten), "<section id=\"verlauf\">", "</section>"));
    std::size_t mitGelistetem = 0;
    // Counts the hours that have listed bytes; the others must not get a "gelistet" bar.
    for (const Zeitabschnitt& abschnitt : daten.Verlauf) mitGelistetem += abschnitt.BytesGelistet > 0;
    // Two days of 24 hours.
    EXPECT_EQ(Vorkommen(verlauf, "<rect class=\"uebrige\""), 48u);
    EXPECT_EQ(Vorkommen(verlauf, "<rect class=\"gelistet\""), mitGelistetem);
    EXPECT_NE(verlauf.find("Datenverkehr je Stunde"), std::string::npos);
    EXPECT_NE(verlauf.find(">14.12.</text>"), std::string::npos);
    EXPECT_NE(verlauf.find(">15.12.</text>"), std::string::npos);
    EXPECT_NE(verlauf.find(">12:00</text>"), std::string::npos);
    // a bar's tool tip tells its hour and bytes to the byte
    const Zeitabschnitt& neun = daten.Verlauf[9];
    EXPECT_NE(verlauf.find("<title>14.12.2026, 09:00–10:00: " +
                           Tausenderpunkte(GanzzahlText(neun.BytesGelistet + neun.BytesUebrige)) + " Byte, davon " +
                           Tausenderpunkte(GanzzahlText(neun.BytesGelistet)) + " Byte über der Grenze</title>"),
              std::string::npos);
}

TEST_F(HtmlSeite, AchsenInDeutscherForm) {
    const local_seconds tag = local_days{2026y / December / 14};
    daten.VerlaufJe = Einteilung::Tag;
    daten.Verlauf.clear();
    // Ten days from 14 to 23 December, each with 0.4 GB listed and 1.0 GB of other traffic.
    for (int i = 0; i < 10; ++i) daten.Verlauf.push_back({tag + days(i), 400'000'000, 1'000'000'000});
    const std::string verlauf(Teil(Seite(daten), "<section id=\"verlauf\">", "</section>"));
    // 1.4 GB at most: ticks of 500 MB
    for (std::string_view marke : {">0</text>", ">500 MB</text>", ">1 GB</text>", ">1,5 GB</text>", ">14.12.</text>",
                                   ">23.12.</text>", "Datenverkehr je Tag"})
        EXPECT_NE(verlauf.find(marke), std::string::npos) << marke;
    EXPECT_EQ(Vorkommen(verlauf, "<rect class=\"gelistet\""), 10u);
}

TEST_F(HtmlSeite, VieleTageTeilenSichBalken) {
    const local_seconds tag = local_days{1990y / January / 1};
    daten.VerlaufJe = Einteilung::Tag;
    // The days are out of order on purpose of the case: day 3 comes after day 1000, so bars must
    // be placed by date and not by position. From day 0 to day 1000 there are 1001 days, which
    // make 334 bars of three days; two days each would make 501.
    daten.Verlauf = {{tag, 1, 1}, {tag + days(1000), 1, 1}, {tag + days(3), 5, 0}};
    daten.Verlauf.push_back({tag + days(500), 1, 1});
    const std::string verlauf(Teil(Seite(daten), "<section id=\"verlauf\">", "</section>"));
    EXPECT_NE(verlauf.find("ein Balken je 3 Tage"), std::string::npos);
    // the first bar gathers days 0 to 2; day 3 lies in the second one
    EXPECT_NE(verlauf.find("<title>01.01.1990–03.01.1990: 2 Byte"), std::string::npos);
    // The total counts listed and other bytes, here 5 and 0; in the first bar it is 1 and 1.
    EXPECT_NE(verlauf.find("<title>04.01.1990–06.01.1990: 5 Byte"), std::string::npos);
    // Days 0, 3, 500 and 1000 fall into four different bars.
    EXPECT_EQ(Vorkommen(verlauf, "<rect class=\"gelistet\""), 4u);
}

TEST_F(HtmlSeite, ClientsDieZwanzigMitDenMeistenBytes) {
    // Has to stop the test, as the client at index 20 is read below.
    ASSERT_GT(daten.Clients.size(), 20u);
    const std::string clients(Teil(Seite(daten), "<section id=\"clients\">", "</section>"));
    EXPECT_EQ(Vorkommen(clients, "<tr>"), 21u);  // with the head
    const SeitenClient& erster = daten.Clients.front();
    // The first client has the most bytes and sets the scale, so its bar is full. The width is CSS
    // and keeps its decimal point.
    EXPECT_NE(clients.find("<td class=\"client\">" + erster.Client + "</td><td class=\"balkenfeld\"><div class=\"balken\" "
                           "style=\"width:100.0%\"></div></td><td class=\"zahl\">" +
                           Tausenderpunkte(GanzzahlText(erster.Downloads)) + "</td><td class=\"zahl\">" +
                           Tausenderpunkte(GanzzahlText(erster.BytesUeberGrenze)) + "</td>"),
              std::string::npos)
        << clients.substr(0, 2000);
    EXPECT_EQ(clients.find(">" + daten.Clients[20].Client + "<"), std::string::npos);
}

TEST_F(HtmlSeite, DieGroesstenFuenfhundertDownloads) {
    const std::string downloads(Teil(Seite(daten), "<section id=\"downloads\">", "</section>"));
    EXPECT_NE(downloads.find("Die 500 größten von 620 Downloads"), std::string::npos);
    EXPECT_EQ(Vorkommen(downloads, "<tr>"), 501u);
    const SeitenDownload& erster = daten.Downloads.front();
    // The share is of the whole traffic, not of the listed downloads. Going to long double before
    // multiplying by 100 avoids an overflow of int64.
    const std::string anteil = ProzentText(static_cast<long double>(erster.Groesse) * 100 /
                                           static_cast<long double>(daten.Kennzahlen.BytesGesamt));
    EXPECT_NE(downloads.find("<tr><td class=\"zahl nr\">1</td><td class=\"zahl\">" +
                             Tausenderpunkte(GanzzahlText(erster.Groesse)) + "</td><td class=\"zahl\">" + anteil +
                             "</td><td class=\"zahl\">" + erster.Zeit + "</td><td class=\"client\">" + erster.Client +
                             "</td>"),
              std::string::npos);
    EXPECT_NE(downloads.find("<td class=\"zahl nr\">500</td>"), std::string::npos);
    // Numbering starts at 1, so 500 is the last row although 620 downloads are known.
    EXPECT_EQ(downloads.find("<td class=\"zahl nr\">501</td>"), std::string::npos);
}

TEST_F(HtmlSeite, LangeAdresseInDerMitteGekuerztGanzImTitel) {
    // 32 bytes up to the slash behind the host, 900 times x and 10 bytes of file name, 942 in all.
    // The cell keeps the first 42 and the last 30, so host and file name both stay readable, and
    // the title holds the full address.
    const std::string lang = "https://objects.example-cdn.net/" + std::string(900, 'x') + "/setup.exe";
    daten.Downloads = {{5'000'000, "", "10.0.0.1", lang}};
    const std::string seite = Seite(daten);
    EXPECT_NE(seite.find("<td class=\"adresse\" title=\"" + lang + "\">https://objects.example-cdn.net/" +
                         std::string(10, 'x') + "…" + std::string(20, 'x') + "/setup.exe</td>"),
              std::string::npos);
    // a short one stands whole, without a title
    daten.Downloads = {{5'000'000, "", "10.0.0.1", "http://a/b.iso"}};
    EXPECT_NE(Seite(daten).find("<td class=\"adresse\">http://a/b.iso</td>"), std::string::npos);
}

TEST_F(HtmlSeite, LeererLauf) {
    // No logs, clients, downloads or traffic: every section has to say so in words, and the share
    // of a total of zero must come out as 0.00.
    Seitendaten leer;
    leer.Grenze = 1'000'000;
    const std::string seite = Seite(leer);
    for (std::string_view text : {"Keine Zeilen mit Zeitangabe.", "Kein Client hat Downloads über der Dateigrenzgröße.",
                                  "Keine Downloads über der Dateigrenzgröße.", "0 WWW-Anfragen",
                                  "0.00 % über Dateigrenzgröße."})
        EXPECT_NE(OhneTags(seite).find(text), std::string::npos) << text;
    // The page is written to its end even when there is nothing to show.
    EXPECT_TRUE(seite.ends_with("</body>\n</html>\n"));
}

TEST(HtmlSeiteFeindlich, AeussereBytesBleibenTextInJedemTeil) {
    const std::string seite = Seite(FeindlicheDaten());
    for (const HtmlElement& element : HtmlElemente(seite)) {
        EXPECT_NE(element.name, "script");
        EXPECT_NE(element.name, "img");
        EXPECT_NE(element.name, "a");
        // Beyond event attributes, href and src are ruled out on every element, so no outside text
        // can become an address that the page loads or links to.
        for (const auto& [name, wert] : element.attribute) {
            EXPECT_FALSE(name.starts_with("on")) << "<" << element.name << " " << name << "=" << wert << ">";
            EXPECT_NE(name, "href");
            EXPECT_NE(name, "src");
        }
    }
    // Searched in the raw bytes as well, because HtmlElemente does not report tags inside a title
    // or a comment.
    EXPECT_EQ(Vorkommen(seite, "<script"), 0u);
    EXPECT_EQ(Vorkommen(seite, "<img"), 0u);
    // each part shows them as text, both shortened and whole in titles
    const std::string adresse = "http://x/&lt;script&gt;alert(1)&lt;/script&gt;";
    const std::string client = "&lt;img src=x onerror=alert(1)&gt;";
    // Exact counts over cell texts and title attributes together, so a text that goes missing
    // fails as much as one too many. A zero means that part must not hold such a text. Changes to
    // FeindlicheDaten have to be carried over here.
    const struct {
        std::string_view anfang, ende;
        std::size_t adressen, clients;
    } teile[] = {
        {"<title>", "</title>", 1, 0},
        {"<header>", "</header>", 6, 3},
        {"<section id=\"clients\">", "</section>", 0, 3},
        {"<section id=\"downloads\">", "</section>", 7, 6},
    };
    for (const auto& teil : teile) {
        SCOPED_TRACE(teil.anfang);
        const std::string_view text = Teil(seite, teil.anfang, teil.ende);
        EXPECT_EQ(Vorkommen(text, adresse), teil.adressen) << text;
        EXPECT_EQ(Vorkommen(text, client), teil.clients) << text;
    }
    // An address with a script scheme is an ordinary cell text as well.
    EXPECT_NE(seite.find("<td class=\"adresse\">javascript:alert(1)</td>"), std::string::npos);
}

TEST(HtmlSeiteFeindlich, SteuerbytesUndFalschesUtf8) {
    Seitendaten daten;
    // Terminal sequences and a byte that is never valid in UTF-8, here in a client and below in a
    // client and an address.
    daten.Clients = {{"\x1b]0;titel\x07\xff", 1, 2'000'000}};
    daten.Downloads = {{2'000'000, "", "\x1b[2J", "http://x/gr\xF6\xDF" "e\x7f"}};
    const std::string seite = Seite(daten);
    EXPECT_NE(seite.find("<td class=\"client\">␛]0;titel␇\uFFFD</td>"), std::string::npos);
    EXPECT_NE(seite.find("<td class=\"client\">␛[2J</td>"), std::string::npos);
    EXPECT_NE(seite.find("<td class=\"adresse\">http://x/gr\uFFFD\uFFFDe␡</td>"), std::string::npos);
    // Looks for a control byte anywhere in the page; only line feeds are allowed. The cast matters
    // where char is signed: the bytes of "ü" or "…" would be negative and count as below 0x20.
    const auto steuerbyte = std::ranges::find_if(
        seite, [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7f'; });
    EXPECT_EQ(steuerbyte, seite.end()) << "at " << steuerbyte - seite.begin();
}

TEST(HtmlSeiteGroesse, UnterZweiMegabyteFuerJedeEingabe) {
    using std::string;
    // The same text fills many fields of a page, to find out whether every field has a bound of
    // its own.
    struct Fall {
        const char* name;
        string adresse, client, log;
    };
    // plain long addresses; the worst escaping (a quote is six bytes); bytes
    // that each become three
    const Fall faelle[] = {
        {"1000 Byte lange Adressen", "http://x/" + string(991, 'a'), "10.0.0.1", "access.log"},
        {"Anfuehrungszeichen", string(1000, '"'), string(1000, '"'), string(4096, '"')},
        {"kein UTF-8", string(1000, '\xff'), string(1000, '\x01'), string(4096, '\xff')},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Seitendaten daten;
        // The largest int64 gives the longest number texts, and a share computed with a
        // multiplication by 100 in int64 would overflow.
        daten.Kennzahlen = {1, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()};
        // The total is held apart from the list, which gets only 1000 entries below.
        daten.AnzahlDownloads = 100'000;
        // Each < becomes four bytes, so one of these would take 20.000 bytes if written in full.
        daten.ZeitVon = daten.ZeitBis = daten.Erstellt = string(5000, '<');
        // With names of 4096 bytes these logs alone come to about 40 MB before escaping, so the
        // list has to be limited too.
        for (int i = 0; i < 10'000; ++i) daten.Logs.push_back({fall.log, i});
        for (int i = 0; i < 1000; ++i) daten.Clients.push_back({fall.client, i, i});
        // The address also stands in for the time. With quotes, 500 rows of three such fields at
        // 6000 bytes each would be 9 MB if they were not shortened.
        for (int i = 0; i < 1000; ++i) daten.Downloads.push_back({i, fall.adresse, fall.client, fall.adresse});
        // a log whose times reach over centuries, a day apart from each other
        const local_seconds anfang = local_days{1900y / January / 1};
        for (int i = 0; i < 60'000; ++i)
            daten.Verlauf.push_back({anfang + days(i), 1'000'000'000'000LL, 1'000'000'000'000LL});
        // Hourly bars over 60.000 days would be some 1,44 million, so hours have to be gathered
        // into far fewer bars. The sum of all bytes, 1.2e17, still fits into int64.
        daten.VerlaufJe = Einteilung::Stunde;
        const std::string seite = Seite(daten);
        EXPECT_LT(seite.size(), 2'000'000u);
        // The table must still be full, so the size is not reached by leaving rows out.
        EXPECT_EQ(Vorkommen(seite, "<td class=\"zahl nr\">"), 500u);
        // Every entry has listed bytes, so this count also bounds the number of filled bars.
        EXPECT_LE(Vorkommen(seite, "<rect class=\"gelistet\""), 400u);
    }
}

}  // namespace
