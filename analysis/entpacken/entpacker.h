#pragma once
// One decompressor per format, behind one small interface that the
// decompressing source drives; each lives in its own source, built only
// where its library is found.

#include <memory>
#include <span>

#include "entpacken.h"

class Entpacker {
public:
    virtual ~Entpacker() = default;

    // Decompresses from the front of ein into the front of aus and drops from
    // both what it used. With eingabeEnde no byte follows ein. Goes on with
    // the next stream where one ends. Returns whether anything moved.
    // Damaged data throws EAFehler (FehlerBeschaedigt).
    virtual bool Entpacken(std::span<const char>& ein, std::span<char>& aus, bool eingabeEnde) = 0;

    // Whether the bytes so far end with a complete stream (asked once the
    // input has ended and nothing moves any more).
    virtual bool Vollstaendig() const noexcept = 0;
};

[[noreturn]] void Beschaedigt(Kompression art);

// Whether bytes after a finished stream may begin the next one: they must
// start like the format's signature, as far as they go. Anything else there
// is damage, told at once, not only once the file ends.
void NaechsterStromOderBeschaedigt(Kompression art, std::span<const char> ein);

// nullptr where this build lacks the library
std::unique_ptr<Entpacker> GzipEntpackerIsal();
std::unique_ptr<Entpacker> GzipEntpackerZlib();
std::unique_ptr<Entpacker> ZstdEntpacker();
std::unique_ptr<Entpacker> XzEntpacker();
std::unique_ptr<Entpacker> Bzip2Entpacker();

// The one this build reads the format with, nullptr where it has none.
std::unique_ptr<Entpacker> EntpackerFuer(Kompression art);

// roh read from its start through the given decompressor, without looking at
// the signature (tests and benchmarks compare the decompressors with it).
std::unique_ptr<Bytequelle> EntpackendMit(std::unique_ptr<Bytequelle> roh, Kompression art,
                                          std::unique_ptr<Entpacker> entpacker);
