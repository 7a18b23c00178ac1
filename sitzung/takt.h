#pragma once
// How often a face takes in the list's new rows: at most once a frame, and
// should that ever cost more than a frame, less often, so that taking rows in
// never takes more than a tenth of the time.
//
// And how often it takes what is new while a run goes on: the worker reads on
// the other cores, so taking and drawing are kept to about a twentieth of the
// time; where a frame costs more than that, less often, but never so late
// that the worker would have to wait for room meanwhile.

#include <algorithm>
#include <chrono>
#include <cstddef>

class Takt {
public:
    using Uhr = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Bildabstand{16};
    static constexpr std::chrono::milliseconds LaengsterAbholabstand{100};

    void Neubeginn(Uhr::time_point jetzt) noexcept {
        naechsteListe_ = {};
        abgeholt_ = jetzt;
        seitDemVorigen_ = {};
        eintraege_ = 0;
    }
    bool ListeFaellig(Uhr::time_point jetzt) const noexcept { return jetzt >= naechsteListe_; }
    void ListeEingeordnet(Uhr::time_point beginn, Uhr::time_point ende) noexcept {
        naechsteListe_ = ende + std::max<Uhr::duration>(Bildabstand, 9 * (ende - beginn));
    }

    // What one call of Abholen took from the worker.
    void Abgeholt(Uhr::time_point jetzt, std::size_t eintraege) noexcept {
        seitDemVorigen_ = jetzt - abgeholt_;
        abgeholt_ = jetzt;
        eintraege_ = eintraege;
    }
    // Until the next call, given what the last one cost the face, drawing
    // included, and how many entries the worker may hand over before it waits.
    Uhr::duration Abholabstand(Uhr::duration kosten, std::size_t platz) const noexcept {
        Uhr::duration abstand = std::min<Uhr::duration>(20 * kosten, LaengsterAbholabstand);
        // at the pace of the last call, the worker is half way to full by then
        if (eintraege_ > 0)
            abstand = std::min<Uhr::duration>(
                abstand, seitDemVorigen_ * static_cast<Uhr::rep>(platz / 2) / static_cast<Uhr::rep>(eintraege_));
        return std::max<Uhr::duration>(abstand, Bildabstand);
    }

private:
    Uhr::time_point naechsteListe_{};
    Uhr::time_point abgeholt_{};
    Uhr::duration seitDemVorigen_{};
    std::size_t eintraege_ = 0;
};
