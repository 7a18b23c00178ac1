// gzip through zlib, where ISA-L is missing (the Windows build).

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "entpacker.h"

namespace {

// Inflates gzip through one zlib state that lives as long as the object. Schritt makes one inflate
// call and reports what it used; Stromfolge decides from that whether to go on or to reset for a
// following stream.
class GzipZlib final : public Stromfolge {
public:
    GzipZlib() : Stromfolge(Kompression::Gzip) {
        // 16 + 15: a gzip wrapper and the largest window
        if (inflateInit2(&z_, 16 + 15) != Z_OK) throw std::bad_alloc();
    }
    ~GzipZlib() override { inflateEnd(&z_); }

private:
    Ergebnis Schritt(std::span<const char> ein, std::span<char> aus) override {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(ein.data()));
        // uInt is narrower than size_t on 64-bit builds: of 5 GiB, one step offers 4294967295
        // bytes and leaves at least 1073741825 for later.
        z_.avail_in = static_cast<uInt>(std::min<std::size_t>(ein.size(), UINT_MAX));
        z_.next_out = reinterpret_cast<Bytef*>(aus.data());
        z_.avail_out = static_cast<uInt>(std::min<std::size_t>(aus.size(), UINT_MAX));
        const uInt vorherEin = z_.avail_in, vorherAus = z_.avail_out;
        const int ergebnis = inflate(&z_, Z_NO_FLUSH);
        if (ergebnis == Z_MEM_ERROR) ZuVielSpeicher(Kompression::Gzip);
        // Z_BUF_ERROR means no progress was possible, for instance with no input left; it yields
        // two zero counts, not a failure.
        if (ergebnis != Z_OK && ergebnis != Z_BUF_ERROR && ergebnis != Z_STREAM_END) Beschaedigt(Kompression::Gzip);
        return {vorherEin - z_.avail_in, vorherAus - z_.avail_out, ergebnis == Z_STREAM_END};
    }

    void NaechsterStrom() override { inflateReset(&z_); }

    z_stream z_{};
};

}  // namespace

std::unique_ptr<Entpacker> GzipEntpackerZlib() { return std::make_unique<GzipZlib>(); }
