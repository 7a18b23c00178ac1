#pragma once
// The cut of a whole piece of lines at once, for the pieces a run spreads
// over its threads:
//
//   Stueckmarken...  one pass of vector compares over the piece marks its
//                    quotes and spaces as bits and lists its line breaks
//                    (bytesuche.h)
//   Schneiden        walks the lines by the list in two passes: the first
//                    finds each one's first quote and the request's spaces
//                    and closing quote by bit searches in those marks, so no
//                    byte of the line is looked at again but those of the
//                    method's ends and the size field, which it checks for
//                    plain digits; the second reads those digits, a bundle
//                    of lines at a time where the processor has vectors
//   Client           after it, a line's client, by the same marks
//
// Only what every line needs comes out of the marks: its size, whether it
// holds a request, its client. The lines that need more, those whose size
// is above the limit and those without a quote (Squid's lines, or no
// request at all), are listed as Sonderzeilen, for ZeileZerlegen, whose
// rules (zerlegen.h) the walk follows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "zerlegen.h"

class Stueckschnitt {
public:
    // The processor's quickest way, or the one every processor has (for the
    // tests, which try both).
    enum class Weg { Schnellster, Allgemein };
    explicit Stueckschnitt(Weg weg = Weg::Schnellster) noexcept : weg_(weg) {}

    // A line for ZeileZerlegen: its number in the piece and where it lies.
    struct Sonderzeile {
        std::uint32_t Nummer, Anfang, Ende;
        std::uint32_t Quote;  // its first quote, or Ende without one
    };

    // The lines of stueck (whole lines, a break it ends with its last
    // line's, ZeilenPolster readable bytes behind it, less than 4 GiB), up
    // to a Ctrl-Z, which ends the file and the line before it: each
    // line's size and whether it holds a request into groessen and erkannt
    // (one entry a line), but for the Sonderzeilen, whose entries are left
    // for their cut. What comes back leaves the Sonderzeilen out too, but for
    // the count of lines.
    struct Summen {
        std::uint32_t Zeilen = 0;
        std::int64_t Summe = 0;  // held at the bound
        std::int64_t OhneAnfrage = 0;
        bool Negativ = false;  // a size below zero
        bool CtrlZ = false;    // the piece ended at one: so does its file
    };
    Summen Schneiden(std::string_view stueck, std::int64_t grenze, std::vector<std::int64_t>& groessen,
                     std::vector<std::uint8_t>& erkannt);

    // After Schneiden of stueck: the client of line nummer, which is no
    // Sonderzeile, as ZeileZerlegen cuts it: from the line's start up to its
    // first space, before its first quote, of at most ClientHoechstens bytes.
    std::string_view Client(std::string_view stueck, std::uint32_t nummer) const noexcept;

    // The lines the last Schneiden left, in the piece's order.
    std::span<const Sonderzeile> Sonderzeilen() const noexcept { return sonderzeilen_; }
    // Such a line of stueck as the reader hands it to ZeileZerlegen.
    static GepolsterteZeile Zeile(std::string_view stueck, const Sonderzeile& zeile) noexcept;

private:
    Weg weg_;
    std::size_t laenge_ = 0;  // of the last piece, up to a Ctrl-Z
    std::vector<std::uint64_t> quote_, leer_;
    std::unique_ptr<std::uint32_t[]> enden_;
    std::size_t endenPlatz_ = 0;
    std::vector<Sonderzeile> sonderzeilen_;
};
