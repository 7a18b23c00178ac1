#pragma once
// The lock and the condition the threads of a run hand their pieces and
// blocks over with, thousands of times a run. Elsewhere the standard ones;
// on Windows the system's slim reader/writer lock and its condition
// variable, which wait on an address: the threads library's mutex and
// condition there wait on kernel objects, a system call each time (under
// Wine a round trip to its server, which made a report on four cores slower
// than on two).
//
// Sperre is used as std::mutex is (std::lock_guard, std::unique_lock),
// Bedingung as std::condition_variable is, BedingungMitHalt as
// std::condition_variable_any is with Sperre (a wait that a stop request ends
// besides, a wait for at most a while).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#if defined(_WIN32)

class Sperre {
public:
    Sperre() noexcept = default;
    Sperre(const Sperre&) = delete;
    Sperre& operator=(const Sperre&) = delete;
    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

private:
    friend class Bedingung;
    void* srw_ = nullptr;  // an SRWLOCK, SRWLOCK_INIT
};

class Bedingung {
public:
    Bedingung() noexcept = default;
    Bedingung(const Bedingung&) = delete;
    Bedingung& operator=(const Bedingung&) = delete;
    void notify_one() noexcept;
    void notify_all() noexcept;
    // (may return without a notify, as every condition may)
    void wait(std::unique_lock<Sperre>& sperre) noexcept;
    template <class Bereit>
    void wait(std::unique_lock<Sperre>& sperre, Bereit bereit) {
        while (!bereit()) wait(sperre);
    }
    // Whether bereit holds, waited for at most wartezeit.
    template <class Bereit>
    bool wait_for(std::unique_lock<Sperre>& sperre, std::chrono::milliseconds wartezeit, Bereit bereit) {
        const auto frist = std::chrono::steady_clock::now() + wartezeit;
        while (!bereit()) {
            const auto jetzt = std::chrono::steady_clock::now();
            if (jetzt >= frist) return false;
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(frist - jetzt);
            Warten(sperre, static_cast<unsigned long>(rest.count()));
        }
        return true;
    }
    // Whether bereit holds, waited for until it does or halt is requested.
    template <class Bereit>
    bool wait(std::unique_lock<Sperre>& sperre, std::stop_token halt, Bereit bereit) {
        // The request wakes the waiter without taking the lock, which its
        // thread may hold; a wake-up that comes between the waiter's test and
        // its sleep is made up for by the waiter looking again every so often.
        std::stop_callback wecker(halt, [this] { notify_all(); });
        while (!bereit()) {
            if (halt.stop_requested()) return false;
            Warten(sperre, 20);
        }
        return true;
    }

private:
    // Woken or not, after at most millisekunden.
    void Warten(std::unique_lock<Sperre>& sperre, unsigned long millisekunden) noexcept;
    void* cv_ = nullptr;  // a CONDITION_VARIABLE, CONDITION_VARIABLE_INIT
};

using BedingungMitHalt = Bedingung;

#else

using Sperre = std::mutex;
using Bedingung = std::condition_variable;
using BedingungMitHalt = std::condition_variable_any;

#endif
