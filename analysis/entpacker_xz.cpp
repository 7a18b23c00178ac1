// xz through liblzma; it reads streams one after another and the padding
// between them itself, and checks the end only when told that no more comes.

#include <lzma.h>

#include <cstdint>
#include <new>

#include "entpacker.h"

namespace {

class Xz final : public Entpacker {
public:
    Xz() {
        if (lzma_stream_decoder(&s_, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) throw std::bad_alloc();
    }
    ~Xz() override { lzma_end(&s_); }

    bool Entpacken(std::span<const char>& ein, std::span<char>& aus, bool eingabeEnde) override {
        if (fertig_) {
            if (!ein.empty()) Beschaedigt(Kompression::Xz);
            return false;
        }
        s_.next_in = reinterpret_cast<const std::uint8_t*>(ein.data());
        s_.avail_in = ein.size();
        s_.next_out = reinterpret_cast<std::uint8_t*>(aus.data());
        s_.avail_out = aus.size();
        const lzma_ret ergebnis = lzma_code(&s_, eingabeEnde ? LZMA_FINISH : LZMA_RUN);
        const std::size_t genommen = ein.size() - s_.avail_in, gegeben = aus.size() - s_.avail_out;
        ein = ein.subspan(genommen);
        aus = aus.subspan(gegeben);
        switch (ergebnis) {
            case LZMA_STREAM_END: fertig_ = true; break;
            case LZMA_OK:
            case LZMA_BUF_ERROR: break;  // nothing moved; at the end that means cut short
            case LZMA_MEM_ERROR: throw std::bad_alloc();
            default: Beschaedigt(Kompression::Xz);
        }
        return genommen > 0 || gegeben > 0;
    }

    bool Vollstaendig() const noexcept override { return fertig_; }

private:
    lzma_stream s_ = LZMA_STREAM_INIT;
    bool fertig_ = false;
};

}  // namespace

std::unique_ptr<Entpacker> XzEntpacker() { return std::make_unique<Xz>(); }
