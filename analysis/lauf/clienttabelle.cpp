#include "clienttabelle.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "auswertung.h"
#include "plattform.h"

static_assert(std::endian::native == std::endian::little, "the length lies in the key's last byte");

namespace {

constexpr std::size_t Kurz = 15;
constexpr std::uint64_t Leer = ~std::uint64_t{0};

std::uint64_t Verwirbeln(std::uint64_t a, std::uint64_t b) noexcept {
    std::uint64_t h = a * 0x9E3779B97F4A7C15u ^ std::rotr(b * 0xC2B2AE3D27D4EB4Fu, 29);
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93u;
    return h ^ h >> 32;
}

template <class Wort>
std::uint64_t Laden(const char* p) noexcept {
    Wort wort;
    std::memcpy(&wort, p, sizeof wort);
    return wort;
}

std::uint64_t TextHash(std::string_view text) noexcept {
    std::uint64_t h = text.size();
    for (std::size_t i = 0; i < text.size(); i += 8) {
        std::uint64_t wort = 0;
        std::memcpy(&wort, text.data() + i, std::min<std::size_t>(8, text.size() - i));
        h = Verwirbeln(h, wort);
    }
    return h;
}

}  // namespace

std::size_t ClientTabelle::SchluesselHash::operator()(const Schluessel& s) const noexcept {
    return static_cast<std::size_t>(Verwirbeln(s.vorne, s.hinten));
}

void ClientTabelle::PlaetzeFreigeben::operator()(Platz* plaetze) const noexcept {
    GrossseitenFreigeben(plaetze, anzahl * sizeof(Platz));
}

ClientTabelle::Plaetze ClientTabelle::LeerePlaetze(unsigned bits) {
    const std::size_t anzahl = std::size_t{1} << bits;
    Plaetze plaetze(static_cast<Platz*>(GrossseitenHolen(anzahl * sizeof(Platz))), PlaetzeFreigeben{anzahl});
    for (std::size_t i = 0; i < anzahl; ++i) plaetze[i].schluessel.hinten = Leer;
    return plaetze;
}

ClientTabelle::ClientTabelle() : plaetze_(LeerePlaetze(10)), bits_(10) {}

ClientTabelle::~ClientTabelle() = default;

std::string_view ClientTabelle::Text(const Platz& platz) const noexcept {
    const Schluessel& s = platz.schluessel;
    if (!s.Lang()) return {reinterpret_cast<const char*>(&s), static_cast<std::size_t>(s.hinten >> 56)};
    std::uint32_t laenge;
    std::memcpy(&laenge, lange_.data() + s.vorne, sizeof laenge);
    return {lange_.data() + s.vorne + sizeof laenge, laenge};
}

// Built from loads that stay inside the client, two of them overlapping,
// instead of copying it into a zeroed buffer byte by byte: this runs for
// every line.
ClientTabelle::Schluessel ClientTabelle::KurzerSchluessel(std::string_view client) noexcept {
    const char* p = client.data();
    const std::size_t n = client.size();
    Schluessel s{0, std::uint64_t{n} << 56};
    if (n >= 8) {
        s.vorne = Laden<std::uint64_t>(p);
        if (n > 8) s.hinten |= Laden<std::uint64_t>(p + n - 8) >> (8 * (16 - n));
    } else if (n >= 4) {
        s.vorne = Laden<std::uint32_t>(p) | Laden<std::uint32_t>(p + n - 4) << (8 * (n - 4));
    } else if (n > 0) {
        const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
        s.vorne = byte(0) | byte(n / 2) | byte(n - 1);
    }
    return s;
}

void ClientTabelle::Zeile(std::string_view client, std::int64_t groesse, bool gelistet) {
    if (client.size() > Kurz) {
        const std::uint64_t hash = TextHash(client);
        // the place in lange_ is not known before the client is found
        Zaehlen({{0, std::uint64_t{0x80} << 56 | hash >> 8}, hash, groesse, gelistet}, client);
        return;
    }
    const Schluessel schluessel = KurzerSchluessel(client);
    const std::uint64_t hash = Verwirbeln(schluessel.vorne, schluessel.hinten);
    __builtin_prefetch(&plaetze_[Stelle(hash)]);
    // the slot asked for Vorholabstand lines ago is in the cache by now
    Wartend& frueher = wartend_[angekommen_ % Vorholabstand];
    if (angekommen_ >= Vorholabstand) Zaehlen(frueher, {});
    // field by field: a whole record copied goes through the stack
    frueher.schluessel = schluessel;
    frueher.hash = hash;
    frueher.groesse = groesse;
    frueher.gelistet = gelistet;
    ++angekommen_;
}

void ClientTabelle::Abarbeiten() {
    for (std::size_t i = angekommen_ > Vorholabstand ? angekommen_ - Vorholabstand : 0; i < angekommen_; ++i)
        Zaehlen(wartend_[i % Vorholabstand], {});
    angekommen_ = 0;
}

ClientTabelle::Platz& ClientTabelle::Suchen(const Schluessel& schluessel, std::uint64_t hash,
                                            std::string_view langerClient) {
    const std::size_t maske = (std::size_t{1} << bits_) - 1;
    for (std::size_t i = Stelle(hash);; i = (i + 1) & maske) {
        Platz& platz = plaetze_[i];
        if (platz.schluessel.Leer()) {
            if ((belegt_ + 1) * 10 > (std::size_t{7} << bits_)) {
                Wachsen();
                return Suchen(schluessel, hash, langerClient);
            }
            platz = {schluessel, 0, 0};
            if (schluessel.Lang()) {
                platz.schluessel.vorne = lange_.size();
                const auto laenge = static_cast<std::uint32_t>(langerClient.size());
                lange_.append(reinterpret_cast<const char*>(&laenge), sizeof laenge);
                lange_.append(langerClient);
            }
            ++belegt_;
            return platz;
        }
        if (schluessel.Lang() ? platz.schluessel.hinten == schluessel.hinten && Text(platz) == langerClient
                              : platz.schluessel == schluessel)
            return platz;
    }
}

void ClientTabelle::Zaehlen(const Wartend& zeile, std::string_view langerClient) {
    Platz& platz = Suchen(zeile.schluessel, zeile.hash, langerClient);
    ++platz.anfragen;
    platz.bytes = Aufsummieren(platz.bytes, zeile.groesse);
    if (zeile.gelistet) {
        Gelistet& g = gelistet_[platz.schluessel];
        ++g.downloads;
        g.bytes = Aufsummieren(g.bytes, zeile.groesse);
    }
}

std::uint64_t ClientTabelle::HashVon(const Schluessel& schluessel) noexcept {
    // a long client's hash lies in its key but for its lowest byte
    return schluessel.Lang() ? schluessel.hinten << 8 : Verwirbeln(schluessel.vorne, schluessel.hinten);
}

void ClientTabelle::Wachsen() {
    // a slot's number must fit the 32 bits a rank keeps of it
    if (bits_ == 32) throw std::length_error("Zu viele Clients");
    const unsigned bits = bits_ + 1;
    const std::size_t anzahl = std::size_t{1} << bits, maske = anzahl - 1;
    Plaetze neu = LeerePlaetze(bits);
    for (std::size_t i = 0; i < std::size_t{1} << bits_; ++i) {
        const Platz& platz = plaetze_[i];
        if (platz.schluessel.Leer()) continue;
        std::size_t j = HashVon(platz.schluessel) >> (64 - bits);
        while (!neu[j].schluessel.Leer()) j = (j + 1) & maske;
        neu[j] = platz;
    }
    plaetze_ = std::move(neu);
    bits_ = bits;
}

namespace {

constexpr std::uint64_t Vorzeichenbit = std::uint64_t{1} << 63;
// the larger sum first in ascending unsigned order
std::uint64_t Absteigend(std::int64_t wert) noexcept { return ~(static_cast<std::uint64_t>(wert) ^ Vorzeichenbit); }

// Below this many clients a part is sorted by comparing them.
constexpr std::size_t Vergleichsgrenze = 48;
// From this many clients on, a second thread shares the ordering.
constexpr std::size_t ZweiterFaden = std::size_t{1} << 16;

}  // namespace

// A short client's words, turned, order as its bytes: 15 bytes zero-filled,
// then its length.
bool ClientTabelle::ClientVor(const Platz& a, const Platz& b) const noexcept {
    const Schluessel &x = a.schluessel, &y = b.schluessel;
    if (x.Lang() || y.Lang()) return Text(a) < Text(b);
    if (x.vorne != y.vorne) return __builtin_bswap64(x.vorne) < __builtin_bswap64(y.vorne);
    return __builtin_bswap64(x.hinten) < __builtin_bswap64(y.hinten);
}

bool ClientTabelle::SummenVor(const Platz& a, const Platz& b) const noexcept {
    if (a.bytes != b.bytes) return a.bytes > b.bytes;
    return ClientVor(a, b);
}

// In place, a byte of the turned sum a pass from the highest: the slots
// themselves are moved, so the ordering needs no memory beside the table.
// teilen: the parts of a large range go to two threads.
void ClientTabelle::NachSummenOrdnen(Platz* anfang, std::size_t anzahl, int stelle, bool teilen) const {
    const auto ziffer = [](const Platz& p, int byte) {
        return static_cast<std::size_t>(Absteigend(p.bytes) >> (8 * byte) & 0xFF);
    };
    std::array<std::size_t, 256> zahlen;
    for (;; --stelle) {
        if (anzahl < Vergleichsgrenze) {
            std::sort(anfang, anfang + anzahl, [this](const Platz& a, const Platz& b) { return SummenVor(a, b); });
            return;
        }
        if (stelle < 0) {
            // equal sums: the client's bytes decide
            std::sort(anfang, anfang + anzahl, [this](const Platz& a, const Platz& b) { return ClientVor(a, b); });
            return;
        }
        zahlen.fill(0);
        for (std::size_t i = 0; i < anzahl; ++i) ++zahlen[ziffer(anfang[i], stelle)];
        // all alike in this byte: on to the next without moving any
        if (zahlen[ziffer(anfang[0], stelle)] != anzahl) break;
    }
    std::array<std::size_t, 256> von, bis;
    std::size_t summe = 0;
    for (std::size_t z = 0; z < 256; ++z) {
        von[z] = summe;
        summe += zahlen[z];
        bis[z] = summe;
    }
    const std::array<std::size_t, 256> teile = von;
    for (std::size_t z = 0; z < 256; ++z) {
        while (von[z] < bis[z]) {
            Platz& platz = anfang[von[z]];
            const std::size_t ziel = ziffer(platz, stelle);
            if (ziel == z)
                ++von[z];
            else
                std::swap(platz, anfang[von[ziel]++]);
        }
    }
    const auto teilOrdnen = [&](std::size_t vonZiffer, std::size_t bisZiffer, bool weiterTeilen) {
        for (std::size_t z = vonZiffer; z < bisZiffer; ++z)
            if (zahlen[z] > 1) NachSummenOrdnen(anfang + teile[z], zahlen[z], stelle - 1, weiterTeilen);
    };
    if (!teilen) {
        teilOrdnen(0, 256, false);
        return;
    }
    // one part holding nearly all: split further down, inside it
    const auto groesster = static_cast<std::size_t>(std::max_element(zahlen.begin(), zahlen.end()) - zahlen.begin());
    if (zahlen[groesster] * 4 > anzahl * 3) {
        teilOrdnen(0, groesster, false);
        teilOrdnen(groesster, groesster + 1, true);
        teilOrdnen(groesster + 1, 256, false);
        return;
    }
    // the parts in two halves of about as many clients, the first on a second thread
    std::size_t mitte = 0;
    while (mitte < 256 && 2 * teile[mitte] < anzahl) ++mitte;
    std::thread helfer;
    try {
        helfer = std::thread(teilOrdnen, 0, mitte, false);
    } catch (const std::system_error&) {
        teilOrdnen(0, mitte, false);  // no second thread: all on this one
    }
    teilOrdnen(mitte, 256, false);
    if (helfer.joinable()) helfer.join();
}

void ClientTabelle::Ordnen() {
    Abarbeiten();
    const std::size_t plaetze = std::size_t{1} << bits_;
    // the few listed clients by slot, to be met on the way through the slots
    std::vector<std::pair<std::size_t, Gelistet>> gelistet;
    gelistet.reserve(gelistet_.size());
    for (const auto& [schluessel, zahlen] : gelistet_) {
        std::size_t i = Stelle(HashVon(schluessel));
        while (!(plaetze_[i].schluessel == schluessel)) i = (i + 1) & (plaetze - 1);
        gelistet.emplace_back(i, zahlen);
    }
    std::sort(gelistet.begin(), gelistet.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    decltype(gelistet_)().swap(gelistet_);

    // every client packed in front, in the order of the slots
    std::size_t belegt = 0;
    auto naechster = gelistet.begin();
    for (std::size_t i = 0; i < plaetze; ++i) {
        if (plaetze_[i].schluessel.Leer()) continue;
        if (naechster != gelistet.end() && naechster->first == i) (naechster++)->first = belegt;
        plaetze_[belegt++] = plaetze_[i];
    }
    // the listed ones before the others; each moves forward to a place an
    // unlisted one held, as both go up
    for (std::size_t k = 0; k < gelistet.size(); ++k) std::swap(plaetze_[k], plaetze_[gelistet[k].first]);

    std::vector<std::size_t> folge(gelistet.size());
    for (std::size_t k = 0; k < folge.size(); ++k) folge[k] = k;
    std::sort(folge.begin(), folge.end(), [&](std::size_t a, std::size_t b) {
        const std::int64_t ueberA = gelistet[a].second.bytes, ueberB = gelistet[b].second.bytes;
        if (ueberA != ueberB) return ueberA > ueberB;
        return SummenVor(plaetze_[a], plaetze_[b]);
    });
    std::vector<Platz> gelisteteGeordnet(folge.size());
    gelistetGeordnet_.resize(folge.size());
    for (std::size_t k = 0; k < folge.size(); ++k) {
        gelisteteGeordnet[k] = plaetze_[folge[k]];
        gelistetGeordnet_[k] = gelistet[folge[k]].second;
    }
    std::copy(gelisteteGeordnet.begin(), gelisteteGeordnet.end(), plaetze_.get());

    const std::size_t andere = belegt - gelistet.size();
    NachSummenOrdnen(plaetze_.get() + gelistet.size(), andere, 7, andere >= ZweiterFaden);
}

void ClientTabelle::FuerJeden(const std::function<void(const ClientZahlen&)>& f) const {
    const Platz* gelistet = plaetze_.get();
    const Platz* const gelistetEnde = gelistet + gelistetGeordnet_.size();
    const Platz* andere = gelistetEnde;
    const Platz* const ende = plaetze_.get() + belegt_;
    // the others have nothing above the limit
    const std::uint64_t null = Absteigend(0);
    while (gelistet != gelistetEnde || andere != ende) {
        bool nimmGelistet = andere == ende;
        if (!nimmGelistet && gelistet != gelistetEnde) {
            const std::uint64_t ueber = Absteigend(gelistetGeordnet_[gelistet - plaetze_.get()].bytes);
            nimmGelistet = ueber != null ? ueber < null : SummenVor(*gelistet, *andere);
        }
        if (nimmGelistet) {
            const Gelistet& g = gelistetGeordnet_[gelistet - plaetze_.get()];
            f({Text(*gelistet), gelistet->anfragen, gelistet->bytes, g.downloads, g.bytes});
            ++gelistet;
        } else {
            f({Text(*andere), andere->anfragen, andere->bytes, 0, 0});
            ++andere;
        }
    }
}
