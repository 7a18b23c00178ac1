#pragma once
// The result list: entries kept as bytes in ascending byte order, duplicates
// kept. Built for millions of entries: entries live packed in sorted blocks of
// a few hundred, so an insert moves only within one block, and a count tree
// over the blocks finds row i in logarithmic time.

#include <cstddef>
#include <compare>
#include <cstdint>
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

    // Returns the row the entry took.
    std::size_t Einfuegen(std::string_view eintrag);
    void Leeren();

    std::size_t Anzahl() const noexcept { return anzahl_; }
    bool Leer() const noexcept { return anzahl_ == 0; }
    // Valid until the next change.
    std::string_view Eintrag(std::size_t zeile) const;

    // Bytes held, for measuring.
    std::size_t Speicherbedarf() const noexcept;

    template <class F>
    void FuerJeden(F&& f) const {
        for (const Block& b : bloecke_)
            for (std::size_t i = 0; i < b.enden.size(); ++i) f(b.eintrag(i));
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
    void ZaehlbaumNeu();
    void ZaehlbaumAddieren(std::size_t block, std::ptrdiff_t delta);
    std::size_t ZeilenVor(std::size_t block) const;

    // The first 16 bytes of each block's last entry, big-endian, so that the
    // search for a block compares integers in one dense array and touches an
    // entry only when the prefixes tie.
    struct Schluessel {
        std::uint64_t oben = 0, unten = 0;
        friend auto operator<=>(const Schluessel&, const Schluessel&) = default;
    };
    static Schluessel SchluesselVon(std::string_view eintrag) noexcept;
    void SchluesselSetzen(std::size_t block);

    std::vector<Block> bloecke_;
    std::vector<Schluessel> schluessel_;
    std::vector<std::size_t> zaehlbaum_;  // Fenwick tree of entries per block
    std::size_t anzahl_ = 0;
};
