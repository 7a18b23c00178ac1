/*
 * Turns the time texts of log lines into Zeitpunkt values: bracketed dates, dd/Mon/yyyy or ISO,
 * and Squid's epoch seconds. Lengths and separators are tested before digits are read at fixed
 * offsets, and what breaks the form comes back as a default Zeitpunkt. A bracketed text brings its
 * own offset, while epoch seconds take theirs from the machine's local zone. Zeitleser remembers
 * the last date and second, failures included, so that a line repeating one can skip that work.
 */
#include "zeit.h"

#include "bytesuche.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ctime>

namespace {

using namespace std::chrono;

constexpr int Falsch = -1;

// n digits from p as a number; Falsch where one is no digit
int Ziffern(const char* p, int n) noexcept {
    int wert = 0;
    for (int i = 0; i < n; ++i) {
        // Below '0' the unsigned difference wraps to a huge value, so the one test against 9
        // refuses bytes on both sides: '/' is 47 - 48.
        const unsigned ziffer = static_cast<unsigned char>(p[i]) - unsigned{'0'};
        if (ziffer > 9) return Falsch;
        wert = wert * 10 + static_cast<int>(ziffer);
    }
    return wert;
}

int MonatAusNamen(const char* p) noexcept {
    static constexpr char Namen[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // Case counts, and three bytes must be readable at p. "Mar" matches at offset 6, so i is 2 and
    // the month 3.
    for (int i = 0; i < 12; ++i)
        if (std::memcmp(p, Namen + 3 * i, 3) == 0) return i + 1;
    return Falsch;
}

// "+0100", or "+01:00" with the colon: the offset in minutes, east positive;
// at most 14 hours either way.
bool VersatzLesen(std::string_view text, bool mitDoppelpunkt, int& minuten) noexcept {
    if (text.size() != (mitDoppelpunkt ? 6u : 5u) || (text[0] != '+' && text[0] != '-')) return false;
    if (mitDoppelpunkt && text[3] != ':') return false;
    const int h = Ziffern(text.data() + 1, 2);
    const int m = Ziffern(text.data() + (mitDoppelpunkt ? 4 : 3), 2);
    // Falsch needs its own test, since -1 would pass both upper limits. "+1400" gives 840 minutes
    // and passes, "+1401" gives 841 and fails; minuten then stays as it was.
    if (h == Falsch || m == Falsch || m > 59 || h * 60 + m > 14 * 60) return false;
    minuten = text[0] == '-' ? -(h * 60 + m) : h * 60 + m;
    return true;
}

// The calendar tells whether the date exists.
bool TagBilden(int j, int mo, int t, local_days& tag) noexcept {
    // year(-1) is a valid year to the calendar, so ok() alone would let an unreadable year
    // through.
    if (j == Falsch || mo == Falsch || t == Falsch) return false;
    const year_month_day datum{year(j), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(t))};
    if (!datum.ok()) return false;
    tag = local_days(datum);
    return true;
}

// The day of a date text: dd/Mon/yyyy, or yyyy-mm-dd by its length.
bool TagLesen(std::string_view text, Letztesdatum* letztes, local_days& tag) noexcept {
    // A date refused before is refused again from memory. The lengths must agree first, as memcmp
    // compares text.size() bytes.
    if (letztes != nullptr && letztes->laenge == text.size() && std::memcmp(letztes->text, text.data(), text.size()) == 0) {
        tag = letztes->tag;
        return letztes->gueltig;
    }
    const char* d = text.data();
    // Callers pass 11 or 10 bytes; any length but 11 is read as yyyy-mm-dd.
    const bool gueltig = text.size() == 11
                             ? d[2] == '/' && d[6] == '/' && TagBilden(Ziffern(d + 7, 4), MonatAusNamen(d + 3), Ziffern(d, 2), tag)
                             : d[4] == '-' && d[7] == '-' && TagBilden(Ziffern(d, 4), Ziffern(d + 5, 2), Ziffern(d + 8, 2), tag);
    if (letztes != nullptr) {
        std::memcpy(letztes->text, text.data(), text.size());
        letztes->laenge = text.size();
        letztes->gueltig = gueltig;
        letztes->tag = tag;
    }
    return gueltig;
}

// uhr: "HH:MM:SS"
inline Zeitpunkt Bilden(local_days tag, const char* uhr, int versatzMinuten) noexcept {
    const int sekunden = zeitlesen::UhrSekunden(uhr);
    if (sekunden < 0) return {};
    return Zeitpunkt(tag + seconds(sekunden), minutes(versatzMinuten));
}

// dd/Mon/yyyy:HH:MM:SS +hhmm
Zeitpunkt Gemeinsam(std::string_view t, Letztesdatum* letztes) noexcept {
    // 11 bytes of date, a colon, 8 of clock, a space and 5 of offset make 26.
    if (t.size() != 26 || t[11] != ':' || t[20] != ' ') return {};
    int versatz;
    local_days tag;
    if (!VersatzLesen(t.substr(21), false, versatz) || !TagLesen(t.substr(0, 11), letztes, tag)) return {};
    return Bilden(tag, &t[12], versatz);
}

// yyyy-mm-ddTHH:MM:SS[.fraction](Z|+hh:mm)
Zeitpunkt Iso(std::string_view t, Letztesdatum* letztes) noexcept {
    // 19 bytes of date and clock plus at least one of zone, so rest[0] below exists.
    if (t.size() < 20 || t[10] != 'T') return {};
    std::string_view rest = t.substr(19);
    // The fraction is checked, then dropped: 10:00:00.999Z gives the same as 10:00:00Z. With
    // nothing after it, rest is empty and the zone check fails.
    if (rest[0] == '.') {
        std::size_t n = 1;
        while (n < rest.size() && Ziffern(&rest[n], 1) != Falsch) ++n;
        if (n == 1) return {};
        rest.remove_prefix(n);
    }
    int versatz = 0;
    local_days tag;
    if ((rest != "Z" && !VersatzLesen(rest, true, versatz)) || !TagLesen(t.substr(0, 10), letztes, tag)) return {};
    return Bilden(tag, &t[11], versatz);
}

Zeitpunkt Klammer(std::string_view text, Letztesdatum* letztes) noexcept {
    if (text.size() >= 3 && text[2] == '/') return Gemeinsam(text, letztes);
    return Iso(text, letztes);
}

// 9999-12-31 23:59:59 in the zone farthest east: no later instant has a
// four-digit year everywhere.
constexpr std::int64_t SpaetesteSekunde =
    (sys_days(year(9999) / 12 / 31) + hours(23) + minutes(59) + seconds(59) - Zeitpunkt::Versatzgrenze)
        .time_since_epoch()
        .count();

}  // namespace

Zeitpunkt ZeitAusKlammer(std::string_view text) noexcept { return Klammer(text, nullptr); }

Zeitpunkt Ortszeitpunkt(sys_seconds augenblick) noexcept {
    std::tm tm{};
#ifdef _WIN32
    const __time64_t t = augenblick.time_since_epoch().count();
    if (_localtime64_s(&tm, &t) != 0) return {};
#else
    const std::time_t t = static_cast<std::time_t>(augenblick.time_since_epoch().count());
    if (localtime_r(&t, &tm) == nullptr) return {};
#endif
    const year_month_day datum{year(tm.tm_year + 1900), month(static_cast<unsigned>(tm.tm_mon + 1)),
                               day(static_cast<unsigned>(tm.tm_mday))};
    const local_seconds wanduhr = local_days(datum) + hours(tm.tm_hour) + minutes(tm.tm_min) + seconds(tm.tm_sec);
    // The offset is found by subtraction: 12:00:00 UTC shown as 14:00:00 on the local clock gives
    // 7200 seconds.
    const seconds versatz = wanduhr.time_since_epoch() - augenblick.time_since_epoch();
    if (!datum.ok() || abs(versatz) > Zeitpunkt::Versatzgrenze) return {};
    return Zeitpunkt(wanduhr, versatz);
}

Zeitpunkt Zeitleser::KlammerNeuLesen(const char* auf, std::size_t platz) noexcept {
    Gemeinsam& g = gemeinsam_;
    const auto* zu = static_cast<const char*>(std::memchr(auf, ']', platz));
    if (zu == nullptr) return {};
    const std::string_view text(auf, static_cast<std::size_t>(zu - auf));
    if (text.size() == 26 && text[2] == '/') {
        std::memcpy(g.datum, auf, sizeof g.datum);
        std::memcpy(g.versatz, auf + 20, sizeof g.versatz);
        // TagLesen gets no Letztesdatum here, because g keeps the day itself, next to its offset.
        g.gueltig = text[11] == ':' && text[20] == ' ' && VersatzLesen(text.substr(21), false, g.versatzMinuten) &&
                    TagLesen(text.substr(0, 11), nullptr, g.tag);
        g.mitternacht = g.gueltig ? Zeitpunkt(g.tag, minutes(g.versatzMinuten)) : Zeitpunkt();
        // A bad clock fails just this line; g stays valid for its date and offset.
        return g.gueltig ? Bilden(g.tag, auf + 12, g.versatzMinuten) : Zeitpunkt();
    }
    return Klammer(text, &datum_);
}

Zeitpunkt Zeitleser::SquidLesen(std::string_view kopf) noexcept {
    // the cut saw "digits.digits" after the leading spaces
    std::size_t p = 0;
    while (p < kopf.size() && kopf[p] == ' ') ++p;
    std::int64_t sekunde = 0;
    int stellen = 0;
    for (; p < kopf.size() && kopf[p] != '.'; ++p, ++stellen) {
        // Twelve digits keep the sum below 10^12, far from overflow; a 13th gives up.
        if (stellen == 12) return {};
        sekunde = sekunde * 10 + (kopf[p] - '0');
    }
    // a streamed line brings no start to read from
    if (stellen == 0 || sekunde > SpaetesteSekunde) return {};
    // The local-time conversion runs only when the second changes; an empty result is kept too.
    if (sekunde != squidSekunde_) {
        squidZeit_ = Ortszeitpunkt(sys_seconds(seconds(sekunde)));
        squidSekunde_ = sekunde;
    }
    return squidZeit_;
}
