#pragma once
// One analysis run over the logs it is given:
//
//   Auswertung  opens each log in turn and reads it line by line: count, cut,
//               sum, and hand every line above the limit to the sink as a
//               Download. The counters go to the sink at every 10000th line
//               (before that line is counted), after each listed line and at
//               the end. A sink that asks for every line (JedeZeile) gets
//               each one too, listed or not, before it is listed. When more
//               than half of a log's lines hold no request, the sink is told
//               so (Hinweis) once that log is read to its end.
//               A line's time is read only where it is used: for a listed
//               line, for every line in a run with a Zeitraum or for a sink
//               that asks for it (ZeitJedeZeile). A ranged run reads nothing
//               of a line outside its range, and leaves out the lines
//               without a time, counting them.
//
// The run knows no window and makes no text: whoever shows its results is a
// Senke and turns numbers and bytes into texts itself (anzeigetexte.h). It runs
// on whatever thread calls it; a stop flag set from elsewhere ends it after
// the current line.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "logleser.h"
#include "zahltext.h"
#include "stueckarbeit.h"
#include "zeit.h"
#include "zeitraum.h"

class ClientTabelle;

struct Zaehler {
    std::int64_t Zeilennummer = 0;
    std::int64_t BytesGesamt = 0;
    std::int64_t BytesUeberGrenze = 0;
    // lines that hold no request (Anfrage::Erkannt); counted all the same
    std::int64_t ZeilenOhneAnfrage = 0;
    std::int64_t OhneZeit = 0;  // lines a ranged run left out for want of a time
    bool operator==(const Zaehler&) const = default;
};

// One listed line. The views point into the run's buffers and are valid
// during the call only.
struct Download {
    std::int64_t Groesse = 0;
    std::string_view Adresse;
    std::string_view Client;
    Zeitpunkt Zeit = {};  // in ZeileGelesen only where the run reads every line's time
};

class Senke {
public:
    virtual ~Senke() = default;
    // A log is open and about to be read (for a progress display); it lives
    // until the next call of this or the run's end.
    virtual void DateiGeoeffnet(const Logdatei& /*datei*/) {}
    virtual void Aufnehmen(const Download& download) = 0;
    // Asked once before the run: whether ZeileGelesen is to get every line (for
    // figures per client). A run without it pays nothing per line.
    virtual bool JedeZeile() const { return false; }
    // Every line; gelistet says that Aufnehmen gets it next.
    virtual void ZeileGelesen(const Download& /*zeile*/, bool /*gelistet*/) {}
    // Asked once before the run, with JedeZeile: whether every line given
    // to ZeileGelesen is to carry its time (for figures per day or hour).
    virtual bool ZeitJedeZeile() const { return false; }
    // Asked before each log, with JedeZeile and without ZeitJedeZeile: the
    // table, where counting every line in it per client is all the sink does
    // with the lines. The run then fills it itself, a file's lines cut on
    // every core, and gives the sink no ZeileGelesen, no Aufnehmen, and the
    // counters after each piece of the file instead of every 10000th line.
    virtual ClientTabelle* NurClients() { return nullptr; }
    virtual void ZaehlerGeaendert(const Zaehler& zaehler) = 0;
    // A log has been read to its end: the counters of the run so far.
    virtual void LogGelesen(const Zaehler& /*zaehler*/) {}
    // The run waits for bytes (a silent pipe) or a long line streams past:
    // called about every tenth of a second then, so that what was handed over
    // need not wait for the next line.
    virtual void Zwischendurch() {}
    // Something the user should know about a run that still ended normally
    // (a log truncated while it was read, a log that holds hardly any
    // requests), in German, naming the log, once per occasion.
    virtual void Hinweis(std::string_view /*text*/) {}
};

// A log to read: its name as the user gave it (for messages) and how to open it.
struct Logquelle {
    std::string Name;
    std::function<std::unique_ptr<Bytequelle>()> Oeffnen;
};
Logquelle DateiQuelle(const std::filesystem::path& pfad);
Logquelle StandardeingabeQuelle();

// A failure of one of the run's logs: what() is the message as it always was
// ("Datei nicht gefunden"), Datei() the log it happened in.
class Logfehler : public std::runtime_error {
public:
    Logfehler(std::string datei, const std::string& meldung) : std::runtime_error(meldung), datei_(std::move(datei)) {}
    const std::string& Datei() const noexcept { return datei_; }

private:
    std::string datei_;
};

// Reads the logs one after another as one run and returns its counters. A
// size above grenze is listed. Returns early, with what was read, once
// abbruch is set (tested before every line, and while a long line streams
// past or a pipe stays silent). A log that cannot be opened or read ends the
// run with a Logfehler; the sink keeps what it was handed. With a zeitraum
// set, only the lines within it count, and the lines without a time are
// told to the sink as a Hinweis at the end. The cut of a file's lines is
// spread over the threads verteilung gives; the sink gets the same calls in
// the same order either way, all on the calling thread.
Zaehler Auswertung(std::span<const Logquelle> logs, std::int64_t grenze, const std::atomic<bool>& abbruch,
                   Senke& senke, const Zeitraum& zeitraum = {}, const Verteilung& verteilung = {});
Zaehler Auswertung(const Logquelle& log, std::int64_t grenze, const std::atomic<bool>& abbruch, Senke& senke,
                   const Zeitraum& zeitraum = {}, const Verteilung& verteilung = {});
