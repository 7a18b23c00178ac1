// entpacken-bench DATEI.gz [RUNDEN]: each gzip decompressor this build has,
// through the decompressing source, over the file held in memory (so only
// the decompressing is timed). Prints the best time of RUNDEN (default 5)
// and the speed of the decompressed bytes.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "eafehler.h"
#include "entpacker.h"
#include "speicherquelle.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Aufruf: entpacken-bench DATEI.gz [RUNDEN]\n", stderr);
        return 2;
    }
    std::ifstream ein(argv[1], std::ios::binary);
    const std::string datei((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
    const int runden = argc > 2 ? std::stoi(argv[2]) : 5;

    const struct {
        const char* name;
        std::unique_ptr<Entpacker> (*neu)();
    } wahlen[] = {{"ISA-L", GzipEntpackerIsal}, {"zlib", GzipEntpackerZlib}};
    for (const auto& wahl : wahlen) {
        if (!wahl.neu()) {
            std::printf("%-6s nicht in diesem Build\n", wahl.name);
            continue;
        }
        double beste = 1e9;
        std::size_t bytes = 0;
        try {
            for (int r = 0; r < runden; ++r) {
                const auto beginn = std::chrono::steady_clock::now();
                auto quelle = EntpackendMit(std::make_unique<Speicherquelle>(datei), Kompression::Gzip, wahl.neu());
                bytes = 0;
                for (;;) {
                    const std::size_t n = quelle->Naechster({}).size();
                    if (n == 0) break;
                    bytes += n;
                }
                beste = std::min(beste, std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count());
            }
        } catch (const EAFehler& fehler) {
            std::fprintf(stderr, "%s: %s\n", wahl.name, fehler.what());
            return 1;
        }
        std::printf("%-6s %.3f s  %.0f MB/s entpackt (%zu Byte)\n", wahl.name, beste,
                    static_cast<double>(bytes) / 1e6 / beste, bytes);
    }
    return 0;
}
