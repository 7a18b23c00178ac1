#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <iterator>
#include <stdexcept>

#include "auswertung.h"
#include "sortierteliste.h"

namespace {

std::vector<std::string> Inhalt(const SortierteListe& liste) {
    std::vector<std::string> inhalt;
    liste.FuerJeden([&](std::string_view e) { inhalt.emplace_back(e); });
    return inhalt;
}

// Many entries in random order, with duplicates, across many blocks: after
// every insert the entry stands at its row in a sorted reference, after its
// twins (rows are counted anew after each change), and row lookup and
// iteration agree with the reference at every step that matters.
TEST(SortierteListe, StimmtMitReferenzUeberein) {
    std::mt19937 zufall(3);
    SortierteListe liste;
    std::vector<std::string> referenz;
    for (int i = 0; i < 20000; ++i) {
        std::string eintrag = std::to_string(zufall() % 5000) + "/" + std::string(zufall() % 40, 'a');
        liste.Einfuegen(eintrag);
        liste.Einordnen();
        auto stelle = referenz.insert(std::upper_bound(referenz.begin(), referenz.end(), eintrag), eintrag);
        const auto zeile = static_cast<std::size_t>(stelle - referenz.begin());
        ASSERT_EQ(liste.Anzahl(), referenz.size());
        ASSERT_EQ(liste.Eintrag(zeile), eintrag) << zeile;
        if (zeile > 0) {
            ASSERT_EQ(liste.Eintrag(zeile - 1), *std::prev(stelle)) << zeile;
        }
        if (zeile + 1 < referenz.size()) {
            ASSERT_EQ(liste.Eintrag(zeile + 1), *std::next(stelle)) << zeile;
        }
        if (i % 4999 == 0) {
            ASSERT_EQ(Inhalt(liste), referenz);
            for (std::size_t z = 0; z < referenz.size(); z += 97) ASSERT_EQ(liste.Eintrag(z), referenz[z]);
        }
    }
    EXPECT_EQ(liste.Anzahl(), 20000u);
    EXPECT_EQ(liste.Eintrag(19999), *referenz.rbegin());
    liste.Leeren();
    EXPECT_TRUE(liste.Leer());
    liste.Einfuegen("x");
    liste.Einordnen();
    EXPECT_EQ(liste.Anzahl(), 1u);
    EXPECT_EQ(liste.Eintrag(0), "x");
    EXPECT_THROW(liste.Eintrag(1), std::out_of_range);
}

TEST(SortierteListe, AufsteigendUndAbsteigendEingefuegt) {
    for (bool aufsteigend : {true, false}) {
        SortierteListe liste;
        for (int i = 0; i < 3000; ++i) {
            int wert = aufsteigend ? i : 2999 - i;
            char text[8];
            std::snprintf(text, sizeof text, "%05d", wert);
            liste.Einfuegen(text);
        }
        liste.Einordnen();
        for (int z : {0, 1, 255, 256, 257, 1500, 2999}) {
            char text[8];
            std::snprintf(text, sizeof text, "%05d", z);
            EXPECT_EQ(liste.Eintrag(static_cast<std::size_t>(z)), text) << aufsteigend;
        }
    }
}

// Byte order, not the display's collation: umlauts (bytes above 127) after
// ASCII, a prefix before its extension, a NUL byte kept.
TEST(SortierteListe, Bytereihenfolge) {
    SortierteListe liste;
    for (const std::string& e : std::vector<std::string>{"b", "\xE4", "a", "ab", std::string("a\0", 2), "Z", " 1"})
        liste.Einfuegen(e);
    EXPECT_EQ(Inhalt(liste),
              (std::vector<std::string>{" 1", "Z", "a", std::string("a\0", 2), "ab", "b", "\xE4"}));
}

// The sizes' fixed-width field makes byte order size order.
TEST(SortierteListe, GroessenSechsSiebenAchtStellen) {
    SortierteListe liste;
    for (const char* e : {"    12.345.678 /acht", "       123.456 /sechs", "     1.234.567 /sieben",
                          "       999.999 /sechs2"})
        liste.Einfuegen(e);
    EXPECT_EQ(Inhalt(liste), (std::vector<std::string>{"       123.456 /sechs", "       999.999 /sechs2",
                                                        "     1.234.567 /sieben", "    12.345.678 /acht"}));
}

}  // namespace

namespace {

// New entries take their places only when ordered; the rows a caller holds
// move with their entries, and new twins go after the old ones.
struct Schub {
    const char* name;
    std::vector<std::string> alt, neu;
    std::vector<std::size_t> gehalten, danach;
};

TEST(SortierteListe, EinordnenNimmtGehalteneZeilenMit) {
    using namespace std::string_literals;
    const Schub faelle[] = {
        {"neue davor", {"b", "c"}, {"a"}, {0, 1}, {1, 2}},
        {"neue dahinter", {"a", "b"}, {"c", "d"}, {1, 0}, {1, 0}},
        {"Zwillinge hinter die alten", {"a", "b", "b", "c"}, {"b", "b", "a"}, {1, 2, 3}, {2, 3, 6}},
        {"Präfix und NUL", {"ab"}, {"abc", "a\0"s, "a"}, {0}, {2}},
        {"nichts Neues", {"a"}, {}, {0}, {0}},
        {"alles neu", {}, {"b", "a"}, {}, {}},
    };
    for (const Schub& fall : faelle) {
        SCOPED_TRACE(fall.name);
        SortierteListe liste;
        for (const std::string& e : fall.alt) liste.Einfuegen(e);
        liste.Einordnen();
        for (const std::string& e : fall.neu) liste.Einfuegen(e);
        EXPECT_EQ(liste.Eingeordnet(), fall.alt.size()) << "Neue zählen erst nach dem Einordnen als Zeilen";
        EXPECT_EQ(liste.Anzahl(), fall.alt.size() + fall.neu.size());
        std::vector<std::string> erwartet = fall.alt;
        erwartet.insert(erwartet.end(), fall.neu.begin(), fall.neu.end());
        std::sort(erwartet.begin(), erwartet.end());
        EXPECT_EQ(Inhalt(liste), erwartet) << "FuerJeden nimmt die Neuen schon mit";

        std::vector<std::size_t> zeilen = fall.gehalten;
        liste.Einordnen(zeilen);
        EXPECT_EQ(zeilen, fall.danach);
        EXPECT_FALSE(liste.Ausstehend());
        ASSERT_EQ(liste.Eingeordnet(), erwartet.size());
        for (std::size_t z = 0; z < erwartet.size(); ++z) EXPECT_EQ(liste.Eintrag(z), erwartet[z]) << z;
    }
    SortierteListe liste;
    liste.Einfuegen("a");
    std::vector<std::size_t> ausserhalb = {0};
    EXPECT_THROW(liste.Einordnen(ausserhalb), std::out_of_range) << "Zeile 0 gibt es erst nach dem Einordnen";
    EXPECT_TRUE(liste.Ausstehend());
}

// Entries in the shapes a run gives them, with the odd sizes that widen the
// field, many twins, and texts that end inside the key: schubs of every size,
// from one entry to more than a block of records, against a reference.
TEST(SortierteListe, SchuebeGegenReferenz) {
    std::mt19937_64 zufall(11);
    const std::vector<std::string> adressen = {"http://a.example.com/x", "http://b.example.com/\xc3\xbc", "/", "",
                                               std::string("a\0b", 3), "http://c.example.com/" + std::string(300, 'q')};
    auto eintrag = [&] {
        switch (zufall() % 8) {
            case 0: return std::string(zufall() % 20, static_cast<char>(" ./09-\x1f\xff"[zufall() % 8]));
            case 1: return ListenEintrag(-static_cast<std::int64_t>(zufall() % 5000), adressen[zufall() % 6]);
            case 2: return ListenEintrag(static_cast<std::int64_t>(zufall() % 100) * 100000000000000LL, adressen[zufall() % 6]);
            default: return ListenEintrag(static_cast<std::int64_t>(zufall() % 3000), adressen[zufall() % 6]);
        }
    };
    SortierteListe liste;
    std::vector<std::string> referenz;  // sorted
    for (std::size_t schub : {std::size_t{1}, std::size_t{3}, std::size_t{0}, std::size_t{1000}, std::size_t{70000},
                              std::size_t{5}, std::size_t{140000}}) {
        SCOPED_TRACE(schub);
        // rows spread over the list, each with its text and which of its twins it is
        std::vector<std::size_t> zeilen;
        for (std::size_t i = 0; i < 50 && !referenz.empty(); ++i) zeilen.push_back(zufall() % referenz.size());
        std::vector<std::pair<std::string, std::size_t>> gehalten;
        for (std::size_t z : zeilen) {
            const auto erste = std::lower_bound(referenz.begin(), referenz.end(), referenz[z]) - referenz.begin();
            gehalten.emplace_back(referenz[z], z - static_cast<std::size_t>(erste));
        }
        for (std::size_t i = 0; i < schub; ++i) {
            std::string e = eintrag();
            liste.Einfuegen(e);
            referenz.push_back(std::move(e));
        }
        std::sort(referenz.begin(), referenz.end());
        liste.Einordnen(zeilen);
        ASSERT_EQ(liste.Eingeordnet(), referenz.size());
        ASSERT_EQ(Inhalt(liste), referenz);
        for (std::size_t z = 0; z < referenz.size(); z += 997) ASSERT_EQ(liste.Eintrag(z), referenz[z]) << z;
        for (std::size_t i = 0; i < zeilen.size(); ++i) {
            const auto erste = std::lower_bound(referenz.begin(), referenz.end(), gehalten[i].first) - referenz.begin();
            EXPECT_EQ(zeilen[i], static_cast<std::size_t>(erste) + gehalten[i].second) << gehalten[i].first;
        }
    }
}

// Where two keys differ, they order their texts as the bytes do; and the keys
// alone tell apart every size of the usual field and, within one size, the
// hosts, so sorting seldom reads the texts.
TEST(SortierteListe, SchluesselFolgtDenBytes) {
    std::mt19937 zufall(5);
    // pieces that meet every stretch of the second key and the edges between
    const std::vector<std::string> stuecke = {std::string(1, '\0'), "\x1f", " ", "!", ",", "-", ".", "/", "0", "9",
                                              ":", "h", "s", "w", "\x7f", "\xff", "http://", "https://", "www.",
                                              "http:/", "https:", "ww", "http://www.", "https://www"};
    auto text = [&](std::string anfang) {
        for (std::size_t n = zufall() % 12; n > 0; --n) anfang += stuecke[zufall() % stuecke.size()];
        return anfang;
    };
    for (int i = 0; i < 300000; ++i) {
        const std::string a = text("");
        const std::string b = text(a.substr(0, zufall() % (a.size() + 1)));
        const auto ka = SortierteListe::SchluesselVon(a), kb = SortierteListe::SchluesselVon(b);
        if (ka != kb) {
            ASSERT_EQ(ka < kb, a < b) << testing::PrintToString(a) << " " << testing::PrintToString(b);
        }
    }
    const std::vector<std::string> adressen = {"ftp://x.example.org/",    "http://api.example.io/a",
                                               "http://img.example.net/a", "http://www.beispiel.de/",
                                               "http://www.example.com/",  "http://zz.example.com/",
                                               "https://api.example.io/",  "https://www.example.com/",
                                               "mirror.example.edu:443"};
    for (std::int64_t g : {std::int64_t{0}, std::int64_t{999}, std::int64_t{1000}, std::int64_t{1000000},
                           std::int64_t{123456789012}, std::int64_t{999999999998}}) {
        SCOPED_TRACE(g);
        EXPECT_LT(SortierteListe::SchluesselVon(ListenEintrag(g, "/z")).erster,
                  SortierteListe::SchluesselVon(ListenEintrag(g + 1, "/a")).erster);
        for (std::size_t i = 1; i < adressen.size(); ++i)
            EXPECT_LT(SortierteListe::SchluesselVon(ListenEintrag(g, adressen[i - 1])),
                      SortierteListe::SchluesselVon(ListenEintrag(g, adressen[i])))
                << adressen[i - 1] << " " << adressen[i];
    }
}

}  // namespace
