// bzip2 through libbz2.

#include <bzlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "entpacker.h"

namespace {

// Runs libbz2 one step at a time on whatever input and output room the caller has. Stromfolge
// drops what Schritt counts as used, and once a stream has ended and another begins, calls
// NaechsterStrom before the next step.
class Bzip2 final : public Stromfolge {
public:
    Bzip2() : Stromfolge(Kompression::Bzip2) { Neu(); }
    ~Bzip2() override { BZ2_bzDecompressEnd(&s_); }

private:
    Ergebnis Schritt(std::span<const char> ein, std::span<char> aus) override {
        s_.next_in = const_cast<char*>(ein.data());
        // The library counts in unsigned int, so a longer span is offered in part; the rest stays
        // with the caller for the next step.
        s_.avail_in = static_cast<unsigned>(std::min<std::size_t>(ein.size(), UINT_MAX));
        s_.next_out = aus.data();
        s_.avail_out = static_cast<unsigned>(std::min<std::size_t>(aus.size(), UINT_MAX));
        const unsigned vorherEin = s_.avail_in, vorherAus = s_.avail_out;
        const int ergebnis = BZ2_bzDecompress(&s_);
        if (ergebnis == BZ_MEM_ERROR) ZuVielSpeicher(Kompression::Bzip2);
        if (ergebnis != BZ_OK && ergebnis != BZ_STREAM_END) Beschaedigt(Kompression::Bzip2);
        return {vorherEin - s_.avail_in, vorherAus - s_.avail_out, ergebnis == BZ_STREAM_END};
    }

    void NaechsterStrom() override {
        // Frees the old decoder state first: Neu clears s_, and with it the sole pointer to that
        // state.
        BZ2_bzDecompressEnd(&s_);
        Neu();
    }

    void Neu() {
        s_ = bz_stream{};
        if (BZ2_bzDecompressInit(&s_, 0, 0) != BZ_OK) throw std::bad_alloc();
    }

    bz_stream s_{};
};

}  // namespace

std::unique_ptr<Entpacker> Bzip2Entpacker() { return std::make_unique<Bzip2>(); }
