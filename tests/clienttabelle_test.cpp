#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "clienttabelle.h"

namespace {

struct Zeile {
    std::string client;
    std::int64_t groesse;
    bool gelistet;
};

// A client's figures as the table hands them out, kept.
struct Gezaehlt {
    std::string client;
    std::int64_t anfragen, bytes, downloads, ueber;
    bool operator==(const Gezaehlt&) const = default;
};

std::ostream& operator<<(std::ostream& aus, const Gezaehlt& c) {
    return aus << "[" << c.client << "] " << c.anfragen << " " << c.bytes << " " << c.downloads << " " << c.ueber;
}

std::vector<Gezaehlt> Geordnet(ClientTabelle& tabelle) {
    tabelle.Ordnen();
    std::vector<Gezaehlt> clients;
    tabelle.FuerJeden([&](const ClientZahlen& c) {
        clients.push_back({std::string(c.Client), c.Anfragen, c.BytesGesamt, c.Downloads, c.BytesUeberGrenze});
    });
    EXPECT_EQ(tabelle.Anzahl(), clients.size());
    // the smallest and largest figures, as the text's columns need them
    std::array<std::int64_t, 4> kleinste, groesste;
    kleinste.fill(std::numeric_limits<std::int64_t>::max());
    groesste.fill(std::numeric_limits<std::int64_t>::min());
    for (const Gezaehlt& c : clients) {
        const std::array<std::int64_t, 4> zahlen = {c.anfragen, c.bytes, c.downloads, c.ueber};
        for (std::size_t s = 0; s < 4; ++s) {
            kleinste[s] = std::min(kleinste[s], zahlen[s]);
            groesste[s] = std::max(groesste[s], zahlen[s]);
        }
    }
    const auto [klein, gross] = tabelle.Spannen();
    EXPECT_EQ((std::array{klein.Anfragen, klein.BytesGesamt, klein.Downloads, klein.BytesUeberGrenze}), kleinste);
    EXPECT_EQ((std::array{gross.Anfragen, gross.BytesGesamt, gross.Downloads, gross.BytesUeberGrenze}), groesste);
    return clients;
}

// teile: the part tables (0: as the cores ask)
std::vector<Gezaehlt> Auswerten(const std::vector<Zeile>& zeilen, std::size_t teile = 0) {
    ClientTabelle tabelle(teile);
    for (const Zeile& z : zeilen) tabelle.Zeile(z.client, z.groesse, z.gelistet);
    return Geordnet(tabelle);
}

// The part tables a run may have: two, and the most there are.
constexpr std::size_t TeilZahlen[] = {2, 8};

struct TabellenFall {
    const char* name;
    std::vector<Zeile> zeilen;
    std::vector<Gezaehlt> erwartet;
};

const std::string ipv6 = "2001:db8:85a3::8a2e:370:7334";  // longer than a slot holds
const std::string sechzehn = "0123456789abcdef";

TEST(ClientTabelle, ZaehltUndOrdnet) {
    const TabellenFall faelle[] = {
        {"leer", {}, {}},
        {"zaehltJeClient",
         {{"10.0.0.1", 5, false}, {"10.0.0.2", 7, false}, {"10.0.0.1", 2000, true}, {"10.0.0.1", 3000, true}},
         {{"10.0.0.1", 3, 5005, 2, 5000}, {"10.0.0.2", 1, 7, 0, 0}}},
        // bytes above the limit first, then all bytes, then the client's bytes
        {"reihenfolge",
         {{"b", 100, false}, {"c", 10, false}, {"a", 10, false}, {"d", 50, true}, {"e", 60, true}, {"e", 1, false}},
         {{"e", 2, 61, 1, 60}, {"d", 1, 50, 1, 50}, {"b", 1, 100, 0, 0}, {"a", 1, 10, 0, 0}, {"c", 1, 10, 0, 0}}},
        // bytes, not text: a prefix first, high bytes after low ones, NUL a byte like any other
        {"clientbytes",
         {{"10.0.0.10", 1, false}, {"10.0.0.1", 1, false}, {"z", 1, false}, {"\xF6", 1, false},
          {std::string("a\0", 2), 1, false}, {"a", 1, false}, {"", 1, false}},
         {{"", 1, 1, 0, 0}, {"10.0.0.1", 1, 1, 0, 0}, {"10.0.0.10", 1, 1, 0, 0}, {"a", 1, 1, 0, 0},
          {std::string("a\0", 2), 1, 1, 0, 0}, {"z", 1, 1, 0, 0}, {"\xF6", 1, 1, 0, 0}}},
        // an IPv6 client stays whole, however long; 15 bytes fit a slot, 16 do not
        {"langeClients",
         {{ipv6, 3, false}, {"2001:db8:85a3::8a2e:370:7335", 4, true}, {ipv6, 5, true}, {sechzehn, 1, false},
          {sechzehn.substr(0, 15), 2, false}, {sechzehn, 1, false}},
         {{ipv6, 2, 8, 1, 5}, {"2001:db8:85a3::8a2e:370:7335", 1, 4, 1, 4}, {sechzehn.substr(0, 15), 1, 2, 0, 0},
          {sechzehn, 2, 2, 0, 0}}},
        // equal sums: only the bytes decide, past the first 15 too
        {"gleicheSummenLang",
         {{"2001:db8:85a3::9", 1, false}, {"2001:db8:85a3::10", 1, false}, {"2001:db8:85a3::", 1, false},
          {"2001:db8:85a3:", 1, false}, {"2001:db8:85a3::1", 1, false}},
         {{"2001:db8:85a3:", 1, 1, 0, 0}, {"2001:db8:85a3::", 1, 1, 0, 0}, {"2001:db8:85a3::1", 1, 1, 0, 0},
          {"2001:db8:85a3::10", 1, 1, 0, 0}, {"2001:db8:85a3::9", 1, 1, 0, 0}}},
        // sums that outgrow a slot's word on the way keep what they had
        {"grosseSummen",
         {{"10.0.0.3", std::int64_t{1} << 39, false}, {"10.0.0.4", 1, false}, {"10.0.0.3", std::int64_t{1} << 39, false},
          {"10.0.0.3", std::int64_t{1} << 39, true}},
         {{"10.0.0.3", 3, std::int64_t{3} << 39, 1, std::int64_t{1} << 39}, {"10.0.0.4", 1, 1, 0, 0}}},
        // sums stop at the 64-bit bounds
        {"summeAmAnschlag",
         {{"x", std::numeric_limits<std::int64_t>::max(), true}, {"x", 5, true}, {"y", -3, false}},
         {{"x", 2, std::numeric_limits<std::int64_t>::max(), 2, std::numeric_limits<std::int64_t>::max()},
          {"y", 1, -3, 0, 0}}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        for (const std::size_t teile : TeilZahlen) EXPECT_EQ(Auswerten(fall.zeilen, teile), fall.erwartet) << teile << " Teile";
    }
}

// Clients of every length up to past a slot's 15 bytes, each a prefix of
// the next: each is counted apart and handed out with its own bytes.
TEST(ClientTabelle, JedeLaenge) {
    const std::string text = "0123456789abcdefg";
    std::vector<Zeile> zeilen;
    std::vector<Gezaehlt> erwartet;
    for (std::size_t laenge = text.size() + 1; laenge-- > 0;) {
        const auto groesse = static_cast<std::int64_t>(laenge);
        zeilen.push_back({text.substr(0, laenge), groesse, false});
        zeilen.push_back({text.substr(0, laenge), 100, false});
        erwartet.push_back({text.substr(0, laenge), 2, 100 + groesse, 0, 0});
    }
    std::reverse(zeilen.begin(), zeilen.end());
    for (const std::size_t teile : TeilZahlen) EXPECT_EQ(Auswerten(zeilen, teile), erwartet) << teile << " Teile";
}

// Enough clients of one sum to be ordered as a group, all of them alike in
// their first eight bytes: the bytes after those decide, as bytes.
TEST(ClientTabelle, GleicheSummeHinterDenErstenAchtBytes) {
    std::vector<Zeile> zeilen;
    std::vector<Gezaehlt> erwartet;
    for (int x = 0; x < 200; ++x) {
        const std::string client = "10.20.30." + std::to_string(x * 7919 % 200);
        zeilen.push_back({client, 7, false});
        erwartet.push_back({client, 1, 7, 0, 0});
    }
    std::sort(erwartet.begin(), erwartet.end(), [](const Gezaehlt& a, const Gezaehlt& b) { return a.client < b.client; });
    for (const std::size_t teile : TeilZahlen) EXPECT_EQ(Auswerten(zeilen, teile), erwartet) << teile << " Teile";
}

// Many clients, short and long, in a random order of lines: the same figures
// as a plain map counts, through every growth of the table.
TEST(ClientTabelle, VieleClientsWieEineMap) {
    std::mt19937_64 zufall(11);
    std::map<std::string, std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>> modell;
    std::vector<Zeile> zeilen;
    for (int i = 0; i < 300000; ++i) {
        const std::uint64_t n = zufall() % 60000;
        std::string client = n % 5 == 0 ? "2001:db8::" + std::to_string(n) + ":" + std::to_string(n * 7)
                                        : "10." + std::to_string(n % 256) + "." + std::to_string(n / 256) + ".1";
        const auto groesse = static_cast<std::int64_t>(zufall() % 3000);
        const bool gelistet = groesse > 2500;
        auto& [anfragen, bytes, downloads, ueber] = modell[client];
        ++anfragen;
        bytes += groesse;
        downloads += gelistet;
        ueber += gelistet ? groesse : 0;
        zeilen.push_back({std::move(client), groesse, gelistet});
    }
    std::vector<Gezaehlt> erwartet;
    for (const auto& [client, z] : modell)
        erwartet.push_back({client, std::get<0>(z), std::get<1>(z), std::get<2>(z), std::get<3>(z)});
    // the map holds them by their bytes already
    std::stable_sort(erwartet.begin(), erwartet.end(), [](const Gezaehlt& a, const Gezaehlt& b) {
        return a.ueber != b.ueber ? a.ueber > b.ueber : a.bytes > b.bytes;
    });
    // every count of part tables; the lines one by one, or in pieces made
    // ready elsewhere (as a run on many cores hands them over), taking turns
    for (const std::size_t teile : {2, 4, 8}) {
        for (const bool vorgemerkt : {false, true}) {
            SCOPED_TRACE(std::to_string(teile) + (vorgemerkt ? " Teile, vorgemerkt" : " Teile"));
            ClientTabelle tabelle(teile);
            ClientTabelle::Vorgemerkt stueck;
            for (std::size_t i = 0; i < zeilen.size();) {
                const std::size_t bis = std::min(zeilen.size(), i + 1 + zufall() % 5000);
                const bool alsStueck = vorgemerkt && (i / 5000) % 3 != 2;
                for (; i < bis; ++i) {
                    const Zeile& z = zeilen[i];
                    if (alsStueck)
                        stueck.Zeile(z.client, z.groesse, z.gelistet);
                    else
                        tabelle.Zeile(z.client, z.groesse, z.gelistet);
                }
                if (alsStueck) {
                    tabelle.Uebernehmen(stueck);
                    stueck.Leeren();
                }
            }
            const std::vector<Gezaehlt> ist = Geordnet(tabelle);
            ASSERT_EQ(ist.size(), erwartet.size());
            for (std::size_t i = 0; i < ist.size(); ++i) ASSERT_EQ(ist[i], erwartet[i]) << "Rang " << i;
        }
    }
}

// More clients than one thread orders, and few different sums, so that long
// runs of equal sums are ordered by the client's bytes; listed clients whose
// bytes above the limit are 0 or below meet the unlisted ones among them.
TEST(ClientTabelle, GrosseOrdnungWieVerglichen) {
    struct Fall {
        const char* name;
        int clients;
        std::uint64_t summen;  // sizes drawn from this many
        bool nichtsUeber;      // listed lines of size 0 and below
        bool alleGroessen;     // sizes of every bit width up to 2^61, some below zero
    };
    const Fall faelle[] = {
        {"gleicheSummen", 150000, 4, false, false},
        {"breiteSummen", 150000, 1u << 20, false, false},
        {"gelistetOhneBytes", 20000, 3, true, false},
        // enough for each part to be put by its sums' sizes first, on 16 cores too
        {"summenAllerGroessen", 400000, 0, false, true},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        std::mt19937_64 zufall(7);
        std::map<std::string, Gezaehlt> modell;
        ClientTabelle zwei(2), acht(8);
        for (int i = 0; i < fall.clients; ++i) {
            const auto n = static_cast<std::uint64_t>(i) * 2654435761u % 1000003u;
            std::string client = n % 7 == 0 ? "2001:db8::" + std::to_string(n) : std::to_string(n % 251) + "." + std::to_string(n);
            const int zeilen = 1 + static_cast<int>(zufall() % 2);
            for (int z = 0; z < zeilen; ++z) {
                const bool gelistet = zufall() % 50 == 0;
                auto groesse = fall.alleGroessen ? static_cast<std::int64_t>(zufall() >> (3 + zufall() % 61))
                                                 : static_cast<std::int64_t>(zufall() % fall.summen);
                if (fall.alleGroessen && zufall() % 8 == 0) groesse = -groesse;
                if (gelistet && fall.nichtsUeber) groesse = -groesse;
                zwei.Zeile(client, groesse, gelistet);
                acht.Zeile(client, groesse, gelistet);
                Gezaehlt& c = modell[client];
                c.client = client;
                ++c.anfragen;
                c.bytes += groesse;
                c.downloads += gelistet;
                c.ueber += gelistet ? groesse : 0;
            }
        }
        std::vector<Gezaehlt> erwartet;
        for (const auto& [client, c] : modell) erwartet.push_back(c);
        std::stable_sort(erwartet.begin(), erwartet.end(), [](const Gezaehlt& a, const Gezaehlt& b) {
            return a.ueber != b.ueber ? a.ueber > b.ueber : a.bytes > b.bytes;
        });
        for (ClientTabelle* tabelle : {&zwei, &acht}) {
            const std::vector<Gezaehlt> ist = Geordnet(*tabelle);
            ASSERT_EQ(ist.size(), erwartet.size());
            for (std::size_t i = 0; i < ist.size(); ++i) ASSERT_EQ(ist[i], erwartet[i]) << "Rang " << i;
        }
    }
}

}  // namespace
