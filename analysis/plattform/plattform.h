#pragma once
// What the systems do each their own way, below everything else: one source
// file per system (plattform_posix.cpp, plattform_windows.cpp), the build
// takes the one of its target.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A clock that is cheap to read but moves only every few milliseconds, in
// nanoseconds from some fixed start: the session asks it for every listed line.
std::uint64_t GrobeZeit() noexcept;

// Memory that is read all over, in sorted order or through a hash: on large
// pages where the system has them, so that the address translation for those
// reads stays cached. It takes no more address space than it holds, so under
// a limit on that space a list or table can fill all of it.
// Zero-filled. Throws std::bad_alloc. Freed with the same size.
void* GrossseitenHolen(std::size_t groesse);
void GrossseitenFreigeben(void* speicher, std::size_t groesse) noexcept;
// The same on small pages, each made when first touched: for memory that a
// short run leaves mostly unused, where making a large page would cost more
// than its reads save (a virtual machine may take milliseconds to make one).
// Zero-filled. Throws std::bad_alloc. Freed with GrossseitenFreigeben.
void* KleinseitenHolen(std::size_t groesse);

// Memory that is written all over as soon as it is had, such as a hash table
// that grows: on small pages, all of them made at once where the system can,
// so that none is mapped to the zero page by a read and copied on the next
// write. Large pages cost more than they save here where the system is slow
// to make them anew (a virtual machine that hands freed memory back to its
// host makes them at about 1 GB/s, small ones at 4). Zero-filled. Throws
// std::bad_alloc. Freed with the same size.
void* VorbelegtHolen(std::size_t groesse);
void VorbelegtFreigeben(void* speicher, std::size_t groesse) noexcept;
// The same memory, grown to neu bytes: the first alt as they were, the rest
// zero. Where the system can, nothing is copied and the pages already held
// stay (they are moved, not touched). Throws std::bad_alloc, the memory
// unchanged then.
void* VorbelegtVergroessern(void* speicher, std::size_t alt, std::size_t neu);

#ifdef _WIN32
// Text between the program's bytes and Windows' UTF-16: UTF-8 unless another
// code page is named, such as CP_ACP for log bytes shown in the window.
inline constexpr unsigned int CodeseiteUtf8 = 65001;  // CP_UTF8
std::wstring Breit(std::string_view text, unsigned int codeseite = CodeseiteUtf8);
std::string Schmal(std::wstring_view text, unsigned int codeseite = CodeseiteUtf8);
#endif
