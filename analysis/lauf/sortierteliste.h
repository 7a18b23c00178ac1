#pragma once
// The result list: listed downloads in ascending order of size, then of their
// address bytes, then of their client's, duplicates kept, for window and
// console alike. Built for millions of entries:
//
//   Einfuegen   copies address, client and time into an arena and notes a 16-byte
//               record for them (the size, an order-keeping key of the
//               address's beginning, and where the bytes lie); nothing is
//               sorted yet, so a run pays little per entry.
//   Einordnen   sorts the records noted since the last call, on both cores
//               when there are many, and merges them into the ordered rows;
//               rows the caller holds on to move with their entries. It
//               rewrites only the blocks of rows its entries land in, so its
//               cost follows the entries it takes, not the length of the list.
//   Eintrag     one of the ordered rows, found through the blocks' first rows.
//   FuerJeden   every entry in order; records not yet ordered are merged in on
//               the way, without a second copy of them.
//
// The console report inserts everything and walks the list once; the window
// orders once a frame and draws rows by number.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "auswertung.h"

// The one order of the list, for window and console alike: size as a number,
// then the address's bytes, then the client's (unsigned, a prefix before its
// extensions).
inline bool EintragKleiner(const Download& a, const Download& b) noexcept {
    if (a.Groesse != b.Groesse) return a.Groesse < b.Groesse;
    // char_traits<char>::compare compares as unsigned char
    if (const int c = a.Adresse.compare(b.Adresse); c != 0) return c < 0;
    return a.Client < b.Client;
}

class SortierteListe {
public:
    SortierteListe();
    ~SortierteListe();
    SortierteListe(SortierteListe&&) noexcept;
    SortierteListe& operator=(SortierteListe&&) noexcept;

    void Einfuegen(const Download& eintrag);
    void Leeren();

    std::size_t Anzahl() const noexcept { return zeilen_.Anzahl() + neu_.anzahl; }
    bool Leer() const noexcept { return Anzahl() == 0; }
    // Rows in order; entries inserted since the last Einordnen are not among them.
    std::size_t Eingeordnet() const noexcept { return zeilen_.Anzahl(); }
    bool Ausstehend() const noexcept { return neu_.anzahl != 0; }

    // Takes the new entries into the rows, each after its equal entries. Every
    // row number in zeilen (of the rows before the call) is changed to the
    // row its entry stands at afterwards. Nothing changes when it throws.
    void Einordnen(std::span<std::size_t> zeilen = {});

    // A row of the ordered part; its bytes stay valid until the next Leeren.
    Download Eintrag(std::size_t zeile) const;

    template <class F>
    void FuerJeden(F&& f) const {
        using Art = std::remove_reference_t<F>;
        Durchlaufen([](void* k, const Download& e) { (*static_cast<Art*>(k))(e); },
                    const_cast<void*>(static_cast<const void*>(std::addressof(f))));
    }

    // 24 bits whose order agrees with the byte order of addresses wherever
    // they differ; equal keys say nothing. It knows the usual beginnings of an
    // address ("http://", "https://", then "www.") and encodes the bytes after
    // them, so that entries of one size seldom need their bytes to be ordered.
    static std::uint32_t Zweitschluessel(std::string_view adresse) noexcept;

    struct Satz {
        static constexpr unsigned OrtBits = 40;
        std::uint64_t schluessel;     // the size, its sign bit flipped so that it orders unsigned
        std::uint64_t ortUndZweiter;  // where the bytes lie in the arena; the second key above it
        std::uint64_t Ort() const noexcept { return ortUndZweiter & ((std::uint64_t{1} << OrtBits) - 1); }
        std::uint64_t Zweiter() const noexcept { return ortUndZweiter >> OrtBits; }
    };

private:
    // Records in blocks of one size, every block full but the last: a row is
    // found by a shift, and growing never copies what is there.
    struct Saetze {
        static constexpr unsigned Bits = 16;
        static constexpr std::size_t Groesse = std::size_t{1} << Bits;
        std::vector<std::unique_ptr<Satz[]>> bloecke;
        std::size_t anzahl = 0;

        Satz& operator[](std::size_t i) noexcept { return bloecke[i >> Bits][i & (Groesse - 1)]; }
        const Satz& operator[](std::size_t i) const noexcept { return bloecke[i >> Bits][i & (Groesse - 1)]; }
        void Anhaengen(const Satz& s);
        void Leeren() noexcept;
    };

    struct Freigeben {
        void operator()(char* p) const noexcept;
    };
    struct Arena {
        static constexpr unsigned Bits = 22;  // an entry never spans two pieces
        std::vector<std::unique_ptr<char[], Freigeben>> stuecke;
        std::size_t belegt = std::size_t{1} << Bits;  // in the last piece
        // address and client one after the other, each behind its length, then the time
        std::uint64_t Ablegen(std::string_view adresse, std::string_view client, Zeitpunkt zeit);
        const char* Stelle(std::uint64_t ort) const noexcept;
        std::pair<std::string_view, std::string_view> Texte(std::uint64_t ort) const noexcept;
    };

    // The ordered rows, in blocks of at most Platz records, filled unevenly: a
    // merge rewrites the blocks its new entries land in and leaves the others
    // where they are. The first record of every block lies apart, so finding
    // where an entry lands reads little besides it.
    struct Zeilen {
        static constexpr std::size_t Platz = 64;
        std::vector<Satz*> bloecke;
        std::vector<Satz> erste;            // each block's first record
        std::vector<std::size_t> anfang;    // each block's first row; then the number of rows
        std::vector<std::unique_ptr<Satz[]>> vorrat;  // the blocks' memory, many at a time
        std::vector<Satz*> frei;            // blocks not handed out yet

        std::size_t Anzahl() const noexcept { return anfang.empty() ? 0 : anfang.back(); }
        std::size_t Fuellung(std::size_t b) const noexcept { return anfang[b + 1] - anfang[b]; }
        const Satz& operator[](std::size_t zeile) const noexcept;
        // at least n free blocks, so a merge cannot run short half way
        void Vorraetig(std::size_t n);
        void Leeren() noexcept;
    };

    struct Kleiner;
    // A sorted part to merge: one stretch of records, or the ordered rows
    // block after block.
    struct Teilfolge {
        const Satz* vorne;
        const Satz* ende;
        const Zeilen* zeilen = nullptr;
        std::size_t block = 0;
        bool Weiter() noexcept;  // false once the part is through
    };
    Download Entschluesseln(const Satz& s) const noexcept;
    void NeueSortieren() const;
    std::vector<Teilfolge> NeueTeilfolgen() const;
    void Mischen(std::vector<Teilfolge> teilfolgen, void (*f)(void*, const Satz&), void* k) const;
    void Durchlaufen(void (*f)(void*, const Download&), void* k) const;
    // the steps of Einordnen
    struct Landung;
    struct Gruppe;
    std::vector<Landung> Landungen(const Saetze& neu) const;
    std::vector<Gruppe> Gruppen(const std::vector<Landung>& landungen, std::size_t neue) const;
    void GehalteneVerschieben(std::span<std::size_t> zeilen, const Saetze& neu) const noexcept;
    struct Neuaufbau;
    void GruppeMischen(const Gruppe& g, const Saetze& neu, Satz* puffer) const noexcept;
    void GruppeVerteilen(const Gruppe& g, const Satz* puffer, Neuaufbau& aufbau) noexcept;

    Arena texte_;
    Zeilen zeilen_;
    mutable Saetze neu_;  // since the last Einordnen; each block sorted once neuSortiert_
    mutable bool neuSortiert_ = true;
};
