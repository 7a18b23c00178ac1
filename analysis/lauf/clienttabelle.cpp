#include "clienttabelle.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "auswertung.h"
#include "plattform.h"
#include "stueckarbeit.h"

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

// Starts from the length because the last word is filled up with zeros: otherwise a text and the
// same text with a zero byte added could hash alike. A text of 20 bytes takes three rounds, of 8,
// 8 and 4 bytes.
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
    VorbelegtFreigeben(plaetze, anzahl * sizeof(Platz));
}

void ClientTabelle::SpeicherFreigeben::operator()(void* speicher) const noexcept { VorbelegtFreigeben(speicher, groesse); }

ClientTabelle::Speicher ClientTabelle::SpeicherHolen(std::size_t groesse) {
    return Speicher(VorbelegtHolen(groesse), SpeicherFreigeben{groesse});
}

ClientTabelle::Teiltabelle::Teiltabelle(unsigned teilbits)
    : teilbits_(teilbits),
      bits_(10),
      kapazitaet_((std::size_t{1} << 10) + Ueberhang),
      stapelspeicher_(new Satz[2 * Stapelgroesse()]) {
    plaetze_ = Plaetze(static_cast<Platz*>(VorbelegtHolen(kapazitaet_ * sizeof(Platz))), PlaetzeFreigeben{kapazitaet_});
    for (std::size_t k = 0; k < 2; ++k) stapel_[k].saetze = stapelspeicher_.get() + k * Stapelgroesse();
}

// Part tables as the cores ask: one a core (a power of two), so that on many
// cores the lines go in on as many threads as the cut takes; two at the
// least, as the lines of one go in while the other's are taken.
ClientTabelle::ClientTabelle(std::size_t teile) {
    if (teile == 0) {
        const std::size_t kerne = FaedenFuer({});
        for (teile = 2; teile * 2 <= kerne && teile < MeisteTeile;) teile *= 2;
    }
    teilbits_ = static_cast<unsigned>(std::bit_width(std::clamp<std::size_t>(teile, 2, MeisteTeile)) - 1);
    for (std::size_t k = 0; k < (std::size_t{1} << teilbits_); ++k)
        teiltabellen_.push_back(std::make_unique<Teiltabelle>(teilbits_));
}

ClientTabelle::Teiltabelle::~Teiltabelle() {
    if (!einfueger_.joinable()) return;
    {
        std::lock_guard sperre(mutex_);
        ende_ = true;
    }
    geaendert_.notify_all();
    einfueger_.join();
}

std::string_view ClientTabelle::Teiltabelle::Text(const Platz& platz) const noexcept {
    const Schluessel& s = platz.schluessel;
    if (!s.Lang()) return {reinterpret_cast<const char*>(&s), static_cast<std::size_t>(s.hinten >> 56 & 0x0F)};
    return LangerText(lange_, s.vorne);
}

std::string_view ClientTabelle::LangerText(std::string_view lange, std::uint64_t stelle) noexcept {
    std::uint32_t laenge;
    std::memcpy(&laenge, lange.data() + stelle, sizeof laenge);
    return lange.substr(stelle + sizeof laenge, laenge);
}

// Built from loads that stay inside the client, two of them overlapping,
// instead of copying it into a zeroed buffer byte by byte: this runs for
// every line.
ClientTabelle::Schluessel ClientTabelle::KurzerSchluessel(std::string_view client) noexcept {
    const char* p = client.data();
    const std::size_t n = client.size();
    // The top byte carries the length with 0x40 set, so even an empty client gets a key that is
    // not zero; 12 bytes give 0x4C there.
    Schluessel s{0, (0x40 | std::uint64_t{n}) << 56};
    if (n >= 8) {
        s.vorne = Laden<std::uint64_t>(p);
        // The load ends at the client's last byte and the shift drops what vorne already holds:
        // with 12 bytes it reads bytes 4 to 11 and shifts out 4 to 7. At 8 bytes the shift would
        // be 64, hence the condition.
        if (n > 8) s.hinten |= Laden<std::uint64_t>(p + n - 8) >> (8 * (16 - n));
    } else if (n >= 4) {
        // With 6 bytes the loads cover bytes 0 to 3 and 2 to 5; the second moves up by 16 bits, so
        // bytes 2 and 3 fall on themselves and the OR changes nothing.
        s.vorne = Laden<std::uint32_t>(p) | Laden<std::uint32_t>(p + n - 4) << (8 * (n - 4));
    } else if (n > 0) {
        const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
        s.vorne = byte(0) | byte(n / 2) | byte(n - 1);
    }
    return s;
}

ClientTabelle::Satz ClientTabelle::SatzVon(std::string_view client, std::int64_t groesse, bool gelistet) noexcept {
    Satz satz;
    if (client.size() <= Kurz) [[likely]] {
        satz.schluessel = KurzerSchluessel(client);
        satz.hash = Verwirbeln(satz.schluessel.vorne, satz.schluessel.hinten);
    } else {
        const std::uint64_t hash = TextHash(client);
        satz.schluessel = {0, std::uint64_t{0x80} << 56 | hash >> 8};
        satz.hash = hash;
    }
    // the lowest bit: listed
    satz.hash = (satz.hash & ~std::uint64_t{1}) | (gelistet ? 1 : 0);
    satz.groesse = groesse;
    return satz;
}

void ClientTabelle::LangAnhaengen(Satz& satz, std::string& lange, std::string_view client) {
    satz.schluessel.vorne = lange.size();
    const auto laenge = static_cast<std::uint32_t>(client.size());
    lange.append(reinterpret_cast<const char*>(&laenge), sizeof laenge);
    lange.append(client);
}

void ClientTabelle::Zeile(std::string_view client, std::int64_t groesse, bool gelistet) {
    Satz satz = SatzVon(client, groesse, gelistet);
    Teiltabelle& teiltabelle = *teiltabellen_[satz.hash >> (64 - teilbits_)];
    Stapel& stapel = teiltabelle.Fuellend();
    // its place in the batch's text
    if (client.size() > Kurz) [[unlikely]]
        LangAnhaengen(satz, stapel.lange, client);
    stapel.saetze[stapel.anzahl++] = satz;
    if (stapel.anzahl == teiltabelle.Stapelgroesse()) [[unlikely]]
        teiltabelle.Abgeben();
}

// A part table takes the lines of one or more of the piece's parts (which
// the most part tables there are cut it into), one part after the other: a
// client's lines are all in one of them, in their order.
void ClientTabelle::Uebernehmen(const Vorgemerkt& vorgemerkt) {
    for (std::size_t h = 0; h < MeisteTeile; ++h) {
        Teiltabelle& teiltabelle = *teiltabellen_[h >> (MeisteTeilbits - teilbits_)];
        const std::vector<Satz>& saetze = vorgemerkt.saetze_[h];
        for (std::size_t i = 0; i < saetze.size();) {
            Stapel& stapel = teiltabelle.Fuellend();
            const std::size_t n = std::min(saetze.size() - i, teiltabelle.Stapelgroesse() - stapel.anzahl);
            Satz* const ziel = stapel.saetze + stapel.anzahl;
            std::memcpy(ziel, saetze.data() + i, n * sizeof(Satz));
            // a long client's text moves into the batch's, its place with it
            if (!vorgemerkt.lange_.empty()) {
                for (std::size_t k = 0; k < n; ++k) {
                    if (ziel[k].schluessel.Lang())
                        LangAnhaengen(ziel[k], stapel.lange, LangerText(vorgemerkt.lange_, ziel[k].schluessel.vorne));
                }
            }
            stapel.anzahl += n;
            i += n;
            if (stapel.anzahl == teiltabelle.Stapelgroesse()) teiltabelle.Abgeben();
        }
    }
}

void ClientTabelle::Teiltabelle::Abgeben() {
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

void ClientTabelle::Teiltabelle::Einfuegerschleife() {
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

void ClientTabelle::Teiltabelle::Einfuegen(Stapel& stapel) {
    const std::size_t n = stapel.anzahl;
    const Satz* const saetze = stapel.saetze;
    constexpr std::size_t Vorhol = 16;  // lines between asking for a slot and using it
    for (std::size_t i = 0; i < n; ++i) {
        if (i + Vorhol < n) {
            // the slot and the run behind it, up to the free slot a new client shifts it into
            const char* const platz = reinterpret_cast<const char*>(&plaetze_[Stelle(saetze[i + Vorhol].hash)]);
            __builtin_prefetch(platz, 1);
            __builtin_prefetch(platz + 64, 1);
            __builtin_prefetch(platz + 128, 1);
        }
        const Satz& satz = saetze[i];
        Zaehlen(satz, satz.schluessel.Lang() ? LangerText(stapel.lange, satz.schluessel.vorne) : std::string_view());
    }
    stapel.anzahl = 0;
    stapel.lange.clear();
}

void ClientTabelle::Teiltabelle::Abarbeiten() {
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

ClientTabelle::Platz& ClientTabelle::Teiltabelle::Suchen(const Schluessel& schluessel, std::string_view langerClient) {
    const std::uint64_t hash = HashVon(schluessel);
    std::size_t i = Stelle(hash);
    for (;; ++i) {
        if (i == kapazitaet_) break;
        const Platz& platz = plaetze_[i];
        if (platz.schluessel.Leer()) break;
        // a short key is its client: found, whatever the order says (and
        // the hash of a slot passed over is made only where it is not)
        if (platz.schluessel == schluessel && !schluessel.Lang()) return plaetze_[i];
        const std::uint64_t anderer = HashVon(platz.schluessel);
        if (anderer < hash) continue;
        if (anderer > hash) break;
        if (schluessel.Lang() && platz.schluessel.hinten == schluessel.hinten && Text(platz) == langerClient)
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
    platz = {schluessel, 0};
    if (schluessel.Lang()) {
        platz.schluessel.vorne = lange_.size();
        const auto laenge = static_cast<std::uint32_t>(langerClient.size());
        lange_.append(reinterpret_cast<const char*>(&laenge), sizeof laenge);
        lange_.append(langerClient);
    }
    ++belegt_;
    return platz;
}

void ClientTabelle::Teiltabelle::Zaehlen(const Satz& satz, std::string_view langerClient) {
    Platz& platz = Suchen(satz.schluessel, langerClient);
    if (!(platz.zahlen & Gross)) [[likely]] {
        const std::uint64_t anfragen = platz.zahlen >> Bytebits, bytes = platz.zahlen & Bytemaske;
        const auto groesse = static_cast<std::uint64_t>(satz.groesse);
        if (satz.groesse >= 0 && anfragen < Anfragenmaske && groesse <= Bytemaske - bytes) [[likely]] {
            platz.zahlen = (anfragen + 1) << Bytebits | (bytes + groesse);
        } else {
            grosse_.push_back({static_cast<std::int64_t>(anfragen), static_cast<std::int64_t>(bytes)});
            platz.zahlen = Gross | (grosse_.size() - 1);
        }
    }
    if (platz.zahlen & Gross) {
        Grosse& g = grosse_[platz.zahlen & ~Gross];
        g.anfragen = Aufsummieren(g.anfragen, 1);
        g.bytes = Aufsummieren(g.bytes, satz.groesse);
    }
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

// A table fills whole pages: the slots the last one leaves room for are more
// room past the end, where it was made anyway.
std::size_t ClientTabelle::Teiltabelle::Slots(std::size_t mindestens) noexcept {
    constexpr std::size_t Seite = 4096;
    const std::size_t bytes = (mindestens * sizeof(Platz) + Seite - 1) / Seite * Seite;
    return bytes / sizeof(Platz);
}

// In place: the table's memory is extended, and the clients, in the order
// of their hashes, spread to their slots in the larger table. Each one's new
// slot is known from those before it; the ones that move down go first,
// from the front, then the ones that move up, from the back, so that none
// lands on one not yet moved.
void ClientTabelle::Teiltabelle::Wachsen() {
    // a slot's number must fit the 32 bits kept of it here
    if (bits_ == 31) throw std::length_error("Zu viele Clients");
    const unsigned bits = bits_ + 1;
    const auto vergroessern = [this](std::size_t kapazitaet) {
        Platz* const alt = plaetze_.release();
        try {
            plaetze_ = Plaetze(static_cast<Platz*>(VorbelegtVergroessern(alt, kapazitaet_ * sizeof(Platz),
                                                                            kapazitaet * sizeof(Platz))),
                               PlaetzeFreigeben{kapazitaet});
        } catch (...) {
            plaetze_ = Plaetze(alt, PlaetzeFreigeben{kapazitaet_});
            throw;
        }
    };
    const std::size_t alteKapazitaet = kapazitaet_;
    std::size_t kapazitaet = Slots((std::size_t{1} << bits) + Ueberhang);
    vergroessern(kapazitaet);
    Platz* const plaetze = plaetze_.get();
    const auto verschieben = [plaetze](std::size_t von, std::size_t nach) {
        plaetze[nach] = plaetze[von];
        plaetze[von] = {};
    };
    const Speicher zielspeicher = SpeicherHolen(std::max<std::size_t>(belegt_, 1) * sizeof(std::uint32_t));
    auto* const ziele = static_cast<std::uint32_t*>(zielspeicher.get());
    std::size_t letztes = 0;
    for (std::size_t i = 0, k = 0; i < alteKapazitaet; ++i) {
        if (plaetze[i].schluessel.Leer()) continue;
        const std::size_t heim = (HashVon(plaetze[i].schluessel) << teilbits_) >> (64 - bits);
        letztes = k == 0 ? heim : std::max(heim, letztes + 1);
        ziele[k++] = static_cast<std::uint32_t>(letztes);
        if (letztes < i) verschieben(i, letztes);
    }
    // a run past the end: room for it (hardly ever)
    if (letztes + 1 + Ueberhang > kapazitaet) {
        kapazitaet_ = kapazitaet;
        kapazitaet = Slots(letztes + 1 + Ueberhang);
        vergroessern(kapazitaet);
    }
    Platz* const neu = plaetze_.get();
    for (std::size_t i = alteKapazitaet, k = belegt_; i-- > 0;) {
        if (neu[i].schluessel.Leer()) continue;
        --k;
        if (ziele[k] > i) {
            neu[ziele[k]] = neu[i];
            neu[i] = {};
        }
    }
    kapazitaet_ = kapazitaet;
    bits_ = bits;
}

namespace {

// Turning the sign bit lets signed sums order as unsigned ones, and inverting them puts the
// largest first: the highest 64-bit value becomes 0, zero becomes 2^63 - 1 and the lowest 2^64 -
// 1.
constexpr std::uint64_t Vorzeichenbit = std::uint64_t{1} << 63;
// the larger sum first in ascending unsigned order
std::uint64_t Absteigend(std::int64_t wert) noexcept { return ~(static_cast<std::uint64_t>(wert) ^ Vorzeichenbit); }

// Below this many clients a part is sorted by comparing them.
constexpr std::size_t Vergleichsgrenze = 48;
// From this many unlisted clients on, a part table is ordered in parts, on more
// than two cores.
constexpr std::size_t ZweiterFaden = std::size_t{1} << 16;

}  // namespace

// A short client's words, turned, order as its bytes: 15 bytes zero-filled,
// then its length.
bool ClientTabelle::KurzVor(const Schluessel& x, const Schluessel& y) noexcept {
    if (x.vorne != y.vorne) return __builtin_bswap64(x.vorne) < __builtin_bswap64(y.vorne);
    return __builtin_bswap64(x.hinten) < __builtin_bswap64(y.hinten);
}

bool ClientTabelle::ClientVor(const Teiltabelle& ta, const Platz& a, const Teiltabelle& tb, const Platz& b) noexcept {
    if (a.schluessel.Lang() || b.schluessel.Lang()) return ta.Text(a) < tb.Text(b);
    return KurzVor(a.schluessel, b.schluessel);
}

bool ClientTabelle::SummenVor(const Teiltabelle& ta, const Platz& a, const Teiltabelle& tb, const Platz& b) noexcept {
    const std::int64_t bytesA = ta.Bytes(a), bytesB = tb.Bytes(b);
    if (bytesA != bytesB) return bytesA > bytesB;
    return ClientVor(ta, a, tb, b);
}

namespace {

// Puts the n clients at anfang in place into the parts ziffer gives them
// (below Teile), in the order of the parts; the sizes of the parts go into
// zahlen. Each part is filled from its front, its next slots asked for ahead,
// as hundreds of streams are more than the processor follows.
template <std::size_t Teile, class Eintrag, class Ziffer>
void Verteilen(Eintrag* anfang, std::size_t anzahl, const Ziffer& ziffer, std::array<std::size_t, Teile>& zahlen) {
    zahlen.fill(0);
    for (std::size_t i = 0; i < anzahl; ++i) ++zahlen[ziffer(anfang[i])];
    std::array<std::size_t, Teile> von, bis;
    std::size_t summe = 0;
    for (std::size_t z = 0; z < Teile; ++z) {
        von[z] = summe;
        summe += zahlen[z];
        bis[z] = summe;
    }
    for (std::size_t z = 0; z < Teile; ++z) {
        while (von[z] < bis[z]) {
            Eintrag& eintrag = anfang[von[z]];
            const std::size_t ziel = ziffer(eintrag);
            if (ziel == z) {
                ++von[z];
            } else {
                Eintrag& dort = anfang[von[ziel]++];
                __builtin_prefetch(&dort + 8, 1);
                std::swap(eintrag, dort);
            }
        }
    }
}

// A sum's part on a scale of its bits, the largest first: its bit width and
// the five bits below the highest one, so that sums spread over many sizes
// still fall into parts of about one size. Sums below zero come last.
constexpr std::size_t Groessenteile = (64 << 5) + 1;
std::size_t Groessenteil(std::int64_t bytes) noexcept {
    if (bytes < 0) return Groessenteile - 1;
    const auto wert = static_cast<std::uint64_t>(bytes);
    const auto breite = static_cast<unsigned>(std::bit_width(wert));
    const std::uint64_t darunter = breite <= 6 ? wert << (6 - breite) : wert >> (breite - 6);
    return Groessenteile - 2 - ((std::size_t{breite} << 5) | (darunter & 31));
}

}  // namespace

// In place, a byte of the turned sum a pass from the highest: the slots
// themselves are moved, so the ordering needs no memory beside the table.
void ClientTabelle::NachSummenOrdnen(const Teiltabelle& teiltabelle, Platz* anfang, std::size_t anzahl, int stelle) {
    if (anzahl < Vergleichsgrenze) {
        std::sort(anfang, anfang + anzahl, [&teiltabelle](const Platz& a, const Platz& b) { return SummenVor(teiltabelle, a, teiltabelle, b); });
        return;
    }
    // the bytes all of them share are passed over: the first that differs
    // is where the sums part
    const std::uint64_t erste = Absteigend(teiltabelle.Bytes(anfang[0]));
    std::uint64_t anders = 0;
    for (std::size_t i = 1; i < anzahl; ++i) anders |= Absteigend(teiltabelle.Bytes(anfang[i])) ^ erste;
    anders &= stelle == 7 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (stelle + 1))) - 1;
    if (anders == 0) {
        // equal sums: the client's bytes decide. Where none is long (nearly
        // always), by KurzVor, not asking at each comparison as ClientVor does.
        if (std::none_of(anfang, anfang + anzahl, [](const Platz& p) { return p.schluessel.Lang(); })) {
            std::sort(anfang, anfang + anzahl, [](const Platz& a, const Platz& b) { return KurzVor(a.schluessel, b.schluessel); });
            return;
        }
        std::sort(anfang, anfang + anzahl, [&teiltabelle](const Platz& a, const Platz& b) { return ClientVor(teiltabelle, a, teiltabelle, b); });
        return;
    }
    stelle = (63 - std::countl_zero(anders)) / 8;
    std::array<std::size_t, 256> zahlen;
    Verteilen(anfang, anzahl,
              [&teiltabelle, stelle](const Platz& p) {
                  return static_cast<std::size_t>(Absteigend(teiltabelle.Bytes(p)) >> (8 * stelle) & 0xFF);
              },
              zahlen);
    for (std::size_t z = 0, teil = 0; z < 256; teil += zahlen[z++])
        if (zahlen[z] > 1) NachSummenOrdnen(teiltabelle, anfang + teil, zahlen[z], stelle - 1);
}

// Many clients are first put into parts of about one size (Groessenteil),
// each then small enough to be ordered in the processor's cache: a byte at a
// time from the top, a sum's leading zero bytes would take pass after pass
// over nearly all of them.
void ClientTabelle::GrobOrdnen(const Teiltabelle& teiltabelle, Platz* anfang, std::size_t anzahl) {
    if (anzahl < GrobeGrenze) {
        NachSummenOrdnen(teiltabelle, anfang, anzahl, 7);
        return;
    }
    static thread_local std::array<std::size_t, Groessenteile> zahlen;
    Verteilen(anfang, anzahl, [&teiltabelle](const Platz& p) { return Groessenteil(teiltabelle.Bytes(p)); }, zahlen);
    for (std::size_t z = 0, teil = 0; z < Groessenteile; teil += zahlen[z++])
        if (zahlen[z] > 1) NachSummenOrdnen(teiltabelle, anfang + teil, zahlen[z], 7);
}

void ClientTabelle::Teiltabelle::Packen() {
    Abarbeiten();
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
    // and on the way each figure's smallest and largest (of the listed ones
    // too, which their own figures bound anyway)
    std::size_t belegt = 0;
    auto naechster = gelistet.begin();
    std::int64_t anfragenKlein = std::numeric_limits<std::int64_t>::max(), anfragenGross = std::numeric_limits<std::int64_t>::min();
    std::int64_t bytesKlein = anfragenKlein, bytesGross = anfragenGross;
    for (std::size_t i = 0; i < kapazitaet_; ++i) {
        if (plaetze_[i].schluessel.Leer()) continue;
        if (naechster != gelistet.end() && naechster->first == i) (naechster++)->first = belegt;
        const std::int64_t anfragen = Anfragen(plaetze_[i]), bytes = Bytes(plaetze_[i]);
        anfragenKlein = std::min(anfragenKlein, anfragen);
        anfragenGross = std::max(anfragenGross, anfragen);
        bytesKlein = std::min(bytesKlein, bytes);
        bytesGross = std::max(bytesGross, bytes);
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
        return SummenVor(*this, plaetze_[a], *this, plaetze_[b]);
    });
    std::vector<Platz> gelisteteGeordnet(folge.size());
    gelistetGeordnet_.resize(folge.size());
    for (std::size_t k = 0; k < folge.size(); ++k) {
        gelisteteGeordnet[k] = plaetze_[folge[k]];
        gelistetGeordnet_[k] = gelistet[folge[k]].second;
    }
    std::copy(gelisteteGeordnet.begin(), gelisteteGeordnet.end(), plaetze_.get());

    spannen_ = {Kleinste(), Groesste()};
    const auto nehmen = [&](std::int64_t anfragen, std::int64_t bytes, const Gelistet& g) {
        const ClientZahlen zahlen{{}, anfragen, bytes, g.downloads, g.bytes};
        SpannenErweitern(spannen_, zahlen, zahlen);
    };
    for (std::size_t k = 0; k < gelistetGeordnet_.size(); ++k)
        nehmen(Anfragen(plaetze_[k]), Bytes(plaetze_[k]), gelistetGeordnet_[k]);
    if (belegt_ == gelistetGeordnet_.size()) return;
    // the others: nothing listed
    nehmen(anfragenKlein, bytesKlein, {});
    nehmen(anfragenGross, bytesGross, {});
}

ClientZahlen ClientTabelle::Kleinste() noexcept {
    constexpr std::int64_t h = std::numeric_limits<std::int64_t>::max();
    return {{}, h, h, h, h};
}

ClientZahlen ClientTabelle::Groesste() noexcept {
    constexpr std::int64_t t = std::numeric_limits<std::int64_t>::min();
    return {{}, t, t, t, t};
}

void ClientTabelle::SpannenErweitern(std::pair<ClientZahlen, ClientZahlen>& spannen, const ClientZahlen& klein,
                                     const ClientZahlen& gross) noexcept {
    auto& [kleinste, groesste] = spannen;
    kleinste = {{}, std::min(kleinste.Anfragen, klein.Anfragen), std::min(kleinste.BytesGesamt, klein.BytesGesamt),
                std::min(kleinste.Downloads, klein.Downloads), std::min(kleinste.BytesUeberGrenze, klein.BytesUeberGrenze)};
    groesste = {{}, std::max(groesste.Anfragen, gross.Anfragen), std::max(groesste.BytesGesamt, gross.BytesGesamt),
                std::max(groesste.Downloads, gross.Downloads), std::max(groesste.BytesUeberGrenze, gross.BytesUeberGrenze)};
}

std::pair<ClientZahlen, ClientZahlen> ClientTabelle::Spannen() const noexcept {
    std::pair<ClientZahlen, ClientZahlen> spannen{Kleinste(), Groesste()};
    for (const auto& teiltabelle : teiltabellen_) {
        const auto& [klein, gross] = teiltabelle->Spannen();
        SpannenErweitern(spannen, klein, gross);
    }
    return spannen;
}

ClientTabelle::Teiltabelle::Bereich ClientTabelle::Teiltabelle::Andere() noexcept {
    return {plaetze_.get() + gelistetGeordnet_.size(), belegt_ - gelistetGeordnet_.size()};
}

std::size_t ClientTabelle::Anzahl() const noexcept {
    std::size_t anzahl = 0;
    for (const auto& teiltabelle : teiltabellen_) anzahl += teiltabelle->Anzahl();
    return anzahl;
}

// Each part table packed on a thread of its own, then the unlisted clients ordered
// in parts, as many as there are cores; the sections merge them.
void ClientTabelle::Ordnen() {
    std::vector<std::function<void()>> arbeiten;
    const auto ausfuehren = [&] {
        std::vector<std::thread> helfer;
        std::vector<std::exception_ptr> fehler(arbeiten.size());
        for (std::size_t k = 1; k < arbeiten.size(); ++k) {
            const auto arbeit = [&, k] {
                try {
                    arbeiten[k]();
                } catch (...) {
                    fehler[k] = std::current_exception();
                }
            };
            try {
                helfer.emplace_back(arbeit);
            } catch (const std::system_error&) {
                arbeit();  // no further thread: this part here
            }
        }
        try {
            if (!arbeiten.empty()) arbeiten[0]();
        } catch (...) {
            fehler[0] = std::current_exception();
        }
        for (std::thread& faden : helfer) faden.join();
        for (const std::exception_ptr& f : fehler)
            if (f) std::rethrow_exception(f);
        arbeiten.clear();
    };
    for (const auto& teiltabelle : teiltabellen_) arbeiten.push_back([&teiltabelle = *teiltabelle] { teiltabelle.Packen(); });
    ausfuehren();

    folgen_.clear();
    const std::size_t kerne = FaedenFuer({});
    for (const auto& teiltabelle : teiltabellen_)
        folgen_.push_back({teiltabelle.get(), teiltabelle->Slots(), teiltabelle->Slots() + teiltabelle->Gelistete(), true});
    for (const auto& zeiger : teiltabellen_) {
        Teiltabelle& teiltabelle = *zeiger;
        const Teiltabelle::Bereich andere = teiltabelle.Andere();
        // about as many parts in all as there are cores
        const std::size_t teile = andere.anzahl >= ZweiterFaden ? (kerne + teiltabellen_.size() - 1) / teiltabellen_.size() : 1;
        for (std::size_t k = 0; k < teile; ++k) {
            Platz* const anfang = andere.anfang + andere.anzahl * k / teile;
            Platz* const ende = andere.anfang + andere.anzahl * (k + 1) / teile;
            folgen_.push_back({&teiltabelle, anfang, ende, false});
            arbeiten.push_back([&teiltabelle, anfang, ende] {
                GrobOrdnen(teiltabelle, anfang, static_cast<std::size_t>(ende - anfang));
            });
        }
    }
    ausfuehren();
    Abschnitteinteilen();
}

std::uint64_t ClientTabelle::Ueber(const Folge& folge, const Platz& platz) noexcept {
    // the unlisted have nothing above the limit
    if (!folge.gelistet) return Absteigend(0);
    return Absteigend(folge.teiltabelle->GelistetVon(static_cast<std::size_t>(&platz - folge.teiltabelle->Slots())).bytes);
}

bool ClientTabelle::Vor(const Folge& fa, const Platz& a, const Folge& fb, const Platz& b) noexcept {
    const std::uint64_t ueberA = Ueber(fa, a), ueberB = Ueber(fb, b);
    if (ueberA != ueberB) return ueberA < ueberB;
    return SummenVor(*fa.teiltabelle, a, *fb.teiltabelle, b);
}

// Cut where every so many clients of the longest part stand (its share of
// Abschnittsgroesse: on few cores, few parts and so long sections, as each
// one handed over costs a thread's wake-up); in each other part at the
// first client not before it.
void ClientTabelle::Abschnitteinteilen() {
    grenzen_.clear();
    std::size_t laengste = 0;
    for (std::size_t k = 0; k < folgen_.size(); ++k)
        if (folgen_[k].ende - folgen_[k].anfang > folgen_[laengste].ende - folgen_[laengste].anfang) laengste = k;
    const auto anfangen = [&](std::size_t laengsteAb) {
        for (std::size_t k = 0; k < folgen_.size(); ++k) {
            const Folge& folge = folgen_[k];
            if (k == laengste) {
                grenzen_.push_back(folge.anfang + laengsteAb);
                continue;
            }
            const Platz& schnitt = folgen_[laengste].anfang[laengsteAb];
            grenzen_.push_back(std::partition_point(folge.anfang, folge.ende, [&](const Platz& platz) {
                return Vor(folge, platz, folgen_[laengste], schnitt);
            }));
        }
    };
    for (std::size_t k = 0; k < folgen_.size(); ++k) grenzen_.push_back(folgen_[k].anfang);
    const std::size_t laenge = folgen_.empty() ? 0 : static_cast<std::size_t>(folgen_[laengste].ende - folgen_[laengste].anfang);
    const std::size_t schritt = std::max<std::size_t>(Abschnittsgroesse / std::max<std::size_t>(folgen_.size(), 1), 1);
    for (std::size_t ab = schritt; ab < laenge; ab += schritt) anfangen(ab);
    for (const Folge& folge : folgen_) grenzen_.push_back(folge.ende);
}

std::size_t ClientTabelle::Abschnitte() const noexcept {
    // Before Ordnen there are no parts, and the division must not take place.
    return folgen_.empty() ? 0 : grenzen_.size() / folgen_.size() - 1;
}

namespace {

// A part's first client as the report's order compares it, made once each
// time the part moves on rather than at every comparison: above the limit
// and all bytes, both turned ascending, then a short client's words turned.
struct Kopf {
    std::array<std::uint64_t, 4> worte;
    bool lang;  // compared by its text
};

}  // namespace

void ClientTabelle::FuerJedenIn(std::size_t abschnitt, const std::function<void(const ClientZahlen&)>& f) const {
    std::vector<Folge> folgen = folgen_;
    std::vector<Kopf> koepfe(folgen.size());
    const auto kopfMachen = [&](std::size_t k) {
        const Folge& folge = folgen[k];
        if (folge.anfang == folge.ende) return;
        const Platz& platz = *folge.anfang;
        koepfe[k] = {{Ueber(folge, platz), Absteigend(folge.teiltabelle->Bytes(platz)), __builtin_bswap64(platz.schluessel.vorne),
                      __builtin_bswap64(platz.schluessel.hinten)},
                     platz.schluessel.Lang()};
    };
    const auto vor = [&](std::size_t a, std::size_t b) {
        const Kopf &x = koepfe[a], &y = koepfe[b];
        for (std::size_t i = 0; i < 2; ++i)
            if (x.worte[i] != y.worte[i]) return x.worte[i] < y.worte[i];
        if (x.lang || y.lang) return Vor(folgen[a], *folgen[a].anfang, folgen[b], *folgen[b].anfang);
        return x.worte[2] != y.worte[2] ? x.worte[2] < y.worte[2] : x.worte[3] < y.worte[3];
    };
    // the parts with clients left, as a heap whose first is the one to go
    // next: many cores leave some dozen parts, most of them empty in most
    // sections, and every client passes through here
    std::vector<std::size_t> offen;
    for (std::size_t k = 0; k < folgen.size(); ++k) {
        folgen[k].anfang = grenzen_[abschnitt * folgen.size() + k];
        folgen[k].ende = grenzen_[(abschnitt + 1) * folgen.size() + k];
        kopfMachen(k);
        if (folgen[k].anfang != folgen[k].ende) offen.push_back(k);
    }
    const auto spaeter = [&](std::size_t a, std::size_t b) { return vor(b, a); };
    std::make_heap(offen.begin(), offen.end(), spaeter);
    // the first part's new head moved down to its place
    const auto absenken = [&] {
        for (std::size_t i = 0;;) {
            std::size_t erste = i;
            for (const std::size_t kind : {2 * i + 1, 2 * i + 2})
                if (kind < offen.size() && vor(offen[kind], offen[erste])) erste = kind;
            if (erste == i) return;
            std::swap(offen[i], offen[erste]);
            i = erste;
        }
    };
    while (!offen.empty()) {
        const std::size_t erste = offen.front();
        const Folge& folge = folgen[erste];
        const Platz& platz = *folge.anfang;
        const Teiltabelle& teiltabelle = *folge.teiltabelle;
        if (folge.gelistet) {
            const Gelistet& g = teiltabelle.GelistetVon(static_cast<std::size_t>(&platz - teiltabelle.Slots()));
            f({teiltabelle.Text(platz), teiltabelle.Anfragen(platz), teiltabelle.Bytes(platz), g.downloads, g.bytes});
        } else {
            f({teiltabelle.Text(platz), teiltabelle.Anfragen(platz), teiltabelle.Bytes(platz), 0, 0});
        }
        if (++folgen[erste].anfang == folgen[erste].ende) {
            offen.front() = offen.back();
            offen.pop_back();
        } else {
            kopfMachen(erste);
        }
        absenken();
    }
}

void ClientTabelle::FuerJeden(const std::function<void(const ClientZahlen&)>& f) const {
    // The sections taken in turn give the whole order, as each ends where the next begins in every
    // part.
    for (std::size_t k = 0; k < Abschnitte(); ++k) FuerJedenIn(k, f);
}
