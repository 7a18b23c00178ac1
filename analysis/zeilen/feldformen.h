#pragma once
// What both ways of the field cut share (zerlegen.cpp for a whole line,
// feldschnitt.cpp for a line in pieces): a byte search and the forms of a
// Squid line's checked fields.

#include <cstddef>
#include <cstring>

inline const char* Finde(const char* p, const char* ende, char c) noexcept {
    const void* treffer = p == ende ? nullptr : std::memchr(p, c, static_cast<std::size_t>(ende - p));
    return treffer != nullptr ? static_cast<const char*>(treffer) : ende;
}

inline bool IstZiffer(char c) noexcept { return static_cast<unsigned char>(c - '0') < 10; }
inline bool IstBuchstabe(char c) noexcept {
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || c == '_';
}
inline const char* ZiffernEnde(const char* p, const char* ende) noexcept {
    while (p != ende && IstZiffer(*p)) ++p;
    return p;
}
inline const char* BuchstabenEnde(const char* p, const char* ende) noexcept {
    while (p != ende && IstBuchstabe(*p)) ++p;
    return p;
}

// The forms of a Squid line's checked fields, the one place they are written
// down: time "digits.digits", elapsed "digits" after an optional minus,
// result "letters/digits", size "digits". Checked byte by byte, so a field
// may come in parts: z tells how far the bytes so far match the form (0:
// none yet) and carries over to the field's next bytes; false once they
// break it. Runs of digits and letters are taken whole.
template <int feld>
inline bool FormWeiter(int& z, const char* p, const char* ende) noexcept {
    const char* bis;
    if constexpr (feld == 1) {  // 1 digits, 2 the point, 3 digits after it
        while (p != ende) {
            if ((bis = ZiffernEnde(p, ende)) != p) {
                if (z == 0 || z == 2) ++z;
                p = bis;
            } else if (*p == '.' && z == 1) {
                z = 2;
                ++p;
            } else {
                return false;
            }
        }
    } else if constexpr (feld == 2) {  // 1 the minus, 2 digits
        if (p != ende && *p == '-' && z == 0) {
            z = 1;
            ++p;
        }
        if ((bis = ZiffernEnde(p, ende)) != p) z = 2;
        return bis == ende;
    } else if constexpr (feld == 4) {  // 1 letters, 2 the slash, 3 digits
        while (p != ende) {
            if (z <= 1 && (bis = BuchstabenEnde(p, ende)) != p) {
                z = 1;
                p = bis;
            } else if (*p == '/' && z == 1) {
                z = 2;
                ++p;
            } else if (z >= 2 && (bis = ZiffernEnde(p, ende)) != p) {
                z = 3;
                p = bis;
            } else {
                return false;
            }
        }
    } else if constexpr (feld == 5) {  // 1 digits
        if (p != ende) z = 1;
        return ZiffernEnde(p, ende) == ende;
    }
    return true;
}

// Whether a field that reached z is whole; a field without a form always is.
constexpr bool FormGanz(int feld, int z) noexcept {
    switch (feld) {
        case 1: return z == 3;
        case 2: return z == 2;
        case 4: return z == 3;
        case 5: return z == 1;
        default: return true;
    }
}
