/*
 * Hands out large zones of memory and takes them back: on Linux straight from mmap, starting on a
 * 2 MiB boundary if the address space allows, elsewhere from malloc.
 */
#include "grossseiten.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

void* GrossseitenHolen(std::size_t groesse) {
#ifdef __linux__
    // mapped with room to align it, then trimmed to itself
    constexpr std::size_t GrosseSeite = std::size_t{2} << 20;
    void* roh = ::mmap(nullptr, groesse + GrosseSeite, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (roh == MAP_FAILED) {
        // no room to align: small pages still serve
        roh = ::mmap(nullptr, groesse, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (roh == MAP_FAILED) throw std::bad_alloc();
        return roh;
    }
    auto* anfang = static_cast<char*>(roh);
    const auto adresse = reinterpret_cast<std::uintptr_t>(anfang);
    // An address 0x100000 past a boundary gives 0x100000 to skip; the outer modulo turns a full 2
    // MiB into 0 when already aligned.
    const std::size_t vorne = (GrosseSeite - adresse % GrosseSeite) % GrosseSeite;
    if (vorne != 0) ::munmap(anfang, vorne);
    // groesse must be a multiple of the page size, since munmap rejects an unaligned start.
    if (GrosseSeite - vorne != 0) ::munmap(anfang + vorne + groesse, GrosseSeite - vorne);
    ::madvise(anfang + vorne, groesse, MADV_HUGEPAGE);
    return anfang + vorne;
#else
    void* p = std::malloc(groesse);
    if (p == nullptr) throw std::bad_alloc();
    return p;
#endif
}

// Only munmap needs the size; free does without.
void GrossseitenFreigeben(void* speicher, [[maybe_unused]] std::size_t groesse) noexcept {
#ifdef __linux__
    ::munmap(speicher, groesse);
#else
    std::free(speicher);
#endif
}
