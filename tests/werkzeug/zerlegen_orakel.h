#pragma once
// The field cut written out step by step, as plainly as the rules read, with
// no regard for speed or memory: the yardstick for the reader's own cut in
// the tests and the fuzz target.

#include <string_view>

#include "zerlegen.h"

// Adresse and Client point into zeile.
Anfrage ZeileZerlegenWoertlich(std::string_view zeile);
