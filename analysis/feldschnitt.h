#pragma once
// Cutting a log line into Adresse and Groesse.
//
// A line without any double quote whose fields (split at runs of spaces) read
// time, elapsed, client, result/status, size, method, address, ... is a line
// of Squid's native log: its address and size are taken from there. Every
// other line is cut in steps, each looking at the whole rest of the line:
//   "METHOD address PROTOCOL" status size
// from after the line's first double quote (or from its start when it has
// none): drop up to the first space (the method); the address runs to the
// next space, and ends earlier at a '?'; from the next double quote and one
// byte more, drop up to a space (the status); the size field runs to the next
// space, or to the line's end when a status was dropped.
//
// Memory stays the same whatever a line's length: only the first
// AdresseHoechstens bytes of an address are kept, and of a size field what
// ZahlLesen can still tell apart.
//
//   ZeileZerlegenGanz  a whole line in memory, the usual short request found
//                      by bit masks over its first bytes
//   Feldschnitt        a line fed in pieces, for lines longer than the buffer

#include <cstddef>
#include <string_view>

#include "logleser.h"

// What the list shows of an address.
inline constexpr std::size_t AdresseHoechstens = 1000;

// The line's storage must let ZeilenPolster bytes be read from its start,
// whatever its length. Adresse points into the line.
Anfrage ZeileZerlegenGanz(std::string_view zeile) noexcept;

class Feldschnitt {
public:
    // Pieces of one line in order; a piece's bytes may be gone once the
    // call returns. The last piece, possibly empty, ends the line and gives
    // its fields; Adresse stays valid until the next call and points into
    // that last piece or into this object. Ready for the next line then.
    void Weiter(std::string_view stueck) noexcept;
    Anfrage Letztes(std::string_view stueck) noexcept;

private:
    // A part of the line that the cut is still collecting: a view while it
    // lies in the piece at hand, a bounded copy once that piece goes.
    template <std::size_t Platz, bool Zahl>
    class Erfassung {
    public:
        void Beginnen(const char* p) noexcept;
        void Stueckanfang(const char* p) noexcept;
        void Beenden(const char* p) noexcept;
        void Stueckende(const char* ende) noexcept;
        void Verwerfen() noexcept { stand_ = Stand::Nichts; }
        std::string_view Ergebnis() const noexcept { return ergebnis_; }

    private:
        void Anhaengen(std::string_view teil) noexcept;

        enum class Stand { Nichts, Laeuft, Fertig } stand_ = Stand::Nichts;
        const char* anfang_ = nullptr;
        bool kopiert_ = false;
        std::string_view ergebnis_;
        std::size_t laenge_ = 0;
        // for a size: zeros at the start of its digits, kept up to two
        bool ziffernanfang_ = true;
        int nullen_ = 0;
        char kopie_[Platz];
    };

    // The steps of the cut from one starting byte on.
    class Schritte {
    public:
        void Neu() noexcept;
        void Weiter(const char* p, const char* ende) noexcept;
        void Stueckende(const char* ende) noexcept;
        Anfrage Ende(const char* ende) noexcept;

    private:
        void AdresseWeiter(const char* p, const char* ende) noexcept;
        void RestNeu() noexcept;
        void RestWeiter(const char* p, const char* ende) noexcept;

        bool methodeGedroppt_ = false;
        enum class Adressstand { Erfassen, BisLeer, Fertig } adresseStand_ = Adressstand::Erfassen;
        bool quoteGefunden_ = false;
        bool ueberspringen_ = false;  // the byte after the quote, or the address's first
        enum class Reststand { Status, Groesse, Fertig } rest_ = Reststand::Status;
        Erfassung<AdresseHoechstens, false> adresse_;
        Erfassung<64, true> groesse_;
    };

    // Whether the line is one of Squid's native log, while no quote is seen.
    class Squidzeile {
    public:
        void Neu() noexcept;
        void Weiter(const char* p, const char* ende) noexcept;
        void Stueckende(const char* ende) noexcept;
        bool Erkannt() const noexcept { return !verworfen_ && feld_ >= 7; }
        Anfrage Ende(const char* ende) noexcept;

    private:
        bool Zeichen(char c) noexcept;
        bool FeldGueltig() const noexcept;

        int feld_ = 0;  // the field at hand, counted from 1
        bool imFeld_ = false;
        bool verworfen_ = false;
        bool fertig_ = false;  // nothing more to look at
        int zustand_ = 0;      // how far the field at hand matches its form
        Erfassung<AdresseHoechstens, false> adresse_;
        Erfassung<64, true> groesse_;
    };

    void Teil(const char* p, const char* ende) noexcept;

    bool beendet_ = false;  // the last piece was seen: the next one starts a new line
    bool quoteGesehen_ = false;
    Schritte schritte_;
    Squidzeile squid_;
};
