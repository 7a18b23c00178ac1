#pragma once
// Figures per day or per hour of the wall clock as the log wrote it: every
// line of a run goes in with its time and size, and out comes one row per
// day or hour that has lines, in time order whatever the order of the lines,
// then a row for the lines without a time, if any.

#include <chrono>
#include <cstdint>
#include <functional>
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
    explicit ZeitTabelle(Zeiteinteilung einteilung) : einteilung_(einteilung) {}
    ZeitTabelle(const ZeitTabelle&) = delete;
    ZeitTabelle& operator=(const ZeitTabelle&) = delete;

    // One line; gelistet: it is one of the listed downloads.
    void Zeile(Zeitpunkt zeit, std::int64_t groesse, bool gelistet);

    Zeiteinteilung Einteilung() const noexcept { return einteilung_; }
    std::size_t Anzahl() const noexcept { return zeilen_.size() + (ohneZeit_.Anfragen != 0 ? 1 : 0); }
    void FuerJeden(const std::function<void(const ZeitZahlen&)>& f) const;

private:
    static void Zaehlen(ZeitZahlen& zahlen, std::int64_t groesse, bool gelistet) noexcept;

    Zeiteinteilung einteilung_;
    std::map<std::int64_t, ZeitZahlen> zeilen_;  // by days or hours since 1970
    ZeitZahlen ohneZeit_;
    // lines in a row mostly share their day and hour
    std::int64_t letzterAbschnitt_ = 0;
    ZeitZahlen* letzte_ = nullptr;
};
