#pragma once
// The cut of a log spread over threads, as a ring of pieces:
//
//   the run's thread  takes whole lines from the log in pieces
//                     (Logdatei::StueckLesen), each where the reader's block
//                     is lent to it, a copy otherwise, or marks a part of the
//                     file for the cutting thread to read itself (Verorten),
//                     and hands them to the ring (stueckelesen.h)
//   Stueckarbeit      cuts the pieces on its threads, in any order, and
//                     keeps per line what the run needs to give its sink
//                     the calls a single thread gives: the size, whether
//                     the line holds a request, and each listed entry with
//                     the counts up to it (or, per client, every client)
//   the run's thread  takes the pieces back strictly in the log's order and
//                     replays them into its counters and sink
//
// The ring holds a bounded number of pieces, each of bounded size, so the
// memory stays the same however long the log.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "clienttabelle.h"
#include "gleichlauf.h"
#include "logleser.h"
#include "stueckschnitt.h"
#include "zeit.h"
#include "zerlegen.h"

// How a run spreads its cut. Faeden 0: as many threads as the machine has
// cores for the process, at most 16, in pieces even on one; 1: everything on
// the run's own thread, line by line.
struct Verteilung {
    unsigned Faeden = 0;
    std::size_t Stueckgroesse = std::size_t{256} << 10;
};

// The threads a Verteilung asks for.
unsigned FaedenFuer(const Verteilung& verteilung);

struct Stueck {
    struct Eintrag {
        std::string_view Adresse, Client;  // in the piece's lines, or in Texte for a streamed line
        Zeitpunkt Zeit = {};
        // its line in the piece, and the piece's sizes (held at the bound) and
        // lines without a request up to it, so the replay leaps from entry to entry
        std::size_t Zeile = 0;
        std::int64_t Summe = 0, OhneAnfrage = 0;
    };

    // The lines, ZeilenPolster readable bytes after them: in the reader's
    // block, which Halter keeps, or in Kopie.
    const char* Zeilen = nullptr;
    std::size_t Laenge = 0;
    std::shared_ptr<const void> Halter;
    std::unique_ptr<char[]> Kopie;
    std::size_t Platz = 0;

    std::vector<std::int64_t> Groessen;  // per line
    std::vector<std::uint8_t> Erkannt;   // per line
    std::vector<Eintrag> Eintraege;
    std::string Texte;  // a streamed line's fields, which the reader's next line overwrites
    // For a run per client: every line's client made ready for the table,
    // and the listed lines' bytes (held at the bound).
    ClientTabelle::Vorgemerkt Clients;
    std::int64_t Ueber = 0;
    std::int64_t Summe = 0;          // of the sizes, held at the bound
    std::int64_t OhneAnfrage = 0;
    bool Negativ = false;  // a size below zero: no shortcut for the sum
    bool CtrlZ = false;    // the lines end at one, and so does the file
    std::exception_ptr Fehler;

    // A piece that the thread cutting it reads itself from the file
    // (Logdatei::AbLesen), so the bytes pass from the page cache straight
    // into the cache of the core that cuts them. Its lines are those that
    // begin in [Von, Bis): from the first line's start at or after Von (Von
    // itself where Erstes) to the first at or after Bis, which the next
    // piece finds alike.
    struct Ort {
        const Logdatei* Datei = nullptr;  // none: the lines came with the piece
        std::uint64_t Von = 0, Bis = 0;
        bool Erstes = false;
        // what the thread found there
        std::uint64_t Anfang = 0, Ende = 0;  // where its lines lie in the file
        bool Ueberlang = false;  // a line reaches past the room behind Bis: the run reads on from Anfang
        bool Gekuerzt = false;   // the file has become shorter: its lines end with the last whole one
    } Ort;

    // zeilen, kept by halter where it holds the reader's block, else copied
    // with the padding behind.
    void Fassen(std::string_view zeilen, std::shared_ptr<const void> halter);
    // The lines of [von, bis) of datei, read by the thread that cuts them.
    void Verorten(const Logdatei& datei, std::uint64_t von, std::uint64_t bis, bool erstes) noexcept;
    // That read, on the cutting thread. Throws EAFehler.
    void OrtLesen();
    void Leeren() noexcept;

private:
    void PlatzSchaffen(std::size_t laenge);
};

class Stueckarbeit {
public:
    // faeden threads beside the run's own, which also cuts the pieces no
    // thread has taken (all of them without a thread), at most ringgroesse
    // pieces in flight.
    // What the pieces are cut for: the listed entries, or every line's
    // client (Stueck::Clients) and nothing listed.
    enum class Art { Eintraege, Clients };
    Stueckarbeit(unsigned faeden, std::size_t ringgroesse, std::int64_t grenze, Art art = Art::Eintraege);
    ~Stueckarbeit();
    Stueckarbeit(const Stueckarbeit&) = delete;
    Stueckarbeit& operator=(const Stueckarbeit&) = delete;

    bool Voll() const noexcept { return unterwegs_ == ring_.size(); }
    bool Leer() const noexcept { return unterwegs_ == 0; }
    // The next piece to fill; Abgeben hands it to the threads.
    Stueck& Naechstes() noexcept { return ring_[(aeltestes_ + unterwegs_) % ring_.size()]; }
    void Abgeben();
    // The same piece, already cut by the run's thread: one line it streamed,
    // taken in with StreamzeileAufnehmen.
    void FertigAbgeben();

    bool AeltestesFertig();
    // The oldest piece in flight, waited for (cutting pieces meanwhile with
    // leser); Freigeben returns it to the ring.
    Stueck& Aeltestes(Zeitleser& leser);
    void Freigeben() noexcept;

    // A streamed line cut, into the piece's records, its fields copied.
    void StreamzeileAufnehmen(Stueck& stueck, const GepolsterteZeile& zeile, Zeitleser& leser) const;

private:
    // What a thread cuts with.
    struct Werkzeug {
        Zeitleser& Leser;
        Stueckschnitt& Schnitt;
    };

    void Starten();
    void Arbeiten();
    // A listed entry of a line, into the piece's records, its fields kept as
    // views into the line.
    Stueck::Eintrag& Eintragen(Stueck& stueck, std::size_t nummer, const GepolsterteZeile& zeile,
                               const Anfrage& anfrage, Zeitleser& leser) const;
    void Schneiden(Stueck& stueck, Werkzeug werkzeug) const noexcept;
    // The piece cut by the marks, its sums taken.
    void StueckSchneiden(Stueck& stueck, std::string_view zeilen, Stueckschnitt& schnitt) const;
    // A line the marks left, cut whole, into the piece's records of line nummer.
    static Anfrage SonderzeileZaehlen(Stueck& stueck, std::uint32_t nummer, const GepolsterteZeile& zeile);
    // A line cut whole on the run's thread, appended to the piece's records.
    static Anfrage ZeileAnhaengen(Stueck& stueck, const GepolsterteZeile& zeile);
    void ClientsSchneiden(Stueck& stueck, std::string_view zeilen, Stueckschnitt& schnitt) const;
    // A line cut whole, its client and size (and bytes above the limit) into the piece's.
    void ClientZaehlen(Stueck& stueck, const Anfrage& anfrage) const;
    // A line for a run per client, into the piece's records.
    void ClientAufnehmen(Stueck& stueck, const GepolsterteZeile& zeile) const;
    // The oldest piece no thread has taken, cut outside the lock (held on entry and return).
    void WartendesSchneiden(std::unique_lock<Sperre>& sperre, Werkzeug werkzeug);

    std::vector<Stueck> ring_;
    std::unique_ptr<bool[]> fertig_;  // under mutex_
    std::size_t aeltestes_ = 0;
    std::size_t unterwegs_ = 0;
    const std::int64_t grenze_;
    const Art art_;
    Stueckschnitt schnitt_;  // the run's thread's

    Sperre mutex_;
    Bedingung arbeit_, erledigt_;
    std::deque<std::size_t> wartend_;
    bool ende_ = false;
    const unsigned faedenGewuenscht_;
    bool gestartet_ = false;
    std::vector<std::thread> faeden_;
};
