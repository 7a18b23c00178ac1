#pragma once
// Memory that is read all over, in sorted order or through a hash: on large
// pages where the system has them, so that the address translation for those
// reads stays cached. It takes no more address space than it holds, so under
// a limit on that space a list or table can fill all of it.

#include <cstddef>

// Throws std::bad_alloc. Freed with the same size.
void* GrossseitenHolen(std::size_t groesse);
void GrossseitenFreigeben(void* speicher, std::size_t groesse) noexcept;
