#pragma once
// The field cut of a line fed in pieces: for lines longer than the reader's
// buffer, and the long way for whole lines of other shapes than the usual
// request. The rules it follows are those of zerlegen.h.

#include <cstddef>
#include <string_view>

#include "zerlegen.h"

// The form of one field of a Squid line (feldformen.h), checked byte by byte
// so the field may come in parts: a whole line's field at once, a streamed
// line's as its pieces pass.
class SquidFeldform {
public:
    // The field, counted from 1, that the next bytes belong to.
    void Neu(int feld) noexcept {
        feld_ = feld;
        zustand_ = 0;
    }
    // More bytes of the field, none of them a space; false once they break
    // its form.
    bool Weiter(const char* p, const char* ende) noexcept;
    // Whether the bytes so far make a whole field of the form.
    bool Ganz() const noexcept;

private:
    int feld_ = 0;
    int zustand_ = 0;  // how far the bytes so far match the form
};

class Feldschnitt {
public:
    // Pieces of one line in order; a piece's bytes may be gone once the
    // call returns. The last piece, possibly empty, ends the line and gives
    // its fields; Adresse and Client stay valid until the next call and point
    // into that last piece or into this object. Ready for the next line then.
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
        bool Laeuft() const noexcept { return stand_ == Stand::Laeuft; }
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
        bool methodeLeer_ = true;
        char methodeAnfang_ = 0, methodeSchluss_ = 0;  // its first and last bytes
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
        int feld_ = 0;  // the field at hand, counted from 1
        bool imFeld_ = false;
        bool verworfen_ = false;
        bool fertig_ = false;  // nothing more to look at
        SquidFeldform form_;   // of the field at hand
        Erfassung<AdresseHoechstens, false> adresse_;
        Erfassung<64, true> groesse_;
        Erfassung<ClientHoechstens, false> client_;
    };

    void Teil(const char* p, const char* ende, bool letztes) noexcept;

    bool beendet_ = false;      // the last piece was seen: the next one starts a new line
    bool fortsetzung_ = false;  // pieces of this line came before
    bool quoteGesehen_ = false;
    Schritte schritte_;
    Squidzeile squid_;
    Erfassung<ClientHoechstens, false> client_;  // up to the line's first space or quote
};
