#include "sortierteliste.h"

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
    zaehlbaum_.clear();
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
    const Block& b = bloecke_[block];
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
            const Block& b = bloecke_[mitte];
            kleiner = EintragKleiner(eintrag, b.eintrag(b.enden.size() - 1));
        }
        if (kleiner)
            hi = mitte;
        else
            lo = mitte + 1;
    }
    return lo < bloecke_.size() ? lo : bloecke_.size() - 1;
}

std::size_t SortierteListe::Einfuegen(std::string_view eintrag) {
    if (eintrag.size() > MaxEintragLaenge) throw std::length_error("Eintrag zu lang");
    if (bloecke_.empty()) {
        bloecke_.emplace_back();
        schluessel_.emplace_back();
        ZaehlbaumNeu();
    }
    std::size_t nr = anzahl_ == 0 ? 0 : BlockFuer(eintrag);
    Block& block = bloecke_[nr];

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
    ZaehlbaumAddieren(nr, 1);
    const std::size_t zeile = ZeilenVor(nr) + stelle;
    if (block.enden.size() > MaxProBlock) Teilen(nr);
    return zeile;
}

void SortierteListe::Teilen(std::size_t nr) {
    Block& alt = bloecke_[nr];
    const std::size_t haelfte = alt.enden.size() / 2;
    const std::uint32_t schnitt = alt.enden[haelfte - 1];

    Block neu;
    neu.daten.assign(alt.daten, schnitt, std::string::npos);
    neu.enden.reserve(alt.enden.size() - haelfte);
    for (std::size_t i = haelfte; i < alt.enden.size(); ++i) neu.enden.push_back(alt.enden[i] - schnitt);
    alt.daten.resize(schnitt);
    alt.enden.resize(haelfte);
    alt.daten.shrink_to_fit();
    alt.enden.shrink_to_fit();

    bloecke_.insert(bloecke_.begin() + static_cast<std::ptrdiff_t>(nr) + 1, std::move(neu));
    schluessel_.insert(schluessel_.begin() + static_cast<std::ptrdiff_t>(nr) + 1, Schluessel{});
    SchluesselSetzen(nr);
    SchluesselSetzen(nr + 1);
    ZaehlbaumNeu();
}

void SortierteListe::ZaehlbaumNeu() {
    const std::size_t n = bloecke_.size();
    zaehlbaum_.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        zaehlbaum_[i] += bloecke_[i - 1].enden.size();
        std::size_t eltern = i + (i & (~i + 1));
        if (eltern <= n) zaehlbaum_[eltern] += zaehlbaum_[i];
    }
}

void SortierteListe::ZaehlbaumAddieren(std::size_t block, std::ptrdiff_t delta) {
    for (std::size_t i = block + 1; i < zaehlbaum_.size(); i += i & (~i + 1))
        zaehlbaum_[i] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(zaehlbaum_[i]) + delta);
}

std::size_t SortierteListe::ZeilenVor(std::size_t block) const {
    std::size_t summe = 0;
    for (std::size_t i = block; i > 0; i -= i & (~i + 1)) summe += zaehlbaum_[i];
    return summe;
}

std::string_view SortierteListe::Eintrag(std::size_t zeile) const {
    if (zeile >= anzahl_) throw std::out_of_range("Zeile ausserhalb der Liste");
    const std::size_t n = bloecke_.size();
    std::size_t schritt = 1;
    while (schritt * 2 <= n) schritt *= 2;
    std::size_t pos = 0, rest = zeile;
    for (; schritt > 0; schritt /= 2) {
        if (pos + schritt <= n && zaehlbaum_[pos + schritt] <= rest) {
            pos += schritt;
            rest -= zaehlbaum_[pos];
        }
    }
    return bloecke_[pos].eintrag(rest);
}

std::size_t SortierteListe::Speicherbedarf() const noexcept {
    std::size_t summe = bloecke_.capacity() * sizeof(Block) + schluessel_.capacity() * sizeof(Schluessel) +
                        zaehlbaum_.capacity() * sizeof(std::size_t);
    for (const Block& b : bloecke_) summe += b.daten.capacity() + b.enden.capacity() * sizeof(std::uint32_t);
    return summe;
}
