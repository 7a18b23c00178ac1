#pragma once
// The result list: entries kept as bytes in ascending byte order, duplicates
// kept. Built for millions of entries: entries live packed in sorted blocks of
// a few hundred, so an insert moves only within one block. Rows are counted
// only when one is asked for: a run inserts thousands of times between two
// looks at the list, and a count tree rebuilt on every split of a block cost
// a fifth of the inserts.

#include <cstddef>
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The one order of the list, for window and console alike: unsigned bytes,
// a prefix before its extensions.
inline bool EintragKleiner(std::string_view a, std::string_view b) noexcept {
    return a < b;  // char_traits<char>::compare compares as unsigned char
}

class SortierteListe {
public:
    SortierteListe();

    // After its equal entries.
    void Einfuegen(std::string_view eintrag);
    void Leeren();

    std::size_t Anzahl() const noexcept { return anzahl_; }
    bool Leer() const noexcept { return anzahl_ == 0; }
    // Valid until the next change. The first call after a change counts the
    // rows of every block once.
    std::string_view Eintrag(std::size_t zeile) const;

    template <class F>
    void FuerJeden(F&& f) const {
        for (const auto& b : bloecke_)
            for (std::size_t i = 0; i < b->enden.size(); ++i) f(b->eintrag(i));
    }

private:
    struct Block {
        std::string daten;                 // the entries back to back
        std::vector<std::uint32_t> enden;  // end offset of each entry in daten
        std::string_view eintrag(std::size_t i) const noexcept {
            std::size_t anfang = i == 0 ? 0 : enden[i - 1];
            return std::string_view(daten).substr(anfang, enden[i] - anfang);
        }
    };

    std::size_t BlockFuer(std::string_view eintrag) const;
    void Teilen(std::size_t block);

    // The first 16 bytes of each block's last entry, big-endian, so that the
    // search for a block compares integers in one dense array and touches an
    // entry only when the prefixes tie.
    struct Schluessel {
        std::uint64_t oben = 0, unten = 0;
        friend auto operator<=>(const Schluessel&, const Schluessel&) = default;
    };
    static Schluessel SchluesselVon(std::string_view eintrag) noexcept;
    void SchluesselSetzen(std::size_t block);

    // behind pointers, so a split moves 8 bytes per block after it, not the block
    std::vector<std::unique_ptr<Block>> bloecke_;
    std::vector<Schluessel> schluessel_;
    std::size_t anzahl_ = 0;
    // rows before each block, and one past the last; empty when out of date
    mutable std::vector<std::size_t> zeilenVor_;
};
