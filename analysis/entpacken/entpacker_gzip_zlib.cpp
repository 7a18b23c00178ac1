// gzip through zlib, where ISA-L is missing (the Windows build).

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "entpacker.h"

namespace {

class GzipZlib final : public Entpacker {
public:
    GzipZlib() {
        // 16 + 15: a gzip wrapper and the largest window
        if (inflateInit2(&z_, 16 + 15) != Z_OK) throw std::bad_alloc();
    }
    ~GzipZlib() override { inflateEnd(&z_); }

    bool Entpacken(std::span<const char>& ein, std::span<char>& aus, bool) override {
        if (gliedEnde_ && !ein.empty()) {
            NaechsterStromOderBeschaedigt(Kompression::Gzip, ein);
            inflateReset(&z_);
            gliedEnde_ = false;
        }
        if (gliedEnde_) return false;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(ein.data()));
        z_.avail_in = static_cast<uInt>(std::min<std::size_t>(ein.size(), UINT_MAX));
        z_.next_out = reinterpret_cast<Bytef*>(aus.data());
        z_.avail_out = static_cast<uInt>(std::min<std::size_t>(aus.size(), UINT_MAX));
        const uInt vorherEin = z_.avail_in, vorherAus = z_.avail_out;
        const int ergebnis = inflate(&z_, Z_NO_FLUSH);
        const std::size_t genommen = vorherEin - z_.avail_in, gegeben = vorherAus - z_.avail_out;
        ein = ein.subspan(genommen);
        aus = aus.subspan(gegeben);
        if (genommen > 0) imGlied_ = true;
        if (ergebnis == Z_STREAM_END) {
            gliedEnde_ = true;
            imGlied_ = false;
        } else if (ergebnis == Z_MEM_ERROR) {
            throw std::bad_alloc();
        } else if (ergebnis != Z_OK && ergebnis != Z_BUF_ERROR) {
            Beschaedigt(Kompression::Gzip);
        }
        return genommen > 0 || gegeben > 0;
    }

    bool Vollstaendig() const noexcept override { return !imGlied_; }

private:
    z_stream z_{};
    bool gliedEnde_ = false;
    bool imGlied_ = false;
};

}  // namespace

std::unique_ptr<Entpacker> GzipEntpackerZlib() { return std::make_unique<GzipZlib>(); }
