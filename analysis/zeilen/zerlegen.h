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
//                  (feldschnitt.h)

#include <cstddef>
#include <cstdint>
#include <string_view>

// The views point into the line they were cut from, or into the Feldschnitt
// that cut it. Erkannt: the line holds a request, being a Squid line or
// having, from its first double quote on, a method (first and last bytes
// letters), a space and an address that a space ends ("GET http://a/
// HTTP/1.1"); the fields are cut the same either way.
struct Anfrage {
    std::string_view Adresse;
    std::int64_t Groesse = 0;
    std::string_view Client;
    bool Erkannt = false;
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
