#pragma once
// Cutting a log line into the requested address, the transferred size and
// the client that asked.
//
// A line without any double quote whose fields (split at runs of spaces,
// leading spaces making no empty field) read time, elapsed, client,
// result/status, size, method, address, ... is a line of Squid's native log:
// time "digits.digits", elapsed digits after an optional minus, result letters
// or underscores, a slash and digits, size digits. Its address is taken up to
// its '?', its size as it stands, its client as the third field.
//
// Every other line is cut in steps, each looking at the whole rest of the line:
//
//   "METHOD address PROTOCOL" status size ...
//
// From after the line's first double quote (or from its start, without one):
// the method ends at the first space; the address at the next space, or
// earlier at a '?', and counts only where that space exists; the request
// ends at the next double quote and one byte after it (without one, one byte
// after the address's start); then the status ends at a space, and the size
// field runs up to and including the next space, or, when a status was
// dropped, to the line's end. ZahlLesen reads the size field. The client is
// the line's start up to its first space or double quote (empty where the
// line begins with one).
//
// Memory stays the same whatever a line's length: of an address only the
// first AdresseHoechstens bytes are kept (what the list shows), of a client
// ClientHoechstens, of a size field what ZahlLesen can still tell apart.
//
//   ZeileZerlegen  a line the reader holds whole; the usual request is found
//                  by bit masks over the first bytes from its quote, a Squid
//                  line by one pass over its fields
//   Feldschnitt    a line fed in pieces, for lines longer than the reader's
//                  buffer, and the long way for whole lines of other shapes

#include <cstddef>
#include <cstdint>
#include <string_view>

// The views point into the line they were cut from, or into the Feldschnitt
// that cut it.
struct Anfrage {
    std::string_view Adresse;
    std::int64_t Groesse = 0;
    std::string_view Client;
    bool Squid = false;  // a line of Squid's native log
};

// What the list shows of an address.
inline constexpr std::size_t AdresseHoechstens = 1000;
// What is kept of a client (a host name is at most 253 bytes).
inline constexpr std::size_t ClientHoechstens = 255;

class Logdatei;

// A line as the reader hands it out. A line that lay whole in the reader's
// buffer comes as its text: from its first double quote on, or all of it
// without one, with ZeilenPolster readable bytes after its end (only the
// reader makes these, so the cut may rely on that), and its client, which
// the reader found on its way to the line's end. A longer line was cut while
// it streamed past and comes as its fields.
class GepolsterteZeile {
public:
    // Empty for a streamed line.
    std::string_view Text() const noexcept { return text_; }
    bool Gestreamt() const noexcept { return geschnitten_ != nullptr; }
    // The line from its start up to its first double quote, all of it
    // without one, where its time stands (zeit.h); empty for a streamed line.
    std::string_view Kopf() const noexcept {
        if (!text_.empty() && text_[0] == '"') return {client_.data(), static_cast<std::size_t>(text_.data() - client_.data())};
        return text_;
    }

private:
    friend class Logdatei;
    friend Anfrage ZeileZerlegen(const GepolsterteZeile& zeile) noexcept;
    GepolsterteZeile(std::string_view client, std::string_view text) noexcept : client_(client), text_(text) {}
    explicit GepolsterteZeile(const Anfrage& geschnitten) noexcept : geschnitten_(&geschnitten) {}

    std::string_view client_;
    std::string_view text_;
    const Anfrage* geschnitten_ = nullptr;  // the reader's, for a streamed line
};

// Adresse and Client point into the line, or for a streamed line into the
// reader's Feldschnitt; valid until the reader's next line.
Anfrage ZeileZerlegen(const GepolsterteZeile& zeile) noexcept;

// The form of one field of a Squid line (zerlegen.cpp), checked byte by byte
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
