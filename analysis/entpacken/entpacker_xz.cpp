// xz through liblzma, one stream at a time: between and after streams only
// zero bytes in fours may stand (the format's padding).

#include <lzma.h>

#include <cstdint>
#include <new>

#include "entpacker.h"

namespace {

// Decodes xz one stream at a time and counts the zero bytes behind each. After a stream's end
// Stromfolge has Zwischenraum drop the padding, then checks that a new signature follows and calls
// NaechsterStrom. The count outlives a call, so padding may be split across input blocks.
class Xz final : public Stromfolge {
public:
    explicit Xz(const Entpackgrenzen& grenzen) : Stromfolge(Kompression::Xz), speicherHoechstens_(grenzen.fensterHoechstens) {
        Neu();
    }
    ~Xz() override { lzma_end(&s_); }

    bool Vollstaendig() const noexcept override { return StromZuEnde() && polster_ % 4 == 0; }

private:
    Ergebnis Schritt(std::span<const char> ein, std::span<char> aus) override {
        s_.next_in = reinterpret_cast<const std::uint8_t*>(ein.data());
        s_.avail_in = ein.size();
        s_.next_out = reinterpret_cast<std::uint8_t*>(aus.data());
        s_.avail_out = aus.size();
        // LZMA_RUN serves at the end of input too: a single-stream decoder finds the end by
        // itself, and a stream cut short is told by Vollstaendig.
        const lzma_ret ergebnis = lzma_code(&s_, LZMA_RUN);
        switch (ergebnis) {
            case LZMA_STREAM_END:
            case LZMA_OK:
            case LZMA_BUF_ERROR: break;  // nothing moved
            case LZMA_MEM_ERROR:
            case LZMA_MEMLIMIT_ERROR: ZuVielSpeicher(Kompression::Xz);
            default: Beschaedigt(Kompression::Xz);
        }
        return {ein.size() - s_.avail_in, aus.size() - s_.avail_out, ergebnis == LZMA_STREAM_END};
    }

    bool Zwischenraum(std::span<const char>& ein, bool eingabeEnde) override {
        bool bewegt = false;
        while (!ein.empty() && ein.front() == '\0') {
            ein = ein.subspan(1);
            ++polster_;
            bewegt = true;
        }
        // Judged once the padding is known to be over. Three zeros at a block's end pass for now;
        // a fourth in the next block makes 4, but another byte or the end of input there throws.
        if ((!ein.empty() || eingabeEnde) && polster_ % 4 != 0) Beschaedigt(Kompression::Xz);
        return bewegt;
    }

    void NaechsterStrom() override {
        lzma_end(&s_);
        Neu();
    }

    void Neu() {
        s_ = LZMA_STREAM_INIT;
        if (lzma_stream_decoder(&s_, speicherHoechstens_, 0) != LZMA_OK) throw std::bad_alloc();
        polster_ = 0;
    }

    const std::uint64_t speicherHoechstens_;
    lzma_stream s_ = LZMA_STREAM_INIT;
    std::uint64_t polster_ = 0;
};

}  // namespace

std::unique_ptr<Entpacker> XzEntpacker(const Entpackgrenzen& grenzen) { return std::make_unique<Xz>(grenzen); }
