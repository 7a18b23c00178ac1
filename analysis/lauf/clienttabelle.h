#pragma once
// Figures per client: every line of a run goes in with its client and size,
// and out comes each client once with its requests and bytes, and its listed
// downloads and their bytes.
//
// Clients are bytes, as the log holds them: no name is looked up, nothing is
// cut off (an IPv6 client stays whole). A log may hold millions of them, and
// every line passes through here, so a client of up to 15 bytes (every IPv4
// address) is kept in its slot of an open hash table, and the slot a line
// needs is asked for a few lines ahead of its use.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ClientZahlen {
    std::string_view Client;
    std::int64_t Anfragen = 0;
    std::int64_t BytesGesamt = 0;
    std::int64_t Downloads = 0;
    std::int64_t BytesUeberGrenze = 0;
};

class ClientTabelle {
public:
    ClientTabelle();
    ~ClientTabelle();
    ClientTabelle(const ClientTabelle&) = delete;
    ClientTabelle& operator=(const ClientTabelle&) = delete;

    // One line; gelistet: it is one of the listed downloads.
    void Zeile(std::string_view client, std::int64_t groesse, bool gelistet);

    // Puts every client in the report's order: bytes above the limit
    // descending, then all bytes descending, then the client's bytes
    // (unsigned, a prefix first). The table takes no more lines.
    void Ordnen();
    std::size_t Anzahl() const noexcept { return belegt_; }
    // Every client once, in that order (after Ordnen); the view of its bytes
    // lives during the call.
    void FuerJeden(const std::function<void(const ClientZahlen&)>& f) const;

private:
    // A client of up to 15 bytes is its bytes, zero-filled, and its length in
    // the last byte. A longer one is its place in lange_, with 0x80 in the
    // last byte and the top of its hash before it.
    struct Schluessel {
        std::uint64_t vorne, hinten;
        bool operator==(const Schluessel&) const = default;
        bool Leer() const noexcept { return hinten == ~std::uint64_t{0}; }
        bool Lang() const noexcept { return (hinten >> 56) == 0x80; }
    };
    struct Platz {
        Schluessel schluessel;
        std::int64_t anfragen, bytes;
    };
    // The slots of a table of millions are read all over: on large pages.
    struct PlaetzeFreigeben {
        std::size_t anzahl;
        void operator()(Platz* plaetze) const noexcept;
    };
    using Plaetze = std::unique_ptr<Platz[], PlaetzeFreigeben>;
    static Plaetze LeerePlaetze(unsigned bits);
    struct Gelistet {
        std::int64_t downloads = 0, bytes = 0;
    };
    struct SchluesselHash {
        std::size_t operator()(const Schluessel& s) const noexcept;
    };
    struct Wartend {
        Schluessel schluessel;
        std::uint64_t hash;
        std::int64_t groesse;
        bool gelistet;
    };
    static constexpr std::size_t Vorholabstand = 8;  // lines between asking for a slot and using it

    static std::uint64_t HashVon(const Schluessel& schluessel) noexcept;
    static Schluessel KurzerSchluessel(std::string_view client) noexcept;
    std::size_t Stelle(std::uint64_t hash) const noexcept { return hash >> (64 - bits_); }
    Platz& Suchen(const Schluessel& schluessel, std::uint64_t hash, std::string_view langerClient);
    void Zaehlen(const Wartend& zeile, std::string_view langerClient);
    void Wachsen();
    void Abarbeiten();
    std::string_view Text(const Platz& platz) const noexcept;
    bool ClientVor(const Platz& a, const Platz& b) const noexcept;
    bool SummenVor(const Platz& a, const Platz& b) const noexcept;
    void NachSummenOrdnen(Platz* anfang, std::size_t anzahl, int stelle, bool teilen) const;

    Plaetze plaetze_;
    unsigned bits_;
    std::size_t belegt_ = 0;
    std::string lange_;  // clients of more than 15 bytes, each behind its 4-byte length
    std::unordered_map<Schluessel, Gelistet, SchluesselHash> gelistet_;
    Wartend wartend_[Vorholabstand];
    std::size_t angekommen_ = 0;  // lines put in wartend_ since it was last worked off
    // After Ordnen the slots are packed in front: the clients with listed
    // downloads first, in order, their figures alike in gelistetGeordnet_,
    // then all others in order; the two are merged on the way out.
    std::vector<Gelistet> gelistetGeordnet_;
};
