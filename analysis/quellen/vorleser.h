#pragma once
// A regular file read ahead by a thread of its own, the same on every
// platform: copying a block out of the page cache is a good part of a run
// over a warm log, so the thread does it for the next blocks while the lines
// of this one are cut. It only ever reads the file; lines, counts and
// failures stay with the run's own thread, in the file's order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string_view>
#include <thread>
#include <utility>

#include "blockvorrat.h"
#include "eafehler.h"

// What one read brought: bytes, or the system's error code.
struct Leseergebnis {
    std::size_t laenge = 0;
    int fehler = 0;
};

// Lesen: Leseergebnis(char* ziel, std::size_t hoechstens), 0 bytes at the file's end.
template <class Lesen>
class Vorleser {
public:
    explicit Vorleser(Lesen lesen)
        : lesen_(std::move(lesen)), faden_(FuellerStarten([this](std::stop_token halt) { Vorlesen(halt); })) {}

    // Bytequelle::Naechster for the file: uebertrag, then the next block.
    // Throws the read's failure as EAFehler.
    std::span<char> Naechster(std::string_view uebertrag) {
        if (ende_) return vorrat_.Schluss(uebertrag);
        const auto block = vorrat_.Nehmen();
        if (block.zusatz != 0) throw EAFehler::AusSystemfehler(block.zusatz);
        gelesen_ += block.laenge;
        ende_ = block.laenge == 0;
        return vorrat_.Ausgeben(block, uebertrag);
    }

    std::shared_ptr<const void> Festhalten() { return vorrat_.Festhalten(); }
    std::uint64_t Bytes() const noexcept { return gelesen_; }
    bool AmEnde() const noexcept { return ende_; }

private:
    void Vorlesen(std::stop_token halt) {
        try {
            for (;;) {
                char* speicher = vorrat_.Frei(halt);
                if (speicher == nullptr) return;
                const Leseergebnis n = lesen_(speicher + Vorlauf, Blockgroesse);
                if (n.fehler != 0) {
                    vorrat_.Abliefern({nullptr, 0, n.fehler});
                    return;  // a failure the run will meet there
                }
                vorrat_.Abliefern({speicher, n.laenge, 0});
                if (n.laenge == 0) return;
            }
        } catch (const std::bad_alloc&) {
            vorrat_.Scheitern();  // no block to be had: the run fails for want of memory
        }
    }

    Lesen lesen_;
    std::uint64_t gelesen_ = 0;
    bool ende_ = false;
    Blockvorrat<int> vorrat_{3};  // one being cut, two being read ahead
    std::jthread faden_;         // last: stopped and joined before the blocks go
};
