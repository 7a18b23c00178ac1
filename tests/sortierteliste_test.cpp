#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <iterator>
#include <set>
#include <stdexcept>

#include "sortierteliste.h"

namespace {

std::vector<std::string> Inhalt(const SortierteListe& liste) {
    std::vector<std::string> inhalt;
    liste.FuerJeden([&](std::string_view e) { inhalt.emplace_back(e); });
    return inhalt;
}

// Many entries in random order, with duplicates, across many blocks: after
// every insert the entry stands at its row in a reference multiset (rows are
// counted anew after each change), and row lookup and iteration agree with
// the reference at every step that matters.
TEST(SortierteListe, StimmtMitReferenzUeberein) {
    std::mt19937 zufall(3);
    SortierteListe liste;
    std::multiset<std::string> referenz;
    for (int i = 0; i < 20000; ++i) {
        std::string eintrag = std::to_string(zufall() % 5000) + "/" + std::string(zufall() % 40, 'a');
        liste.Einfuegen(eintrag);
        auto stelle = referenz.insert(eintrag);
        const auto zeile = static_cast<std::size_t>(std::distance(referenz.begin(), stelle));
        ASSERT_EQ(liste.Anzahl(), referenz.size());
        ASSERT_EQ(liste.Eintrag(zeile), eintrag) << zeile;
        if (zeile > 0) {
            ASSERT_EQ(liste.Eintrag(zeile - 1), *std::prev(stelle)) << zeile;
        }
        if (zeile + 1 < referenz.size()) {
            ASSERT_EQ(liste.Eintrag(zeile + 1), *std::next(stelle)) << zeile;
        }
        if (i % 4999 == 0) {
            std::vector<std::string> erwartet(referenz.begin(), referenz.end());
            ASSERT_EQ(Inhalt(liste), erwartet);
            for (std::size_t z = 0; z < erwartet.size(); z += 97) ASSERT_EQ(liste.Eintrag(z), erwartet[z]);
        }
    }
    EXPECT_EQ(liste.Anzahl(), 20000u);
    EXPECT_EQ(liste.Eintrag(19999), *referenz.rbegin());
    liste.Leeren();
    EXPECT_TRUE(liste.Leer());
    liste.Einfuegen("x");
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
