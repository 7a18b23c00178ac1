#include "clienttabelle.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "auswertung.h"
#include "grossseiten.h"

static_assert(std::endian::native == std::endian::little, "the length lies in the key's last byte");

namespace {

constexpr std::size_t Kurz = 15;
constexpr std::uint64_t Leer = ~std::uint64_t{0};

std::uint64_t Mischen(std::uint64_t a, std::uint64_t b) noexcept {
    std::uint64_t h = a * 0x9E3779B97F4A7C15u ^ std::rotr(b * 0xC2B2AE3D27D4EB4Fu, 29);
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93u;
    return h ^ h >> 32;
}

std::uint64_t TextHash(std::string_view text) noexcept {
    std::uint64_t h = text.size();
    for (std::size_t i = 0; i < text.size(); i += 8) {
        std::uint64_t wort = 0;
        std::memcpy(&wort, text.data() + i, std::min<std::size_t>(8, text.size() - i));
        h = Mischen(h, wort);
    }
    return h;
}

}  // namespace

bool ClientVor(const ClientZahlen& a, const ClientZahlen& b) noexcept {
    if (a.BytesUeberGrenze != b.BytesUeberGrenze) return a.BytesUeberGrenze > b.BytesUeberGrenze;
    if (a.BytesGesamt != b.BytesGesamt) return a.BytesGesamt > b.BytesGesamt;
    return a.Client < b.Client;
}

std::size_t ClientTabelle::SchluesselHash::operator()(const Schluessel& s) const noexcept {
    return static_cast<std::size_t>(Mischen(s.vorne, s.hinten));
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

void ClientTabelle::Zeile(std::string_view client, std::int64_t groesse, bool gelistet) {
    if (client.size() > Kurz) {
        const std::uint64_t hash = TextHash(client);
        // the place in lange_ is not known before the client is found
        Zaehlen({{0, std::uint64_t{0x80} << 56 | hash >> 8}, hash, groesse, gelistet}, client);
        return;
    }
    char bytes[16] = {};
    std::memcpy(bytes, client.data(), client.size());
    bytes[15] = static_cast<char>(client.size());
    Wartend zeile{{}, 0, groesse, gelistet};
    std::memcpy(&zeile.schluessel, bytes, sizeof bytes);
    zeile.hash = Mischen(zeile.schluessel.vorne, zeile.schluessel.hinten);
    __builtin_prefetch(&plaetze_[Stelle(zeile.hash)]);
    // the slot asked for Vorlauf lines ago is in the cache by now
    Wartend& frueher = wartend_[angekommen_ % Vorlauf];
    if (angekommen_ >= Vorlauf) Zaehlen(frueher, {});
    frueher = zeile;
    ++angekommen_;
}

void ClientTabelle::Abarbeiten() {
    for (std::size_t i = angekommen_ > Vorlauf ? angekommen_ - Vorlauf : 0; i < angekommen_; ++i)
        Zaehlen(wartend_[i % Vorlauf], {});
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

void ClientTabelle::Wachsen() {
    const unsigned bits = bits_ + 1;
    const std::size_t anzahl = std::size_t{1} << bits, maske = anzahl - 1;
    Plaetze neu = LeerePlaetze(bits);
    for (std::size_t i = 0; i < std::size_t{1} << bits_; ++i) {
        const Platz& platz = plaetze_[i];
        if (platz.schluessel.Leer()) continue;
        // a long client's hash lies in its key but for its lowest byte
        const std::uint64_t hash = platz.schluessel.Lang() ? platz.schluessel.hinten << 8
                                                           : Mischen(platz.schluessel.vorne, platz.schluessel.hinten);
        std::size_t j = hash >> (64 - bits);
        while (!neu[j].schluessel.Leer()) j = (j + 1) & maske;
        neu[j] = platz;
    }
    plaetze_ = std::move(neu);
    bits_ = bits;
}

std::vector<ClientZahlen> ClientTabelle::Sortiert() {
    Abarbeiten();
    std::vector<ClientZahlen> clients;
    clients.reserve(belegt_);
    for (std::size_t i = 0; i < std::size_t{1} << bits_; ++i) {
        const Platz& platz = plaetze_[i];
        if (platz.schluessel.Leer()) continue;
        ClientZahlen zahlen{Text(platz), platz.anfragen, platz.bytes, 0, 0};
        if (const auto g = gelistet_.find(platz.schluessel); g != gelistet_.end()) {
            zahlen.Downloads = g->second.downloads;
            zahlen.BytesUeberGrenze = g->second.bytes;
        }
        clients.push_back(zahlen);
    }
    std::sort(clients.begin(), clients.end(), ClientVor);
    return clients;
}
