#pragma once
// A run's time range and the user's texts for its ends. A text without an
// offset names a wall clock, compared with each line's wall clock as
// written; one with an offset names an instant, compared with each line's
// instant.

#include <chrono>
#include <optional>
#include <string_view>

#include "zeit.h"

struct Zeitgrenze {
    std::chrono::seconds SeitEpoche{0};  // a wall clock as written, or an instant
    bool Augenblick = false;             // the text gave an offset
    bool operator==(const Zeitgrenze&) const = default;
};

// The first and the last second a text names: a whole day, a minute or a second.
struct Zeitangabe {
    Zeitgrenze Anfang, Ende;
};

// "2026-12-14", "2026-12-14T08:00", "2026-12-14 08:00:00", each optionally
// followed by "Z" or "+01:00"; "heute" or "gestern", the machine's date at
// jetzt. Nothing for any other text, or a date that does not exist.
std::optional<Zeitangabe> ZeitangabeLesen(std::string_view text, std::chrono::sys_seconds jetzt);

struct Zeitraum {
    std::optional<Zeitgrenze> Von, Bis;  // both included

    bool Gesetzt() const noexcept { return Von || Bis; }
    // Only for a time that is Vorhanden.
    bool Enthaelt(Zeitpunkt zeit) const noexcept {
        return (!Von || Wert(zeit, *Von) >= Von->SeitEpoche) && (!Bis || Wert(zeit, *Bis) <= Bis->SeitEpoche);
    }
    // Von lies after Bis; only told where both are of one kind, as a wall
    // clock and an instant have no order without a zone.
    bool Verkehrt() const noexcept {
        return Von && Bis && Von->Augenblick == Bis->Augenblick && Von->SeitEpoche > Bis->SeitEpoche;
    }

private:
    static std::chrono::seconds Wert(Zeitpunkt zeit, const Zeitgrenze& grenze) noexcept {
        return grenze.Augenblick ? zeit.Augenblick().time_since_epoch() : zeit.Wanduhr().time_since_epoch();
    }
};
