#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "sortierteliste.h"

namespace {

std::vector<std::string> Inhalt(const SortierteListe& liste) {
    std::vector<std::string> inhalt;
    liste.FuerJeden([&](std::string_view e) { inhalt.emplace_back(e); });
    return inhalt;
}

// Many entries in random order, with duplicates, across many blocks: every
// insert reports its row, and row lookup and iteration agree with a
// reference multiset at every step that matters.
TEST(SortierteListe, StimmtMitReferenzUeberein) {
    std::mt19937 zufall(3);
    SortierteListe liste;
    std::multiset<std::string> referenz;
    for (int i = 0; i < 20000; ++i) {
        std::string eintrag = std::to_string(zufall() % 5000) + "/" + std::string(zufall() % 40, 'a');
        std::size_t zeile = liste.Einfuegen(eintrag);
        auto stelle = referenz.insert(eintrag);
        // duplicates go after their twins
        ASSERT_EQ(zeile, static_cast<std::size_t>(std::distance(referenz.begin(), stelle)) ) << eintrag;
        ASSERT_EQ(liste.Eintrag(zeile), eintrag);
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
    EXPECT_EQ(liste.Einfuegen("x"), 0u);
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
