// zstd through libzstd; frames one after another (and skippable frames) are
// the library's own business.

#include <zstd.h>
#include <zstd_errors.h>

#include <new>

#include "entpacker.h"

namespace {

class Zstd final : public Entpacker {
public:
    Zstd() : d_(ZSTD_createDStream()) {
        if (d_ == nullptr) throw std::bad_alloc();
    }
    ~Zstd() override { ZSTD_freeDStream(d_); }

    bool Entpacken(std::span<const char>& ein, std::span<char>& aus, bool) override {
        if (!imRahmen_ && !ein.empty()) NaechsterStromOderBeschaedigt(Kompression::Zstd, ein);
        ZSTD_inBuffer e{ein.data(), ein.size(), 0};
        ZSTD_outBuffer a{aus.data(), aus.size(), 0};
        const std::size_t ergebnis = ZSTD_decompressStream(d_, &a, &e);
        if (ZSTD_isError(ergebnis)) {
            if (ZSTD_getErrorCode(ergebnis) == ZSTD_error_memory_allocation) throw std::bad_alloc();
            Beschaedigt(Kompression::Zstd);
        }
        ein = ein.subspan(e.pos);
        aus = aus.subspan(a.pos);
        const bool bewegt = e.pos > 0 || a.pos > 0;
        // 0: a frame is complete and all of it handed out
        if (bewegt) imRahmen_ = ergebnis != 0;
        return bewegt;
    }

    bool Vollstaendig() const noexcept override { return !imRahmen_; }

private:
    ZSTD_DStream* d_;
    bool imRahmen_ = false;
};

}  // namespace

std::unique_ptr<Entpacker> ZstdEntpacker() { return std::make_unique<Zstd>(); }
