/*
 * Serves bytes from memory in chosen pieces and drains any source to its end. The two sides share
 * one protocol: the caller hands back the tail of the last block, the source puts it in front of
 * the fresh bytes, and a block with nothing fresh means the end.
 */
#include "stueckquelle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

Stueckquelle::Stueckquelle(std::string daten, std::vector<std::size_t> stuecke, bool rohr, std::size_t schweigenAb)
    : daten_(std::move(daten)), stuecke_(std::move(stuecke)), rohr_(rohr), schweigenAb_(schweigenAb) {}

std::span<char> Stueckquelle::Naechster(std::string_view uebertrag) {
    // Without a callback this waits forever. When the callback returns false, n stays 0 and the
    // caller gets only its carry back, which reads as the end.
    while (pos_ == schweigenAb_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ++*zwischendurchGefragt;
        if (zwischendurch_ && !zwischendurch_()) break;
    }
    std::size_t n = 0;
    if (pos_ != schweigenAb_) {
        n = std::min(stuecke_.empty() ? daten_.size() : stuecke_[stueck_++ % stuecke_.size()], daten_.size() - pos_);
        // Cuts the piece so that pos_ lands exactly on schweigenAb_; the equality test above would
        // miss a position that jumped past it.
        if (schweigenAb_ > pos_) n = std::min(n, schweigenAb_ - pos_);
    }
    // the block before stays until now: uebertrag may lie in it
    auto speicher = std::make_unique<char[]>(uebertrag.size() + n + ZeilenPolster);
    if (!uebertrag.empty()) std::memcpy(speicher.get(), uebertrag.data(), uebertrag.size());
    std::memcpy(speicher.get() + uebertrag.size(), daten_.data() + pos_, n);
    std::memset(speicher.get() + uebertrag.size() + n, '#', ZeilenPolster);
    pos_ += n;
    speicher_ = std::move(speicher);
    return {speicher_.get(), uebertrag.size() + n};
}

std::string AllesLesen(Bytequelle& quelle, std::size_t behalten) {
    std::string alles;
    std::string_view uebertrag;
    for (;;) {
        // Copied because the source may free the old block, where uebertrag points, during the
        // call.
        const std::string erwartet(uebertrag);
        std::span<char> block = quelle.Naechster(uebertrag);
        EXPECT_GE(block.size(), erwartet.size());
        if (block.size() < erwartet.size()) return alles;
        EXPECT_EQ(std::string_view(block.data(), erwartet.size()), erwartet) << "Übertrag nicht vorn im Block";
        volatile char polster = block.data()[block.size() + ZeilenPolster - 1];
        (void)polster;
        if (block.size() == erwartet.size()) return alles;
        alles.append(block.data() + erwartet.size(), block.size() - erwartet.size());
        const std::size_t k = std::min(behalten, block.size());
        uebertrag = std::string_view(block.data() + block.size() - k, k);
    }
}
