#pragma once
// The time of a log line, read only where it is used:
//
//   Zeitpunkt  a line's wall clock as written, to the second, and the offset
//              written beside it, in 8 bytes; or none
//   Zeitleser  finds it at a line's start: the first [...] before the
//              request's quote, as "dd/Mon/yyyy:HH:MM:SS +hhmm" or as ISO
//              8601 "yyyy-mm-ddTHH:MM:SS+hh:mm" (or "Z", fractions dropped);
//              for a Squid line its first field, seconds since 1970, shown
//              in the machine's time zone
//
// A text that names no valid moment (month 13, 31 April, hour 24, an offset
// beyond 14 hours) gives no time.

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bytesuche.h"

class Zeitpunkt {
public:
    // No time.
    constexpr Zeitpunkt() noexcept = default;
    // versatz: east of UTC positive, at most Versatzgrenze either way.
    constexpr Zeitpunkt(std::chrono::local_seconds wanduhr, std::chrono::seconds versatz) noexcept
        : wert_(wanduhr.time_since_epoch().count() * VersatzSpanne + (versatz.count() + VersatzNull)) {}

    constexpr bool Vorhanden() const noexcept { return wert_ != Keiner; }
    constexpr explicit operator bool() const noexcept { return Vorhanden(); }

    // Only where Vorhanden.
    constexpr std::chrono::local_seconds Wanduhr() const noexcept {
        // C++20 shifts a negative value arithmetically: the division rounds down
        return std::chrono::local_seconds(std::chrono::seconds(wert_ >> VersatzBits));
    }
    constexpr std::chrono::seconds Versatz() const noexcept {
        return std::chrono::seconds((wert_ & (VersatzSpanne - 1)) - VersatzNull);
    }
    constexpr std::chrono::sys_seconds Augenblick() const noexcept {
        return std::chrono::sys_seconds(Wanduhr().time_since_epoch() - Versatz());
    }

    bool operator==(const Zeitpunkt&) const = default;

    // The same offset, the wall clock later by dauer; only where Vorhanden.
    constexpr Zeitpunkt Spaeter(std::chrono::seconds dauer) const noexcept {
        Zeitpunkt spaeter;
        spaeter.wert_ = wert_ + dauer.count() * VersatzSpanne;
        return spaeter;
    }

    static constexpr std::chrono::seconds Versatzgrenze{14 * 3600};

private:
    static constexpr unsigned VersatzBits = 17;
    static constexpr std::int64_t VersatzSpanne = std::int64_t{1} << VersatzBits;
    static constexpr std::int64_t VersatzNull = VersatzSpanne / 2;
    // an offset is never -VersatzNull, so no time shares this value
    static constexpr std::int64_t Keiner = INT64_MIN;

    std::int64_t wert_ = Keiner;
};
static_assert(sizeof(Zeitpunkt) == 8);

namespace zeitlesen {

// "HH:MM:SS" as the seconds of its day, or -1. Read for every line: the
// eight bytes are checked and added up at once.
inline int UhrSekunden(const char* uhr) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t v;
        std::memcpy(&v, uhr, sizeof v);
        // against "00:00:00": a digit leaves its value, a colon nothing
        const std::uint64_t x = v ^ 0x3030'3A30'303A'3030;
        // no high half anywhere, no low half in a colon; then each digit with
        // what carries it past 9 (tens of minutes and seconds past 5, of hours past 2)
        const bool form = ((x & 0xF0F0'FFF0'F0FF'F0F0) == 0) & (((x + 0x060A'0006'0A00'060D) & 0xF0F0'00F0'F000'F0F0) == 0);
        // tens times ten plus ones, for the three pairs at once: below 100 each
        const std::uint64_t paare = x * 10 + (x >> 8);
        const auto h = static_cast<unsigned>(paare & 0xFF), m = static_cast<unsigned>((paare >> 24) & 0xFF),
                   sek = static_cast<unsigned>((paare >> 48) & 0xFF);
        if (!form | (h > 23)) return -1;
        return static_cast<int>(h * 3600 + m * 60 + sek);
    } else {
        auto ziffern = [uhr](int i) {
            const unsigned z = static_cast<unsigned char>(uhr[i]) - unsigned{'0'}, e = static_cast<unsigned char>(uhr[i + 1]) - unsigned{'0'};
            return z > 9 || e > 9 ? -1 : static_cast<int>(z * 10 + e);
        };
        const int h = ziffern(0), m = ziffern(3), sek = ziffern(6);
        if (h < 0 || m < 0 || sek < 0 || h > 23 || m > 59 || sek > 59 || uhr[2] != ':' ||
            uhr[5] != ':')
            return -1;
        return h * 3600 + m * 60 + sek;
    }
}

}  // namespace zeitlesen

// "15/Dec/2026:08:03:12 +0100" or "2026-12-15T08:03:12.5+01:00": the text
// between a line's brackets.
Zeitpunkt ZeitAusKlammer(std::string_view text) noexcept;

// The machine's wall clock and offset at an instant (TZ honoured); none
// where the system cannot tell.
Zeitpunkt Ortszeitpunkt(std::chrono::sys_seconds augenblick) noexcept;

// The day of the last date text read, kept because lines in a row mostly
// share it: "15/Dec/2026" or "2026-12-15".
struct Letztesdatum {
    char text[11];
    std::size_t laenge = 0;  // nothing kept yet
    bool gueltig = false;
    std::chrono::local_days tag;
};

// Reads the times of a run's lines. Lines in a row mostly share their day
// and offset, and a Squid log its seconds: it keeps the last of them, so a
// line of the usual shape costs reading its clock only, and the zone is
// asked once per distinct second at most.
class Zeitleser {
public:
    // kopf: the line from its start up to its first double quote, the whole
    // line without one (GepolsterteZeile::Kopf); squid: the cut found a Squid
    // line.
    Zeitpunkt Lesen(std::string_view kopf, bool squid) noexcept {
        return squid ? SquidLesen(kopf) : KlammerLesen(kopf);
    }

private:
    // Runs for every line of a ranged or per-time run: the usual shape with
    // the day and offset of the line before is read here, in place.
    Zeitpunkt KlammerLesen(std::string_view kopf) noexcept {
        const char* const ende = kopf.data() + kopf.size();
#if defined(__SSE2__)
        const char* auf = bytesuche::ErstesVonSse2(kopf.data(), ende, '[', '[');
#else
        const char* auf = bytesuche::ErstesVonSchlicht(kopf.data(), ende, '[', '[');
#endif
        if (auf == ende) return {};
        ++auf;
        const Gemeinsam& g = gemeinsam_;
        if (ende - auf > 26 && auf[26] == ']' && std::memcmp(auf, g.datum, sizeof g.datum) == 0 &&
            std::memcmp(auf + 20, g.versatz, sizeof g.versatz) == 0) [[likely]] {
            const int sekunden = zeitlesen::UhrSekunden(auf + 12);
            if ((sekunden < 0) | !g.mitternacht) return {};
            return g.mitternacht.Spaeter(std::chrono::seconds(sekunden));
        }
        return KlammerNeuLesen(auf, std::min(static_cast<std::size_t>(ende - auf), KlammerHoechstens + 1));
    }
    // auf: just after the bracket; platz: bytes up to the quote, at most KlammerHoechstens + 1
    Zeitpunkt KlammerNeuLesen(const char* auf, std::size_t platz) noexcept;
    Zeitpunkt SquidLesen(std::string_view kopf) noexcept;

    static constexpr std::size_t KlammerHoechstens = 48;  // ISO with nanoseconds fits
    // of the usual shape "dd/Mon/yyyy:HH:MM:SS +hhmm": what surrounds the clock
    struct Gemeinsam {
        char datum[12] = {};   // "15/Dec/2026:"
        char versatz[6] = {};  // " +0100"
        bool gueltig = false;  // nothing kept yet, or no valid day or offset
        std::chrono::local_days tag;
        int versatzMinuten = 0;
        Zeitpunkt mitternacht;  // the day's first second with the offset, where gueltig
    } gemeinsam_;
    Letztesdatum datum_;
    std::int64_t squidSekunde_ = -1;
    Zeitpunkt squidZeit_;
};
