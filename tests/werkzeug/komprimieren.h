#pragma once
// Compressed test data, made at test time with the same libraries the
// reader uses (tests and the fuzz target).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "entpacken.h"

// text compressed as the usual tools would (with their checksums), or
// nullopt where this build cannot write the format; schnell takes each
// library's quickest setting, which also needs the least memory
std::optional<std::string> Komprimiert(Kompression art, std::string_view text, bool schnell = false);

// text as `zstd --long=31` writes it to a pipe: a frame that asks for a
// window of 2 GiB and does not tell its content's size; nullopt without zstd
std::optional<std::string> ZstdMitGrosstemFenster(std::string_view text);

// A log of the proxy's shape with every kind of line break, the same each time.
std::string Beispiellog(std::size_t zeilen);
