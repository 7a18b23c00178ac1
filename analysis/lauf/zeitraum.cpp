/*
 * Reads a date, an optional time and an optional offset at fixed positions, and gives the first
 * and last second they cover. Each part read moves rest on, and what is left must be a whole
 * offset or nothing, so stray trailing characters make the text invalid.
 */
#include "zeitraum.h"

namespace {

using namespace std::chrono;

bool Ziffern(std::string_view text, std::size_t ab, std::size_t n, int& wert) noexcept {
    if (text.size() < ab + n) return false;
    wert = 0;
    for (std::size_t i = ab; i < ab + n; ++i) {
        // A character below '0' wraps to a huge unsigned value, so the one comparison refuses both
        // sides.
        const unsigned ziffer = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (ziffer > 9) return false;
        wert = wert * 10 + static_cast<int>(ziffer);
    }
    return true;
}

// "", "Z" or "+hh:mm" up to 14 hours
bool VersatzLesen(std::string_view text, std::optional<seconds>& versatz) noexcept {
    // versatz stays unset, which makes the text a wall clock.
    if (text.empty()) return true;
    if (text == "Z") {
        versatz = seconds(0);
        return true;
    }
    int h, m;
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':' || !Ziffern(text, 1, 2, h) ||
        !Ziffern(text, 4, 2, m) || m > 59 || h * 60 + m > 14 * 60)
        return false;
    // The sign covers hours and minutes together: "-00:30" gives -30 minutes.
    versatz = minutes(text[0] == '-' ? -(h * 60 + m) : h * 60 + m);
    return true;
}

Zeitangabe Tag(local_days tag) {
    return {{tag.time_since_epoch()}, {(tag + days(1) - seconds(1)).time_since_epoch()}};
}

}  // namespace

std::optional<Zeitangabe> ZeitangabeLesen(std::string_view text, sys_seconds jetzt) {
    if (text == "heute" || text == "gestern") {
        const Zeitpunkt ort = Ortszeitpunkt(jetzt);
        if (!ort) return std::nullopt;
        return Tag(floor<days>(ort.Wanduhr()) - days(text == "gestern" ? 1 : 0));
    }

    int j, mo, t;
    if (text.size() < 10 || !Ziffern(text, 0, 4, j) || text[4] != '-' || !Ziffern(text, 5, 2, mo) || text[7] != '-' ||
        !Ziffern(text, 8, 2, t))
        return std::nullopt;
    const year_month_day datum{year(j), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(t))};
    // So far the parts are only known to be digits; this refuses 2026-02-30.
    if (!datum.ok()) return std::nullopt;
    std::size_t rest = 10;
    seconds anfang{0}, laenge = days(1);
    if (text.size() > rest && (text[rest] == 'T' || text[rest] == ' ')) {
        int h, mi, s = 0;
        // Ziffern checks its own bounds, but the size test has to come before text[rest + 3] is
        // read.
        if (!Ziffern(text, rest + 1, 2, h) || text.size() < rest + 6 || text[rest + 3] != ':' ||
            !Ziffern(text, rest + 4, 2, mi) || h > 23 || mi > 59)
            return std::nullopt;
        rest += 6;
        laenge = minutes(1);
        if (text.size() > rest && text[rest] == ':') {
            if (!Ziffern(text, rest + 1, 2, s) || s > 59) return std::nullopt;
            rest += 3;
            laenge = seconds(1);
        }
        anfang = hours(h) + minutes(mi) + seconds(s);
    }
    std::optional<seconds> versatz;
    if (!VersatzLesen(text.substr(rest), versatz)) return std::nullopt;

    anfang += local_days(datum).time_since_epoch();
    const seconds verschiebung = versatz.value_or(seconds(0));
    const bool augenblick = versatz.has_value();
    // Both ends are included, hence the second less. "2026-12-14T08:00+01:00" gives 07:00:00 to
    // 07:00:59 UTC, as a positive offset runs ahead of it.
    return Zeitangabe{{anfang - verschiebung, augenblick}, {anfang + laenge - seconds(1) - verschiebung, augenblick}};
}
