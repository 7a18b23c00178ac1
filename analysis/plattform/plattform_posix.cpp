#include "plattform.h"

#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // mremap
#endif
#include <sys/mman.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <unistd.h>

std::uint64_t GrobeZeit() noexcept {
#ifdef CLOCK_MONOTONIC_COARSE
    constexpr clockid_t uhr = CLOCK_MONOTONIC_COARSE;
#else
    constexpr clockid_t uhr = CLOCK_MONOTONIC;
#endif
    timespec t{};
    clock_gettime(uhr, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

void* GrossseitenHolen(std::size_t groesse) {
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
    // Bytes up to the next boundary; the outer remainder turns a full 2 MiB into 0. At 0x201000
    // this cuts 0x1FF000 in front and leaves 0x1000 to cut behind.
    const std::size_t vorne = (GrosseSeite - adresse % GrosseSeite) % GrosseSeite;
    if (vorne != 0) ::munmap(anfang, vorne);
    if (GrosseSeite - vorne != 0) ::munmap(anfang + vorne + groesse, GrosseSeite - vorne);
#ifdef MADV_HUGEPAGE
    ::madvise(anfang + vorne, groesse, MADV_HUGEPAGE);
#endif
    return anfang + vorne;
}

void GrossseitenFreigeben(void* speicher, std::size_t groesse) noexcept { ::munmap(speicher, groesse); }

namespace {

void* Abbilden(std::size_t groesse) {
    void* speicher = ::mmap(nullptr, groesse, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (speicher == MAP_FAILED) throw std::bad_alloc();
    return speicher;
}

// The pages of [anfang, anfang + groesse) made now, by writing: one call
// where the kernel has it (5.14 on), else a byte of each page.
void Vorbelegen(char* anfang, std::size_t groesse) noexcept {
    const auto seite = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // from the first whole page: the one begun before is made already
    const auto adresse = reinterpret_cast<std::uintptr_t>(anfang);
    const std::size_t vorne = (seite - adresse % seite) % seite;
    if (vorne >= groesse) return;
    anfang += vorne;
    groesse -= vorne;
#ifdef MADV_POPULATE_WRITE
    if (::madvise(anfang, groesse, MADV_POPULATE_WRITE) == 0) return;
#endif
    for (std::size_t i = 0; i < groesse; i += seite) anfang[i] = 0;
}

}  // namespace

void* KleinseitenHolen(std::size_t groesse) { return Abbilden(groesse); }

void* VorbelegtHolen(std::size_t groesse) {
    void* speicher = Abbilden(groesse);
    Vorbelegen(static_cast<char*>(speicher), groesse);
    return speicher;
}

void VorbelegtFreigeben(void* speicher, std::size_t groesse) noexcept { ::munmap(speicher, groesse); }

void* VorbelegtVergroessern(void* speicher, std::size_t alt, std::size_t neu) {
    void* neuer = nullptr;
#ifdef MREMAP_FIXED
    // the held pages moved onto the front of fresh memory, not copied; fresh
    // memory, not a place mremap picks itself, so that a tool that watches
    // the memory the program maps (ThreadSanitizer) sees it come anew
    neuer = Abbilden(neu);
    if (::mremap(speicher, alt, alt, MREMAP_MAYMOVE | MREMAP_FIXED, neuer) == MAP_FAILED) {
        ::munmap(neuer, neu);
        neuer = nullptr;
    }
#endif
    if (neuer == nullptr) {
        neuer = Abbilden(neu);
        std::memcpy(neuer, speicher, alt);
        ::munmap(speicher, alt);
    }
    Vorbelegen(static_cast<char*>(neuer) + alt, neu - alt);
    return neuer;
}
