#pragma once
// A byte source over bytes in memory, handed out in chunks of chosen sizes:
// for tests and fuzzing, where every block boundary a file or pipe may give
// the reader (a line cut anywhere, a CR at one block's end and its LF at the
// next one's start) is wanted on purpose.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "bytequelle.h"

class Speicherquelle final : public Bytequelle {
public:
    // Chunks of the sizes given, over and over (a 0 counts as 1); after
    // stueckeHoechstens of them, or without sizes, the rest in blocks of
    // Blockgroesse, as a file comes. Each block ends ZeilenPolster bytes of
    // polster before the end of its storage, so a read past them is caught
    // by a sanitizer.
    explicit Speicherquelle(std::string inhalt, std::vector<std::size_t> stueckgroessen = {},
                            std::size_t stueckeHoechstens = static_cast<std::size_t>(-1), char polster = ' ');

    std::span<char> Naechster(std::string_view uebertrag) override;
    std::uint64_t Groesse() const noexcept override { return inhalt_.size(); }
    std::uint64_t Gelesen() const noexcept override { return pos_; }

private:
    std::string inhalt_;
    std::vector<std::size_t> stueckgroessen_;
    std::size_t stueckeHoechstens_;
    char polster_;
    std::size_t pos_ = 0;
    std::size_t aufrufe_ = 0;
    std::unique_ptr<char[]> speicher_;
    std::size_t kapazitaet_ = 0;
};
