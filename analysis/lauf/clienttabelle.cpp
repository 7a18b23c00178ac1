#include "clienttabelle.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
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

constexpr std::uint32_t KeineGelisteten = ~std::uint32_t{0};

std::pair<std::uint64_t, std::uint64_t> Ordnungsworte(std::string_view client) noexcept {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, client.data(), std::min(client.size(), Kurz));
    bytes[15] = static_cast<unsigned char>(std::min(client.size(), Kurz + 1));
    std::uint64_t kopf, rumpf;
    std::memcpy(&kopf, bytes, 8);
    std::memcpy(&rumpf, bytes + 8, 8);
    return {__builtin_bswap64(kopf), __builtin_bswap64(rumpf)};
}

constexpr std::uint64_t Vorzeichenbit = std::uint64_t{1} << 63;
std::uint64_t Absteigend(std::int64_t wert) noexcept { return ~(static_cast<std::uint64_t>(wert) ^ Vorzeichenbit); }
std::int64_t Zurueck(std::uint64_t schluessel) noexcept { return static_cast<std::int64_t>(~schluessel ^ Vorzeichenbit); }

// Sorted by both sums, 16 bits a pass from the lowest, leaving out the
// passes in which all ranks agree: a million clients sort in a few passes
// over them, where comparing them would take twenty.
template <class Rang>
void NachSummenSortieren(std::vector<Rang>& raenge) {
    constexpr unsigned Stellen = 8;
    auto ziffer = [](const Rang& r, unsigned stelle) {
        const std::uint64_t wert = stelle < 4 ? r.gesamt : r.ueber;
        return static_cast<std::size_t>(wert >> (16 * (stelle % 4)) & 0xFFFF);
    };
    std::vector<std::array<std::size_t, 1 << 16>> haeufig(Stellen);
    for (const Rang& r : raenge)
        for (unsigned stelle = 0; stelle < Stellen; ++stelle) ++haeufig[stelle][ziffer(r, stelle)];
    std::vector<Rang> ziel(raenge.size());
    for (unsigned stelle = 0; stelle < Stellen; ++stelle) {
        auto& zahlen = haeufig[stelle];
        if (raenge.empty() || zahlen[ziffer(raenge[0], stelle)] == raenge.size()) continue;
        std::size_t summe = 0;
        for (std::size_t& z : zahlen) summe += std::exchange(z, summe);
        for (const Rang& r : raenge) ziel[zahlen[ziffer(r, stelle)]++] = r;
        raenge.swap(ziel);
    }
}

}  // namespace

void ClientTabelle::Ordnen() {
    Abarbeiten();
    // the few listed clients by slot, to be met on the way through the slots
    std::vector<std::pair<std::size_t, Gelistet>> gelistet;
    for (const auto& [schluessel, zahlen] : gelistet_) {
        std::size_t i = Stelle(HashVon(schluessel));
        while (!(plaetze_[i].schluessel == schluessel)) i = (i + 1) & ((std::size_t{1} << bits_) - 1);
        gelistet.emplace_back(i, zahlen);
    }
    std::sort(gelistet.begin(), gelistet.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    gelistetGeordnet_.clear();
    for (const auto& [platz, zahlen] : gelistet) gelistetGeordnet_.push_back(zahlen);

    raenge_.clear();
    raenge_.reserve(belegt_);
    auto naechster = gelistet.begin();
    for (std::size_t i = 0; i < std::size_t{1} << bits_; ++i) {
        const Platz& platz = plaetze_[i];
        if (platz.schluessel.Leer()) continue;
        const auto [kopf, rumpf] = Ordnungsworte(Text(platz));
        Rang rang{Absteigend(0), Absteigend(platz.bytes), kopf, rumpf, platz.anfragen, static_cast<std::uint32_t>(i),
                  KeineGelisteten};
        if (naechster != gelistet.end() && naechster->first == i) {
            rang.ueber = Absteigend(naechster->second.bytes);
            rang.gelistet = static_cast<std::uint32_t>(naechster - gelistet.begin());
            ++naechster;
        }
        raenge_.push_back(rang);
    }
    NachSummenSortieren(raenge_);
    // equal sums: the client's bytes decide, mostly by the words in the rank
    for (auto von = raenge_.begin(); von != raenge_.end();) {
        const auto bis = std::find_if(von + 1, raenge_.end(), [&](const Rang& r) {
            return r.ueber != von->ueber || r.gesamt != von->gesamt;
        });
        if (bis - von > 1)
            std::sort(von, bis, [this](const Rang& a, const Rang& b) {
                if (a.kopf != b.kopf) return a.kopf < b.kopf;
                if (a.rumpf != b.rumpf) return a.rumpf < b.rumpf;
                return (a.rumpf & 0xFF) > Kurz && Text(plaetze_[a.platz]) < Text(plaetze_[b.platz]);
            });
        von = bis;
    }
}

void ClientTabelle::FuerJeden(const std::function<void(const ClientZahlen&)>& f) const {
    for (const Rang& r : raenge_) {
        // a short client is whole in its rank's words
        const std::uint64_t worte[2] = {__builtin_bswap64(r.kopf), __builtin_bswap64(r.rumpf)};
        const std::size_t laenge = r.rumpf & 0xFF;
        const std::string_view client =
            laenge <= Kurz ? std::string_view(reinterpret_cast<const char*>(worte), laenge) : Text(plaetze_[r.platz]);
        const std::int64_t downloads = r.gelistet == KeineGelisteten ? 0 : gelistetGeordnet_[r.gelistet].downloads;
        f({client, r.anfragen, Zurueck(r.gesamt), downloads, Zurueck(r.ueber)});
    }
}
