#pragma once
// Cutting a log line into the requested address and the transferred size.
//
//   "METHOD address PROTOCOL" status size ...
//
// From the line's first double quote on (or its start, without one): the
// method ends at the first space, the address at the next space or before a
// question mark, the request at the next double quote and one byte after it;
// then the status ends at a space, and the size field runs up to and
// including the space after it. Each step looks at no more than FeldFenster
// bytes after its mark; a line of another shape yields whatever these steps
// cut out of it.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Anfrage {
    std::string_view Adresse;  // points into the line it was cut from
    std::int64_t Groesse = 0;
};

// Field extraction never looks further than this many bytes after a mark.
inline constexpr std::size_t FeldFenster = 1000;

class Logdatei;

// A line as the reader hands it out: reduced to what the cut looks at (from
// its first double quote on, FeldFenster + 1 bytes at most, or its first
// FeldFenster bytes without one), with ZeilenPolster readable bytes after its
// end. Only the reader makes them, so the cut may rely on both.
class GepolsterteZeile {
public:
    std::string_view Text() const noexcept { return text_; }

private:
    friend class Logdatei;
    explicit GepolsterteZeile(std::string_view text) noexcept : text_(text) {}
    std::string_view text_;
};

Anfrage ZeileZerlegen(GepolsterteZeile zeile) noexcept;
