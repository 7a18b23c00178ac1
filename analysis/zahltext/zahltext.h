#pragma once
// Text rules for numbers: how the size field and the limit are read, and how
// counts, sums, list entries and the percentage are written. All rules work on
// bytes; the group and decimal separator is the point.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// Lenient integer reading: never fails, a text that is no number reads as 0.
// Leading spaces, an optional sign, decimal digits or (without a sign) a
// hexadecimal prefix "$", "x", "X", "0x", "0X". Where reading stops early, the
// value so far is the result, without its sign. Hexadecimal results are 32-bit
// patterns taken as signed; decimal values read exactly up to the 64-bit range.
std::int64_t ZahlLesenAllgemein(std::string_view text) noexcept;  // without the fast path
inline std::int64_t ZahlLesen(std::string_view text) noexcept {
    // The usual size field is a few plain digits and a space; it is read
    // here, inline in the field cut. Up to 18 digits cannot overflow; a "0x"
    // prefix and longer numbers take the full way.
    if (!text.empty() && static_cast<unsigned char>(text[0] - '1') < 9) {
        const std::size_t bis = text.size() < 18 ? text.size() : 18;
        std::int64_t wert = text[0] - '0';
        std::size_t i = 1;
        for (; i < bis; ++i) {
            const auto ziffer = static_cast<unsigned char>(text[i] - '0');
            if (ziffer > 9) return wert;
            wert = wert * 10 + ziffer;
        }
        if (i == text.size() || static_cast<unsigned char>(text[i] - '0') > 9) return wert;
    }
    return ZahlLesenAllgemein(text);
}

std::string PunkteEntfernen(std::string_view text);

// Counts and sums stay at the 64-bit bounds instead of wrapping. (Inline: the
// cut adds every line's size with it.)
inline std::int64_t Aufsummieren(std::int64_t summe, std::int64_t wert) noexcept {
    std::int64_t ergebnis;
    if (__builtin_add_overflow(summe, wert, &ergebnis))
        return wert > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return ergebnis;
}

// Strict reading of a size as a person writes it on the command line: digits,
// their groups of three optionally separated by points ("1.000.000"), then
// optionally one unit: k, M, G, T (powers of 1000, with or without B) or KiB,
// MiB, GiB, TiB (powers of 1024). Case never matters in a unit ("1mb", "1MiB",
// "1kib"). Nothing else: no sign, no space, no decimals; nothing either where
// the size passes the 64-bit maximum.
std::optional<std::int64_t> GroesseStrengLesen(std::string_view text) noexcept;

// Inserts a point between groups of three digits, counted from the right; no
// point follows a leading space or minus sign.
std::string Tausenderpunkte(std::string_view text);

std::string GanzzahlText(std::int64_t wert);    // "-1234"
std::string GanzzahlText12(std::int64_t wert);  // right-aligned in 12 characters

// "12.35 %": two decimals, rounded on the value's decimal digits (17 places
// below 10, else 18 significant digits), so 12.345 gives 12.35.
std::string ProzentText(long double wert);

// The same, always through the full decimal expansion; the fast path above
// must agree with it (kept visible for the tests).
std::string ProzentTextGenau(long double wert);
