#pragma once
// The rows a window shows, whatever draws them. New entries wait unsorted
// until the window takes them in (Einordnen): then they are sorted as one
// batch and merged into their places, and the face learns of them in one
// notice, because a notice per entry costs more than the entry once the list
// holds millions. The rows the face holds on to (selection, current row, top
// row) move with their entries. Typing finds the rows that begin with the
// typed text by halving, as they stand together in the sorted rows.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sortierteliste.h"

// What the rows are narrowed to: one client's entries, or one day's, by the
// wall clock as the log wrote it.
class Listenfilter {
public:
    static Listenfilter Client(std::string_view client) { return Listenfilter(std::string(client), std::nullopt); }
    static Listenfilter Tag(std::chrono::local_days tag) { return Listenfilter({}, tag); }

    bool Passt(const Download& eintrag) const noexcept;
    // What the title names: the client's bytes, or the day ("14.12.2026").
    std::string Text() const;
    bool operator==(const Listenfilter&) const = default;

private:
    Listenfilter(std::string client, std::optional<std::chrono::local_days> tag)
        : client_(std::move(client)), tag_(tag) {}
    std::string client_;
    std::optional<std::chrono::local_days> tag_;
};

// What a face does when its rows change.
class Listenbeobachter {
public:
    virtual ~Listenbeobachter() = default;
    // The rows the face holds on to, as row numbers.
    virtual std::vector<std::size_t> GehalteneZeilen() = 0;
    // Rows were merged in: there are now `jetzt` rows, and the held rows
    // (in the order GehalteneZeilen gave them) stand at `gehalten`.
    virtual void ZeilenEingeordnet(std::size_t vorher, std::size_t jetzt, const std::vector<std::size_t>& gehalten) = 0;
    // The rows are replaced as a whole (cleared, narrowed or widened again);
    // afterwards there are Zeilen() of them, already in order.
    virtual void VorDemLeeren() = 0;
    virtual void NachDemLeeren() = 0;
};

class Listenstand {
public:
    // The face's highest number of rows (a view that counts in int).
    explicit Listenstand(std::size_t hoechstensZeilen = SIZE_MAX) : hoechstens_(hoechstensZeilen) {}

    void Beobachten(Listenbeobachter* beobachter) noexcept { beobachter_ = beobachter; }

    // Waits for Einordnen. Throws "Zeile kann nicht eingefügt werden" when
    // the list is full or memory runs out.
    void Aufnehmen(const Download& eintrag);
    bool Ausstehend() const noexcept { return eintraege_.Ausstehend() || gefiltert_.Ausstehend(); }
    // So many wait that they should be taken in now rather than at the next
    // frame: a merge's cost grows with the entries it takes.
    bool EinordnenFaellig() const noexcept;
    // Takes the waiting entries into the rows and tells the face.
    void Einordnen();
    void Leeren();

    std::size_t Zeilen() const noexcept { return Gezeigt().Eingeordnet(); }
    Download Eintrag(std::size_t zeile) const { return Gezeigt().Eintrag(zeile); }
    // The row as the list shows it: "     2.000.000 /a".
    std::string Text(std::size_t zeile) const;

    // Typing in the list: the first row from `ab` on (around to the first)
    // whose text begins with `text`, letters in either case; nothing when none
    // does. Texts of more than 8 letters, or beyond ASCII, are compared row by
    // row.
    std::optional<std::size_t> Suchen(std::string_view text, std::size_t ab) const;

    // Every entry of the run, whatever the rows show.
    const SortierteListe& Eintraege() const noexcept { return eintraege_; }

    // Only the entries the filter lets pass from now on, until AlleZeigen or
    // the next Leeren.
    void Filtern(Listenfilter filter);
    void AlleZeigen();

    // Only the entries above this limit from now on, in the whole list and
    // in the filtered one; returns the sum of their sizes. Nothing changes
    // when it throws.
    std::int64_t Eingrenzen(std::int64_t grenze);
    const std::optional<Listenfilter>& Filter() const noexcept { return filter_; }

private:
    const SortierteListe& Gezeigt() const noexcept { return filter_ ? gefiltert_ : eintraege_; }
    SortierteListe& Gezeigt() noexcept { return filter_ ? gefiltert_ : eintraege_; }
    void Zuruecksetzen(auto&& aendern);
    std::optional<std::size_t> SuchenZeilenweise(std::string_view text, std::size_t ab) const;

    SortierteListe eintraege_;
    SortierteListe gefiltert_;  // the entries the filter lets pass, when there is one
    std::optional<Listenfilter> filter_;
    std::size_t hoechstens_;
    Listenbeobachter* beobachter_ = nullptr;
};
