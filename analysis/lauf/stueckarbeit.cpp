/*
 * Cuts pieces of log lines on worker threads while the run's thread fills the ring's places and
 * takes them back in order. A piece passes through Fassen, Abgeben, Schneiden, Aeltestes and
 * Freigeben, then its place is filled anew. aeltestes_ and unterwegs_ belong to the run's thread
 * and need no lock; fertig_, wartend_ and ende_ are shared under mutex_. A piece's own contents
 * are touched without the lock, as it has one owner at a time.
 */
#include "stueckarbeit.h"

#include <algorithm>
#include <cstring>

#if defined(__linux__)
#include <sched.h>
#endif

#include "auswertung.h"
#include "bytequelle.h"
#include "logleser.h"

unsigned FaedenFuer(const Verteilung& verteilung) {
    if (verteilung.Faeden != 0) return verteilung.Faeden;
    unsigned kerne = 0;
#if defined(__linux__)
    // the cores the process may use (taskset), not those the machine has
    cpu_set_t menge;
    if (sched_getaffinity(0, sizeof menge, &menge) == 0) kerne = static_cast<unsigned>(CPU_COUNT(&menge));
#endif
    // Still 0 off Linux or when the affinity call failed. The library may answer 0 too, which the
    // clamp lifts to 1.
    if (kerne == 0) kerne = std::thread::hardware_concurrency();
    return std::clamp(kerne, 1u, 16u);
}

void Stueck::Fassen(std::string_view zeilen, std::shared_ptr<const void> halter) {
    Laenge = zeilen.size();
    Halter = std::move(halter);
    if (Halter) {
        Zeilen = zeilen.data();
        return;
    }
    if (Platz < zeilen.size() + ZeilenPolster) {
        Platz = std::max(zeilen.size() + ZeilenPolster, Platz * 2);
        Kopie.reset(new char[Platz]);
    }
    std::memcpy(Kopie.get(), zeilen.data(), zeilen.size());
    // The buffer is reused, so without this the padding could show bytes of an earlier, longer
    // piece.
    std::memset(Kopie.get() + zeilen.size(), 0, ZeilenPolster);
    Zeilen = Kopie.get();
}

void Stueck::Leeren() noexcept {
    Laenge = 0;
    Zeilen = nullptr;
    Halter.reset();
    Groessen.clear();
    Erkannt.clear();
    Eintraege.clear();
    Texte.clear();
    Summe = OhneAnfrage = 0;
    Negativ = false;
    Fehler = nullptr;
}

Stueckarbeit::Stueckarbeit(unsigned faeden, std::size_t ringgroesse, std::int64_t grenze)
    : ring_(std::max<std::size_t>(ringgroesse, 1)), fertig_(new bool[ring_.size()]()), grenze_(grenze) {
    faeden_.reserve(faeden);
    for (unsigned i = 0; i < std::max(faeden, 1u); ++i) faeden_.emplace_back([this] { Arbeiten(); });
}

Stueckarbeit::~Stueckarbeit() {
    {
        std::lock_guard sperre(mutex_);
        ende_ = true;
    }
    arbeit_.notify_all();
    for (std::thread& faden : faeden_) faden.join();
}

void Stueckarbeit::Abgeben() {
    // The first place behind those in flight, so the ring must not be full: with 4 places,
    // aeltestes_ 3 and unterwegs_ 2 it is 5 % 4 = 1.
    const std::size_t platz = (aeltestes_ + unterwegs_) % ring_.size();
    {
        std::lock_guard sperre(mutex_);
        // May still be true from the place's last round, so it must fall before a thread can take
        // the piece.
        fertig_[platz] = false;
        wartend_.push_back(platz);
    }
    ++unterwegs_;
    arbeit_.notify_one();
}

void Stueckarbeit::FertigAbgeben() {
    const std::size_t platz = (aeltestes_ + unterwegs_) % ring_.size();
    {
        std::lock_guard sperre(mutex_);
        fertig_[platz] = true;
    }
    ++unterwegs_;
}

bool Stueckarbeit::AeltestesFertig() {
    std::lock_guard sperre(mutex_);
    return fertig_[aeltestes_];
}

Stueck& Stueckarbeit::Aeltestes(Zeitleser& leser) {
    std::unique_lock sperre(mutex_);
    while (!fertig_[aeltestes_]) {
        // rather than wait, the run's thread cuts a piece no thread has taken yet
        if (!wartend_.empty()) {
            WartendesSchneiden(sperre, leser);
            continue;
        }
        // Nothing is waiting, so a worker has the oldest piece. The lock is held from the check
        // into the wait, so its signal cannot be missed.
        erledigt_.wait(sperre);
    }
    return ring_[aeltestes_];
}

void Stueckarbeit::WartendesSchneiden(std::unique_lock<std::mutex>& sperre, Zeitleser& leser) {
    const std::size_t platz = wartend_.front();
    wartend_.pop_front();
    sperre.unlock();
    Schneiden(ring_[platz], leser);
    sperre.lock();
    // Set even when the cut threw, as Schneiden keeps the exception in Fehler; otherwise Aeltestes
    // would wait forever.
    fertig_[platz] = true;
}

void Stueckarbeit::Freigeben() noexcept {
    ring_[aeltestes_].Leeren();
    aeltestes_ = (aeltestes_ + 1) % ring_.size();
    --unterwegs_;
}

void Stueckarbeit::Arbeiten() {
    Zeitleser leser;
    std::unique_lock sperre(mutex_);
    for (;;) {
        arbeit_.wait(sperre, [this] { return ende_ || !wartend_.empty(); });
        // Tested instead of ende_, so pieces still waiting at the end are cut before the threads
        // leave and can be joined.
        if (wartend_.empty()) return;
        WartendesSchneiden(sperre, leser);
        erledigt_.notify_all();
    }
}

void Stueckarbeit::Schneiden(Stueck& stueck, Zeitleser& leser) const noexcept {
    try {
        Logdatei::StueckZeilen({stueck.Zeilen, stueck.Laenge},
                               [&](const GepolsterteZeile& zeile) { Aufnehmen(stueck, zeile, leser); });
    } catch (...) {
        stueck.Fehler = std::current_exception();  // memory short: the run fails where it stands
    }
}

Stueck::Eintrag* Stueckarbeit::Aufnehmen(Stueck& stueck, const GepolsterteZeile& zeile, Zeitleser& leser) const {
    const Anfrage anfrage = ZeileZerlegen(zeile);
    stueck.Groessen.push_back(anfrage.Groesse);
    stueck.Erkannt.push_back(anfrage.Erkannt ? 1 : 0);
    stueck.Summe = Aufsummieren(stueck.Summe, anfrage.Groesse);
    stueck.OhneAnfrage += anfrage.Erkannt ? 0 : 1;
    stueck.Negativ = stueck.Negativ || anfrage.Groesse < 0;
    // Groessen and Erkannt have grown by this line already; Eintraege takes only sizes above the
    // limit: at 1000, 1001 is listed and 1000 is not.
    if (anfrage.Groesse <= grenze_) return nullptr;
    // the piece's lines stay where they are until it is replayed
    stueck.Eintraege.push_back({anfrage.Adresse, anfrage.Client, leser.Lesen(zeile.Kopf(), anfrage.Squid)});
    return &stueck.Eintraege.back();
}

void Stueckarbeit::StreamzeileAufnehmen(Stueck& stueck, const GepolsterteZeile& zeile, Zeitleser& leser) const {
    Stueck::Eintrag* const eintrag = Aufnehmen(stueck, zeile, leser);
    if (eintrag == nullptr) return;
    // Both old views are read before either is changed. A piece holds one such line, as a second
    // assign would overwrite the first entry's text. Lengths 5 and 9 become [0, 5) and [5, 14) of
    // Texte.
    stueck.Texte.assign(eintrag->Adresse).append(eintrag->Client);
    eintrag->Adresse = std::string_view(stueck.Texte).substr(0, eintrag->Adresse.size());
    eintrag->Client = std::string_view(stueck.Texte).substr(eintrag->Adresse.size());
}
