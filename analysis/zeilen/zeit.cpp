#include "zeit.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

using namespace std::chrono;

constexpr int Falsch = -1;

// n digits from p as a number; Falsch where one is no digit
int Ziffern(const char* p, int n) noexcept {
    int wert = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned ziffer = static_cast<unsigned char>(p[i]) - unsigned{'0'};
        if (ziffer > 9) return Falsch;
        wert = wert * 10 + static_cast<int>(ziffer);
    }
    return wert;
}

int MonatAusNamen(const char* p) noexcept {
    static constexpr char Namen[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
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
    if (h == Falsch || m == Falsch || m > 59 || h * 60 + m > 14 * 60) return false;
    minuten = text[0] == '-' ? -(h * 60 + m) : h * 60 + m;
    return true;
}

// The calendar tells whether the date exists.
Zeitpunkt Bilden(int j, int mo, int t, int h, int mi, int s, int versatzMinuten) noexcept {
    if (j == Falsch || mo == Falsch || t == Falsch || h == Falsch || mi == Falsch || s == Falsch) return {};
    const year_month_day datum{year(j), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(t))};
    if (!datum.ok() || h > 23 || mi > 59 || s > 59) return {};
    return Zeitpunkt(local_days(datum) + hours(h) + minutes(mi) + seconds(s), minutes(versatzMinuten));
}

// dd/Mon/yyyy:HH:MM:SS +hhmm
Zeitpunkt Gemeinsam(std::string_view t) noexcept {
    if (t.size() != 26 || t[2] != '/' || t[6] != '/' || t[11] != ':' || t[14] != ':' || t[17] != ':' || t[20] != ' ')
        return {};
    int versatz;
    if (!VersatzLesen(t.substr(21), false, versatz)) return {};
    return Bilden(Ziffern(&t[7], 4), MonatAusNamen(&t[3]), Ziffern(&t[0], 2), Ziffern(&t[12], 2), Ziffern(&t[15], 2),
                  Ziffern(&t[18], 2), versatz);
}

// yyyy-mm-ddTHH:MM:SS[.fraction](Z|+hh:mm)
Zeitpunkt Iso(std::string_view t) noexcept {
    if (t.size() < 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return {};
    std::string_view rest = t.substr(19);
    if (rest[0] == '.') {
        std::size_t n = 1;
        while (n < rest.size() && Ziffern(&rest[n], 1) != Falsch) ++n;
        if (n == 1) return {};
        rest.remove_prefix(n);
    }
    int versatz = 0;
    if (rest != "Z" && !VersatzLesen(rest, true, versatz)) return {};
    return Bilden(Ziffern(&t[0], 4), Ziffern(&t[5], 2), Ziffern(&t[8], 2), Ziffern(&t[11], 2), Ziffern(&t[14], 2),
                  Ziffern(&t[17], 2), versatz);
}

// 9999-12-31 23:59:59 in the zone farthest east: no later instant has a
// four-digit year everywhere.
constexpr std::int64_t SpaetesteSekunde =
    (sys_days(year(9999) / 12 / 31) + hours(23) + minutes(59) + seconds(59) - Zeitpunkt::Versatzgrenze)
        .time_since_epoch()
        .count();

}  // namespace

Zeitpunkt ZeitAusKlammer(std::string_view text) noexcept {
    if (text.size() >= 3 && Ziffern(text.data(), 2) != Falsch && text[2] == '/') return Gemeinsam(text);
    return Iso(text);
}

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
    const seconds versatz = wanduhr.time_since_epoch() - augenblick.time_since_epoch();
    if (!datum.ok() || abs(versatz) > Zeitpunkt::Versatzgrenze) return {};
    return Zeitpunkt(wanduhr, versatz);
}

Zeitpunkt Zeitleser::KlammerLesen(std::string_view kopf) noexcept {
    const auto* auf = static_cast<const char*>(std::memchr(kopf.data(), '[', kopf.size()));
    if (auf == nullptr) return {};
    ++auf;
    const std::size_t platz = std::min(static_cast<std::size_t>(kopf.data() + kopf.size() - auf), KlammerHoechstens + 1);
    const auto* zu = static_cast<const char*>(std::memchr(auf, ']', platz));
    if (zu == nullptr) return {};
    const std::size_t laenge = static_cast<std::size_t>(zu - auf);
    if (laenge == klammerLaenge_ && std::memcmp(auf, klammer_, laenge) == 0) return klammerZeit_;
    klammerZeit_ = ZeitAusKlammer({auf, laenge});
    std::memcpy(klammer_, auf, laenge);
    klammerLaenge_ = laenge;
    return klammerZeit_;
}

Zeitpunkt Zeitleser::SquidLesen(std::string_view kopf) noexcept {
    // the cut saw "digits.digits" after the leading spaces
    std::size_t p = 0;
    while (p < kopf.size() && kopf[p] == ' ') ++p;
    std::int64_t sekunde = 0;
    int stellen = 0;
    for (; p < kopf.size() && kopf[p] != '.'; ++p, ++stellen) {
        if (stellen == 12) return {};
        sekunde = sekunde * 10 + (kopf[p] - '0');
    }
    // a streamed line brings no start to read from
    if (stellen == 0 || sekunde > SpaetesteSekunde) return {};
    if (sekunde != squidSekunde_) {
        squidZeit_ = Ortszeitpunkt(sys_seconds(seconds(sekunde)));
        squidSekunde_ = sekunde;
    }
    return squidZeit_;
}
