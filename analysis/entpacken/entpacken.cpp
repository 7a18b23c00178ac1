#include "entpacken.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

#include "blockvorrat.h"
#include "eafehler.h"
#include "entpacker.h"

// ---------------------------------------------------------------- formats

namespace {

using namespace std::literals;

// A signature: bytes that must match where their mask bits are set; a block
// size digit ('1' to '9') where ziffer says so.
struct Signatur {
    Kompression art;
    std::string_view bytes;
    std::string_view maske;  // empty: every bit counts
    std::size_t ziffer = std::string_view::npos;
};

// Each one reaches past the bare magic number into the next field where that
// field's reserved bits or values are fixed: plain text rarely starts with
// these bytes, and then still not with the rest.
constexpr Signatur Signaturen[] = {
    // magic, deflate, flag byte with its reserved bits clear
    {Kompression::Gzip, "\x1f\x8b\x08\x00"sv, "\xff\xff\xff\xe0"sv},
    // magic, frame header with its reserved bit clear
    {Kompression::Zstd, "\x28\xb5\x2f\xfd\x00"sv, "\xff\xff\xff\xff\x08"sv},
    // a skippable frame in front (magic 0x184D2A50 to 0x184D2A5F)
    {Kompression::Zstd, "\x50\x2a\x4d\x18"sv, "\xf0\xff\xff\xff"sv},
    // magic and the first byte of the stream flags, which is always 0
    {Kompression::Xz, "\xfd" "7zXZ\x00\x00"sv, {}},
    // "BZh", the block size, then the magic of a first block or of the end
    // of an empty stream
    {Kompression::Bzip2, "BZh0\x31\x41\x59\x26\x53\x59"sv, "\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff"sv, 3},
    {Kompression::Bzip2, "BZh0\x17\x72\x45\x38\x50\x90"sv, "\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff"sv, 3},
};

enum class Vergleich { Passt, PasstBisher, PasstNicht };

Vergleich Vergleichen(const Signatur& s, std::string_view anfang) noexcept {
    const std::size_t n = std::min(anfang.size(), s.bytes.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto zeichen = static_cast<unsigned char>(anfang[i]);
        const auto maske = s.maske.empty() ? 0xffu : static_cast<unsigned char>(s.maske[i]);
        if (((zeichen ^ static_cast<unsigned char>(s.bytes[i])) & maske) != 0) return Vergleich::PasstNicht;
        if (i == s.ziffer && (zeichen < '1' || zeichen > '9')) return Vergleich::PasstNicht;
    }
    return n == s.bytes.size() ? Vergleich::Passt : Vergleich::PasstBisher;
}

}  // namespace

std::optional<Kompression> KompressionErkennen(std::string_view anfang, bool ende) noexcept {
    bool offen = false;
    for (const Signatur& s : Signaturen) {
        switch (Vergleichen(s, anfang)) {
            case Vergleich::Passt: return s.art;
            case Vergleich::PasstBisher: offen = true; break;
            case Vergleich::PasstNicht: break;
        }
    }
    if (offen && !ende) return std::nullopt;
    return Kompression::Keine;
}

std::string_view KompressionName(Kompression art) noexcept {
    switch (art) {
        case Kompression::Gzip: return "gzip";
        case Kompression::Zstd: return "zstd";
        case Kompression::Xz: return "xz";
        case Kompression::Bzip2: return "bzip2";
        case Kompression::Keine: break;
    }
    return "";
}

bool Stromfolge::Entpacken(std::span<const char>& ein, std::span<char>& aus, bool eingabeEnde) {
    bool bewegt = false;
    if (stromEnde_) {
        bewegt = Zwischenraum(ein, eingabeEnde);
        if (ein.empty()) return bewegt;
        // Only the start of another stream may follow; anything else is
        // damage, told at once, not only once the file ends.
        const std::string_view anfang(ein.data(), std::min(ein.size(), SignaturLaenge));
        if (std::none_of(std::begin(Signaturen), std::end(Signaturen), [&](const Signatur& s) {
                return s.art == art_ && Vergleichen(s, anfang) != Vergleich::PasstNicht;
            }))
            Beschaedigt(art_);
        NaechsterStrom();
        stromEnde_ = false;
    }
    const Ergebnis schritt = Schritt(ein, aus);
    ein = ein.subspan(schritt.genommen);
    aus = aus.subspan(schritt.gegeben);
    if (schritt.genommen > 0) imStrom_ = true;
    if (schritt.stromEnde) {
        stromEnde_ = true;
        imStrom_ = false;
    }
    return bewegt || schritt.genommen > 0 || schritt.gegeben > 0;
}

void Beschaedigt(Kompression art) {
    throw EAFehler(FehlerBeschaedigt, "Logdatei ist beschädigt (" + std::string(KompressionName(art)) + ")");
}

void ZuVielSpeicher(Kompression art) {
    throw EAFehler(FehlerZuVielSpeicher, "Logdatei braucht zum Entpacken zu viel Arbeitsspeicher (" +
                                             std::string(KompressionName(art)) + ")");
}

namespace {

[[noreturn]] void Unvollstaendig(Kompression art) {
    throw EAFehler(FehlerUnvollstaendig, "Logdatei ist unvollständig (" + std::string(KompressionName(art)) + ")");
}

[[noreturn]] void NichtUnterstuetzt(Kompression art) {
    throw EAFehler(FehlerNichtUnterstuetzt,
                   "Komprimierte Logdatei (" + std::string(KompressionName(art)) + ") wird hier nicht unterstützt");
}

}  // namespace

// Stand-ins for what this build lacks; CMake compiles the real one where the
// library is found.
#ifndef NETZKAMM_GZIP_ISAL
std::unique_ptr<Entpacker> GzipEntpackerIsal() { return nullptr; }
#endif
#ifndef NETZKAMM_GZIP_ZLIB
std::unique_ptr<Entpacker> GzipEntpackerZlib() { return nullptr; }
#endif
#ifndef NETZKAMM_ZSTD
std::unique_ptr<Entpacker> ZstdEntpacker(const Entpackgrenzen&) { return nullptr; }
#endif
#ifndef NETZKAMM_XZ
std::unique_ptr<Entpacker> XzEntpacker(const Entpackgrenzen&) { return nullptr; }
#endif
#ifndef NETZKAMM_BZIP2
std::unique_ptr<Entpacker> Bzip2Entpacker() { return nullptr; }
#endif

std::unique_ptr<Entpacker> EntpackerFuer(Kompression art, const Entpackgrenzen& grenzen) {
    switch (art) {
        case Kompression::Gzip: {
            auto isal = GzipEntpackerIsal();
            return isal ? std::move(isal) : GzipEntpackerZlib();
        }
        case Kompression::Zstd: return ZstdEntpacker(grenzen);
        case Kompression::Xz: return XzEntpacker(grenzen);
        case Kompression::Bzip2: return Bzip2Entpacker();
        case Kompression::Keine: break;
    }
    return nullptr;
}

bool KompressionLesbar(Kompression art) noexcept {
    switch (art) {
        case Kompression::Gzip:
#if defined(NETZKAMM_GZIP_ISAL) || defined(NETZKAMM_GZIP_ZLIB)
            return true;
#else
            return false;
#endif
        case Kompression::Zstd:
#ifdef NETZKAMM_ZSTD
            return true;
#else
            return false;
#endif
        case Kompression::Xz:
#ifdef NETZKAMM_XZ
            return true;
#else
            return false;
#endif
        case Kompression::Bzip2:
#ifdef NETZKAMM_BZIP2
            return true;
#else
            return false;
#endif
        case Kompression::Keine: return true;
    }
    return false;
}

// ---------------------------------------------------------------- decompressing

namespace {

// one with the run, one being filled, the rest ready: decompressing goes on
// while the run cuts lines
constexpr std::size_t Blockzahl = 4;
constexpr auto Wartezeit = std::chrono::milliseconds(100);

// A failure met on the decompressing thread, handed over as plain values and
// thrown afresh on the run's thread: the exception object stays with the
// thread that threw it, which lets go of it (and of its text) on its own time.
struct Entpackfehler {
    enum class Art { Keiner, EA, Anderer } art = Art::Keiner;
    int code = 0;
    std::string text;

    [[noreturn]] void Werfen() const {
        if (art == Art::EA) throw EAFehler(code, text);
        throw std::runtime_error(text);
    }
};

// Delivered along with a block: the compressed bytes taken by then, or the
// failure met.
struct Entpackstand {
    std::uint64_t gelesen = 0;
    Entpackfehler fehler;
};

// Decompresses the raw source on a thread of its own into blocks laid out as
// the interface wants them. The raw source belongs to that thread from the
// start; the run's thread only takes finished blocks, so the run's
// zwischendurch (which may service a window) stays on the run's thread.
class Entpackquelle final : public Bytequelle {
public:
    Entpackquelle(std::unique_ptr<Bytequelle> roh, Kompression art, std::unique_ptr<Entpacker> entpacker,
                  std::span<const char> schonGelesen, std::function<bool()> zwischendurch)
        : roh_(std::move(roh)),
          art_(art),
          entpacker_(std::move(entpacker)),
          vorab_(schonGelesen),
          groesse_(roh_->Groesse()),
          gelesen_(roh_->Gelesen()) {
        zwischendurch_ = std::move(zwischendurch);
        faden_ = FuellerStarten([this](std::stop_token halt) { Fuellen(halt); });
    }

    std::span<char> Naechster(std::string_view uebertrag) override {
        if (amEnde_) return vorrat_.Schluss(uebertrag);
        std::optional<Vorrat::Block> block;
        while (!(block = vorrat_.Nehmen(Wartezeit))) {
            if (zwischendurch_ && !zwischendurch_()) {
                amEnde_ = true;  // stopped on request: the end, as at the file's end
                return vorrat_.Schluss(uebertrag);
            }
        }
        if (block->zusatz.fehler.art != Entpackfehler::Art::Keiner) {
            amEnde_ = true;
            // Ctrl-C on `cat x.gz | ...` ends the writer too, and its stream
            // is cut short: a run being stopped ends there, as it asked
            if (zwischendurch_ && !zwischendurch_()) return vorrat_.Schluss(uebertrag);
            block->zusatz.fehler.Werfen();
        }
        gelesen_.store(block->zusatz.gelesen, std::memory_order_relaxed);
        if (block->speicher == nullptr) {
            amEnde_ = true;
            return vorrat_.Schluss(uebertrag);
        }
        return vorrat_.Ausgeben(*block, uebertrag);
    }

    std::uint64_t Groesse() const noexcept override { return groesse_; }
    std::uint64_t Gelesen() const noexcept override { return gelesen_.load(std::memory_order_relaxed); }
    bool Gekuerzt() const noexcept override { return gekuerzt_.load(std::memory_order_relaxed); }
    std::shared_ptr<const void> Festhalten() override { return vorrat_.Festhalten(); }

private:
    using Vorrat = Blockvorrat<Entpackstand>;

    void Fuellen(std::stop_token halt) {
        try {
            // a silent pipe is given up within a tenth of a second once the source goes
            roh_->SetzeZwischendurch([halt] { return !halt.stop_requested(); });
            // on a pipe the lines are handed on as they come, not once a block is full
            const bool sofort = groesse_ == 0;
            std::span<const char> ein = vorab_;
            std::uint64_t gelesen = gelesen_.load(std::memory_order_relaxed);
            bool eingabeEnde = false;
            char* block = nullptr;
            std::size_t laenge = 0;
            for (;;) {
                if (block == nullptr) {
                    block = vorrat_.Frei(halt);
                    if (block == nullptr) return;
                    laenge = 0;
                }
                std::span<char> aus(block + Vorlauf + laenge, Blockgroesse - laenge);
                const bool bewegt = entpacker_->Entpacken(ein, aus, eingabeEnde);
                laenge = Blockgroesse - aus.size();
                if (laenge == Blockgroesse) {
                    vorrat_.Abliefern({block, laenge, {gelesen, {}}});
                    block = nullptr;
                    continue;
                }
                if (!ein.empty()) {
                    if (!bewegt) Beschaedigt(art_);
                    continue;
                }
                if (!eingabeEnde) {
                    if (sofort && laenge > 0) {
                        vorrat_.Abliefern({block, laenge, {gelesen, {}}});
                        block = nullptr;
                    }
                    if (halt.stop_requested()) return;
                    std::span<char> neu = roh_->Naechster({});
                    if (halt.stop_requested()) return;
                    gelesen = roh_->Gelesen();
                    ein = neu;
                    eingabeEnde = neu.empty();
                    if (eingabeEnde) gekuerzt_.store(roh_->Gekuerzt(), std::memory_order_relaxed);
                    continue;
                }
                if (bewegt) continue;  // what the decompressor still held
                if (!entpacker_->Vollstaendig()) Unvollstaendig(art_);
                if (laenge > 0) vorrat_.Abliefern({block, laenge, {gelesen, {}}});
                vorrat_.Abliefern({nullptr, 0, {gelesen, {}}});
                return;
            }
        } catch (const EAFehler& fehler) {
            vorrat_.Abliefern({nullptr, 0, {0, {Entpackfehler::Art::EA, fehler.Code(), fehler.what()}}});
        } catch (const std::bad_alloc&) {
            vorrat_.Scheitern();  // handing over a failure could itself ask for memory
        } catch (const std::exception& fehler) {
            vorrat_.Abliefern({nullptr, 0, {0, {Entpackfehler::Art::Anderer, 0, fehler.what()}}});
        }
    }

    std::unique_ptr<Bytequelle> roh_;
    const Kompression art_;
    std::unique_ptr<Entpacker> entpacker_;
    std::span<const char> vorab_;  // the first bytes, read while the format was told
    const std::uint64_t groesse_;
    std::atomic<std::uint64_t> gelesen_;
    std::atomic<bool> gekuerzt_{false};  // the raw source's, at its end
    bool amEnde_ = false;
    Vorrat vorrat_{Blockzahl};
    std::jthread faden_;  // last: it stops and ends before anything it uses goes
};

// Tells the format at the first read, then passes every call on to the raw
// source (a plain log) or to the decompressing one.
class Erkennend final : public Bytequelle {
public:
    Erkennend(std::unique_ptr<Bytequelle> roh, Entpackgrenzen grenzen) : roh_(std::move(roh)), grenzen_(grenzen) {}

    std::span<char> Naechster(std::string_view uebertrag) override {
        if (entpackt_) return entpackt_->Naechster(uebertrag);
        if (nichtLesbar_) NichtUnterstuetzt(*nichtLesbar_);  // the raw bytes are no log
        if (erkannt_) return roh_->Naechster(uebertrag);
        erkannt_ = true;
        // a file's start comes with nothing carried over; a caller that
        // carries something has read past it, and the source stays plain
        if (!uebertrag.empty()) return roh_->Naechster(uebertrag);

        std::span<char> bisher = roh_->Naechster({});
        bool ende = bisher.empty();
        for (;;) {
            const std::string_view anfang(bisher.data(), bisher.size());
            const std::optional<Kompression> art = KompressionErkennen(anfang, ende);
            if (art == Kompression::Keine) return bisher;
            if (art) {
                auto entpacker = EntpackerFuer(*art, grenzen_);
                if (!entpacker) {
                    nichtLesbar_ = art;
                    NichtUnterstuetzt(*art);
                }
                entpackt_ = std::make_unique<Entpackquelle>(std::move(roh_), *art, std::move(entpacker),
                                                            bisher, zwischendurch_);
                return entpackt_->Naechster({});
            }
            // too few bytes yet to tell: read on, carrying what there is
            const std::size_t vorher = bisher.size();
            bisher = roh_->Naechster(anfang);
            ende = bisher.size() == vorher;
        }
    }

    std::uint64_t Groesse() const noexcept override { return entpackt_ ? entpackt_->Groesse() : roh_->Groesse(); }
    std::uint64_t Gelesen() const noexcept override { return entpackt_ ? entpackt_->Gelesen() : roh_->Gelesen(); }
    bool Gekuerzt() const noexcept override { return entpackt_ ? entpackt_->Gekuerzt() : roh_->Gekuerzt(); }
    bool Gewachsen() const noexcept override { return entpackt_ ? entpackt_->Gewachsen() : roh_->Gewachsen(); }
    std::shared_ptr<const void> Festhalten() override { return entpackt_ ? entpackt_->Festhalten() : roh_->Festhalten(); }
    // a plain file's bytes, once it is told plain
    bool AbLesbar() const noexcept override { return erkannt_ && !entpackt_ && !nichtLesbar_ && roh_->AbLesbar(); }
    std::size_t AbLesen(std::uint64_t stelle, char* ziel, std::size_t laenge) const override {
        return roh_->AbLesen(stelle, ziel, laenge);
    }
    void Springen(std::uint64_t stelle) override { roh_->Springen(stelle); }

    // (before the format is told: a compressed file's raw bytes are then read
    // on its decompressing thread)
    void SelbstLesen() noexcept override {
        if (!erkannt_) roh_->SelbstLesen();
    }

    void SetzeZwischendurch(std::function<bool()> zwischendurch) override {
        if (entpackt_)
            entpackt_->SetzeZwischendurch(zwischendurch);
        else
            roh_->SetzeZwischendurch(zwischendurch);
        zwischendurch_ = std::move(zwischendurch);
    }

private:
    std::unique_ptr<Bytequelle> roh_;
    std::unique_ptr<Bytequelle> entpackt_;
    const Entpackgrenzen grenzen_;
    bool erkannt_ = false;
    std::optional<Kompression> nichtLesbar_;
};

}  // namespace

std::unique_ptr<Bytequelle> EntpackendMit(std::unique_ptr<Bytequelle> roh, Kompression art,
                                          std::unique_ptr<Entpacker> entpacker) {
    return std::make_unique<Entpackquelle>(std::move(roh), art, std::move(entpacker), std::span<const char>{},
                                           std::function<bool()>{});
}

std::unique_ptr<Bytequelle> Entpackend(std::unique_ptr<Bytequelle> roh, Entpackgrenzen grenzen) {
    return std::make_unique<Erkennend>(std::move(roh), grenzen);
}
