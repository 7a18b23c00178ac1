/*
 * Hands out a text held in memory as a sequence of blocks of chosen sizes. Each block is a new
 * buffer: the caller's carried-over bytes, the next bytes of the text, then padding that the
 * returned span leaves out.
 */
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
    std::size_t n = Restblock;
    // Sizes repeat in turn, {3, 5} giving 3, 5, 3; a 0 counts as 1, so a call still advances until
    // the text ends.
    if (!stueckgroessen_.empty() && aufrufe_ < stueckeHoechstens_)
        n = std::max<std::size_t>(stueckgroessen_[aufrufe_ % stueckgroessen_.size()], 1);
    n = std::min(n, inhalt_.size() - pos_);
    ++aufrufe_;

    // the carried-over bytes may lie in the block before: copied before it goes
    const std::size_t laenge = uebertrag.size() + n;
    std::unique_ptr<char[]> neu(new char[laenge + ZeilenPolster]);
    if (!uebertrag.empty()) std::memcpy(neu.get(), uebertrag.data(), uebertrag.size());
    std::memcpy(neu.get() + uebertrag.size(), inhalt_.data() + pos_, n);
    std::memset(neu.get() + laenge, polster_, ZeilenPolster);
    pos_ += n;
    block_ = std::move(neu);
    return {block_.get(), laenge};
}
