#include "speicherquelle.h"

#include <algorithm>
#include <cstring>

Speicherquelle::Speicherquelle(std::string inhalt, std::vector<std::size_t> stueckgroessen,
                               std::size_t stueckeHoechstens, char polster)
    : inhalt_(std::move(inhalt)),
      stueckgroessen_(std::move(stueckgroessen)),
      stueckeHoechstens_(stueckeHoechstens),
      polster_(polster) {}

std::span<char> Speicherquelle::Naechster(std::string_view uebertrag) {
    std::size_t n = Blockgroesse;
    if (!stueckgroessen_.empty() && aufrufe_ < stueckeHoechstens_)
        n = std::max<std::size_t>(stueckgroessen_[aufrufe_ % stueckgroessen_.size()], 1);
    n = std::min(n, inhalt_.size() - pos_);
    ++aufrufe_;

    // The block is laid out to end where the padding ends the storage. The
    // carried-over bytes may lie in the block before, in the same storage:
    // they move first, then the new bytes go behind them.
    const std::size_t laenge = uebertrag.size() + n;
    if (laenge + ZeilenPolster > kapazitaet_) {
        const std::size_t kapazitaet = std::max(laenge + ZeilenPolster, 2 * kapazitaet_);
        std::unique_ptr<char[]> neu(new char[kapazitaet]);
        char* const anfang = neu.get() + kapazitaet - ZeilenPolster - laenge;
        if (!uebertrag.empty()) std::memcpy(anfang, uebertrag.data(), uebertrag.size());
        speicher_ = std::move(neu);
        kapazitaet_ = kapazitaet;
    } else if (!uebertrag.empty()) {
        std::memmove(speicher_.get() + kapazitaet_ - ZeilenPolster - laenge, uebertrag.data(), uebertrag.size());
    }
    char* const anfang = speicher_.get() + kapazitaet_ - ZeilenPolster - laenge;
    std::memcpy(anfang + uebertrag.size(), inhalt_.data() + pos_, n);
    std::memset(anfang + laenge, polster_, ZeilenPolster);
    pos_ += n;
    return {anfang, laenge};
}
