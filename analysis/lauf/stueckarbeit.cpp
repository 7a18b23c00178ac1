#include "stueckarbeit.h"

#include <algorithm>
#include <cstring>
#include <system_error>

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
    CtrlZ = false;
    Fehler = nullptr;
}

Stueckarbeit::Stueckarbeit(unsigned faeden, std::size_t ringgroesse, std::int64_t grenze)
    : ring_(std::max<std::size_t>(ringgroesse, 1)), fertig_(new bool[ring_.size()]()), grenze_(grenze),
      faedenGewuenscht_(std::max(faeden, 1u)) {}

void Stueckarbeit::Starten() {
    // Started with the first piece, once the log is open: its reading threads
    // come first where memory is short for stacks.
    faeden_.reserve(faedenGewuenscht_);
    for (unsigned i = 0; i < faedenGewuenscht_; ++i) {
        try {
            faeden_.emplace_back([this] { Arbeiten(); });
        } catch (const std::system_error&) {
            break;  // with fewer, the run's thread cuts what no thread takes
        }
    }
    gestartet_ = true;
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
    if (!gestartet_) Starten();
    const std::size_t platz = (aeltestes_ + unterwegs_) % ring_.size();
    {
        std::lock_guard sperre(mutex_);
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
            WartendesSchneiden(sperre, {leser, schnitt_});
            continue;
        }
        erledigt_.wait(sperre);
    }
    return ring_[aeltestes_];
}

void Stueckarbeit::WartendesSchneiden(std::unique_lock<std::mutex>& sperre, Werkzeug werkzeug) {
    const std::size_t platz = wartend_.front();
    wartend_.pop_front();
    sperre.unlock();
    Schneiden(ring_[platz], werkzeug);
    sperre.lock();
    fertig_[platz] = true;
}

void Stueckarbeit::Freigeben() noexcept {
    ring_[aeltestes_].Leeren();
    aeltestes_ = (aeltestes_ + 1) % ring_.size();
    --unterwegs_;
}

void Stueckarbeit::Arbeiten() {
    Zeitleser leser;
    Stueckschnitt schnitt;
    std::unique_lock sperre(mutex_);
    for (;;) {
        arbeit_.wait(sperre, [this] { return ende_ || !wartend_.empty(); });
        if (wartend_.empty()) return;
        WartendesSchneiden(sperre, {leser, schnitt});
        erledigt_.notify_all();
    }
}

void Stueckarbeit::Schneiden(Stueck& stueck, Werkzeug werkzeug) const noexcept {
    try {
        const std::string_view zeilen(stueck.Zeilen, stueck.Laenge);
        const Stueckschnitt::Summen summen = werkzeug.Schnitt.Schneiden(zeilen, grenze_, stueck.Groessen, stueck.Erkannt);
        stueck.Summe = summen.Summe;
        stueck.OhneAnfrage = summen.OhneAnfrage;
        stueck.Negativ = summen.Negativ;
        stueck.CtrlZ = summen.CtrlZ;
        // the lines the marks could not settle, in the piece's order, so its entries are too
        for (const Stueckschnitt::Sonderzeile& sonder : werkzeug.Schnitt.Sonderzeilen()) {
            const GepolsterteZeile zeile = Stueckschnitt::Zeile(zeilen, sonder);
            const Anfrage anfrage = ZeileZerlegen(zeile);
            stueck.Groessen[sonder.Nummer] = anfrage.Groesse;
            stueck.Erkannt[sonder.Nummer] = anfrage.Erkannt ? 1 : 0;
            // with no size below zero the sum is the same in any order
            stueck.Summe = Aufsummieren(stueck.Summe, anfrage.Groesse);
            stueck.OhneAnfrage += anfrage.Erkannt ? 0 : 1;
            stueck.Negativ = stueck.Negativ || anfrage.Groesse < 0;
            if (anfrage.Groesse > grenze_) Eintragen(stueck, zeile, anfrage, werkzeug.Leser);
        }
    } catch (...) {
        stueck.Fehler = std::current_exception();  // memory short: the run fails where it stands
    }
}

Stueck::Eintrag& Stueckarbeit::Eintragen(Stueck& stueck, const GepolsterteZeile& zeile, const Anfrage& anfrage,
                                         Zeitleser& leser) const {
    // the piece's lines stay where they are until it is replayed
    stueck.Eintraege.push_back({anfrage.Adresse, anfrage.Client, leser.Lesen(zeile.Kopf(), anfrage.Squid)});
    return stueck.Eintraege.back();
}

void Stueckarbeit::StreamzeileAufnehmen(Stueck& stueck, const GepolsterteZeile& zeile, Zeitleser& leser) const {
    const Anfrage anfrage = ZeileZerlegen(zeile);
    stueck.Groessen.push_back(anfrage.Groesse);
    stueck.Erkannt.push_back(anfrage.Erkannt ? 1 : 0);
    stueck.Summe = anfrage.Groesse;
    stueck.OhneAnfrage = anfrage.Erkannt ? 0 : 1;
    stueck.Negativ = anfrage.Groesse < 0;
    if (anfrage.Groesse <= grenze_) return;
    Stueck::Eintrag& eintrag = Eintragen(stueck, zeile, anfrage, leser);
    stueck.Texte.assign(eintrag.Adresse).append(eintrag.Client);
    eintrag.Adresse = std::string_view(stueck.Texte).substr(0, eintrag.Adresse.size());
    eintrag.Client = std::string_view(stueck.Texte).substr(eintrag.Adresse.size());
}
