#pragma once
// How often the window does real work. A run calls the window after every
// line; pending events are let run at most every 10 ms, and what changed is
// drawn at most once a frame. Should new rows ever cost the view more than a
// frame, the list is drawn less often, so that it never takes more than a
// tenth of the run.

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>

class TTakt {
public:
    using Uhr = std::chrono::steady_clock;

    // zeichnen is called when a change noted with Vormerken is due.
    explicit TTakt(std::function<void()> zeichnen);

    // A run begins: the next call lets events run at once, so the window
    // answers from the first line on.
    void Neubeginn() noexcept;
    void EreignisseVerarbeiten();
    // Before and after a long piece of work: pending events run now, whenever
    // they last ran.
    void EreignisseJetztVerarbeiten();

    // Something changed: it is drawn one frame after the last drawing.
    void Vormerken();

    // The drawing itself tells the pacing what it did, in this order.
    Uhr::time_point ZeichnenBeginnt();
    bool ListeFaellig(Uhr::time_point jetzt) const noexcept { return jetzt >= naechsteListe_; }
    void ListeSpaeter(Uhr::time_point jetzt);
    void ListeGezeichnet(Uhr::time_point beginn);

private:
    void Planen(Uhr::time_point wann, Uhr::time_point jetzt);

    Uhr::time_point naechsteVerarbeitung_{};
    std::uint64_t grobGefragt_ = 0;  // the coarse time when the steady clock was last asked
    Uhr::time_point letztesZeichnen_{};
    Uhr::time_point naechsteListe_{};
    Uhr::time_point geplant_{};  // when uhr_ fires
    // uhr_ fires within a frame of the last drawing: every further change
    // until the next drawing is already covered, without asking the timer
    bool vorgemerkt_ = false;
    QTimer uhr_;
};
