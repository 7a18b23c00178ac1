/*
 * Compresses a text in memory and builds sample logs to feed into that. Each compressed format is
 * compiled in only with its macro; without it the function still exists and returns nullopt, as it
 * does when the library reports a failed compression. The buffer is first sized for the worst
 * case, then filled and cut to the bytes written, so without the last resize zero bytes would
 * trail the data.
 */
#include "komprimieren.h"

#include <cstdint>
#include <cstdio>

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

std::optional<std::string> Komprimiert(Kompression art, std::string_view text, bool schnell) {
    std::string aus;
    switch (art) {
        case Kompression::Keine: return std::string(text);
        case Kompression::Gzip: {
#ifdef NETZKAMM_GZIP_ZLIB
            z_stream z{};
            // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead
            // of its own wrapper.
            if (deflateInit2(&z, schnell ? 1 : 6, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
            // The bound depends on the stream's settings, so it is asked after deflateInit2. With
            // that much room one Z_FINISH call can end the stream, and anything but Z_STREAM_END
            // counts as failure.
            aus.resize(deflateBound(&z, static_cast<uLong>(text.size())));
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
            z.avail_in = static_cast<uInt>(text.size());
            z.next_out = reinterpret_cast<Bytef*>(aus.data());
            z.avail_out = static_cast<uInt>(aus.size());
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
            ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, schnell ? 1 : 3);
            ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
            aus.resize(ZSTD_compressBound(text.size()));
            const std::size_t n = ZSTD_compress2(c, aus.data(), aus.size(), text.data(), text.size());
            ZSTD_freeCCtx(c);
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
            if (lzma_easy_buffer_encode(schnell ? 0 : 1, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(text.data()),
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
            // bzip2 may grow its input by 1 percent plus 600 bytes: 10000 bytes get a buffer of
            // 10700. n goes in as that room and comes back as the length used.
            unsigned n = static_cast<unsigned>(text.size() + text.size() / 100 + 600);
            aus.resize(n);
            if (BZ2_bzBuffToBuffCompress(aus.data(), &n, const_cast<char*>(text.data()),
                                         static_cast<unsigned>(text.size()), schnell ? 1 : 9, 0, 0) != BZ_OK)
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

std::optional<std::string> ZstdMitGrosstemFenster(std::string_view text) {
#ifdef NETZKAMM_ZSTD
    ZSTD_CCtx* c = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, 31);
    ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, 1);
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    std::string aus(ZSTD_compressBound(text.size()) + 64, '\0');
    ZSTD_inBuffer ein{text.data(), text.size(), 0};
    ZSTD_outBuffer a{aus.data(), aus.size(), 0};
    // first without an end, so the frame cannot tell the content's size
    std::size_t ergebnis = ZSTD_compressStream2(c, &a, &ein, ZSTD_e_continue);
    if (!ZSTD_isError(ergebnis)) ergebnis = ZSTD_compressStream2(c, &a, &ein, ZSTD_e_end);
    ZSTD_freeCCtx(c);
    // ZSTD_e_end returns how much is still to be flushed, so a value above 0 means the frame did
    // not fit and is incomplete.
    if (ZSTD_isError(ergebnis) || ergebnis != 0) return std::nullopt;
    aus.resize(a.pos);
    return aus;
#else
    (void)text;
    return std::nullopt;
#endif
}

std::string Beispiellog(std::size_t zeilen) {
    std::string log;
    // The seed is set anew on each call, so a shorter log is the beginning of a longer one.
    std::uint32_t zufall = 12345;
    auto naechste = [&zufall](std::uint32_t bis) {
        zufall = zufall * 1664525u + 1013904223u;
        // The low bits of such a generator modulo 2^32 repeat after a few steps, the lowest one
        // merely alternating, so eight are dropped before the remainder is taken.
        return (zufall >> 8) % bis;
    };
    // CR LF stands three times, so about three lines in five end with it and one in five each with
    // a bare LF or CR.
    const char* umbrueche[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
    char zeile[256];
    for (std::size_t i = 0; i < zeilen; ++i) {
        int n = std::snprintf(zeile, sizeof zeile,
                              "10.0.%u.%u - - [15/Dec/2026:08:%02u:%02u +0000] \"GET http://web%u.example/pfad/%u.bin?x=%u "
                              "HTTP/1.1\" 200 %u \"-\" \"Agent\"",
                              naechste(256), naechste(256), naechste(60), naechste(60), naechste(50), naechste(100000),
                              naechste(1000), naechste(3000000));
        log.append(zeile, static_cast<std::size_t>(n));
        log += umbrueche[naechste(5)];
    }
    return log;
}
