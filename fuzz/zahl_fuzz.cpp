// ZahlLesen against a plain model of its rules, written the long way: one
// byte at a time, with 128-bit arithmetic for the decimal bound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "zahltext.h"

namespace {

int Hexwert(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::int64_t Modell(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i == t.size()) return 0;

    char vorzeichen = 0;
    if (t[i] == '-' || t[i] == '+') vorzeichen = t[i++];

    if (vorzeichen == 0) {
        std::size_t praefix = 0;
        if (t[i] == '$' || t[i] == 'x' || t[i] == 'X') praefix = 1;
        if (t[i] == '0' && i + 1 < t.size() && (t[i + 1] == 'x' || t[i + 1] == 'X')) praefix = 2;
        if (praefix != 0) {
            std::uint64_t wert = 0;
            for (i += praefix; i < t.size(); ++i) {
                int z = Hexwert(static_cast<unsigned char>(t[i]));
                if (z < 0 || wert > 268435455) break;
                wert = wert * 16 + static_cast<unsigned>(z);
            }
            // the 32-bit pattern, read as a signed number
            return wert >= 0x80000000u ? static_cast<std::int64_t>(wert) - 0x100000000 : static_cast<std::int64_t>(wert);
        }
    }

    __int128 wert = 0;
    std::size_t ziffern = 0;
    for (; i < t.size(); ++i, ++ziffern) {
        if (t[i] < '0' || t[i] > '9') break;
        __int128 neu = wert * 10 + (t[i] - '0');
        if (neu > INT64_MAX) break;
        wert = neu;
    }
    bool ganz = i == t.size() && !(vorzeichen != 0 && ziffern == 0);
    auto w = static_cast<std::int64_t>(wert);
    return ganz && vorzeichen == '-' ? -w : w;
}

[[noreturn]] void Abweichung(std::string_view text, std::int64_t ist, std::int64_t soll) {
    std::string sichtbar;
    for (char z : text) {
        auto c = static_cast<unsigned char>(z);
        char b[8];
        if (c >= 32 && c < 127) sichtbar.push_back(static_cast<char>(c));
        else { std::snprintf(b, sizeof b, "\\x%02x", c); sichtbar += b; }
    }
    std::fprintf(stderr, "ZahlLesen(\"%s\") = %lld, erwartet %lld\n", sichtbar.c_str(),
                 static_cast<long long>(ist), static_cast<long long>(soll));
    std::abort();
}

void Pruefen(std::string_view text) {
    std::int64_t ist = ZahlLesen(text);
    std::int64_t soll = Modell(text);
    if (ist != soll) Abweichung(text, ist, soll);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    // exactly the input bytes on the heap, so a read past the text is caught
    Pruefen(std::string_view(reinterpret_cast<const char*>(daten), groesse));

    // every 64-bit value written plainly reads back as itself (the minimum's
    // digits pass the maximum, so it stops one digit early, unsigned)
    if (groesse >= 8) {
        std::int64_t wert;
        std::memcpy(&wert, daten, sizeof wert);
        std::string text = std::to_string(wert);
        std::int64_t ist = ZahlLesen(text);
        std::int64_t soll = wert == INT64_MIN ? 922337203685477580 : wert;
        if (ist != soll) Abweichung(text, ist, soll);
    }
    return 0;
}
