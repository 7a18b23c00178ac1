#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <iterator>
#include <stdexcept>

#include "auswertung.h"
#include "sortierteliste.h"

namespace {

// A listed download that owns its bytes, ordered as the list orders them.
struct E {
    std::int64_t groesse = 0;
    std::string adresse, client;
    E() = default;
    E(std::int64_t g, std::string a, std::string c = {}) : groesse(g), adresse(std::move(a)), client(std::move(c)) {}
    // an address of size 0, for the cases where only the bytes matter
    E(const char* a) : adresse(a) {}
    E(std::string a) : adresse(std::move(a)) {}
    explicit E(const Download& d) : groesse(d.Groesse), adresse(d.Adresse), client(d.Client) {}
    operator Download() const { return {groesse, adresse, client}; }
    bool operator<(const E& b) const { return EintragKleiner(*this, b); }
    bool operator==(const E& b) const { return !(*this < b) && !(b < *this); }
};

void PrintTo(const E& e, std::ostream* os) {
    *os << e.groesse << " " << testing::PrintToString(e.adresse) << " " << testing::PrintToString(e.client);
}

std::vector<E> Inhalt(const SortierteListe& liste) {
    std::vector<E> inhalt;
    liste.FuerJeden([&](const Download& e) { inhalt.emplace_back(e); });
    return inhalt;
}

E Zeile(const SortierteListe& liste, std::size_t zeile) { return E(liste.Eintrag(zeile)); }

// Many entries in random order, with duplicates, across many blocks: after
// every insert the entry stands at its row in a sorted reference, after its
// twins (rows are counted anew after each change), and row lookup and
// iteration agree with the reference at every step that matters.
TEST(SortierteListe, StimmtMitReferenzUeberein) {
    std::mt19937 zufall(3);
    SortierteListe liste;
    std::vector<E> referenz;
    for (int i = 0; i < 20000; ++i) {
        E eintrag(zufall() % 5000, "/" + std::string(zufall() % 40, 'a'), std::string(zufall() % 3, '1'));
        liste.Einfuegen(eintrag);
        liste.Einordnen();
        auto stelle = referenz.insert(std::upper_bound(referenz.begin(), referenz.end(), eintrag), eintrag);
        const auto zeile = static_cast<std::size_t>(stelle - referenz.begin());
        ASSERT_EQ(liste.Anzahl(), referenz.size());
        ASSERT_EQ(Zeile(liste, zeile), eintrag) << zeile;
        if (zeile > 0) {
            ASSERT_EQ(Zeile(liste, zeile - 1), *std::prev(stelle)) << zeile;
        }
        if (zeile + 1 < referenz.size()) {
            ASSERT_EQ(Zeile(liste, zeile + 1), *std::next(stelle)) << zeile;
        }
        if (i % 4999 == 0) {
            ASSERT_EQ(Inhalt(liste), referenz);
            for (std::size_t z = 0; z < referenz.size(); z += 97) ASSERT_EQ(Zeile(liste, z), referenz[z]);
        }
    }
    EXPECT_EQ(liste.Anzahl(), 20000u);
    EXPECT_EQ(Zeile(liste, 19999), *referenz.rbegin());
    liste.Leeren();
    EXPECT_TRUE(liste.Leer());
    liste.Einfuegen(E(7, "x", "10.0.0.1"));
    liste.Einordnen();
    EXPECT_EQ(liste.Anzahl(), 1u);
    EXPECT_EQ(liste.Eintrag(0).Groesse, 7);
    EXPECT_EQ(liste.Eintrag(0).Adresse, "x");
    EXPECT_EQ(liste.Eintrag(0).Client, "10.0.0.1");
    EXPECT_THROW(liste.Eintrag(1), std::out_of_range);
}

TEST(SortierteListe, AufsteigendUndAbsteigendEingefuegt) {
    for (bool aufsteigend : {true, false}) {
        SortierteListe liste;
        for (int i = 0; i < 3000; ++i) liste.Einfuegen(E(aufsteigend ? i : 2999 - i, "/a"));
        liste.Einordnen();
        for (int z : {0, 1, 255, 256, 257, 1500, 2999})
            EXPECT_EQ(liste.Eintrag(static_cast<std::size_t>(z)).Groesse, z) << aufsteigend;
    }
}

// Within one size byte order, not the display's collation: umlauts (bytes
// above 127) after ASCII, a prefix before its extension, a NUL byte kept; the
// client decides between equal addresses.
TEST(SortierteListe, Bytereihenfolge) {
    SortierteListe liste;
    for (const E& e : std::vector<E>{"b", "\xE4", "a", "ab", std::string("a\0", 2), "Z", " 1", E(0, "a", "2"),
                                     E(0, "a", "10")})
        liste.Einfuegen(e);
    EXPECT_EQ(Inhalt(liste), (std::vector<E>{" 1", "Z", "a", E(0, "a", "10"), E(0, "a", "2"), std::string("a\0", 2),
                                             "ab", "b", "\xE4"}));
}

// Sizes order as numbers: past twelve digits, below zero, at the bounds of
// 64 bits; the address only between equal sizes.
TEST(SortierteListe, GroessenAlsZahlen) {
    SortierteListe liste;
    const std::vector<E> geordnet = {E(INT64_MIN, "/min"),     E(-42, "/b"),           E(-3, "/a"),
                                     E(0, "/z"),               E(123456, "/sechs"),    E(999999, "/sechs2"),
                                     E(1234567, "/sieben"),    E(12345678, "/acht"),   E(999999999999, "/z"),
                                     E(1000000000000, "/a"),   E(1000000000000, "/b"), E(INT64_MAX, "/max")};
    for (auto e = geordnet.rbegin(); e != geordnet.rend(); ++e) liste.Einfuegen(*e);
    EXPECT_EQ(Inhalt(liste), geordnet);
    liste.Einordnen();
    EXPECT_EQ(liste.Eintrag(0).Groesse, INT64_MIN);
    EXPECT_EQ(liste.Eintrag(geordnet.size() - 1).Groesse, INT64_MAX);
}

}  // namespace

namespace {

// New entries take their places only when ordered; the rows a caller holds
// move with their entries, and new twins go after the old ones.
struct Schub {
    const char* name;
    std::vector<E> alt, neu;
    std::vector<std::size_t> gehalten, danach;
};

TEST(SortierteListe, EinordnenNimmtGehalteneZeilenMit) {
    using namespace std::string_literals;
    const Schub faelle[] = {
        {"neue davor", {"b", "c"}, {"a"}, {0, 1}, {1, 2}},
        {"neue dahinter", {"a", "b"}, {"c", "d"}, {1, 0}, {1, 0}},
        {"Zwillinge hinter die alten", {"a", "b", "b", "c"}, {"b", "b", "a"}, {1, 2, 3}, {2, 3, 6}},
        {"Präfix und NUL", {"ab"}, {"abc", "a\0"s, "a"}, {0}, {2}},
        {"Größe vor Adresse", {E(5, "a"), E(7, "a")}, {E(6, "z"), E(8, "0")}, {1, 0}, {2, 0}},
        {"nichts Neues", {"a"}, {}, {0}, {0}},
        {"alles neu", {}, {"b", "a"}, {}, {}},
    };
    for (const Schub& fall : faelle) {
        SCOPED_TRACE(fall.name);
        SortierteListe liste;
        for (const E& e : fall.alt) liste.Einfuegen(e);
        liste.Einordnen();
        for (const E& e : fall.neu) liste.Einfuegen(e);
        EXPECT_EQ(liste.Eingeordnet(), fall.alt.size()) << "Neue zählen erst nach dem Einordnen als Zeilen";
        EXPECT_EQ(liste.Anzahl(), fall.alt.size() + fall.neu.size());
        std::vector<E> erwartet = fall.alt;
        erwartet.insert(erwartet.end(), fall.neu.begin(), fall.neu.end());
        std::sort(erwartet.begin(), erwartet.end());
        EXPECT_EQ(Inhalt(liste), erwartet) << "FuerJeden nimmt die Neuen schon mit";

        std::vector<std::size_t> zeilen = fall.gehalten;
        liste.Einordnen(zeilen);
        EXPECT_EQ(zeilen, fall.danach);
        EXPECT_FALSE(liste.Ausstehend());
        ASSERT_EQ(liste.Eingeordnet(), erwartet.size());
        for (std::size_t z = 0; z < erwartet.size(); ++z) EXPECT_EQ(Zeile(liste, z), erwartet[z]) << z;
    }
    SortierteListe liste;
    liste.Einfuegen(E("a"));
    std::vector<std::size_t> ausserhalb = {0};
    EXPECT_THROW(liste.Einordnen(ausserhalb), std::out_of_range) << "Zeile 0 gibt es erst nach dem Einordnen";
    EXPECT_TRUE(liste.Ausstehend());
}

// Entries in the shapes a run gives them, with odd sizes, many twins, and
// addresses that end inside the second key: schubs of every size, from one
// entry to more than a block of records, against a reference.
TEST(SortierteListe, SchuebeGegenReferenz) {
    std::mt19937_64 zufall(11);
    const std::vector<std::string> adressen = {"http://a.example.com/x", "http://b.example.com/\xc3\xbc", "/", "",
                                               std::string("a\0b", 3), "http://c.example.com/" + std::string(300, 'q')};
    const std::vector<std::string> clients = {"", "10.0.0.1", "10.0.0.10", "2001:db8::1"};
    auto eintrag = [&] {
        const std::string& client = clients[zufall() % clients.size()];
        switch (zufall() % 8) {
            case 0: return E(0, std::string(zufall() % 20, static_cast<char>(" ./09-\x1f\xff"[zufall() % 8])), client);
            case 1: return E(-static_cast<std::int64_t>(zufall() % 5000), adressen[zufall() % 6], client);
            case 2: return E(static_cast<std::int64_t>(zufall() % 100) * 100000000000000LL, adressen[zufall() % 6], client);
            default: return E(static_cast<std::int64_t>(zufall() % 3000), adressen[zufall() % 6], client);
        }
    };
    SortierteListe liste;
    std::vector<E> referenz;  // sorted
    for (std::size_t schub : {std::size_t{1}, std::size_t{3}, std::size_t{0}, std::size_t{1000}, std::size_t{70000},
                              std::size_t{5}, std::size_t{140000}}) {
        SCOPED_TRACE(schub);
        // rows spread over the list, each with its text and which of its twins it is
        std::vector<std::size_t> zeilen;
        for (std::size_t i = 0; i < 50 && !referenz.empty(); ++i) zeilen.push_back(zufall() % referenz.size());
        std::vector<std::pair<E, std::size_t>> gehalten;
        for (std::size_t z : zeilen) {
            const auto erste = std::lower_bound(referenz.begin(), referenz.end(), referenz[z]) - referenz.begin();
            gehalten.emplace_back(referenz[z], z - static_cast<std::size_t>(erste));
        }
        for (std::size_t i = 0; i < schub; ++i) {
            E e = eintrag();
            liste.Einfuegen(e);
            referenz.push_back(std::move(e));
        }
        std::sort(referenz.begin(), referenz.end());
        liste.Einordnen(zeilen);
        ASSERT_EQ(liste.Eingeordnet(), referenz.size());
        ASSERT_EQ(Inhalt(liste), referenz);
        for (std::size_t z = 0; z < referenz.size(); z += 997) ASSERT_EQ(Zeile(liste, z), referenz[z]) << z;
        for (std::size_t i = 0; i < zeilen.size(); ++i) {
            const auto erste = std::lower_bound(referenz.begin(), referenz.end(), gehalten[i].first) - referenz.begin();
            EXPECT_EQ(zeilen[i], static_cast<std::size_t>(erste) + gehalten[i].second)
                << testing::PrintToString(gehalten[i].first);
        }
    }
}

// Where two second keys differ, they order their addresses as the bytes do;
// and within one size they tell the usual hosts apart, so sorting seldom
// reads the addresses.
TEST(SortierteListe, ZweitschluesselFolgtDenBytes) {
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
        const auto ka = SortierteListe::Zweitschluessel(a), kb = SortierteListe::Zweitschluessel(b);
        if (ka != kb) {
            ASSERT_EQ(ka < kb, a < b) << testing::PrintToString(a) << " " << testing::PrintToString(b);
        }
    }
    const std::vector<std::string> adressen = {"ftp://x.example.org/",    "http://api.example.io/a",
                                               "http://img.example.net/a", "http://www.beispiel.de/",
                                               "http://www.example.com/",  "http://zz.example.com/",
                                               "https://api.example.io/",  "https://www.example.com/",
                                               "mirror.example.edu:443"};
    for (std::size_t i = 1; i < adressen.size(); ++i)
        EXPECT_LT(SortierteListe::Zweitschluessel(adressen[i - 1]), SortierteListe::Zweitschluessel(adressen[i]))
            << adressen[i - 1] << " " << adressen[i];
}

}  // namespace
