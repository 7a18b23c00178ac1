#include "zahltext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

int HexZiffer(unsigned char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::int64_t ZahlLesenAllgemein(std::string_view text) noexcept {
    const char* p = text.data();
    const char* const ende = p + text.size();

    while (p != ende && *p == ' ') ++p;

    bool negativ = false;
    bool vorzeichen = false;
    if (p != ende && (*p == '-' || *p == '+')) {
        negativ = *p == '-';
        vorzeichen = true;
        ++p;
    }

    if (!vorzeichen && p != ende) {
        std::size_t praefix = 0;
        if (*p == '$' || *p == 'x' || *p == 'X')
            praefix = 1;
        else if (*p == '0' && ende - p >= 2 && (p[1] == 'x' || p[1] == 'X'))
            praefix = 2;
        if (praefix != 0) {
            p += praefix;
            std::uint32_t wert = 0;
            for (; p != ende; ++p) {
                int ziffer = HexZiffer(static_cast<unsigned char>(*p));
                if (ziffer < 0 || wert > 0x0FFFFFFFu) break;
                wert = (wert << 4) | static_cast<std::uint32_t>(ziffer);
            }
            // the 32-bit pattern taken as signed, complete or not: $FFFFFFFF is -1
            return static_cast<std::int32_t>(wert);
        }
    }

    constexpr std::int64_t grenze = std::numeric_limits<std::int64_t>::max();
    std::int64_t wert = 0;
    bool ziffernGesehen = false;
    for (; p != ende; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < '0' || c > '9') break;
        int ziffer = c - '0';
        // the next digit would pass the 64-bit maximum
        if (wert >= grenze / 10 && (wert > grenze / 10 || ziffer > grenze % 10)) break;
        wert = wert * 10 + ziffer;
        ziffernGesehen = true;
    }
    bool ganzGelesen = p == ende && !(vorzeichen && !ziffernGesehen);
    return ganzGelesen && negativ ? -wert : wert;
}

std::string PunkteEntfernen(std::string_view text) {
    std::string ergebnis;
    ergebnis.reserve(text.size());
    for (char c : text)
        if (c != '.') ergebnis.push_back(c);
    return ergebnis;
}

std::optional<std::int64_t> GroesseStrengLesen(std::string_view text) noexcept {
    constexpr std::uint64_t Hoechstens = std::numeric_limits<std::int64_t>::max();
    std::uint64_t wert = 0;
    std::size_t i = 0, gruppe = 0;  // digits since the last point
    bool gruppiert = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            const auto ziffer = static_cast<std::uint64_t>(c - '0');
            if (wert > (Hoechstens - ziffer) / 10) return std::nullopt;
            wert = wert * 10 + ziffer;
            ++gruppe;
        } else if (c == '.') {
            // the first group holds one to three digits, every later one three
            if (gruppe == 0 || gruppe > 3 || (gruppiert && gruppe != 3)) return std::nullopt;
            gruppiert = true;
            gruppe = 0;
        } else {
            break;
        }
    }
    if (gruppe == 0 || (gruppiert && gruppe != 3)) return std::nullopt;

    const std::string_view rest = text.substr(i);
    char klein[3];
    if (rest.size() > sizeof klein) return std::nullopt;
    for (std::size_t j = 0; j < rest.size(); ++j)
        klein[j] = rest[j] >= 'A' && rest[j] <= 'Z' ? static_cast<char>(rest[j] - 'A' + 'a') : rest[j];
    const std::string_view einheit(klein, rest.size());
    struct Einheit {
        std::string_view name;
        std::uint64_t faktor;
    };
    constexpr std::uint64_t K = 1000, Ki = 1024;
    constexpr Einheit einheiten[] = {
        {"", 1},           {"k", K},          {"kb", K},         {"m", K * K},       {"mb", K * K},
        {"g", K * K * K},  {"gb", K * K * K}, {"t", K * K * K * K}, {"tb", K * K * K * K},
        {"kib", Ki},       {"mib", Ki * Ki},  {"gib", Ki * Ki * Ki}, {"tib", Ki * Ki * Ki * Ki},
    };
    for (const Einheit& e : einheiten) {
        if (e.name != einheit) continue;
        if (wert > Hoechstens / e.faktor) return std::nullopt;
        return static_cast<std::int64_t>(wert * e.faktor);
    }
    return std::nullopt;
}

std::string Tausenderpunkte(std::string_view text) {
    // Positions are 1-based and counted before any insertion, as the rule
    // states it; a point goes before position i when the byte at i - 1 is a
    // digit or above.
    const std::ptrdiff_t laenge = static_cast<std::ptrdiff_t>(text.size());
    std::string ergebnis;
    ergebnis.reserve(text.size() + text.size() / 3);
    std::ptrdiff_t kopiertBis = 0;  // 0-based, exclusive
    // the insertion points, collected left to right
    std::ptrdiff_t erstes = laenge - 2;
    while (erstes - 3 > 1) erstes -= 3;
    for (std::ptrdiff_t i = erstes; i > 1 && i <= laenge - 2; i += 3) {
        if (static_cast<unsigned char>(text[static_cast<std::size_t>(i - 2)]) >= '0') {
            ergebnis.append(text.substr(static_cast<std::size_t>(kopiertBis),
                                        static_cast<std::size_t>(i - 1 - kopiertBis)));
            ergebnis.push_back('.');
            kopiertBis = i - 1;
        }
    }
    ergebnis.append(text.substr(static_cast<std::size_t>(kopiertBis)));
    return ergebnis;
}

std::string GanzzahlText(std::int64_t wert) {
    char puffer[24];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    (void)fehler;
    return std::string(puffer, ende);
}

std::string GanzzahlText12(std::int64_t wert) {
    std::string text = GanzzahlText(wert);
    if (text.size() < 12) text.insert(0, 12 - text.size(), ' ');
    return text;
}

namespace {

// Writes the magnitude's kept digits: ganz (integer part) and two decimals,
// with "-" where the value is negative and not rounded to zero.
std::string ProzentAusHundertsteln(bool negativ, std::string ziffern) {
    // ziffern: the value times 100 as decimal digits, at least three of them
    if (ziffern.size() < 3) ziffern.insert(0, 3 - ziffern.size(), '0');
    bool null = ziffern.find_first_not_of('0') == std::string::npos;
    std::string text;
    if (negativ && !null) text.push_back('-');
    text.append(ziffern, 0, ziffern.size() - 2);
    text.push_back('.');
    text.append(ziffern, ziffern.size() - 2, 2);
    text += " %";
    return text;
}

}  // namespace

std::string ProzentTextGenau(long double wert) {
    if (std::isnan(wert)) return "0.00 %";
    bool negativ = std::signbit(wert);
    long double betrag = std::fabs(wert);
    if (std::isinf(betrag)) betrag = std::numeric_limits<long double>::max();

    // The decimal expansion: digits and the position of the decimal point.
    // The C library's formatting writes the locale's decimal separator (a
    // comma under a German one), and so does to_chars for long double where
    // the C++ library hands it on to the C library (MinGW). Whatever stands
    // between the digits is taken as the point.
    constexpr std::string_view dezimal = "0123456789";
    std::string ziffern;
    std::ptrdiff_t punkt;  // digits before the decimal point
    char puffer[128];
    if (betrag < 10) {
        const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, betrag, std::chars_format::fixed, 17);
        (void)fehler;
        std::string_view t(puffer, static_cast<std::size_t>(ende - puffer));
        const std::size_t p = std::min(t.find_first_not_of(dezimal), t.size());
        ziffern.assign(t.substr(0, p));
        ziffern.append(t.substr(std::min(t.find_first_of(dezimal, p), t.size())));
        punkt = static_cast<std::ptrdiff_t>(p);
    } else {
        // 18 significant digits
        const auto [ende, fehler] =
            std::to_chars(puffer, puffer + sizeof puffer, betrag, std::chars_format::scientific, 17);
        (void)fehler;
        std::string_view t(puffer, static_cast<std::size_t>(ende - puffer));
        const std::size_t e = t.find('e');
        const std::size_t nachkomma = std::min(t.find_first_of(dezimal, 1), e);
        ziffern.push_back(t[0]);
        ziffern.append(t.substr(nachkomma, e - nachkomma));
        int exponent = 0;
        std::from_chars(t.data() + e + (t[e + 1] == '+' ? 2 : 1), t.data() + t.size(), exponent);
        punkt = exponent + 1;
        if (punkt > static_cast<std::ptrdiff_t>(ziffern.size()))
            ziffern.append(static_cast<std::size_t>(punkt) - ziffern.size(), '0');
    }

    // cut after the second decimal, rounding half up on the first dropped digit
    std::size_t behalten = static_cast<std::size_t>(punkt + 2);
    if (ziffern.size() < behalten) ziffern.append(behalten - ziffern.size(), '0');
    bool aufrunden = ziffern.size() > behalten && ziffern[behalten] >= '5';
    ziffern.resize(behalten);
    if (aufrunden) {
        std::size_t i = ziffern.size();
        while (i > 0 && ziffern[i - 1] == '9') ziffern[--i] = '0';
        if (i == 0)
            ziffern.insert(0, 1, '1');
        else
            ++ziffern[i - 1];
    }
    std::size_t fuehrend = ziffern.find_first_not_of('0');
    ziffern.erase(0, std::min(fuehrend, ziffern.size() - 3));
    return ProzentAusHundertsteln(negativ, std::move(ziffern));
}

std::string ProzentText(long double wert) {
    // Away from a rounding boundary the hundredths follow from one multiply;
    // the decimal expansion is needed only near .xx5 and for huge values.
    long double betrag = std::fabs(wert);
    if (!(betrag < 1e12L)) return ProzentTextGenau(wert);
    long double hundertstel = betrag * 100;
    long double ganz = std::floor(hundertstel);
    long double rest = hundertstel - ganz;
    if (std::fabs(rest - 0.5L) < 1e-6L) return ProzentTextGenau(wert);
    auto gerundet = static_cast<std::uint64_t>(ganz) + (rest > 0.5L ? 1 : 0);
    char puffer[24];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, gerundet);
    (void)fehler;
    return ProzentAusHundertsteln(std::signbit(wert), std::string(puffer, ende));
}
