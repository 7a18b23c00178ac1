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


template <class Wort>
std::uint64_t Laden(const char* p) noexcept {
    Wort wort;
    std::memcpy(&wort, p, sizeof wort);
    return wort;
}

}  // namespace

std::uint64_t ClientTabelle::Verwirbeln(std::uint64_t a, std::uint64_t b) noexcept {
    std::uint64_t h = a * 0x9E3779B97F4A7C15u ^ std::rotr(b * 0xC2B2AE3D27D4EB4Fu, 29);
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93u;
    return h ^ h >> 32;
}

std::uint64_t ClientTabelle::TextHash(std::string_view text) noexcept {
    std::uint64_t h = text.size();
    for (std::size_t i = 0; i < text.size(); i += 8) {
        std::uint64_t wort = 0;
        std::memcpy(&wort, text.data() + i, std::min<std::size_t>(8, text.size() - i));
        h = Verwirbeln(h, wort);
    }
    return h;
}

std::size_t ClientTabelle::SchluesselHash::operator()(const Schluessel& s) const noexcept {
    return static_cast<std::size_t>(Verwirbeln(s.vorne, s.hinten));
}

void ClientTabelle::PlaetzeFreigeben::operator()(Platz* plaetze) const noexcept {
    GrossseitenFreigeben(plaetze, anzahl * sizeof(Platz));
}

ClientTabelle::Plaetze ClientTabelle::LeerePlaetze(std::size_t anzahl) {
    return Plaetze(static_cast<Platz*>(GrossseitenHolen(anzahl * sizeof(Platz))), PlaetzeFreigeben{anzahl});
}

ClientTabelle::ClientTabelle()
    : plaetze_(LeerePlaetze((std::size_t{1} << 10) + Ueberhang)), bits_(10), kapazitaet_((std::size_t{1} << 10) + Ueberhang) {}

ClientTabelle::~ClientTabelle() {
    if (!einfueger_.joinable()) return;
    {
        std::lock_guard sperre(mutex_);
        ende_ = true;
    }
    geaendert_.notify_all();
    einfueger_.join();
}

std::string_view ClientTabelle::Text(const Platz& platz) const noexcept {
    const Schluessel& s = platz.schluessel;
    if (!s.Lang()) return {reinterpret_cast<const char*>(&s), static_cast<std::size_t>(s.hinten >> 56 & 0x0F)};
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
    Schluessel s{0, (0x40 | std::uint64_t{n}) << 56};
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
    Stapel& stapel = stapel_[fuellend_];
    if (client.size() > Kurz || gelistet) [[unlikely]] {
        SeltenAufnehmen(client, groesse, gelistet);
    } else {
        const Schluessel schluessel = KurzerSchluessel(client);
        // the lowest bit clear: not listed
        stapel.saetze[stapel.anzahl++] = {schluessel, Verwirbeln(schluessel.vorne, schluessel.hinten) & ~std::uint64_t{1},
                                          groesse};
    }
    if (stapel.anzahl == Stapelgroesse) [[unlikely]]
        Abgeben();
}

void ClientTabelle::SeltenAufnehmen(std::string_view client, std::int64_t groesse, bool gelistet) {
    Stapel& stapel = stapel_[fuellend_];
    const std::uint64_t markiert = gelistet ? 1 : 0;
    if (client.size() <= Kurz) {
        const Schluessel schluessel = KurzerSchluessel(client);
        stapel.saetze[stapel.anzahl++] = {schluessel, (Verwirbeln(schluessel.vorne, schluessel.hinten) & ~std::uint64_t{1}) | markiert,
                                          groesse};
        return;
    }
    const std::uint64_t hash = TextHash(client);
    const auto laenge = static_cast<std::uint32_t>(client.size());
    const std::uint64_t ab = stapel.lange.size();
    stapel.lange.append(reinterpret_cast<const char*>(&laenge), sizeof laenge);
    stapel.lange.append(client);
    stapel.saetze[stapel.anzahl++] = {{ab, std::uint64_t{0x80} << 56 | hash >> 8}, (hash & ~std::uint64_t{1}) | markiert, groesse};
}

void ClientTabelle::Abgeben() {
    std::unique_lock sperre(mutex_);
    if (!einfueger_.joinable()) {
        try {
            einfueger_ = std::thread([this] { Einfuegerschleife(); });
        } catch (const std::system_error&) {
            // no second thread: the batch goes in here
            sperre.unlock();
            Einfuegen(stapel_[fuellend_]);
            return;
        }
    }
    geaendert_.wait(sperre, [this] { return !abgegeben_; });
    if (fehler_) std::rethrow_exception(fehler_);
    abgegeben_ = true;
    fuellend_ ^= 1;
    sperre.unlock();
    geaendert_.notify_all();
}

void ClientTabelle::Einfuegerschleife() {
    std::unique_lock sperre(mutex_);
    for (;;) {
        geaendert_.wait(sperre, [this] { return ende_ || abgegeben_; });
        if (!abgegeben_) return;
        Stapel& stapel = stapel_[fuellend_ ^ 1];
        sperre.unlock();
        std::exception_ptr fehler;
        try {
            Einfuegen(stapel);
        } catch (...) {
            fehler = std::current_exception();
        }
        sperre.lock();
        if (fehler && !fehler_) fehler_ = fehler;
        abgegeben_ = false;
        geaendert_.notify_all();
    }
}

void ClientTabelle::Einfuegen(Stapel& stapel) {
    const std::size_t n = stapel.anzahl;
    const Satz* const saetze = stapel.saetze.get();
    constexpr std::size_t Vorhol = 16;  // lines between asking for a slot and using it
    for (std::size_t i = 0; i < n; ++i) {
        if (i + Vorhol < n) __builtin_prefetch(&plaetze_[Stelle(saetze[i + Vorhol].hash)]);
        const Satz& satz = saetze[i];
        if (satz.schluessel.Lang()) {
            std::uint32_t laenge;
            std::memcpy(&laenge, stapel.lange.data() + satz.schluessel.vorne, sizeof laenge);
            Zaehlen(satz, std::string_view(stapel.lange).substr(satz.schluessel.vorne + sizeof laenge, laenge));
        } else {
            Zaehlen(satz, {});
        }
    }
    stapel.anzahl = 0;
    stapel.lange.clear();
}

void ClientTabelle::Abarbeiten() {
    if (einfueger_.joinable()) {
        {
            std::unique_lock sperre(mutex_);
            geaendert_.wait(sperre, [this] { return !abgegeben_; });
            ende_ = true;
        }
        geaendert_.notify_all();
        einfueger_.join();
        if (fehler_) std::rethrow_exception(fehler_);
    }
    Einfuegen(stapel_[fuellend_]);
}

ClientTabelle::Platz& ClientTabelle::Suchen(const Schluessel& schluessel, std::string_view langerClient) {
    const std::uint64_t hash = HashVon(schluessel);
    std::size_t i = Stelle(hash);
    for (;; ++i) {
        if (i == kapazitaet_) break;
        const Platz& platz = plaetze_[i];
        if (platz.schluessel.Leer()) break;
        const std::uint64_t anderer = HashVon(platz.schluessel);
        if (anderer < hash) continue;
        if (anderer > hash) break;
        if (schluessel.Lang() ? platz.schluessel.hinten == schluessel.hinten && Text(platz) == langerClient
                              : platz.schluessel == schluessel)
            return plaetze_[i];
    }
    // new: at i, the run from there up one slot
    std::size_t frei = i;
    while (frei < kapazitaet_ && !plaetze_[frei].schluessel.Leer()) ++frei;
    if (frei == kapazitaet_ || (belegt_ + 1) * 10 > (std::size_t{7} << bits_)) {
        Wachsen();
        return Suchen(schluessel, langerClient);
    }
    std::memmove(&plaetze_[i + 1], &plaetze_[i], (frei - i) * sizeof(Platz));
    Platz& platz = plaetze_[i];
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

void ClientTabelle::Zaehlen(const Satz& satz, std::string_view langerClient) {
    Platz& platz = Suchen(satz.schluessel, langerClient);
    ++platz.anfragen;
    platz.bytes = Aufsummieren(platz.bytes, satz.groesse);
    if (satz.hash & 1) {
        Gelistet& g = gelistet_[platz.schluessel];
        ++g.downloads;
        g.bytes = Aufsummieren(g.bytes, satz.groesse);
    }
}

std::uint64_t ClientTabelle::HashVon(const Schluessel& schluessel) noexcept {
    // a long client's hash lies in its key but for its lowest byte
    return schluessel.Lang() ? schluessel.hinten << 8 : Verwirbeln(schluessel.vorne, schluessel.hinten);
}

// In place: the table's memory is extended, and the clients, in the order
// of their hashes, spread to their slots in the larger table. Each one's new
// slot is known from those before it; the ones that move down go first,
// from the front, then the ones that move up, from the back, so that none
// lands on one not yet moved.
void ClientTabelle::Wachsen() {
    // a slot's number must fit the 32 bits kept of it here
    if (bits_ == 31) throw std::length_error("Zu viele Clients");
    const unsigned bits = bits_ + 1;
    std::vector<std::uint32_t> ziele(belegt_);
    std::size_t letztes = 0;
    for (std::size_t i = 0, k = 0; i < kapazitaet_; ++i) {
        if (plaetze_[i].schluessel.Leer()) continue;
        const std::size_t heim = HashVon(plaetze_[i].schluessel) >> (64 - bits);
        letztes = k == 0 ? heim : std::max(heim, letztes + 1);
        ziele[k++] = static_cast<std::uint32_t>(letztes);
    }
    const std::size_t kapazitaet = std::max((std::size_t{1} << bits) + Ueberhang, letztes + 1 + Ueberhang);
    Platz* const alt = plaetze_.release();
    Platz* neu;
    try {
        neu = static_cast<Platz*>(GrossseitenVergroessern(alt, kapazitaet_ * sizeof(Platz), kapazitaet * sizeof(Platz)));
    } catch (...) {
        plaetze_ = Plaetze(alt, PlaetzeFreigeben{kapazitaet_});
        throw;
    }
    plaetze_ = Plaetze(neu, PlaetzeFreigeben{kapazitaet});
    const auto verschieben = [neu](std::size_t von, std::size_t nach) {
        neu[nach] = neu[von];
        neu[von] = {};
    };
    for (std::size_t i = 0, k = 0; i < kapazitaet_; ++i) {
        if (neu[i].schluessel.Leer()) continue;
        if (ziele[k] < i) verschieben(i, ziele[k]);
        ++k;
    }
    for (std::size_t i = kapazitaet_, k = belegt_; i-- > 0;) {
        if (neu[i].schluessel.Leer()) continue;
        --k;
        if (ziele[k] > i) verschieben(i, ziele[k]);
    }
    kapazitaet_ = kapazitaet;
    bits_ = bits;
}

namespace {

constexpr std::uint64_t Vorzeichenbit = std::uint64_t{1} << 63;
// the larger sum first in ascending unsigned order
std::uint64_t Absteigend(std::int64_t wert) noexcept { return ~(static_cast<std::uint64_t>(wert) ^ Vorzeichenbit); }

// Below this many clients a part is sorted by comparing them.
constexpr std::size_t Vergleichsgrenze = 48;
// From this many clients on, the cores share the ordering.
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
void ClientTabelle::NachSummenOrdnen(Platz* anfang, std::size_t anzahl, int stelle) const {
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
    for (std::size_t z = 0; z < 256; ++z)
        if (zahlen[z] > 1) NachSummenOrdnen(anfang + teile[z], zahlen[z], stelle - 1);
}

void ClientTabelle::Ordnen() {
    Abarbeiten();
    const std::size_t plaetze = kapazitaet_;
    // the few listed clients by slot, to be met on the way through the slots
    std::vector<std::pair<std::size_t, Gelistet>> gelistet;
    gelistet.reserve(gelistet_.size());
    for (const auto& [schluessel, zahlen] : gelistet_) {
        std::size_t i = Stelle(HashVon(schluessel));
        while (!(plaetze_[i].schluessel == schluessel)) ++i;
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

    // the others in a part for each core, each ordered on a thread of its
    // own; FuerJeden merges them
    const std::size_t andere = belegt - gelistet.size();
    const std::size_t teile = andere >= ZweiterFaden ? std::clamp(std::thread::hardware_concurrency(), 1u, 16u) : 1;
    teile_.resize(teile + 1);
    for (std::size_t k = 0; k <= teile; ++k) teile_[k] = gelistet.size() + andere * k / teile;
    const auto teilOrdnen = [this](std::size_t k) {
        NachSummenOrdnen(plaetze_.get() + teile_[k], teile_[k + 1] - teile_[k], 7);
    };
    std::vector<std::thread> helfer;
    for (std::size_t k = 1; k < teile; ++k) {
        try {
            helfer.emplace_back(teilOrdnen, k);
        } catch (const std::system_error&) {
            teilOrdnen(k);  // no further thread: this part here
        }
    }
    teilOrdnen(0);
    for (std::thread& faden : helfer) faden.join();
}

void ClientTabelle::FuerJeden(const std::function<void(const ClientZahlen&)>& f) const {
    const Platz* gelistet = plaetze_.get();
    const Platz* const gelistetEnde = gelistet + gelistetGeordnet_.size();
    std::vector<const Platz*> kopf, ende;
    for (std::size_t k = 0; k + 1 < teile_.size(); ++k) {
        kopf.push_back(plaetze_.get() + teile_[k]);
        ende.push_back(plaetze_.get() + teile_[k + 1]);
    }
    // the others have nothing above the limit
    const std::uint64_t null = Absteigend(0);
    for (;;) {
        const Platz* andere = nullptr;
        std::size_t teil = 0;
        for (std::size_t k = 0; k < kopf.size(); ++k) {
            if (kopf[k] != ende[k] && (andere == nullptr || SummenVor(*kopf[k], *andere))) {
                andere = kopf[k];
                teil = k;
            }
        }
        if (andere == nullptr && gelistet == gelistetEnde) return;
        bool nimmGelistet = andere == nullptr;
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
            ++kopf[teil];
        }
    }
}
