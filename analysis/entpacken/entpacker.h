#pragma once
// One decompressor per format, behind one small interface that the
// decompressing source drives; each lives in its own source, built only
// where its library is found.

#include <cstddef>
#include <memory>
#include <span>

#include "entpacken.h"

class Entpacker {
public:
    virtual ~Entpacker() = default;

    // Decompresses from the front of ein into the front of aus and drops from
    // both what it used. With eingabeEnde no byte follows ein. Goes on with
    // the next stream where one ends. Returns whether anything moved.
    // Damaged data throws EAFehler (FehlerBeschaedigt), a stream that needs
    // more memory than there is EAFehler (FehlerZuVielSpeicher).
    virtual bool Entpacken(std::span<const char>& ein, std::span<char>& aus, bool eingabeEnde) = 0;

    // Whether the bytes so far end with a complete stream (asked once the
    // input has ended and nothing moves any more).
    virtual bool Vollstaendig() const noexcept = 0;
};

[[noreturn]] void Beschaedigt(Kompression art);
// The library could not get the memory the stream asks for (a large window).
[[noreturn]] void ZuVielSpeicher(Kompression art);

// A decompressor of a file that may hold several streams one after another:
// this keeps track of where a stream ends, checks that what follows begins
// the next one and has the library start afresh there; the format's own
// class makes the library's steps.
class Stromfolge : public Entpacker {
public:
    explicit Stromfolge(Kompression art) noexcept : art_(art) {}

    bool Entpacken(std::span<const char>& ein, std::span<char>& aus, bool eingabeEnde) final;
    bool Vollstaendig() const noexcept override { return !imStrom_; }

protected:
    struct Ergebnis {
        std::size_t genommen = 0, gegeben = 0;
        bool stromEnde = false;
    };
    // One step of the library from the front of ein into the front of aus.
    // Damaged data and a lack of memory throw.
    virtual Ergebnis Schritt(std::span<const char> ein, std::span<char> aus) = 0;
    // The library made ready for the next stream.
    virtual void NaechsterStrom() = 0;
    // What the format allows between streams, dropped from the front of ein;
    // whether anything was dropped.
    virtual bool Zwischenraum(std::span<const char>& /*ein*/, bool /*eingabeEnde*/) { return false; }

    bool StromZuEnde() const noexcept { return stromEnde_; }

private:
    const Kompression art_;
    bool stromEnde_ = false;
    bool imStrom_ = false;  // bytes of a stream were taken that has not ended yet
};

// nullptr where this build lacks the library
std::unique_ptr<Entpacker> GzipEntpackerIsal();
std::unique_ptr<Entpacker> GzipEntpackerZlib();
std::unique_ptr<Entpacker> ZstdEntpacker(const Entpackgrenzen& grenzen);
std::unique_ptr<Entpacker> XzEntpacker(const Entpackgrenzen& grenzen);
inline std::unique_ptr<Entpacker> ZstdEntpacker() { return ZstdEntpacker(Entpackgrenzen{}); }
inline std::unique_ptr<Entpacker> XzEntpacker() { return XzEntpacker(Entpackgrenzen{}); }
std::unique_ptr<Entpacker> Bzip2Entpacker();

// The one this build reads the format with, nullptr where it has none.
std::unique_ptr<Entpacker> EntpackerFuer(Kompression art, const Entpackgrenzen& grenzen = {});

// roh read from its start through the given decompressor, without looking at
// the signature (tests and benchmarks compare the decompressors with it).
std::unique_ptr<Bytequelle> EntpackendMit(std::unique_ptr<Bytequelle> roh, Kompression art,
                                          std::unique_ptr<Entpacker> entpacker);
