#pragma once
// Blocks passed from a thread that fills them to the run's thread, which hands
// them out in order: the read-ahead of a file, the decompressing thread. Each
// block's storage is laid out as Bytequelle::Naechster hands it out: Vorlauf
// bytes of room for the carried-over end of the block before, the block's own
// bytes, ZeilenPolster bytes of padding.

#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "bytequelle.h"
#include "gleichlauf.h"

// Zusatz: what the filling thread delivers along with a block's bytes.
template <class Zusatz>
class Blockvorrat {
public:
    struct Block {
        char* speicher = nullptr;  // nullptr: no bytes, only the Zusatz
        std::size_t laenge = 0;    // bytes at speicher + Vorlauf
        Zusatz zusatz{};
    };

    // At most anzahl blocks, each made when first needed: a small file never
    // needs more than one. Blocks held (Festhalten) come on top.
    explicit Blockvorrat(std::size_t anzahl) : grundzahl_(anzahl) {}

    // The filling thread's: storage to fill from Vorlauf on, at most
    // Blockgroesse bytes; nullptr once halt is requested.
    char* Frei(std::stop_token halt) {
        std::unique_lock sperre(mutex_);
        if (!signal_.wait(sperre, halt, [this] { return !frei_.empty() || Anlegbar(); })) return nullptr;
        if (frei_.empty()) {
            speicher_.emplace_back(new char[Blockspeicher]);  // filled before it is read
            return speicher_.back().get();
        }
        char* speicher = frei_.front();
        frei_.pop_front();
        return speicher;
    }

    void Abliefern(Block block) {
        // the padding holds nothing left over from an earlier filling
        if (block.speicher != nullptr) std::memset(block.speicher + Vorlauf + block.laenge, 0, ZeilenPolster);
        {
            std::lock_guard sperre(mutex_);
            geliefert_.push_back(std::move(block));
        }
        signal_.notify_all();
    }

    // The filling thread's, when memory ran short for it: the run's thread
    // meets it as std::bad_alloc after the blocks delivered before. Asks for
    // no memory itself.
    void Scheitern() noexcept {
        {
            std::lock_guard sperre(mutex_);
            gescheitert_ = true;
        }
        signal_.notify_all();
    }

    // The run's: the next block delivered, waited for as long as it takes, or
    // for at most wartezeit (nullopt when none came).
    Block Nehmen() {
        std::unique_lock sperre(mutex_);
        signal_.wait(sperre, [this] { return !geliefert_.empty() || gescheitert_; });
        if (geliefert_.empty()) throw std::bad_alloc();
        return Herausnehmen();
    }
    std::optional<Block> Nehmen(std::chrono::milliseconds wartezeit) {
        std::unique_lock sperre(mutex_);
        if (!signal_.wait_for(sperre, wartezeit, [this] { return !geliefert_.empty() || gescheitert_; }))
            return std::nullopt;
        if (geliefert_.empty()) throw std::bad_alloc();
        return Herausnehmen();
    }

    // A block taken, as Naechster hands it out: a copy of uebertrag, then its
    // bytes. The block handed out before is filled again only from now on,
    // since uebertrag may lie in it.
    std::span<char> Ausgeben(const Block& block, std::string_view uebertrag) {
        char* anfang = block.speicher + Vorlauf - uebertrag.size();
        if (!uebertrag.empty()) std::memcpy(anfang, uebertrag.data(), uebertrag.size());
        // the block before goes back now, or when the last one holding it lets go
        ausgegeben_.reset(new Ausgabe{block.speicher}, [this](Ausgabe* ausgabe) {
            Zurueckgeben(ausgabe->speicher, ausgabe->festgehalten);
            delete ausgabe;
        });
        return {anfang, uebertrag.size() + block.laenge};
    }

    // The block handed out last, kept from being filled again until the
    // holder goes, so its bytes may be cut elsewhere without a copy; the
    // reader goes on meanwhile with blocks of its own. Empty after Schluss,
    // whose bytes are rewritten in place. Every holder must go before the
    // Blockvorrat.
    std::shared_ptr<const void> Festhalten() {
        if (!ausgegeben_ || schluss_) return nullptr;
        if (!ausgegeben_->festgehalten) {
            {
                std::lock_guard sperre(mutex_);
                ausgegeben_->festgehalten = true;
                ++festgehalten_;
            }
            signal_.notify_all();
        }
        return ausgegeben_;
    }

    // After the last block: uebertrag and nothing after it.
    std::span<char> Schluss(std::string_view uebertrag) {
        schluss_ = true;
        char* speicher = ausgegeben_ && !ausgegeben_->festgehalten ? ausgegeben_->speicher : nullptr;
        if (speicher == nullptr) {
            if (!schlussspeicher_) schlussspeicher_.reset(new char[Vorlauf + ZeilenPolster]());
            speicher = schlussspeicher_.get();
        }
        char* anfang = speicher + Vorlauf - uebertrag.size();
        if (!uebertrag.empty()) std::memmove(anfang, uebertrag.data(), uebertrag.size());
        return {anfang, uebertrag.size()};
    }

private:
    Block Herausnehmen() {
        Block block = std::move(geliefert_.front());
        geliefert_.pop_front();
        return block;
    }

    struct Ausgabe {
        char* speicher;
        bool festgehalten = false;  // counted in festgehalten_
    };

    // under mutex_
    bool Anlegbar() const noexcept { return speicher_.size() < grundzahl_ + festgehalten_; }

    void Zurueckgeben(char* speicher, bool festgehalten) {
        {
            std::lock_guard sperre(mutex_);
            frei_.push_back(speicher);
            if (festgehalten) --festgehalten_;
        }
        signal_.notify_all();
    }

    const std::size_t grundzahl_;
    std::vector<std::unique_ptr<char[]>> speicher_;  // under mutex_
    std::size_t festgehalten_ = 0;                    // under mutex_
    bool gescheitert_ = false;                        // under mutex_
    std::unique_ptr<char[]> schlussspeicher_;
    bool schluss_ = false;

    Sperre mutex_;
    BedingungMitHalt signal_;
    std::deque<char*> frei_;
    std::deque<Block> geliefert_;
    std::shared_ptr<Ausgabe> ausgegeben_;  // last: its return needs the rest
};

// The thread that fills a Blockvorrat, started. One the system cannot give
// (no room left for its stack) fails the run as memory short does.
template <class Fuellen>
std::jthread FuellerStarten(Fuellen&& fuellen) {
    try {
        return std::jthread(std::forward<Fuellen>(fuellen));
    } catch (const std::system_error&) {
        throw std::bad_alloc();
    }
}
