#pragma once
// The field cut done literally, one step after the other on the whole line,
// each step keeping at most FeldFenster bytes after its mark. The run's
// quick cut must give the same for every line the reader hands it.

#include <string_view>

#include "zerlegen.h"

Anfrage ZeileZerlegenWoertlich(std::string_view zeile) noexcept;
