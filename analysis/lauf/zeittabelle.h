#pragma once
// Figures per day or per hour of the wall clock as the log wrote it: every
// line of a run goes in with its time and size, and out comes one row per
// day or hour that has lines, in time order whatever the order of the lines,
// then a row for the lines without a time, if any.

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "zeit.h"

enum class Zeiteinteilung { Tag, Stunde };

struct ZeitZahlen {
    // The first second of the day or hour; none for the lines without a time.
    std::optional<std::chrono::local_seconds> Beginn;
    std::int64_t Anfragen = 0;
    std::int64_t BytesGesamt = 0;
    std::int64_t Downloads = 0;
    std::int64_t BytesUeberGrenze = 0;
};

class ZeitTabelle {
public:
    explicit ZeitTabelle(Zeiteinteilung einteilung)
        : einteilung_(einteilung), laenge_(einteilung == Zeiteinteilung::Tag ? 86400 : 3600) {}
    ZeitTabelle(const ZeitTabelle&) = delete;
    ZeitTabelle& operator=(const ZeitTabelle&) = delete;

    // One line; gelistet: it is one of the listed downloads. Runs for every
    // line: a line in the day or hour of the one before is added in place.
    void Zeile(Zeitpunkt zeit, std::int64_t groesse, bool gelistet) {
        if (zeit && letzte_ != nullptr &&
            static_cast<std::uint64_t>(zeit.Wanduhr().time_since_epoch().count() - letzterBeginn_) < laenge_) [[likely]]
            Zaehlen(*letzte_, groesse, gelistet);
        else
            ZeileSuchen(zeit, groesse, gelistet);
    }

    Zeiteinteilung Einteilung() const noexcept { return einteilung_; }
    std::size_t Anzahl() const noexcept { return zeilen_.size() + (ohneZeit_.Anfragen != 0 ? 1 : 0); }
    void FuerJeden(const std::function<void(const ZeitZahlen&)>& f) const;

private:
    void ZeileSuchen(Zeitpunkt zeit, std::int64_t groesse, bool gelistet);

    // sums stay at the 64-bit bounds instead of wrapping
    static std::int64_t Plus(std::int64_t summe, std::int64_t wert) noexcept {
        std::int64_t ergebnis;
        if (__builtin_add_overflow(summe, wert, &ergebnis)) [[unlikely]]
            return wert > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        return ergebnis;
    }
    static void Zaehlen(ZeitZahlen& zahlen, std::int64_t groesse, bool gelistet) noexcept {
        zahlen.Anfragen = Plus(zahlen.Anfragen, 1);
        zahlen.BytesGesamt = Plus(zahlen.BytesGesamt, groesse);
        if (gelistet) {
            zahlen.Downloads = Plus(zahlen.Downloads, 1);
            zahlen.BytesUeberGrenze = Plus(zahlen.BytesUeberGrenze, groesse);
        }
    }

    Zeiteinteilung einteilung_;
    std::uint64_t laenge_;  // of a day or an hour, in seconds
    std::map<std::int64_t, ZeitZahlen> zeilen_;  // by their first second
    ZeitZahlen ohneZeit_;
    // lines in a row mostly share their day and hour: its first second
    std::int64_t letzterBeginn_ = 0;
    ZeitZahlen* letzte_ = nullptr;
};
