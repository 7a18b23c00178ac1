#pragma once
// Figures per client: every line of a run goes in with its client and size,
// and out comes each client once with its requests and bytes, and its listed
// downloads and their bytes.
//
// Clients are bytes, as the log holds them: no name is looked up, nothing is
// cut off (an IPv6 client stays whole). A log may hold millions of them, and
// every line passes through here, so a client of up to 15 bytes (every IPv4
// address) is kept in its slot of an open hash table. The clients are in
// parts by the top bits of their hash, each a table of its own (two, and on
// many cores one a core): the lines wait in batches and go into each part on
// a thread of its own, each slot asked for a few lines ahead of its use.
// Where a run cuts its lines on many threads, each line's key is made there
// (Vorgemerkt) and only copied into the batches.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gleichlauf.h"

struct ClientZahlen {
    std::string_view Client;
    std::int64_t Anfragen = 0;
    std::int64_t BytesGesamt = 0;
    std::int64_t Downloads = 0;
    std::int64_t BytesUeberGrenze = 0;
};

class ClientTabelle {
public:
    // teile: the part tables, a power of two up to MeisteTeile; 0: as the cores ask
    explicit ClientTabelle(std::size_t teile = 0);
    ClientTabelle(const ClientTabelle&) = delete;
    ClientTabelle& operator=(const ClientTabelle&) = delete;

    // One line; gelistet: it is one of the listed downloads.
    void Zeile(std::string_view client, std::int64_t groesse, bool gelistet);

    class Vorgemerkt;
    // Lines made ready on another thread, in their order after the lines
    // before; called where Zeile is. The lines stay vorgemerkt.
    void Uebernehmen(const Vorgemerkt& vorgemerkt);

    // Puts every client in the report's order: bytes above the limit
    // descending, then all bytes descending, then the client's bytes
    // (unsigned, a prefix first). The table takes no more lines.
    void Ordnen();
    std::size_t Anzahl() const noexcept;  // after Ordnen
    // After Ordnen: the smallest and the largest of each figure of all
    // clients (the client left empty); of none, the largest and the
    // smallest value there is.
    std::pair<ClientZahlen, ClientZahlen> Spannen() const noexcept;
    // Every client once, in that order (after Ordnen); the view of its bytes
    // lives during the call.
    void FuerJeden(const std::function<void(const ClientZahlen&)>& f) const;
    // The same cut in sections of some thousand clients, one after the other,
    // each to be gone through on its own, on any thread.
    std::size_t Abschnitte() const noexcept;
    void FuerJedenIn(std::size_t abschnitt, const std::function<void(const ClientZahlen&)>& f) const;

private:
    struct Satz;
    // A line's record: its client's key and hash, its size and whether it is
    // listed. A client longer than Kurz is to be kept by LangAnhaengen.
    static Satz SatzVon(std::string_view client, std::int64_t groesse, bool gelistet) noexcept;
    // The long client of satz appended to lange, behind its 4-byte length;
    // its place there goes into the key.
    static void LangAnhaengen(Satz& satz, std::string& lange, std::string_view client);
    // The long client LangAnhaengen put at stelle of lange.
    static std::string_view LangerText(std::string_view lange, std::uint64_t stelle) noexcept;

    // A client of up to 15 bytes is its bytes, zero-filled, and 0x40 plus its
    // length in the last byte. A longer one is its place in its part's
    // text, with 0x80 in the last byte and the top of its hash before it.
    // All zero: an empty slot, so that fresh memory is an empty table.
    struct Schluessel {
        std::uint64_t vorne, hinten;
        bool operator==(const Schluessel&) const = default;
        bool Leer() const noexcept { return hinten == 0; }
        bool Lang() const noexcept { return (hinten >> 56) == 0x80; }
    };
    // A client's requests and bytes in one word: the requests in the 23 bits
    // below the top one, the bytes in the 40 below those. Where either would
    // not fit (or the bytes are below zero), the top bit is set and the rest
    // is the figures' place in the part's list of large ones.
    struct Platz {
        Schluessel schluessel;
        std::uint64_t zahlen;
    };
    static constexpr std::uint64_t Gross = std::uint64_t{1} << 63;
    static constexpr unsigned Bytebits = 40;
    static constexpr std::uint64_t Bytemaske = (std::uint64_t{1} << Bytebits) - 1;
    static constexpr std::uint64_t Anfragenmaske = (std::uint64_t{1} << (63 - Bytebits)) - 1;
    struct Grosse {
        std::int64_t anfragen, bytes;
    };
    // The slots of a table of millions are written all over as it fills:
    // their pages made at once.
    struct PlaetzeFreigeben {
        std::size_t anzahl;
        void operator()(Platz* plaetze) const noexcept;
    };
    using Plaetze = std::unique_ptr<Platz[], PlaetzeFreigeben>;
    struct Gelistet {
        std::int64_t downloads = 0, bytes = 0;
    };
    struct SchluesselHash {
        std::size_t operator()(const Schluessel& s) const noexcept;
    };
    // A line waiting in its batch. The hash's lowest bit says it is listed
    // (only its top bits place it); a long client's key holds its place in
    // the batch's text instead of the table's.
    struct Satz {
        Schluessel schluessel;
        std::uint64_t hash;
        std::int64_t groesse;
    };
    static constexpr std::size_t Kurz = 15;
    // lines the batches of all parts hold together: a part's batch is its share
    static constexpr std::size_t Stapelzeilen = std::size_t{1} << 18;
    static constexpr unsigned MeisteTeilbits = 3;
    static constexpr std::size_t MeisteTeile = std::size_t{1} << MeisteTeilbits;
    struct Stapel {
        Satz* saetze = nullptr;  // in the part's batch memory
        std::size_t anzahl = 0;
        std::string lange;  // its long clients, each behind its 4-byte length
    };
    // Memory whose pages are made at once, freed with its size: it is
    // written through as soon as it is had.
    struct SpeicherFreigeben {
        std::size_t groesse;
        void operator()(void* speicher) const noexcept;
    };
    using Speicher = std::unique_ptr<void, SpeicherFreigeben>;
    static Speicher SpeicherHolen(std::size_t groesse);

    static std::uint64_t Verwirbeln(std::uint64_t a, std::uint64_t b) noexcept;
    // where the smallest and the largest figures start from
    static ClientZahlen Kleinste() noexcept;
    static ClientZahlen Groesste() noexcept;
    // spannen widened by the smallest and the largest figures of others
    static void SpannenErweitern(std::pair<ClientZahlen, ClientZahlen>& spannen, const ClientZahlen& klein,
                                 const ClientZahlen& gross) noexcept;
    static std::uint64_t TextHash(std::string_view text) noexcept;
    static std::uint64_t HashVon(const Schluessel& schluessel) noexcept;
    static Schluessel KurzerSchluessel(std::string_view client) noexcept;

    // The clients whose hash has the same top bits: a table of their own,
    // filled on a thread of its own.
    class Teiltabelle {
    public:
        // teilbits: the top bits of the hash that chose this part
        explicit Teiltabelle(unsigned teilbits);
        ~Teiltabelle();
        Teiltabelle(const Teiltabelle&) = delete;
        Teiltabelle& operator=(const Teiltabelle&) = delete;

        Stapel& Fuellend() noexcept { return stapel_[fuellend_]; }
        // lines a batch holds: the part's share of Stapelzeilen
        std::size_t Stapelgroesse() const noexcept { return Stapelzeilen >> teilbits_; }
        // The full batch to the thread that puts it in; lines go to the other.
        void Abgeben();
        // Packs the clients in front, the listed ones first and in order; the
        // others are then in Andere(), to be ordered in parts.
        void Packen();
        struct Bereich {
            Platz* anfang;
            std::size_t anzahl;
        };
        Bereich Andere() noexcept;
        std::size_t Anzahl() const noexcept { return belegt_; }
        std::size_t Gelistete() const noexcept { return gelistetGeordnet_.size(); }
        const std::pair<ClientZahlen, ClientZahlen>& Spannen() const noexcept { return spannen_; }
        const Platz* Slots() const noexcept { return plaetze_.get(); }
        const Gelistet& GelistetVon(std::size_t k) const noexcept { return gelistetGeordnet_[k]; }
        std::string_view Text(const Platz& platz) const noexcept;
        std::int64_t Anfragen(const Platz& platz) const noexcept {
            return platz.zahlen & Gross ? grosse_[platz.zahlen & ~Gross].anfragen
                                        : static_cast<std::int64_t>(platz.zahlen >> Bytebits & Anfragenmaske);
        }
        std::int64_t Bytes(const Platz& platz) const noexcept {
            return platz.zahlen & Gross ? grosse_[platz.zahlen & ~Gross].bytes : static_cast<std::int64_t>(platz.zahlen & Bytemaske);
        }

    private:
        // the hash's bits below those that chose the part
        std::size_t Stelle(std::uint64_t hash) const noexcept { return (hash << teilbits_) >> (64 - bits_); }
        // The slots hold the clients in the order of their hashes (HashVon),
        // each at or after the slot its hash points to with no empty slot
        // between: a new one goes where it belongs, the ones after it moving
        // up one. So the table grows in place, and no run of slots wraps
        // round its end.
        Platz& Suchen(const Schluessel& schluessel, std::string_view langerClient);
        void Zaehlen(const Satz& satz, std::string_view langerClient);
        void Wachsen();
        static std::size_t Slots(std::size_t mindestens) noexcept;
        void Einfuegen(Stapel& stapel);
        void Einfuegerschleife();
        // Every batch put in, the thread ended.
        void Abarbeiten();

        // slots past the last one a hash points to, for the runs that end there
        static constexpr std::size_t Ueberhang = 256;
        Plaetze plaetze_;
        unsigned teilbits_;
        unsigned bits_;
        std::size_t kapazitaet_;  // slots in all
        std::size_t belegt_ = 0;
        std::string lange_;  // clients of more than 15 bytes, each behind its 4-byte length
        std::vector<Grosse> grosse_;
        std::unordered_map<Schluessel, Gelistet, SchluesselHash> gelistet_;
        // written through before it is read, and as far as a log has lines:
        // its pages made as they are first written
        std::unique_ptr<Satz[]> stapelspeicher_;
        Stapel stapel_[2];
        std::size_t fuellend_ = 0;  // the batch lines go to; the other may be being put in
        Sperre mutex_;
        Bedingung geaendert_;
        bool abgegeben_ = false;  // the other batch waits for or is in the thread
        bool ende_ = false;
        std::exception_ptr fehler_;
        std::thread einfueger_;
        // After Packen the listed clients' figures, in their order
        std::vector<Gelistet> gelistetGeordnet_;
        std::pair<ClientZahlen, ClientZahlen> spannen_;
    };

    // A part of the clients in order, to be merged with the others on the way out.
    struct Folge {
        const Teiltabelle* teiltabelle;
        const Platz* anfang;
        const Platz* ende;
        bool gelistet;  // the listed ones, their figures in the part
    };
    // Two short clients in the order of their bytes: their words, turned.
    static bool KurzVor(const Schluessel& x, const Schluessel& y) noexcept;
    static bool ClientVor(const Teiltabelle& ta, const Platz& a, const Teiltabelle& tb, const Platz& b) noexcept;
    static bool SummenVor(const Teiltabelle& ta, const Platz& a, const Teiltabelle& tb, const Platz& b) noexcept;
    static void NachSummenOrdnen(const Teiltabelle& teiltabelle, Platz* anfang, std::size_t anzahl, int stelle);
    static void GrobOrdnen(const Teiltabelle& teiltabelle, Platz* anfang, std::size_t anzahl);
    static constexpr std::size_t GrobeGrenze = std::size_t{1} << 14;  // clients from which GrobOrdnen parts them by size first
    static std::uint64_t Ueber(const Folge& folge, const Platz& platz) noexcept;
    // The report's order across parts.
    static bool Vor(const Folge& fa, const Platz& a, const Folge& fb, const Platz& b) noexcept;
    void Abschnitteinteilen();

    static constexpr std::size_t Abschnittsgroesse = 8192;  // clients of a section, about
    unsigned teilbits_;
    std::vector<std::unique_ptr<Teiltabelle>> teiltabellen_;
    std::vector<Folge> folgen_;

public:
    // The lines of a piece of the log, their clients made keys on the thread
    // that cuts it (the work of Zeile but for counting), for Uebernehmen.
    class Vorgemerkt {
    public:
        void Zeile(std::string_view client, std::int64_t groesse, bool gelistet) {
            Satz satz = SatzVon(client, groesse, gelistet);
            if (client.size() > Kurz) [[unlikely]]
                LangAnhaengen(satz, lange_, client);
            saetze_[satz.hash >> (64 - MeisteTeilbits)].push_back(satz);
        }
        void Leeren() noexcept {
            for (std::vector<Satz>& saetze : saetze_) saetze.clear();
            lange_.clear();
        }

    private:
        friend ClientTabelle;
        // by the top bits of the hash, as many as the most part tables take
        std::array<std::vector<Satz>, MeisteTeile> saetze_;
        std::string lange_;  // the long clients of all
    };

private:
    // where each section begins in each part, section by section, then the parts' ends
    std::vector<const Platz*> grenzen_;
};
