// gzip through ISA-L's inflater, the quickest on x86 by far.

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "entpacker.h"

namespace {

// Inflates gzip through one heap-held ISA-L state that is set up afresh for each stream.
// Stromfolge asks for single steps and moves its spans on by the counts Schritt returns.
class GzipIsal final : public Stromfolge {
public:
    GzipIsal() : Stromfolge(Kompression::Gzip), zustand_(std::make_unique<inflate_state>()) { NaechsterStrom(); }

private:
    Ergebnis Schritt(std::span<const char> ein, std::span<char> aus) override {
        inflate_state& z = *zustand_;
        z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(ein.data()));
        z.avail_in = static_cast<std::uint32_t>(std::min<std::size_t>(ein.size(), UINT32_MAX));
        z.next_out = reinterpret_cast<std::uint8_t*>(aus.data());
        z.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(aus.size(), UINT32_MAX));
        const std::uint32_t vorherEin = z.avail_in, vorherAus = z.avail_out;
        if (isal_inflate(&z) != ISAL_DECOMP_OK) Beschaedigt(Kompression::Gzip);
        // The return code is the same in mid-stream and at the end, so the end is read from the
        // block state. Both counts are room before minus room left: 100 bytes offered and 30 left
        // means 70 taken.
        return {vorherEin - z.avail_in, vorherAus - z.avail_out, z.block_state == ISAL_BLOCK_FINISH};
    }

    void NaechsterStrom() override {
        isal_inflate_init(zustand_.get());
        // Must follow the init, which sets the flag back to raw deflate; a gzip header would then
        // be read as compressed data.
        zustand_->crc_flag = ISAL_GZIP;  // reads header and trailer, checks the CRC
    }

    std::unique_ptr<inflate_state> zustand_;  // large: not on the stack
};

}  // namespace

std::unique_ptr<Entpacker> GzipEntpackerIsal() { return std::make_unique<GzipIsal>(); }
