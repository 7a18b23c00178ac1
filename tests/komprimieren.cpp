/*
 * Test helpers: they pack a text in one of several formats, build a repeatable access log, and
 * serve or drain byte sources block by block. Naechster and AllesLesen are two sides of one
 * contract. The caller hands back the tail it still needs, the next block starts with a copy of
 * that tail followed by new bytes, and a block no longer than the tail means the end.
 * ZeilenPolster readable bytes lie behind each block, outside its span.
 */
#include "komprimieren.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#ifdef NETZKAMM_GZIP_ZLIB
#include <zlib.h>
#endif
#ifdef NETZKAMM_ZSTD
#include <zstd.h>
#endif
#ifdef NETZKAMM_XZ
#include <lzma.h>
#endif
#ifdef NETZKAMM_BZIP2
#include <bzlib.h>
#endif

// Gives nullopt both when the format's library is not built in and when packing fails, so a caller
// can skip that format.
std::optional<std::string> Komprimiert(Kompression art, std::string_view text) {
    std::string aus;
    switch (art) {
        case Kompression::Keine: return std::string(text);
        case Kompression::Gzip: {
#ifdef NETZKAMM_GZIP_ZLIB
            z_stream z{};
            // The 16 added to window bits 15 asks zlib for a gzip header and trailer instead of
            // its own.
            if (deflateInit2(&z, 6, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
            aus.resize(deflateBound(&z, static_cast<uLong>(text.size())));
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
            z.avail_in = static_cast<uInt>(text.size());
            z.next_out = reinterpret_cast<Bytef*>(aus.data());
            z.avail_out = static_cast<uInt>(aus.size());
            // One call is enough because deflateBound sized the output for the whole text; any
            // result but Z_STREAM_END means it is incomplete.
            const int ergebnis = deflate(&z, Z_FINISH);
            aus.resize(z.total_out);
            deflateEnd(&z);
            if (ergebnis != Z_STREAM_END) return std::nullopt;
            return aus;
#else
            return std::nullopt;
#endif
        }
        case Kompression::Zstd: {
#ifdef NETZKAMM_ZSTD
            ZSTD_CCtx* c = ZSTD_createCCtx();
            ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, 3);
            ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
            aus.resize(ZSTD_compressBound(text.size()));
            const std::size_t n = ZSTD_compress2(c, aus.data(), aus.size(), text.data(), text.size());
            ZSTD_freeCCtx(c);
            // An error comes back in the same size_t as the length, so it must be tested before n
            // is used as a size.
            if (ZSTD_isError(n)) return std::nullopt;
            aus.resize(n);
            return aus;
#else
            return std::nullopt;
#endif
        }
        case Kompression::Xz: {
#ifdef NETZKAMM_XZ
            aus.resize(lzma_stream_buffer_bound(text.size()));
            std::size_t n = 0;
            if (lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(text.data()),
                                        text.size(), reinterpret_cast<std::uint8_t*>(aus.data()), &n, aus.size()) != LZMA_OK)
                return std::nullopt;
            aus.resize(n);
            return aus;
#else
            return std::nullopt;
#endif
        }
        case Kompression::Bzip2: {
#ifdef NETZKAMM_BZIP2
            // libbzip2 needs room for 1 % growth plus 600 bytes: 100000 bytes of text get 101600.
            // The call then overwrites n with the packed length.
            unsigned n = static_cast<unsigned>(text.size() + text.size() / 100 + 600);
            aus.resize(n);
            if (BZ2_bzBuffToBuffCompress(aus.data(), &n, const_cast<char*>(text.data()),
                                         static_cast<unsigned>(text.size()), 9, 0, 0) != BZ_OK)
                return std::nullopt;
            aus.resize(n);
            return aus;
#else
            return std::nullopt;
#endif
        }
    }
    return std::nullopt;
}

std::string Beispiellog(std::size_t zeilen) {
    std::string log;
    // A fixed start value, so a failing run can be repeated with the same log.
    std::uint32_t zufall = 12345;
    auto naechste = [&zufall](std::uint32_t bis) {
        zufall = zufall * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken.
        return (zufall >> 8) % bis;
    };
    // Three of five breaks are CRLF. A lone CR stays a break of its own, since each line starts
    // with "1", not LF.
    const char* umbrueche[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
    char zeile[256];
    for (std::size_t i = 0; i < zeilen; ++i) {
        int n = std::snprintf(zeile, sizeof zeile,
                              "10.0.%u.%u - - [15/Dec/2026:08:%02u:%02u +0000] \"GET http://web%u.example/pfad/%u.bin?x=%u "
                              "HTTP/1.1\" 200 %u \"-\" \"Agent\"",
                              naechste(256), naechste(256), naechste(60), naechste(60), naechste(50), naechste(100000),
                              naechste(1000), naechste(3000000));
        // n is the length snprintf wanted, not what it stored; the longest line is about 130
        // characters, so both agree. A longer format needs a larger buffer.
        log.append(zeile, static_cast<std::size_t>(n));
        log += umbrueche[naechste(5)];
    }
    return log;
}

Stueckquelle::Stueckquelle(std::string daten, std::vector<std::size_t> stuecke, bool rohr, std::size_t schweigenAb)
    : daten_(std::move(daten)), stuecke_(std::move(stuecke)), rohr_(rohr), schweigenAb_(schweigenAb) {}

std::span<char> Stueckquelle::Naechster(std::string_view uebertrag) {
    // Silence lasts until the callback returns false; the block then carries no new bytes and
    // reads as the end.
    while (pos_ == schweigenAb_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ++*zwischendurchGefragt;
        if (zwischendurch_ && !zwischendurch_()) break;
    }
    std::size_t n = 0;
    if (pos_ != schweigenAb_) {
        n = std::min(stuecke_.empty() ? daten_.size() : stuecke_[stueck_++ % stuecke_.size()], daten_.size() - pos_);
        // Stops a piece exactly at schweigenAb_, or the equality test above would be jumped over.
        // With 10 bytes, pieces of 4 and silence from 6, the pieces are 4 and 2.
        if (schweigenAb_ > pos_) n = std::min(n, schweigenAb_ - pos_);
    }
    // the block before stays until now: uebertrag may lie in it
    auto speicher = std::make_unique<char[]>(uebertrag.size() + n + ZeilenPolster);
    std::memcpy(speicher.get(), uebertrag.data(), uebertrag.size());
    std::memcpy(speicher.get() + uebertrag.size(), daten_.data() + pos_, n);
    std::memset(speicher.get() + uebertrag.size() + n, '#', ZeilenPolster);
    pos_ += n;
    // Frees the block before, so spans and views into it end here.
    speicher_ = std::move(speicher);
    return {speicher_.get(), uebertrag.size() + n};
}

std::string AllesLesen(Bytequelle& quelle, std::size_t behalten) {
    std::string alles;
    std::string_view uebertrag;
    for (;;) {
        // Copied first, because the call may free the block that uebertrag points into.
        const std::string erwartet(uebertrag);
        std::span<char> block = quelle.Naechster(uebertrag);
        EXPECT_GE(block.size(), erwartet.size());
        // EXPECT_GE does not stop the test, and the comparison below would read past a short
        // block.
        if (block.size() < erwartet.size()) return alles;
        EXPECT_EQ(std::string_view(block.data(), erwartet.size()), erwartet) << "Übertrag nicht vorn im Block";
        // volatile keeps the compiler from dropping this read of the last padding byte.
        volatile char polster = block.data()[block.size() + ZeilenPolster - 1];
        (void)polster;
        if (block.size() == erwartet.size()) return alles;
        alles.append(block.data() + erwartet.size(), block.size() - erwartet.size());
        // The tail may include bytes carried before: with behalten 5 and pieces of 3, the blocks
        // are 3, 6 and 8 long.
        const std::size_t k = std::min(behalten, block.size());
        uebertrag = std::string_view(block.data() + block.size() - k, k);
    }
}
