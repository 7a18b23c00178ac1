#pragma once
// A file's lines for a sink that counts them per client and nothing else
// (Senke::NurClients), cut on every core:
//
//   the ring          the plain run's (stueckelesen.h), its pieces cut for
//                     clients (Stueckarbeit::Art::Clients): each line's size
//                     counted, its client made its key for the table
//                     (ClientTabelle::Vorgemerkt), in any order
//   the run's thread  takes the pieces back in the log's order: their counts
//                     into the counters, their keys into the table, whose
//                     parts count them on threads of their own
//
// So the figures are those of the lines one after another, sums held at
// their bounds included, on one core as on many.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "auswertung.h"
#include "clienttabelle.h"
#include "stueckelesen.h"

// Reads the file to its end (or a stop) through arbeit, cut for clients,
// into zaehler and tabelle, the sink told the counters after each piece.
Stueckende ClientStueckeLesen(Logdatei& datei, std::int64_t grenze, const std::atomic<bool>& abbruch, Senke& senke,
                              Zaehler& zaehler, ClientTabelle& tabelle, Stueckarbeit& arbeit, Zeitleser& leser,
                              std::size_t stueckgroesse);
