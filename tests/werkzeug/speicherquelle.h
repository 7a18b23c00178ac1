#pragma once
// A byte source over bytes in memory, handed out in chunks of chosen sizes:
// for tests, fuzzing and benches, where every block boundary a file or pipe
// may give the reader (a line cut anywhere, a CR at one block's end and its
// LF at the next one's start) is wanted on purpose. It may also behave like a
// pipe: no size, and a writer that falls silent.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "bytequelle.h"

// How a Speicherquelle hands out its bytes.
struct Speicherart {
    // after this many chunks of the sizes given, the rest in blocks of
    // Blockgroesse, as a file comes
    std::size_t stueckeHoechstens = static_cast<std::size_t>(-1);
    // the bytes of the padding behind each block
    char polster = ' ';
    // Groesse is 0, as for a pipe
    bool rohr = false;
    // from this byte on none comes: the source waits like a silent pipe,
    // asking zwischendurch every tenth of a second
    std::size_t schweigenAb = std::string::npos;
    // from this byte on reading fails, as a failing disk does (EIO)
    std::size_t fehlerAb = std::string::npos;
    // readable at any place, as a plain regular file is (not as a pipe)
    bool abLesbar = true;
    // from this byte on the file has been cut away since it was opened
    // (copytruncate): Groesse still tells the whole, none of it comes
    std::size_t gekuerztAuf = std::string::npos;
    // each block in storage of its own, so a pointer kept into the block
    // before is caught by a sanitizer; otherwise the storage is reused,
    // the carried-over bytes moving within it, as a file's blocks do
    bool jederBlockNeu = false;
};

class Speicherquelle final : public Bytequelle {
public:
    // Chunks of the sizes given, over and over (a 0 counts as 1); without
    // sizes, blocks of Blockgroesse. Each block ends ZeilenPolster bytes of
    // padding before the end of its storage, so a read past them is caught
    // by a sanitizer.
    explicit Speicherquelle(std::string inhalt, std::vector<std::size_t> stueckgroessen = {}, Speicherart art = {});

    std::span<char> Naechster(std::string_view uebertrag) override;
    std::uint64_t Groesse() const noexcept override { return art_.rohr ? 0 : inhalt_.size(); }
    std::uint64_t Gelesen() const noexcept override { return pos_; }
    bool Gekuerzt() const noexcept override { return pos_ >= art_.gekuerztAuf; }
    bool AbLesbar() const noexcept override { return art_.abLesbar && !art_.rohr; }
    std::size_t AbLesen(std::uint64_t stelle, char* ziel, std::size_t laenge) const override;
    void Springen(std::uint64_t stelle) override { pos_ = std::min<std::size_t>(stelle, inhalt_.size()); }

    // how often zwischendurch was asked while silent, from any thread
    std::shared_ptr<std::atomic<int>> zwischendurchGefragt = std::make_shared<std::atomic<int>>(0);

private:
    std::string inhalt_;
    std::vector<std::size_t> stueckgroessen_;
    Speicherart art_;
    std::size_t pos_ = 0;
    std::size_t aufrufe_ = 0;
    std::unique_ptr<char[]> speicher_;
    std::size_t kapazitaet_ = 0;
};
