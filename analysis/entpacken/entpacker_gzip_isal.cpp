// gzip through ISA-L's inflater, the quickest on x86 by far.

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "entpacker.h"

namespace {

class GzipIsal final : public Entpacker {
public:
    GzipIsal() : zustand_(std::make_unique<inflate_state>()) { Neu(); }

    bool Entpacken(std::span<const char>& ein, std::span<char>& aus, bool) override {
        // the next member follows right behind the one that ended
        if (gliedEnde_ && !ein.empty()) {
            NaechsterStromOderBeschaedigt(Kompression::Gzip, ein);
            Neu();
        }
        if (gliedEnde_) return false;
        inflate_state& z = *zustand_;
        z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(ein.data()));
        z.avail_in = static_cast<std::uint32_t>(std::min<std::size_t>(ein.size(), UINT32_MAX));
        z.next_out = reinterpret_cast<std::uint8_t*>(aus.data());
        z.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(aus.size(), UINT32_MAX));
        const std::uint32_t vorherEin = z.avail_in, vorherAus = z.avail_out;
        if (isal_inflate(&z) != ISAL_DECOMP_OK) Beschaedigt(Kompression::Gzip);
        const std::size_t genommen = vorherEin - z.avail_in, gegeben = vorherAus - z.avail_out;
        ein = ein.subspan(genommen);
        aus = aus.subspan(gegeben);
        if (genommen > 0) imGlied_ = true;
        if (z.block_state == ISAL_BLOCK_FINISH) {
            gliedEnde_ = true;
            imGlied_ = false;
        }
        return genommen > 0 || gegeben > 0;
    }

    bool Vollstaendig() const noexcept override { return !imGlied_; }

private:
    void Neu() {
        isal_inflate_init(zustand_.get());
        zustand_->crc_flag = ISAL_GZIP;  // reads header and trailer, checks the CRC
        gliedEnde_ = false;
    }

    std::unique_ptr<inflate_state> zustand_;  // large: not on the stack
    bool gliedEnde_ = false;
    bool imGlied_ = false;
};

}  // namespace

std::unique_ptr<Entpacker> GzipEntpackerIsal() { return std::make_unique<GzipIsal>(); }
