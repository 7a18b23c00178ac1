#pragma once
// Where the line splitter gets its bytes: a file, standard input, or a
// decompressing stream over one of them. A source hands out block after block
// in storage of its own; the splitter passes back the unfinished end of the
// previous block, which the source puts right in front of the new bytes, so a
// line cut by a block's end is whole again without a second copy.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

// Room in front of every block for the carried-over end of the one before;
// a line longer than this is streamed instead.
inline constexpr std::size_t Vorlauf = std::size_t{64} << 10;

// How many bytes past the end of a block are always readable, so a field cut
// may load whole vectors near a line's end.
inline constexpr std::size_t ZeilenPolster = 128;

// The most new bytes a block brings: a file is read in blocks of this size,
// and decompressed blocks are as large, so the line splitter sees the same.
inline constexpr std::size_t Blockgroesse = std::size_t{256} << 10;

// The storage of one block: room for the carry-over, the block, the padding.
inline constexpr std::size_t Blockspeicher = Vorlauf + Blockgroesse + ZeilenPolster;

class Bytequelle {
public:
    virtual ~Bytequelle() = default;

    // The next bytes: a copy of uebertrag (at most Vorlauf bytes; it may lie
    // in the block returned before, which stays valid until this call
    // returns), followed by what the source delivers next. Nothing new after
    // uebertrag means the end. ZeilenPolster readable bytes follow the span.
    // A failed read throws EAFehler.
    virtual std::span<char> Naechster(std::string_view uebertrag) = 0;

    // Bytes of the underlying file at opening, 0 where unknown (a pipe).
    virtual std::uint64_t Groesse() const noexcept = 0;
    // Bytes taken from the underlying file so far (compressed bytes for a
    // decompressing source), against Groesse for a progress display.
    virtual std::uint64_t Gelesen() const noexcept = 0;

    // Whether the file was found shorter at its end than what had been read
    // of it: cut short while it was read (as copytruncate rotation does).
    virtual bool Gekuerzt() const noexcept { return false; }
    // Whether the file, at its end, held more than at opening: written to
    // while it was read, so a last line without a break is one still being
    // written.
    virtual bool Gewachsen() const noexcept { return false; }

    // The block Naechster returned last, kept unchanged until the holder
    // goes, where the source can lend it (its later blocks go elsewhere
    // meanwhile); empty where it cannot, and its bytes must be copied to be
    // kept. Every holder must go before the source.
    virtual std::shared_ptr<const void> Festhalten() { return nullptr; }

    // Whether the bytes can be read at any place, on any thread, beside the
    // blocks (a plain regular file): AbLesen and Springen. Asked once the
    // first block has come.
    virtual bool AbLesbar() const noexcept { return false; }
    // Up to laenge bytes from stelle on into ziel, without moving the blocks
    // on; fewer only at the end of the file as it is now. Throws EAFehler.
    virtual std::size_t AbLesen(std::uint64_t stelle, char* ziel, std::size_t laenge) const {
        (void)stelle, (void)ziel, (void)laenge;
        return 0;
    }
    // The next block from stelle on, nothing carried over.
    virtual void Springen(std::uint64_t stelle) { (void)stelle; }

    // From the first block on, read on the caller's thread where the source
    // would read ahead on a thread of its own: for a run whose cut keeps
    // every core busy, where one thread more only takes turns with them.
    virtual void SelbstLesen() noexcept {}

    // Called about every tenth of a second while the source waits for bytes
    // that may never come (a silent pipe); returning false ends the source
    // there, as at its end.
    virtual void SetzeZwischendurch(std::function<bool()> zwischendurch) { zwischendurch_ = std::move(zwischendurch); }

protected:
    std::function<bool()> zwischendurch_;
};

// A file opened for reading; on Windows others may read it meanwhile, not
// write it. Closed when the source goes. Throws EAFehler.
std::unique_ptr<Bytequelle> DateiOeffnen(const std::filesystem::path& pfad);

// The process's standard input (the console report's "-").
std::unique_ptr<Bytequelle> StandardeingabeOeffnen();
