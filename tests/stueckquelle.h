#pragma once
// A source that behaves like a pipe: pieces as they come, no size, and a
// writer that may fall silent; and reading a source to its end as the line
// splitter would.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bytequelle.h"

// Bytes in memory handed out in pieces of the given sizes in turn, each in
// storage of its own, sized exactly (so a read past the promised padding is
// caught under the sanitizers). Groesse is the length, or 0 as for a pipe.
// From schweigenAb on no byte comes: it waits like a silent pipe, asking
// zwischendurch every tenth of a second.
class Stueckquelle final : public Bytequelle {
public:
    Stueckquelle(std::string daten, std::vector<std::size_t> stuecke, bool rohr = false,
                 std::size_t schweigenAb = std::string::npos);

    std::span<char> Naechster(std::string_view uebertrag) override;
    std::uint64_t Groesse() const noexcept override { return rohr_ ? 0 : daten_.size(); }
    std::uint64_t Gelesen() const noexcept override { return pos_; }

    // how often zwischendurch was asked while silent, from any thread
    std::shared_ptr<std::atomic<int>> zwischendurchGefragt = std::make_shared<std::atomic<int>>(0);

private:
    std::string daten_;
    std::vector<std::size_t> stuecke_;
    bool rohr_;
    std::size_t schweigenAb_;
    std::size_t pos_ = 0;
    std::size_t stueck_ = 0;
    std::unique_ptr<char[]> speicher_;
};

// Everything a source hands out, in order, carrying the last `behalten` bytes
// of each block into the next as the line splitter would; checks that each
// block starts with them. The padding behind each block is read too.
std::string AllesLesen(Bytequelle& quelle, std::size_t behalten = 0);
