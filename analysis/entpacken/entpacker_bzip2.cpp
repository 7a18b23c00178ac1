// bzip2 through libbz2; a stream that ends is followed by the next one.

#include <bzlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "entpacker.h"

namespace {

class Bzip2 final : public Entpacker {
public:
    Bzip2() { Neu(); }
    ~Bzip2() override { BZ2_bzDecompressEnd(&s_); }

    bool Entpacken(std::span<const char>& ein, std::span<char>& aus, bool) override {
        if (stromEnde_ && !ein.empty()) {
            NaechsterStromOderBeschaedigt(Kompression::Bzip2, ein);
            BZ2_bzDecompressEnd(&s_);
            Neu();
        }
        if (stromEnde_) return false;
        s_.next_in = const_cast<char*>(ein.data());
        s_.avail_in = static_cast<unsigned>(std::min<std::size_t>(ein.size(), UINT_MAX));
        s_.next_out = aus.data();
        s_.avail_out = static_cast<unsigned>(std::min<std::size_t>(aus.size(), UINT_MAX));
        const unsigned vorherEin = s_.avail_in, vorherAus = s_.avail_out;
        const int ergebnis = BZ2_bzDecompress(&s_);
        const std::size_t genommen = vorherEin - s_.avail_in, gegeben = vorherAus - s_.avail_out;
        ein = ein.subspan(genommen);
        aus = aus.subspan(gegeben);
        if (genommen > 0) imStrom_ = true;
        if (ergebnis == BZ_STREAM_END) {
            stromEnde_ = true;
            imStrom_ = false;
        } else if (ergebnis == BZ_MEM_ERROR) {
            throw std::bad_alloc();
        } else if (ergebnis != BZ_OK) {
            Beschaedigt(Kompression::Bzip2);
        }
        return genommen > 0 || gegeben > 0;
    }

    bool Vollstaendig() const noexcept override { return !imStrom_; }

private:
    void Neu() {
        s_ = bz_stream{};
        if (BZ2_bzDecompressInit(&s_, 0, 0) != BZ_OK) throw std::bad_alloc();
        stromEnde_ = false;
    }

    bz_stream s_{};
    bool stromEnde_ = false;
    bool imStrom_ = false;
};

}  // namespace

std::unique_ptr<Entpacker> Bzip2Entpacker() { return std::make_unique<Bzip2>(); }
