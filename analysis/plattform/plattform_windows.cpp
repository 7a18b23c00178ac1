/*
 * Backs the clock, memory, text and lock declarations with Win32 calls and the C heap. Every block
 * of memory comes from calloc through GrossseitenHolen and goes back through free, so zero filling
 * and std::bad_alloc are settled in one place. Sperre and Bedingung hold a bare pointer each,
 * which is cast to the system's type at each call.
 */
#include "plattform.h"
#include "gleichlauf.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

static_assert(CodeseiteUtf8 == CP_UTF8);

// Milliseconds since system start, scaled to nanoseconds: 15 ms gives 15000000.
std::uint64_t GrobeZeit() noexcept { return GetTickCount64() * 1000000u; }

// Large pages want a privilege a user rarely holds: ordinary memory.
void* GrossseitenHolen(std::size_t groesse) {
    void* speicher = std::calloc(groesse, 1);
    if (speicher == nullptr) throw std::bad_alloc();
    return speicher;
}

void GrossseitenFreigeben(void* speicher, std::size_t) noexcept { std::free(speicher); }

// calloc's pages are made as they are first used, with no zero page between
void* KleinseitenHolen(std::size_t groesse) { return GrossseitenHolen(groesse); }

void* VorbelegtHolen(std::size_t groesse) { return GrossseitenHolen(groesse); }

void VorbelegtFreigeben(void* speicher, std::size_t groesse) noexcept { GrossseitenFreigeben(speicher, groesse); }

void* VorbelegtVergroessern(void* speicher, std::size_t alt, std::size_t neu) {
    // Fetched before the old block is touched, so a std::bad_alloc leaves that one intact; until
    // the free below both exist at once. neu must not be less than alt, or the copy overruns.
    void* neuer = VorbelegtHolen(neu);
    std::memcpy(neuer, speicher, alt);
    VorbelegtFreigeben(speicher, alt);
    return neuer;
}

std::wstring Breit(std::string_view text, unsigned int codeseite) {
    if (text.empty()) return {};
    const int laenge = static_cast<int>(text.size());
    // Without a target buffer the call just counts: the two UTF-8 bytes of "ä" give n = 1. As the
    // length is passed explicitly, no terminator is counted.
    const int n = MultiByteToWideChar(codeseite, 0, text.data(), laenge, nullptr, 0);
    std::wstring breit(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codeseite, 0, text.data(), laenge, breit.data(), n);
    return breit;
}

std::string Schmal(std::wstring_view text, unsigned int codeseite) {
    if (text.empty()) return {};
    const int laenge = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(codeseite, 0, text.data(), laenge, nullptr, 0, nullptr, nullptr);
    std::string schmal(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codeseite, 0, text.data(), laenge, schmal.data(), n, nullptr, nullptr);
    return schmal;
}

// The casts below rest on this: srw_ and cv_ are declared as void*.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

void Sperre::lock() noexcept { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }
bool Sperre::try_lock() noexcept { return TryAcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)) != 0; }
void Sperre::unlock() noexcept { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }

void Bedingung::notify_one() noexcept { WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&cv_)); }
void Bedingung::notify_all() noexcept { WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&cv_)); }
void Bedingung::wait(std::unique_lock<Sperre>& sperre) noexcept {
    // Releases the lock while asleep and holds it again on return; flag 0 means exclusive mode,
    // matching lock().
    SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&cv_), reinterpret_cast<PSRWLOCK>(&sperre.mutex()->srw_),
                              INFINITE, 0);
}
void Bedingung::Warten(std::unique_lock<Sperre>& sperre, unsigned long millisekunden) noexcept {
    // The result is dropped, since callers test their condition again after a wake-up or a timeout
    // alike.
    SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&cv_), reinterpret_cast<PSRWLOCK>(&sperre.mutex()->srw_),
                              millisekunden, 0);
}
