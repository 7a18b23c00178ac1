#pragma once
// How often a face takes in the list's new rows: at most once a frame, and
// should that ever cost more than a frame, less often, so that taking rows in
// never takes more than a tenth of the time.

#include <chrono>

class Takt {
public:
    using Uhr = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Bildabstand{16};

    void Neubeginn() noexcept { naechsteListe_ = {}; }
    bool ListeFaellig(Uhr::time_point jetzt) const noexcept { return jetzt >= naechsteListe_; }
    void ListeEingeordnet(Uhr::time_point beginn, Uhr::time_point ende) noexcept {
        naechsteListe_ = ende + std::max<Uhr::duration>(Bildabstand, 9 * (ende - beginn));
    }

private:
    Uhr::time_point naechsteListe_{};
};
