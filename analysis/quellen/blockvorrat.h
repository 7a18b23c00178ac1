#pragma once
// Blocks passed from a thread that fills them to the run's thread, which hands
// them out in order: the read-ahead of a file, the decompressing thread. Each
// block's storage is laid out as Bytequelle::Naechster hands it out: Vorlauf
// bytes of room for the carried-over end of the block before, the block's own
// bytes, ZeilenPolster bytes of padding.

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "bytequelle.h"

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
    // needs more than one.
    explicit Blockvorrat(std::size_t anzahl) : speicher_(anzahl) {}

    // The filling thread's: storage to fill from Vorlauf on, at most
    // Blockgroesse bytes; nullptr once halt is requested.
    char* Frei(std::stop_token halt) {
        std::unique_lock sperre(mutex_);
        if (frei_.empty() && angelegt_ < speicher_.size()) {
            speicher_[angelegt_].reset(new char[Blockspeicher]);  // filled before it is read
            return speicher_[angelegt_++].get();
        }
        if (!signal_.wait(sperre, halt, [this] { return !frei_.empty(); })) return nullptr;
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

    // The run's: the next block delivered, waited for as long as it takes, or
    // for at most wartezeit (nullopt when none came).
    Block Nehmen() {
        std::unique_lock sperre(mutex_);
        signal_.wait(sperre, [this] { return !geliefert_.empty(); });
        return Herausnehmen();
    }
    std::optional<Block> Nehmen(std::chrono::milliseconds wartezeit) {
        std::unique_lock sperre(mutex_);
        if (!signal_.wait_for(sperre, wartezeit, [this] { return !geliefert_.empty(); })) return std::nullopt;
        return Herausnehmen();
    }

    // A block taken, as Naechster hands it out: a copy of uebertrag, then its
    // bytes. The block handed out before is filled again only from now on,
    // since uebertrag may lie in it.
    std::span<char> Ausgeben(const Block& block, std::string_view uebertrag) {
        char* anfang = block.speicher + Vorlauf - uebertrag.size();
        if (!uebertrag.empty()) std::memcpy(anfang, uebertrag.data(), uebertrag.size());
        if (ausgegeben_ != nullptr) Zurueckgeben(ausgegeben_);
        ausgegeben_ = block.speicher;
        return {anfang, uebertrag.size() + block.laenge};
    }

    // After the last block: uebertrag and nothing after it.
    std::span<char> Schluss(std::string_view uebertrag) {
        char* speicher = ausgegeben_;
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

    void Zurueckgeben(char* speicher) {
        {
            std::lock_guard sperre(mutex_);
            frei_.push_back(speicher);
        }
        signal_.notify_all();
    }

    std::vector<std::unique_ptr<char[]>> speicher_;
    std::size_t angelegt_ = 0;
    std::unique_ptr<char[]> schlussspeicher_;
    char* ausgegeben_ = nullptr;

    std::mutex mutex_;
    std::condition_variable_any signal_;
    std::deque<char*> frei_;
    std::deque<Block> geliefert_;
};
