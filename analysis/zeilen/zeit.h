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

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
    Zeitpunkt KlammerLesen(std::string_view kopf) noexcept;
    Zeitpunkt SquidLesen(std::string_view kopf) noexcept;

    static constexpr std::size_t KlammerHoechstens = 48;  // ISO with nanoseconds fits
    // of the usual shape "dd/Mon/yyyy:HH:MM:SS +hhmm": what surrounds the clock
    struct Gemeinsam {
        char datum[12] = {};   // "15/Dec/2026:"
        char versatz[6] = {};  // " +0100"
        bool gueltig = false;  // nothing kept yet, or no valid day or offset
        std::chrono::local_days tag;
        int versatzMinuten = 0;
    } gemeinsam_;
    Letztesdatum datum_;
    std::int64_t squidSekunde_ = -1;
    Zeitpunkt squidZeit_;
};
