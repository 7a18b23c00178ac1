// The lock and conditions the run's threads hand over with: on Windows the
// system's own, elsewhere the standard ones, the same tests for both.

#include "gleichlauf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stop_token>
#include <thread>

using namespace std::chrono_literals;

// Two threads hand a turn to and fro: a lost wake-up would hang here.
TEST(Gleichlauf, KeinWeckenGehtVerloren) {
    Sperre sperre;
    Bedingung bedingung;
    int zug = 0;
    constexpr int Zuege = 20000;
    std::thread gegner([&] {
        for (int i = 1; i < Zuege; i += 2) {
            std::unique_lock warten(sperre);
            bedingung.wait(warten, [&] { return zug == i; });
            ++zug;
            bedingung.notify_one();
        }
    });
    for (int i = 0; i < Zuege; i += 2) {
        std::unique_lock warten(sperre);
        bedingung.wait(warten, [&] { return zug == i; });
        ++zug;
        bedingung.notify_one();
    }
    gegner.join();
    EXPECT_EQ(zug, Zuege);
}

// A wait that a stop may end: ended by the stop while nothing is ready, by
// what it waits for otherwise, and at once where the stop came before it.
TEST(Gleichlauf, HaltBeendetDasWarten) {
    Sperre sperre;
    BedingungMitHalt bedingung;
    bool bereit = false;

    std::stop_source halt;
    std::thread anhalter([&] {
        std::this_thread::sleep_for(20ms);
        halt.request_stop();
    });
    {
        std::unique_lock warten(sperre);
        EXPECT_FALSE(bedingung.wait(warten, halt.get_token(), [&] { return bereit; }));
    }
    anhalter.join();
    {
        std::unique_lock warten(sperre);
        EXPECT_FALSE(bedingung.wait(warten, halt.get_token(), [&] { return bereit; }));
    }

    std::stop_source ohneHalt;
    std::thread lieferant([&] {
        std::this_thread::sleep_for(20ms);
        {
            std::lock_guard unter(sperre);
            bereit = true;
        }
        bedingung.notify_all();
    });
    {
        std::unique_lock warten(sperre);
        EXPECT_TRUE(bedingung.wait(warten, ohneHalt.get_token(), [&] { return bereit; }));
    }
    lieferant.join();
}

TEST(Gleichlauf, WartenHoechstens) {
    Sperre sperre;
    BedingungMitHalt bedingung;
    bool bereit = false;
    std::unique_lock warten(sperre);
    const auto anfang = std::chrono::steady_clock::now();
    EXPECT_FALSE(bedingung.wait_for(warten, 30ms, [&] { return bereit; }));
    EXPECT_GE(std::chrono::steady_clock::now() - anfang, 30ms);
    bereit = true;
    EXPECT_TRUE(bedingung.wait_for(warten, 0ms, [&] { return bereit; }));
}
