#pragma once
// Compressed logs, read as they are.
//
//   Entpackend  wraps a source; its first read looks at the first bytes and
//               from then on hands out either the source's own blocks or the
//               decompressed stream, made on a thread of its own
//
// The format is told by the bytes, never by the file name: the whole
// signature must be there, so a plain log that merely begins like one stays
// plain. Streams one after another (as `cat a.gz b.gz` makes them) are one
// log; anything else after a stream, a stream cut short or damaged data is a
// read failure.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "bytequelle.h"

enum class Kompression { Keine, Gzip, Zstd, Xz, Bzip2 };

// The format the first bytes of a file show, or nullopt while they are too
// few to tell and more may follow (ende: nothing follows them).
std::optional<Kompression> KompressionErkennen(std::string_view anfang, bool ende) noexcept;

// The most bytes KompressionErkennen needs to decide.
inline constexpr std::size_t SignaturLaenge = 10;

// "gzip", "zstd", "xz", "bzip2", as the messages name the formats.
std::string_view KompressionName(Kompression art) noexcept;

// Whether this build has the library for the format (a build may lack some).
bool KompressionLesbar(Kompression art) noexcept;

// Codes of the read failures of a compressed log; no system error code is
// negative, so they cannot be taken for one.
inline constexpr int FehlerBeschaedigt = -1;       // "Logdatei ist beschädigt (gzip)"
inline constexpr int FehlerUnvollstaendig = -2;    // "Logdatei ist unvollständig (gzip)"
inline constexpr int FehlerNichtUnterstuetzt = -3; // "Komprimierte Logdatei (zstd) wird hier nicht unterstützt"
inline constexpr int FehlerZuVielSpeicher = -4;    // "Logdatei braucht zum Entpacken zu viel Arbeitsspeicher (zstd)"

// What a stream may ask of the decompressor. A run grants the formats'
// largest; the fuzz target caps it, so that a few bytes asking for gigabytes
// do not cost it a second each.
struct Entpackgrenzen {
    // bytes of a zstd window, of the memory an xz stream's dictionary needs;
    // a stream that asks for more fails as needing too much memory
    std::uint64_t fensterHoechstens = std::numeric_limits<std::uint64_t>::max();
};

// A source that reads roh, decompressed where it is compressed. The format is
// told at the first read, not here, so a silent pipe can already be stopped
// through SetzeZwischendurch while its first bytes are awaited.
std::unique_ptr<Bytequelle> Entpackend(std::unique_ptr<Bytequelle> roh, Entpackgrenzen grenzen = {});
