#pragma once
// ASCII letters in lower case, other bytes unchanged: how the windows compare
// typed text and address schemes in either case.

inline constexpr char Klein(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline constexpr char Gross(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
