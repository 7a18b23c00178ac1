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

#include "plattform.h"

namespace {

constexpr std::size_t MaxEintragLaenge = std::size_t{1} << 20;

constexpr std::uint64_t Vorzeichenbit = std::uint64_t{1} << 63;

}  // namespace

void SortierteListe::Freigeben::operator()(char* p) const noexcept {
    GrossseitenFreigeben(p, std::size_t{1} << Arena::Bits);
}

struct SortierteListe::Kleiner {
    const SortierteListe* liste;
    bool operator()(const Satz& a, const Satz& b) const noexcept {
        if (a.schluessel != b.schluessel) return a.schluessel < b.schluessel;
        if (a.Zweiter() != b.Zweiter()) return a.Zweiter() < b.Zweiter();
        const auto [adresseA, clientA] = liste->texte_.Texte(a.Ort());
        const auto [adresseB, clientB] = liste->texte_.Texte(b.Ort());
        if (const int c = adresseA.compare(adresseB); c != 0) return c < 0;
        return clientA < clientB;
    }
};

// The address as 24 bits: which of nine stretches of the byte order it falls in, then up to 20 bits of the
// bytes after its known beginning. Texts starting with "http://" are one
// stretch of the byte order and those starting with "http://www." one within
// it, so within a stretch the bytes after the beginning order the texts.
std::uint32_t SortierteListe::Zweitschluessel(std::string_view rest) noexcept {
    constexpr std::string_view Http = "http://", Https = "https://", Www = "www.";
    std::uint32_t stretch;
    auto danach = [&](std::string_view anfang, std::uint32_t davor) {
        rest.remove_prefix(anfang.size());
        if (rest.starts_with(Www)) {
            rest.remove_prefix(Www.size());
            return davor + 1;
        }
        return rest < Www ? davor : davor + 2;
    };
    if (rest.starts_with(Http))
        stretch = danach(Http, 1);
    else if (rest.starts_with(Https))
        stretch = danach(Https, 5);
    else
        stretch = rest < Http ? 0 : rest < Https ? 4 : 8;
    std::uint32_t bytes = 0;
    for (std::size_t i = 0; i < 3; ++i)
        bytes = bytes << 8 | (i < rest.size() ? static_cast<unsigned char>(rest[i]) : 0u);
    return stretch << 20 | bytes >> 4;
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

namespace {

// a length, seven bits a byte, the last byte without its top bit
std::size_t LaengeSchreiben(char* ziel, std::size_t laenge) noexcept {
    std::size_t n = 0;
    for (;; laenge >>= 7) {
        ziel[n++] = static_cast<char>((laenge & 0x7f) | (laenge >= 0x80 ? 0x80 : 0));
        if (laenge < 0x80) return n;
    }
}

std::string_view TextLesen(const char*& p) noexcept {
    std::size_t laenge = 0;
    for (unsigned verschiebung = 0;; verschiebung += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        laenge |= std::size_t{byte & 0x7fu} << verschiebung;
        if ((byte & 0x80) == 0) break;
    }
    const std::string_view text(p, laenge);
    p += laenge;
    return text;
}

}  // namespace

std::uint64_t SortierteListe::Arena::Ablegen(std::string_view adresse, std::string_view client, Zeitpunkt zeit) {
    std::array<char, 3> laengeAdresse{}, laengeClient{};
    const std::size_t na = LaengeSchreiben(laengeAdresse.data(), adresse.size());
    const std::size_t nc = LaengeSchreiben(laengeClient.data(), client.size());
    const std::size_t gesamt = na + adresse.size() + nc + client.size() + sizeof zeit;
    constexpr std::size_t StueckGroesse = std::size_t{1} << Bits;
    if (belegt + gesamt > StueckGroesse) {
        // a place must fit below the second key of its record
        if (stuecke.size() >= std::size_t{1} << (Satz::OrtBits - Bits)) throw std::length_error("Liste zu gross");
        // the first on small pages: a short list fills little of it
        void* stueck = stuecke.empty() ? KleinseitenHolen(StueckGroesse) : GrossseitenHolen(StueckGroesse);
        stuecke.push_back(std::unique_ptr<char[], Freigeben>(static_cast<char*>(stueck)));
        belegt = 0;
    }
    char* ziel = stuecke.back().get() + belegt;
    std::memcpy(ziel, laengeAdresse.data(), na);
    if (!adresse.empty()) std::memcpy(ziel + na, adresse.data(), adresse.size());
    ziel += na + adresse.size();
    std::memcpy(ziel, laengeClient.data(), nc);
    if (!client.empty()) std::memcpy(ziel + nc, client.data(), client.size());
    std::memcpy(ziel + nc + client.size(), &zeit, sizeof zeit);
    const std::uint64_t ort = (std::uint64_t{stuecke.size() - 1} << Bits) | belegt;
    belegt += gesamt;
    return ort;
}

const char* SortierteListe::Arena::Stelle(std::uint64_t ort) const noexcept {
    return stuecke[ort >> Bits].get() + (ort & ((std::uint64_t{1} << Bits) - 1));
}

std::pair<std::string_view, std::string_view> SortierteListe::Arena::Texte(std::uint64_t ort) const noexcept {
    const char* p = Stelle(ort);
    const std::string_view adresse = TextLesen(p);
    return {adresse, TextLesen(p)};
}

Download SortierteListe::Entschluesseln(const Satz& s) const noexcept {
    const char* p = texte_.Stelle(s.Ort());
    const std::string_view adresse = TextLesen(p);
    const std::string_view client = TextLesen(p);
    Zeitpunkt zeit;
    std::memcpy(&zeit, p, sizeof zeit);
    return {static_cast<std::int64_t>(s.schluessel ^ Vorzeichenbit), adresse, client, zeit};
}

SortierteListe::SortierteListe() = default;
SortierteListe::~SortierteListe() = default;
SortierteListe::SortierteListe(SortierteListe&&) noexcept = default;
SortierteListe& SortierteListe::operator=(SortierteListe&&) noexcept = default;

void SortierteListe::Einfuegen(const Download& eintrag) {
    if (eintrag.Adresse.size() > MaxEintragLaenge || eintrag.Client.size() > MaxEintragLaenge)
        throw std::length_error("Eintrag zu lang");
    // the record's block first: a text in the arena without its record would
    // only waste space, a record without its text would be a fault
    if ((neu_.anzahl & (Saetze::Groesse - 1)) == 0 && (neu_.anzahl >> Saetze::Bits) == neu_.bloecke.size())
        neu_.bloecke.push_back(std::make_unique_for_overwrite<Satz[]>(Saetze::Groesse));
    const Satz satz{static_cast<std::uint64_t>(eintrag.Groesse) ^ Vorzeichenbit,
                    std::uint64_t{Zweitschluessel(eintrag.Adresse)} << Satz::OrtBits |
                        texte_.Ablegen(eintrag.Adresse, eintrag.Client, eintrag.Zeit)};
    neu_.Anhaengen(satz);
    neuSortiert_ = false;
}

void SortierteListe::Leeren() {
    zeilen_.Leeren();
    neu_.Leeren();
    neuSortiert_ = true;
    texte_.stuecke.clear();
    texte_.stuecke.shrink_to_fit();
    texte_.belegt = std::size_t{1} << Arena::Bits;
}

const SortierteListe::Satz& SortierteListe::Zeilen::operator[](std::size_t zeile) const noexcept {
    const std::size_t b = static_cast<std::size_t>(std::upper_bound(anfang.begin(), anfang.end() - 1, zeile) - anfang.begin()) - 1;
    return bloecke[b][zeile - anfang[b]];
}

void SortierteListe::Zeilen::Vorraetig(std::size_t n) {
    if (frei.size() >= n) return;
    // many blocks to one allocation: pages nobody wrote to yet cost nothing
    const std::size_t zahl = std::max<std::size_t>(n - frei.size(), 1024);
    frei.reserve(frei.size() + zahl);
    vorrat.reserve(vorrat.size() + 1);
    vorrat.push_back(std::make_unique_for_overwrite<Satz[]>(zahl * Platz));
    for (std::size_t i = zahl; i-- > 0;) frei.push_back(vorrat.back().get() + i * Platz);
}

void SortierteListe::Zeilen::Leeren() noexcept {
    // swapped out, so the memory goes too
    std::vector<Satz*>().swap(bloecke);
    std::vector<Satz>().swap(erste);
    std::vector<std::size_t>().swap(anfang);
    std::vector<std::unique_ptr<Satz[]>>().swap(vorrat);
    std::vector<Satz*>().swap(frei);
}

bool SortierteListe::Teilfolge::Weiter() noexcept {
    if (++vorne != ende) return true;
    if (zeilen == nullptr) return false;
    while (++block < zeilen->bloecke.size()) {
        vorne = zeilen->bloecke[block];
        ende = vorne + zeilen->Fuellung(block);
        if (vorne != ende) return true;
    }
    return false;
}

Download SortierteListe::Eintrag(std::size_t zeile) const {
    if (zeile >= zeilen_.Anzahl()) throw std::out_of_range("Zeile ausserhalb der Liste");
    return Entschluesseln(zeilen_[zeile]);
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

std::vector<SortierteListe::Teilfolge> SortierteListe::NeueTeilfolgen() const {
    std::vector<Teilfolge> teilfolgen;
    for (std::size_t von = 0; von < neu_.anzahl; von += Saetze::Groesse) {
        const Satz* anfang = &neu_[von];
        teilfolgen.push_back({anfang, anfang + std::min(Saetze::Groesse, neu_.anzahl - von)});
    }
    return teilfolgen;
}

void SortierteListe::Mischen(std::vector<Teilfolge> teilfolgen, void (*f)(void*, const Satz&), void* k) const {
    std::erase_if(teilfolgen, [](const Teilfolge& l) { return l.vorne == l.ende; });
    const Kleiner kleiner{this};
    // The texts lie in the order they came, so walking in sorted order finds
    // each one elsewhere in memory: it is asked for a few records ahead.
    constexpr std::ptrdiff_t Voraus = 8;
    auto vorholen = [this](const Teilfolge& l, std::ptrdiff_t i) {
        if (l.ende - l.vorne <= i) return;
        const char* text = texte_.Stelle(l.vorne[i].Ort());
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        // written out: the compiler drops its own prefetch builtin here
        asm volatile("prefetcht0 %0" : : "m"(*text));
#else
        __builtin_prefetch(text);
#endif
    };
    if (teilfolgen.size() == 1) {
        Teilfolge& teil = teilfolgen[0];
        do {
            vorholen(teil, Voraus);
            f(k, *teil.vorne);
        } while (teil.Weiter());
        return;
    }
    // a heap of the parts by their next record; on a tie the earlier part first,
    // so older entries stay before their new twins
    auto spaeter = [&](std::size_t a, std::size_t b) {
        const Satz& sa = *teilfolgen[a].vorne;
        const Satz& sb = *teilfolgen[b].vorne;
        if (kleiner(sb, sa)) return true;
        if (kleiner(sa, sb)) return false;
        return a > b;
    };
    std::vector<std::size_t> haufen(teilfolgen.size());
    for (std::size_t i = 0; i < haufen.size(); ++i) haufen[i] = i;
    std::make_heap(haufen.begin(), haufen.end(), spaeter);
    while (!haufen.empty()) {
        std::pop_heap(haufen.begin(), haufen.end(), spaeter);
        Teilfolge& teil = teilfolgen[haufen.back()];
        vorholen(teil, 2);
        f(k, *teil.vorne);
        if (!teil.Weiter())
            haufen.pop_back();
        else
            std::push_heap(haufen.begin(), haufen.end(), spaeter);
    }
}

void SortierteListe::Durchlaufen(void (*f)(void*, const Download&), void* k) const {
    NeueSortieren();
    std::vector<Teilfolge> teilfolgen = NeueTeilfolgen();
    if (!zeilen_.bloecke.empty()) {
        const Satz* anfang = zeilen_.bloecke[0];
        teilfolgen.insert(teilfolgen.begin(), Teilfolge{anfang, anfang + zeilen_.Fuellung(0), &zeilen_, 0});
    }
    struct Weiter {
        const SortierteListe* liste;
        void (*f)(void*, const Download&);
        void* k;
    } weiter{this, f, k};
    Mischen(
        std::move(teilfolgen),
        [](void* w, const Satz& s) {
            auto* weiter = static_cast<Weiter*>(w);
            weiter->f(weiter->k, weiter->liste->Entschluesseln(s));
        },
        &weiter);
}

struct SortierteListe::Landung {
    std::size_t block, bis;  // the new records up to bis, from the previous Landung's bis
};

struct SortierteListe::Gruppe {
    std::size_t von, bis;        // old blocks
    std::size_t neuVon, neuBis;  // new records
    std::size_t gesamt, bloecke;
};

// Which block each new record lands in: the last one whose first row is not
// above it (block 0 for those before all), so that it comes after its old
// twins. One Landung per block that gets any.
std::vector<SortierteListe::Landung> SortierteListe::Landungen(const Saetze& neu) const {
    const Kleiner kleiner{this};
    const std::size_t nb = zeilen_.bloecke.size();
    auto vorBlock = [&](const Satz& x, std::size_t b) { return kleiner(x, zeilen_.erste[b]); };
    std::vector<Landung> landungen;
    if (nb == 0) return landungen;
    std::size_t b = 0;
    for (std::size_t j = 0; j < neu.anzahl; ++j) {
        const Satz& x = neu[j];
        // in growing steps, then halving: the records come sorted, so the
        // next block is seldom far
        std::size_t hi = b + 1, schritt = 1;
        while (hi < nb && !vorBlock(x, hi)) {
            b = hi;
            hi = b + schritt;
            schritt *= 2;
        }
        hi = std::min(hi, nb);
        while (hi - b > 1) {
            const std::size_t mitte = b + (hi - b) / 2;
            if (vorBlock(x, mitte))
                hi = mitte;
            else
                b = mitte;
        }
        if (landungen.empty() || landungen.back().block != b)
            landungen.push_back({b, j + 1});
        else
            landungen.back().bis = j + 1;
    }
    return landungen;
}

// Which blocks are cut anew, and into how many: a block that overflows
// shares with the next one, and two full ones become three.
std::vector<SortierteListe::Gruppe> SortierteListe::Gruppen(const std::vector<Landung>& landungen,
                                                            std::size_t neue) const {
    constexpr std::size_t Platz = Zeilen::Platz;
    // blocks cut anew are filled this far, leaving room for the next entries
    constexpr std::size_t Ziel = Platz * 3 / 4;
    auto teile = [](std::size_t n, std::size_t je) { return (n + je - 1) / je; };
    const std::size_t nb = zeilen_.bloecke.size();
    if (nb == 0) return {{0, 0, 0, neue, neue, teile(neue, Platz)}};
    std::vector<Gruppe> gruppen;
    for (std::size_t i = 0; i < landungen.size(); ++i) {
        const std::size_t b = landungen[i].block;
        Gruppe g{b, b + 1, i == 0 ? 0 : landungen[i - 1].bis, landungen[i].bis, 0, 1};
        g.gesamt = zeilen_.Fuellung(b) + (g.neuBis - g.neuVon);
        if (g.gesamt > Platz) {
            if (b + 1 < nb) {
                g.bis = b + 2;
                g.gesamt += zeilen_.Fuellung(b + 1);
                if (i + 1 < landungen.size() && landungen[i + 1].block == b + 1) {
                    ++i;
                    g.gesamt += landungen[i].bis - g.neuBis;
                    g.neuBis = landungen[i].bis;
                }
                g.bloecke = g.gesamt <= 2 * Platz ? 2 : teile(g.gesamt, Ziel);
            } else {
                g.bloecke = teile(g.gesamt, Ziel);
            }
        }
        gruppen.push_back(g);
    }
    return gruppen;
}

// Each held row moves by the new entries below it; equal new ones go after it.
void SortierteListe::GehalteneVerschieben(std::span<std::size_t> zeilen, const Saetze& neu) const noexcept {
    const Kleiner kleiner{this};
    for (std::size_t& z : zeilen) {
        const Satz& s = zeilen_[z];
        std::size_t lo = 0, hi = neu.anzahl;
        while (lo < hi) {
            const std::size_t mitte = lo + (hi - lo) / 2;
            if (kleiner(neu[mitte], s))
                lo = mitte + 1;
            else
                hi = mitte;
        }
        z += lo;
    }
}

struct SortierteListe::Neuaufbau {
    std::vector<Satz*> bloecke;
    std::vector<Satz> erste;
    std::vector<std::size_t> anfang;
    std::size_t zeile = 0;
    void Anhaengen(Satz* block, const Satz& vorne, std::size_t n) {
        bloecke.push_back(block);
        erste.push_back(vorne);
        anfang.push_back(zeile);
        zeile += n;
    }
};

// A group's old and new records in order into puffer, the old first among
// equals. Each new record is placed by halving, not by comparing it with
// every old one: equal keys send the comparison to the texts, which lie all
// over memory.
void SortierteListe::GruppeMischen(const Gruppe& g, const Saetze& neu, Satz* puffer) const noexcept {
    const Kleiner kleiner{this};
    Satz* ziel = puffer;
    std::size_t j = g.neuVon;
    for (std::size_t b = g.von; b < g.bis; ++b) {
        const Satz* alt = zeilen_.bloecke[b];
        const Satz* const altEnde = alt + zeilen_.Fuellung(b);
        while (j < g.neuBis) {
            const Satz* stelle = std::upper_bound(alt, altEnde, neu[j], kleiner);
            ziel = std::copy(alt, stelle, ziel);
            alt = stelle;
            if (stelle == altEnde) break;  // the next block, if any, decides
            *ziel++ = neu[j++];
        }
        ziel = std::copy(alt, altEnde, ziel);
    }
    while (j < g.neuBis) *ziel++ = neu[j++];
}

// The merged group cut evenly into blocks, its own old ones first.
void SortierteListe::GruppeVerteilen(const Gruppe& g, const Satz* puffer, Neuaufbau& aufbau) noexcept {
    for (std::size_t m = 0, gelegt = 0; m < g.bloecke; ++m) {
        Satz* block;
        if (m < g.bis - g.von) {
            block = zeilen_.bloecke[g.von + m];
        } else {
            block = zeilen_.frei.back();
            zeilen_.frei.pop_back();
        }
        const std::size_t n = g.gesamt * (m + 1) / g.bloecke - gelegt;
        std::memcpy(block, puffer + gelegt, n * sizeof(Satz));
        gelegt += n;
        aufbau.Anhaengen(block, block[0], n);
    }
}

void SortierteListe::Einordnen(std::span<std::size_t> zeilen) {
    for (std::size_t z : zeilen)
        if (z >= zeilen_.Anzahl()) throw std::out_of_range("Zeile ausserhalb der Liste");
    if (neu_.anzahl == 0) return;
    NeueSortieren();

    // the new records as one sorted part
    Saetze gemischt;
    const Saetze* neu = &neu_;
    if (neu_.anzahl > Saetze::Groesse) {
        Mischen(
            NeueTeilfolgen(), [](void* z, const Satz& s) { static_cast<Saetze*>(z)->Anhaengen(s); }, &gemischt);
        neu = &gemischt;
    }
    const std::size_t nb = zeilen_.bloecke.size();
    const std::vector<Gruppe> gruppen = Gruppen(Landungen(*neu), neu->anzahl);

    // Everything the merge needs, allocated before anything moves, so that
    // nothing can fail half way.
    std::size_t dazu = 0, groesste = 0;
    for (const Gruppe& g : gruppen) {
        dazu += g.bloecke - (g.bis - g.von);
        groesste = std::max(groesste, g.gesamt);
    }
    zeilen_.Vorraetig(dazu);
    Neuaufbau aufbau;
    aufbau.bloecke.reserve(nb + dazu);
    aufbau.erste.reserve(nb + dazu);
    aufbau.anfang.reserve(nb + dazu + 1);
    const auto puffer = std::make_unique_for_overwrite<Satz[]>(groesste);

    // From here on nothing throws.
    GehalteneVerschieben(zeilen, *neu);
    // the blocks no entry lands in stay as they were; their records are not read
    std::size_t b = 0;
    auto unveraendert = [&](std::size_t bis) {
        for (; b < bis; ++b) aufbau.Anhaengen(zeilen_.bloecke[b], zeilen_.erste[b], zeilen_.Fuellung(b));
    };
    for (const Gruppe& g : gruppen) {
        unveraendert(g.von);
        GruppeMischen(g, *neu, puffer.get());
        GruppeVerteilen(g, puffer.get(), aufbau);
        b = g.bis;
    }
    unveraendert(nb);
    aufbau.anfang.push_back(aufbau.zeile);
    zeilen_.bloecke.swap(aufbau.bloecke);
    zeilen_.erste.swap(aufbau.erste);
    zeilen_.anfang.swap(aufbau.anfang);

    // the first block stays for the next entries, so a frame's few do not
    // fetch fresh memory each time
    neu_.bloecke.resize(std::min<std::size_t>(neu_.bloecke.size(), 1));
    neu_.anzahl = 0;
    neuSortiert_ = true;
}
