/*
 * Hands out bytes held in memory block by block and plays the mishaps of a real file or pipe:
 * silence, a read error, a file cut short. Sequential reading moves pos_ forward and puts the
 * carried-over bytes before the new ones. Reading at a given place leaves pos_ alone but observes
 * the same limits.
 */
#include "speicherquelle.h"

#include "eafehler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

Speicherquelle::Speicherquelle(std::string inhalt, std::vector<std::size_t> stueckgroessen, Speicherart art)
    : inhalt_(std::move(inhalt)), stueckgroessen_(std::move(stueckgroessen)), art_(art) {}

std::span<char> Speicherquelle::Naechster(std::string_view uebertrag) {
    if (pos_ >= art_.fehlerAb && pos_ < inhalt_.size()) throw EAFehler::AusSystemfehler(EIO);
    bool still = false;
    while (pos_ == art_.schweigenAb) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ++*zwischendurchGefragt;
        if (zwischendurch_ && !zwischendurch_()) {
            still = true;
            break;
        }
    }
    std::size_t n = Blockgroesse;
    if (!stueckgroessen_.empty() && aufrufe_ < art_.stueckeHoechstens)
        n = std::max<std::size_t>(stueckgroessen_[aufrufe_ % stueckgroessen_.size()], 1);
    n = still ? 0 : std::min(n, inhalt_.size() - pos_);
    // The block must end exactly at the silent byte, as the loop above tests for equality. With
    // schweigenAb 10, pos_ 6 and a chunk of 7, n becomes 4 and the next call waits.
    if (art_.schweigenAb > pos_) n = std::min(n, art_.schweigenAb - pos_);
    if (art_.fehlerAb > pos_) n = std::min(n, art_.fehlerAb - pos_);
    // The inner min keeps the unsigned difference from wrapping once pos_ lies past the cut; n is
    // then 0.
    n = std::min(n, art_.gekuerztAuf - std::min(pos_, art_.gekuerztAuf));
    ++aufrufe_;

    // The block is laid out to end where the padding ends the storage. The
    // carried-over bytes may lie in the block before, in the same storage:
    // they move first, then the new bytes go behind them.
    const std::size_t laenge = uebertrag.size() + n;
    if (art_.jederBlockNeu || laenge + ZeilenPolster > kapazitaet_) {
        const std::size_t kapazitaet =
            art_.jederBlockNeu ? laenge + ZeilenPolster : std::max(laenge + ZeilenPolster, 2 * kapazitaet_);
        std::unique_ptr<char[]> neu(new char[kapazitaet]);
        char* const anfang = neu.get() + kapazitaet - ZeilenPolster - laenge;
        if (!uebertrag.empty()) std::memcpy(anfang, uebertrag.data(), uebertrag.size());
        // The old storage is released only here, after the copy, since uebertrag may point into
        // it.
        speicher_ = std::move(neu);
        kapazitaet_ = kapazitaet;
    } else if (!uebertrag.empty()) {
        std::memmove(speicher_.get() + kapazitaet_ - ZeilenPolster - laenge, uebertrag.data(), uebertrag.size());
    }
    char* const anfang = speicher_.get() + kapazitaet_ - ZeilenPolster - laenge;
    std::memcpy(anfang + uebertrag.size(), inhalt_.data() + pos_, n);
    std::memset(anfang + laenge, art_.polster, ZeilenPolster);
    pos_ += n;
    return {anfang, laenge};
}

std::size_t Speicherquelle::AbLesen(std::uint64_t stelle, char* ziel, std::size_t laenge) const {
    const std::size_t bis =
        std::min({inhalt_.size(), art_.schweigenAb, art_.gekuerztAuf, static_cast<std::size_t>(stelle) + laenge});
    if (stelle >= bis) return 0;
    // One byte past fehlerAb fails the whole read: with fehlerAb 100, bytes 90 to 99 are
    // delivered, but 90 to 100 throw.
    if (bis > art_.fehlerAb) throw EAFehler::AusSystemfehler(EIO);
    std::memcpy(ziel, inhalt_.data() + stelle, bis - stelle);
    return bis - static_cast<std::size_t>(stelle);
}
