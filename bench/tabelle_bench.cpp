// The client table on its own, a log's clients and sizes held in memory:
// every line put in, the clients ordered, then gone through in their order,
// each step timed (best of a few rounds, a fresh table each):
//   tabelle-bench LOGDATEI [RUNDEN]
// The run's reading and the report's text are left out, so that a change to
// the table shows in its own figures.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "clienttabelle.h"

namespace {

struct Zeile {
    std::string_view client;
    std::int64_t groesse;
};

double Sekunden(std::chrono::steady_clock::time_point seit) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - seit).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "tabelle-bench LOGDATEI [RUNDEN]\n");
        return 2;
    }
    const int runden = argc > 2 ? std::stoi(argv[2]) : 3;
    std::ifstream ein(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
    // the client is the first field, the size the one after the status
    std::vector<Zeile> zeilen;
    for (std::size_t anfang = 0; anfang < text.size();) {
        std::size_t ende = text.find('\n', anfang);
        if (ende == std::string::npos) ende = text.size();
        const std::string_view zeile(text.data() + anfang, ende - anfang);
        const std::size_t leer = zeile.find(' ');
        const std::size_t quote = zeile.find('"');
        const std::size_t zu = quote == std::string_view::npos ? quote : zeile.find('"', quote + 1);
        if (leer != std::string_view::npos && zu != std::string_view::npos) {
            std::size_t p = zeile.find(' ', zu + 2);  // past the status
            std::int64_t groesse = 0;
            for (++p; p < zeile.size() && zeile[p] >= '0' && zeile[p] <= '9'; ++p) groesse = groesse * 10 + (zeile[p] - '0');
            zeilen.push_back({zeile.substr(0, leer), groesse});
        }
        anfang = ende + 1;
    }
    constexpr std::int64_t grenze = 1'000'000;
    double besteZeilen = 1e9, besteOrdnen = 1e9, besteDurch = 1e9;
    std::size_t clients = 0;
    for (int runde = 0; runde < runden; ++runde) {
        ClientTabelle tabelle;
        auto t = std::chrono::steady_clock::now();
        for (const Zeile& z : zeilen) tabelle.Zeile(z.client, z.groesse, z.groesse > grenze);
        // the halves still put lines in while this returns: Ordnen waits for them
        const double eingang = Sekunden(t);
        tabelle.Ordnen();
        const double zusammen = Sekunden(t);
        besteOrdnen = std::min(besteOrdnen, zusammen - eingang);
        t = std::chrono::steady_clock::now();
        std::int64_t summe = 0;
        tabelle.FuerJeden([&](const ClientZahlen& c) { summe += c.BytesGesamt + static_cast<std::int64_t>(c.Client.size()); });
        besteDurch = std::min(besteDurch, Sekunden(t));
        besteZeilen = std::min(besteZeilen, zusammen);
        clients = tabelle.Anzahl();
        std::fprintf(stderr, "Runde %d: Zeilen %.3f s, bis geordnet %.3f s (Summe %lld)\n", runde + 1, eingang, zusammen,
                     static_cast<long long>(summe));
    }
    std::printf("%zu Zeilen, %zu Clients: Zeilen und Ordnen %.3f s (davon nach den Zeilen %.3f s), durchgehen %.3f s (beste von %d)\n",
                zeilen.size(), clients, besteZeilen, besteOrdnen, besteDurch, runden);
    return 0;
}
