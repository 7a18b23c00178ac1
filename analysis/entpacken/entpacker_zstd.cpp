// zstd through libzstd; frames one after another (and skippable frames) are
// the library's own business, it goes on with the next frame by itself.

#include <zstd.h>
#include <zstd_errors.h>

#include <cstdint>
#include <new>

#include "entpacker.h"

namespace {

class Zstd final : public Stromfolge {
public:
    explicit Zstd(const Entpackgrenzen& grenzen) : Stromfolge(Kompression::Zstd), d_(ZSTD_createDStream()) {
        if (d_ == nullptr) throw std::bad_alloc();
        // Rotated logs are made with windows up to the format's largest
        // (zstd --long=31), beyond the library's default limit. The window's
        // storage is taken when a frame asks for it, as large as the frame
        // says (or its content, where the frame tells that).
        const ZSTD_bounds bereich = ZSTD_dParam_getBounds(ZSTD_d_windowLogMax);
        int log = bereich.upperBound;
        while (log > bereich.lowerBound && (std::uint64_t{1} << log) > grenzen.fensterHoechstens) --log;
        ZSTD_DCtx_setParameter(d_, ZSTD_d_windowLogMax, log);
    }
    ~Zstd() override { ZSTD_freeDStream(d_); }

private:
    Ergebnis Schritt(std::span<const char> ein, std::span<char> aus) override {
        ZSTD_inBuffer e{ein.data(), ein.size(), 0};
        ZSTD_outBuffer a{aus.data(), aus.size(), 0};
        const std::size_t ergebnis = ZSTD_decompressStream(d_, &a, &e);
        if (ZSTD_isError(ergebnis)) {
            if (ZSTD_getErrorCode(ergebnis) == ZSTD_error_memory_allocation ||
                ZSTD_getErrorCode(ergebnis) == ZSTD_error_frameParameter_windowTooLarge)
                ZuVielSpeicher(Kompression::Zstd);
            Beschaedigt(Kompression::Zstd);
        }
        // 0: a frame is complete and all of it handed out
        return {e.pos, a.pos, (e.pos > 0 || a.pos > 0) && ergebnis == 0};
    }

    void NaechsterStrom() override {}

    ZSTD_DStream* d_;
};

}  // namespace

std::unique_ptr<Entpacker> ZstdEntpacker(const Entpackgrenzen& grenzen) { return std::make_unique<Zstd>(grenzen); }
