#pragma once
// The reading of a file through the ring of pieces (stueckarbeit.h), the
// same for every run that goes through it; what a piece's lines count for is
// the caller's.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "bytequelle.h"
#include "logleser.h"
#include "stueckarbeit.h"

// How the pieces of a file ended before its regular end.
struct Stueckende {
    bool abgeschnitten = false;  // a stop cut the replay short of lines already read
    bool ctrlZ = false;          // a piece's Ctrl-Z ended the file, whatever was read past it
    bool gekuerzt = false;       // a piece read at its place found the file shorter than at its start
};

// The part of a file whose pieces are read at their places by the threads
// that cut them (Stueck::Verorten): all but its first and last pieces'
// worth, which the run's thread reads itself, the end (and what was written
// since the start) that way too.
struct Teil {
    bool aktiv = false;
    std::uint64_t anfang = 0;     // the part's first line's start
    std::uint64_t naechstes = 0;  // where the next piece's lines begin at the earliest
    std::uint64_t ende = 0;
    bool abbrechen = false;       // a line longer than a piece's room: the run reads on from weiterBei
    std::uint64_t weiterBei = 0;  // the line's start after the pieces replayed
    std::uint64_t wiederAb = 0;   // no part begins before the run has read up to here (kept from part to part)
};

// A file read through the ring of pieces: the lines are cut on the ring's
// threads and handed back here in the log's order, each piece to
// nachspielen(const Stueck&), which gives its lines to whoever counts them
// and returns false where a stop cut it short of them. Here is all the rest:
// what is read where, the parts, a Ctrl-Z, a file cut short, a failure.
template <class Nachspielen>
Stueckende StueckeLesen(Logdatei& datei, Stueckarbeit& arbeit, Zeitleser& leser, const std::atomic<bool>& abbruch,
                        std::size_t stueckgroesse, Nachspielen&& nachspielen) {
    bool abgeschnitten = false;
    // The reader hands out pieces without looking for a Ctrl-Z, which the
    // cut finds: what was read past it is not the file's.
    bool ctrlZ = false;
    bool gekuerzt = false;
    Teil teil;
    int abgebrocheneTeile = 0;
    const std::size_t teilstueck = std::max<std::size_t>(stueckgroesse, std::size_t{16} << 10);
    auto weitergeben = [&](const Stueck& stueck) {
        if (ctrlZ || gekuerzt) return;
        if (stueck.Ort.Datei != nullptr && teil.abbrechen) return;  // read again on the run's thread
        if (stueck.Fehler) std::rethrow_exception(stueck.Fehler);
        if (abgeschnitten) return;
        if (stueck.Ort.Ueberlang) {
            teil.abbrechen = true;
            teil.weiterBei = stueck.Ort.Anfang;
            // The line reaches past the piece's room; no part begins before
            // it ends, and none for a while after, the longer the more often
            // it happened: a log of such lines is read on this thread.
            teil.wiederAb = stueck.Ort.Bis + Vorlauf + (std::uint64_t{4} << 20 << std::min(abgebrocheneTeile++, 10));
            return;
        }
        ctrlZ = stueck.CtrlZ;
        gekuerzt = !ctrlZ && stueck.Ort.Gekuerzt;
        if (stueck.Ort.Datei != nullptr) {
            teil.weiterBei = stueck.Ort.Ende;
            datei.Abgelesen(stueck.Ort.Ende);
        }
        if (!nachspielen(stueck)) abgeschnitten = true;
    };
    auto aeltestesNachspielen = [&] {
        weitergeben(arbeit.Aeltestes(leser));
        arbeit.Freigeben();
    };

    bool gelesen = false;
    std::exception_ptr lesefehler;
    for (;;) {
        while (!arbeit.Leer() && arbeit.AeltestesFertig()) aeltestesNachspielen();
        if (!gelesen && !arbeit.Voll()) {
            try {
                if (abbruch.load(std::memory_order_relaxed) || ctrlZ || gekuerzt) {
                    gelesen = true;
                    continue;
                }
                if (teil.aktiv) {
                    if (!teil.abbrechen && teil.naechstes < teil.ende) {
                        const std::uint64_t von = teil.naechstes;
                        const std::uint64_t bis = std::min<std::uint64_t>(von + teilstueck, teil.ende);
                        arbeit.Naechstes().Verorten(datei, von, bis, von == teil.anfang);
                        arbeit.Abgeben();
                        teil.naechstes = bis;
                        continue;
                    }
                    // all of the part handed out: once it is replayed, the run reads on itself
                    if (!arbeit.Leer()) {
                        aeltestesNachspielen();
                        continue;
                    }
                    teil.aktiv = false;
                    if (abgeschnitten || ctrlZ || gekuerzt) continue;
                    datei.Springen(teil.weiterBei);
                    continue;
                }
                if (datei.AmEnde()) {
                    gelesen = true;
                    continue;
                }
                const std::uint64_t stelle = datei.Stelle();
                if (datei.AbLesbar() && stelle >= teil.wiederAb &&
                    datei.Dateigroesse() > stelle + 2 * teilstueck + Vorlauf + 1) {
                    // the pieces' reads stay within the file as it was at the start
                    teil = {true, stelle, stelle, datei.Dateigroesse() - Vorlauf - 1, false, stelle, teil.wiederAb};
                    continue;
                }
                const std::string_view zeilen = datei.StueckLesen(stueckgroesse);
                if (!zeilen.empty()) {
                    arbeit.Naechstes().Fassen(zeilen, datei.StueckFesthalten());
                    arbeit.Abgeben();
                } else if (!datei.AmEnde()) {
                    // a line too long for a piece streams past here, with the
                    // lines before it given to the sink first, as a stop
                    // while it streams must find them
                    while (!arbeit.Leer()) aeltestesNachspielen();
                    if (abgeschnitten || ctrlZ) {
                        gelesen = true;
                        continue;
                    }
                    const std::optional<GepolsterteZeile> zeile = datei.ZeileLesen();
                    if (!zeile) {
                        gelesen = true;
                        continue;
                    }
                    arbeit.StreamzeileAufnehmen(arbeit.Naechstes(), *zeile, leser);
                    arbeit.FertigAbgeben();
                }
            } catch (...) {
                // the lines read before the failure still count
                lesefehler = std::current_exception();
                gelesen = true;
            }
            continue;
        }
        if (arbeit.Leer()) break;
        aeltestesNachspielen();
    }
    if (lesefehler && !ctrlZ) std::rethrow_exception(lesefehler);
    return {abgeschnitten, ctrlZ, gekuerzt};
}
