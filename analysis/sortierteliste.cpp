#include "sortierteliste.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t MaxEintragLaenge = std::size_t{1} << 20;

// The key's code of each byte, rising with the byte; codes of one byte alone
// are exact, and the key ends after the first byte that is not.
struct Kode {
    std::uint8_t wert;
    bool genau;
};
constexpr std::array<Kode, 256> Kodes = [] {
    std::array<Kode, 256> k{};
    for (int b = 0; b < 256; ++b) {
        if (b < ' ')
            k[static_cast<std::size_t>(b)] = {0, false};  // 0 is also the text's end
        else if (b == ' ')
            k[static_cast<std::size_t>(b)] = {1, true};
        else if (b < '.')
            k[static_cast<std::size_t>(b)] = {2, false};
        else if (b <= '9')
            k[static_cast<std::size_t>(b)] = {static_cast<std::uint8_t>(3 + b - '.'), true};  // . / 0-9: 3..14
        else
            k[static_cast<std::size_t>(b)] = {15, false};
    }
    return k;
}();

// Sorted order visits the texts all over the arena; on large pages the
// address translation for those reads stays cached.
char* StueckHolen(std::size_t groesse) {
#ifdef __linux__
    constexpr std::size_t GrosseSeite = std::size_t{1} << 21;
    void* p = std::aligned_alloc(GrosseSeite, groesse);
    if (p != nullptr) ::madvise(p, groesse, MADV_HUGEPAGE);
#else
    void* p = std::malloc(groesse);
#endif
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<char*>(p);
}

}  // namespace

void SortierteListe::Freigeben::operator()(char* p) const noexcept { std::free(p); }

struct SortierteListe::Kleiner {
    const SortierteListe* liste;
    bool operator()(const Satz& a, const Satz& b) const noexcept {
        if (a.schluessel != b.schluessel) return a.schluessel < b.schluessel;
        return EintragKleiner(liste->Text(a), liste->Text(b));
    }
};

std::uint64_t SortierteListe::SchluesselVon(std::string_view eintrag) noexcept {
    std::uint64_t schluessel = 0;
    const std::size_t n = std::min<std::size_t>(eintrag.size(), 16);
    for (std::size_t i = 0; i < n; ++i) {
        const Kode k = Kodes[static_cast<unsigned char>(eintrag[i])];
        schluessel |= std::uint64_t{k.wert} << (60 - 4 * i);
        if (!k.genau) break;
    }
    return schluessel;
}

void SortierteListe::Saetze::Anhaengen(const Satz& s) {
    if ((anzahl & (Groesse - 1)) == 0 && (anzahl >> Bits) == bloecke.size())
        bloecke.push_back(std::make_unique_for_overwrite<Satz[]>(Groesse));
    (*this)[anzahl++] = s;
}

void SortierteListe::Saetze::Leeren() noexcept {
    bloecke.clear();
    bloecke.shrink_to_fit();
    anzahl = 0;
}

std::uint64_t SortierteListe::Arena::Ablegen(std::string_view text) {
    // the length in front, seven bits a byte
    std::array<char, 3> laenge{};
    std::size_t n = 0;
    for (std::size_t rest = text.size();; rest >>= 7) {
        laenge[n++] = static_cast<char>((rest & 0x7f) | (rest >= 0x80 ? 0x80 : 0));
        if (rest < 0x80) break;
    }
    constexpr std::size_t StueckGroesse = std::size_t{1} << Bits;
    if (belegt + n + text.size() > StueckGroesse) {
        stuecke.push_back(std::unique_ptr<char[], Freigeben>(StueckHolen(StueckGroesse)));
        belegt = 0;
    }
    char* ziel = stuecke.back().get() + belegt;
    std::memcpy(ziel, laenge.data(), n);
    if (!text.empty()) std::memcpy(ziel + n, text.data(), text.size());
    const std::uint64_t ort = (std::uint64_t{stuecke.size() - 1} << Bits) | belegt;
    belegt += n + text.size();
    return ort;
}

const char* SortierteListe::Arena::Adresse(std::uint64_t ort) const noexcept {
    return stuecke[ort >> Bits].get() + (ort & ((std::uint64_t{1} << Bits) - 1));
}

std::string_view SortierteListe::Arena::Text(std::uint64_t ort) const noexcept {
    const char* p = Adresse(ort);
    std::size_t laenge = 0;
    for (unsigned verschiebung = 0;; verschiebung += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        laenge |= std::size_t{byte & 0x7fu} << verschiebung;
        if ((byte & 0x80) == 0) break;
    }
    return {p, laenge};
}

SortierteListe::SortierteListe() = default;
SortierteListe::~SortierteListe() = default;
SortierteListe::SortierteListe(SortierteListe&&) noexcept = default;
SortierteListe& SortierteListe::operator=(SortierteListe&&) noexcept = default;

void SortierteListe::Einfuegen(std::string_view eintrag) {
    if (eintrag.size() > MaxEintragLaenge) throw std::length_error("Eintrag zu lang");
    // the record's block first: a text in the arena without its record would
    // only waste space, a record without its text would be a fault
    if ((neu_.anzahl & (Saetze::Groesse - 1)) == 0 && (neu_.anzahl >> Saetze::Bits) == neu_.bloecke.size())
        neu_.bloecke.push_back(std::make_unique_for_overwrite<Satz[]>(Saetze::Groesse));
    const Satz satz{SchluesselVon(eintrag), texte_.Ablegen(eintrag)};
    neu_.Anhaengen(satz);
    neuSortiert_ = false;
}

void SortierteListe::Leeren() {
    alt_.Leeren();
    neu_.Leeren();
    neuSortiert_ = true;
    texte_.stuecke.clear();
    texte_.stuecke.shrink_to_fit();
    texte_.belegt = std::size_t{1} << Arena::Bits;
}

std::string_view SortierteListe::Eintrag(std::size_t zeile) const {
    if (zeile >= alt_.anzahl) throw std::out_of_range("Zeile ausserhalb der Liste");
    return Text(alt_[zeile]);
}

void SortierteListe::NeueSortieren() const {
    if (neuSortiert_) return;
    const std::size_t bloecke = (neu_.anzahl + Saetze::Groesse - 1) / Saetze::Groesse;
    std::atomic<std::size_t> naechster{0};
    auto arbeiten = [&] {
        for (std::size_t b; (b = naechster++) < bloecke;) {
            Satz* anfang = neu_.bloecke[b].get();
            std::sort(anfang, anfang + std::min(Saetze::Groesse, neu_.anzahl - b * Saetze::Groesse), Kleiner{this});
        }
    };
    if (bloecke > 1) {
        try {
            std::thread helfer(arbeiten);
            arbeiten();
            helfer.join();
        } catch (const std::system_error&) {
            arbeiten();  // no second thread to be had: this one does the rest
        }
    } else {
        arbeiten();
    }
    neuSortiert_ = true;
}

std::vector<SortierteListe::Lauf> SortierteListe::NeueLaeufe() const {
    std::vector<Lauf> laeufe;
    for (std::size_t von = 0; von < neu_.anzahl; von += Saetze::Groesse)
        laeufe.push_back({&neu_, von, std::min(neu_.anzahl, von + Saetze::Groesse)});
    return laeufe;
}

void SortierteListe::Mischen(std::vector<Lauf> laeufe, void (*f)(void*, const Satz&), void* k) const {
    std::erase_if(laeufe, [](const Lauf& l) { return l.von == l.bis; });
    const Kleiner kleiner{this};
    // The texts lie in the order they came, so walking in sorted order finds
    // each one elsewhere in memory: it is asked for a few records ahead.
    constexpr std::size_t Voraus = 8;
    auto vorholen = [this](const Lauf& l, std::size_t i) {
        if (i >= l.bis) return;
        const char* text = texte_.Adresse((*l.saetze)[i].ort);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        // written out: the compiler drops its own prefetch builtin here
        asm volatile("prefetcht0 %0" : : "m"(*text));
#else
        __builtin_prefetch(text);
#endif
    };
    if (laeufe.size() == 1) {
        for (std::size_t i = laeufe[0].von; i < laeufe[0].bis; ++i) {
            vorholen(laeufe[0], i + Voraus);
            f(k, (*laeufe[0].saetze)[i]);
        }
        return;
    }
    // a heap of the runs by their next record; on a tie the earlier run first,
    // so older entries stay before their new twins
    auto spaeter = [&](std::size_t a, std::size_t b) {
        const Satz& sa = (*laeufe[a].saetze)[laeufe[a].von];
        const Satz& sb = (*laeufe[b].saetze)[laeufe[b].von];
        if (kleiner(sb, sa)) return true;
        if (kleiner(sa, sb)) return false;
        return a > b;
    };
    std::vector<std::size_t> haufen(laeufe.size());
    for (std::size_t i = 0; i < haufen.size(); ++i) haufen[i] = i;
    std::make_heap(haufen.begin(), haufen.end(), spaeter);
    while (!haufen.empty()) {
        std::pop_heap(haufen.begin(), haufen.end(), spaeter);
        Lauf& lauf = laeufe[haufen.back()];
        vorholen(lauf, lauf.von + 2);
        f(k, (*lauf.saetze)[lauf.von]);
        if (++lauf.von == lauf.bis)
            haufen.pop_back();
        else
            std::push_heap(haufen.begin(), haufen.end(), spaeter);
    }
}

void SortierteListe::Durchlaufen(void (*f)(void*, std::string_view), void* k) const {
    NeueSortieren();
    std::vector<Lauf> laeufe = NeueLaeufe();
    laeufe.insert(laeufe.begin(), Lauf{&alt_, 0, alt_.anzahl});
    struct Weiter {
        const SortierteListe* liste;
        void (*f)(void*, std::string_view);
        void* k;
    } weiter{this, f, k};
    Mischen(
        std::move(laeufe),
        [](void* w, const Satz& s) {
            auto* weiter = static_cast<Weiter*>(w);
            weiter->f(weiter->k, weiter->liste->Text(s));
        },
        &weiter);
}

void SortierteListe::Einordnen(std::span<std::size_t> zeilen) {
    for (std::size_t z : zeilen)
        if (z >= alt_.anzahl) throw std::out_of_range("Zeile ausserhalb der Liste");
    if (neu_.anzahl == 0) return;
    NeueSortieren();
    const Kleiner kleiner{this};

    // the new records as one sorted run
    Saetze gemischt;
    const Saetze* neu = &neu_;
    if (neu_.anzahl > Saetze::Groesse) {
        Mischen(
            NeueLaeufe(), [](void* z, const Satz& s) { static_cast<Saetze*>(z)->Anhaengen(s); }, &gemischt);
        neu = &gemischt;
    }
    const std::size_t k = neu->anzahl, n = alt_.anzahl;

    // Room for the new rows at the end, allocated before anything moves, so
    // that nothing can fail half way.
    const std::size_t bloeckeNoetig = (n + k + Saetze::Groesse - 1) >> Saetze::Bits;
    {
        std::vector<std::unique_ptr<Satz[]>> dazu;
        for (std::size_t b = alt_.bloecke.size(); b < bloeckeNoetig; ++b)
            dazu.push_back(std::make_unique_for_overwrite<Satz[]>(Saetze::Groesse));
        alt_.bloecke.reserve(bloeckeNoetig);
        for (auto& b : dazu) alt_.bloecke.push_back(std::move(b));
    }

    // From here on nothing throws. Each held row moves by the new entries
    // below it; equal new ones go after it.
    for (std::size_t& z : zeilen) {
        const Satz& s = alt_[z];
        std::size_t lo = 0, hi = k;
        while (lo < hi) {
            const std::size_t mitte = lo + (hi - lo) / 2;
            if (kleiner((*neu)[mitte], s))
                lo = mitte + 1;
            else
                hi = mitte;
        }
        z += lo;
    }

    // Merged in place from the back: the old rows above each new entry move up
    // as one piece, the rows below the smallest new entry stay where they are.
    auto obenGrenze = [&](std::size_t ende, const Satz& x) {
        // the first of the rows [0, ende) above x, searched from ende down in growing steps
        std::size_t lo = 0, hi = ende, schritt = 1;
        while (hi > 0) {
            const std::size_t probe = hi >= schritt ? hi - schritt : 0;
            if (!kleiner(x, alt_[probe])) {
                lo = probe + 1;
                break;
            }
            hi = probe;
            schritt *= 2;
        }
        while (lo < hi) {
            const std::size_t mitte = lo + (hi - lo) / 2;
            if (kleiner(x, alt_[mitte]))
                hi = mitte;
            else
                lo = mitte + 1;
        }
        return lo;
    };
    auto verschieben = [&](std::size_t von, std::size_t bis, std::size_t um) {
        while (bis > von) {
            const std::size_t stueck = std::min({bis - von, ((bis - 1) & (Saetze::Groesse - 1)) + 1,
                                                 ((bis + um - 1) & (Saetze::Groesse - 1)) + 1});
            std::memmove(&alt_[bis + um - stueck], &alt_[bis - stueck], stueck * sizeof(Satz));
            bis -= stueck;
        }
    };
    std::size_t ende = n;
    for (std::size_t j = k; j-- > 0;) {
        const Satz& x = (*neu)[j];
        const std::size_t stelle = obenGrenze(ende, x);
        verschieben(stelle, ende, j + 1);
        alt_[stelle + j] = x;
        ende = stelle;
    }
    alt_.anzahl = n + k;

    // the first block stays for the next entries, so a frame's few do not
    // fetch fresh memory each time
    neu_.bloecke.resize(std::min<std::size_t>(neu_.bloecke.size(), 1));
    neu_.anzahl = 0;
    neuSortiert_ = true;
}
