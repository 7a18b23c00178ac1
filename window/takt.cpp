#include "takt.h"

#include <QCoreApplication>
#include <algorithm>
#include <ctime>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#endif

namespace {

using namespace std::chrono_literals;

constexpr auto Verarbeitungsabstand = 10ms;
constexpr auto Bildabstand = 16ms;

// A clock that is cheap to read but moves only every few milliseconds: the
// steady clock, asked after every line, cost a noticeable share of a run.
std::uint64_t GrobeZeit() noexcept {
#if defined(__linux__)
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
#elif defined(_WIN32)
    return GetTickCount64();
#else
    static std::uint64_t aufrufe = 0;
    return ++aufrufe;  // no such clock: the steady clock is asked every time
#endif
}

}  // namespace

TTakt::TTakt(std::function<void()> zeichnen) {
    uhr_.setSingleShot(true);
    QObject::connect(&uhr_, &QTimer::timeout, &uhr_, std::move(zeichnen));
}

void TTakt::Neubeginn() noexcept {
    naechsteVerarbeitung_ = Uhr::time_point{};
    grobGefragt_ = 0;
}

void TTakt::EreignisseVerarbeiten() {
    // the steady clock decides, but is asked at most once per tick of the
    // coarse one: events run at least 10 ms apart, late by one tick at most
    const std::uint64_t grob = GrobeZeit();
    if (grob == grobGefragt_) return;
    grobGefragt_ = grob;
    if (Uhr::now() < naechsteVerarbeitung_) return;
    QCoreApplication::processEvents();
    naechsteVerarbeitung_ = Uhr::now() + Verarbeitungsabstand;
}

void TTakt::EreignisseJetztVerarbeiten() {
    QCoreApplication::processEvents();
    naechsteVerarbeitung_ = Uhr::now() + Verarbeitungsabstand;
}

void TTakt::Vormerken() {
    // called for every figure and entry of a run, so the common case is one test
    if (vorgemerkt_) return;
    const auto faellig = letztesZeichnen_ + Bildabstand;
    if (!uhr_.isActive() || geplant_ > faellig) Planen(faellig, Uhr::now());
    vorgemerkt_ = true;
}

TTakt::Uhr::time_point TTakt::ZeichnenBeginnt() {
    uhr_.stop();
    vorgemerkt_ = false;
    letztesZeichnen_ = Uhr::now();
    return letztesZeichnen_;
}

void TTakt::ListeSpaeter(Uhr::time_point jetzt) { Planen(naechsteListe_, jetzt); }

void TTakt::ListeGezeichnet(Uhr::time_point beginn) {
    const auto ende = Uhr::now();
    naechsteListe_ = ende + std::max<Uhr::duration>(Bildabstand, 9 * (ende - beginn));
}

void TTakt::Planen(Uhr::time_point wann, Uhr::time_point jetzt) {
    geplant_ = wann;
    vorgemerkt_ = false;
    uhr_.start(wann <= jetzt ? 0ms : std::chrono::ceil<std::chrono::milliseconds>(wann - jetzt));
}
