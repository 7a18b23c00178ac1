#include "sortierteliste.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Small enough that an insert moves a few kilobytes, large enough that the
// per-block overhead stays a small share of the entries.
constexpr std::size_t MaxProBlock = 128;
constexpr std::size_t MaxEintragLaenge = std::size_t{1} << 20;

// Grows by a quarter rather than doubling: the list may hold millions of
// entries and the slack counts.
template <class Behaelter>
void Platz(Behaelter& b, std::size_t benoetigt) {
    if (b.capacity() < benoetigt) b.reserve(benoetigt + benoetigt / 4);
}

}  // namespace

SortierteListe::SortierteListe() = default;

void SortierteListe::Leeren() {
    bloecke_.clear();
    bloecke_.shrink_to_fit();
    schluessel_.clear();
    schluessel_.shrink_to_fit();
    zeilenVor_.clear();
    zeilenVor_.shrink_to_fit();
    anzahl_ = 0;
}

SortierteListe::Schluessel SortierteListe::SchluesselVon(std::string_view eintrag) noexcept {
    Schluessel s;
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint64_t byte = i < eintrag.size() ? static_cast<unsigned char>(eintrag[i]) : 0;
        (i < 8 ? s.oben : s.unten) |= byte << (8 * (7 - i % 8));
    }
    return s;
}

void SortierteListe::SchluesselSetzen(std::size_t block) {
    const Block& b = *bloecke_[block];
    schluessel_[block] = SchluesselVon(b.eintrag(b.enden.size() - 1));
}

std::size_t SortierteListe::BlockFuer(std::string_view eintrag) const {
    // the first block whose last entry is greater, so equal entries go after
    // their twins; past every block, the last one
    const Schluessel schluessel = SchluesselVon(eintrag);
    std::size_t lo = 0, hi = bloecke_.size();
    while (lo < hi) {
        std::size_t mitte = lo + (hi - lo) / 2;
        auto vergleich = schluessel <=> schluessel_[mitte];
        bool kleiner;
        if (vergleich != 0) {
            kleiner = vergleich < 0;
        } else {
            const Block& b = *bloecke_[mitte];
            kleiner = EintragKleiner(eintrag, b.eintrag(b.enden.size() - 1));
        }
        if (kleiner)
            hi = mitte;
        else
            lo = mitte + 1;
    }
    return lo < bloecke_.size() ? lo : bloecke_.size() - 1;
}

void SortierteListe::Einfuegen(std::string_view eintrag) {
    if (eintrag.size() > MaxEintragLaenge) throw std::length_error("Eintrag zu lang");
    if (bloecke_.empty()) {
        bloecke_.push_back(std::make_unique<Block>());
        schluessel_.emplace_back();
    }
    std::size_t nr = anzahl_ == 0 ? 0 : BlockFuer(eintrag);
    Block& block = *bloecke_[nr];

    std::size_t lo = 0, hi = block.enden.size();
    while (lo < hi) {
        std::size_t mitte = lo + (hi - lo) / 2;
        if (EintragKleiner(eintrag, block.eintrag(mitte)))
            hi = mitte;
        else
            lo = mitte + 1;
    }
    const std::size_t stelle = lo;
    const std::size_t anfang = stelle == 0 ? 0 : block.enden[stelle - 1];
    const auto laenge = static_cast<std::uint32_t>(eintrag.size());

    Platz(block.daten, block.daten.size() + eintrag.size());
    Platz(block.enden, block.enden.size() + 1);
    block.daten.insert(anfang, eintrag);
    block.enden.insert(block.enden.begin() + static_cast<std::ptrdiff_t>(stelle),
                       static_cast<std::uint32_t>(anfang) + laenge);
    for (std::size_t i = stelle + 1; i < block.enden.size(); ++i) block.enden[i] += laenge;

    if (stelle + 1 == block.enden.size()) SchluesselSetzen(nr);
    ++anzahl_;
    zeilenVor_.clear();
    if (block.enden.size() > MaxProBlock) Teilen(nr);
}

void SortierteListe::Teilen(std::size_t nr) {
    Block& alt = *bloecke_[nr];
    const std::size_t haelfte = alt.enden.size() / 2;
    const std::uint32_t schnitt = alt.enden[haelfte - 1];

    auto neu = std::make_unique<Block>();
    neu->daten.assign(alt.daten, schnitt, std::string::npos);
    neu->enden.reserve(alt.enden.size() - haelfte);
    for (std::size_t i = haelfte; i < alt.enden.size(); ++i) neu->enden.push_back(alt.enden[i] - schnitt);
    alt.daten.resize(schnitt);
    alt.enden.resize(haelfte);
    alt.daten.shrink_to_fit();
    alt.enden.shrink_to_fit();

    bloecke_.insert(bloecke_.begin() + static_cast<std::ptrdiff_t>(nr) + 1, std::move(neu));
    schluessel_.insert(schluessel_.begin() + static_cast<std::ptrdiff_t>(nr) + 1, Schluessel{});
    SchluesselSetzen(nr);
    SchluesselSetzen(nr + 1);
}

std::string_view SortierteListe::Eintrag(std::size_t zeile) const {
    if (zeile >= anzahl_) throw std::out_of_range("Zeile ausserhalb der Liste");
    if (zeilenVor_.empty()) {
        zeilenVor_.reserve(bloecke_.size() + 1);
        std::size_t summe = 0;
        for (const auto& b : bloecke_) {
            zeilenVor_.push_back(summe);
            summe += b->enden.size();
        }
        zeilenVor_.push_back(summe);
    }
    // the last block that starts at or before the row
    const auto nach = std::upper_bound(zeilenVor_.begin(), zeilenVor_.end() - 1, zeile);
    const auto nr = static_cast<std::size_t>(nach - zeilenVor_.begin()) - 1;
    return bloecke_[nr]->eintrag(zeile - zeilenVor_[nr]);
}
