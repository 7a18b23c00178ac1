#include "clientlauf.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "logleser.h"
#include "stueckarbeit.h"
#include "stueckschnitt.h"
#include "zerlegen.h"

namespace {

// A piece of the log: its lines held as the plain run holds them, with their
// sizes and counts there, and their clients made ready for the table.
struct ClientStueck {
    Stueck zeilen;
    ClientTabelle::Vorgemerkt clients;
    std::int64_t ueber = 0;  // the listed lines' bytes, held at the bound

    void Leeren() noexcept {
        zeilen.Leeren();
        clients.Leeren();
        ueber = 0;
    }
};

void Aufnehmen(ClientStueck& stueck, const GepolsterteZeile& zeile, std::int64_t grenze) {
    const Anfrage anfrage = ZeileZerlegen(zeile);
    Stueck& zeilen = stueck.zeilen;
    zeilen.Groessen.push_back(anfrage.Groesse);
    zeilen.Summe = Aufsummieren(zeilen.Summe, anfrage.Groesse);
    zeilen.OhneAnfrage += anfrage.Erkannt ? 0 : 1;
    zeilen.Negativ = zeilen.Negativ || anfrage.Groesse < 0;
    const bool gelistet = anfrage.Groesse > grenze;
    if (gelistet) stueck.ueber = Aufsummieren(stueck.ueber, anfrage.Groesse);
    stueck.clients.Zeile(anfrage.Client, anfrage.Groesse, gelistet);
}

// The piece's counts into the run's, as its lines one after another would
// add them.
void Zaehlen(const ClientStueck& stueck, std::int64_t grenze, Zaehler& zaehler) {
    const Stueck& zeilen = stueck.zeilen;
    const auto n = static_cast<std::int64_t>(zeilen.Groessen.size());
    if (!zeilen.Negativ && zaehler.Zeilennummer < std::numeric_limits<std::int64_t>::max() - n) {
        // no size below zero: a sum held at its bound is the same in one step
        zaehler.Zeilennummer += n;
        zaehler.BytesGesamt = Aufsummieren(zaehler.BytesGesamt, zeilen.Summe);
        zaehler.BytesUeberGrenze = Aufsummieren(zaehler.BytesUeberGrenze, stueck.ueber);
    } else {
        for (const std::int64_t groesse : zeilen.Groessen) {
            zaehler.Zeilennummer = Aufsummieren(zaehler.Zeilennummer, 1);
            zaehler.BytesGesamt = Aufsummieren(zaehler.BytesGesamt, groesse);
            if (groesse > grenze) zaehler.BytesUeberGrenze = Aufsummieren(zaehler.BytesUeberGrenze, groesse);
        }
    }
    zaehler.ZeilenOhneAnfrage += zeilen.OhneAnfrage;
}

// The pieces in flight, cut on the helpers in any order and taken back in
// the log's; the run's thread cuts one itself rather than wait.
class Clientring {
public:
    Clientring(unsigned helfer, std::size_t groesse, std::int64_t grenze)
        : ring_(groesse), fertig_(new bool[groesse]()), grenze_(grenze) {
        for (unsigned i = 0; i < helfer; ++i) {
            try {
                faeden_.emplace_back([this] { Arbeiten(); });
            } catch (const std::system_error&) {
                break;  // fewer helpers: the run's thread cuts the rest
            }
        }
    }
    ~Clientring() {
        {
            std::lock_guard sperre(mutex_);
            ende_ = true;
        }
        arbeit_.notify_all();
        for (std::thread& faden : faeden_) faden.join();
    }
    Clientring(const Clientring&) = delete;
    Clientring& operator=(const Clientring&) = delete;

    bool Voll() const noexcept { return unterwegs_ == ring_.size(); }
    bool Leer() const noexcept { return unterwegs_ == 0; }
    ClientStueck& Naechstes() noexcept { return ring_[(aeltestes_ + unterwegs_) % ring_.size()]; }
    // The next piece to the helpers; cut already (a streamed line) with schonFertig.
    void Abgeben(bool schonFertig = false) {
        const std::size_t platz = (aeltestes_ + unterwegs_) % ring_.size();
        {
            std::lock_guard sperre(mutex_);
            fertig_[platz] = schonFertig;
            if (!schonFertig) wartend_.push_back(platz);
        }
        ++unterwegs_;
        if (!schonFertig) arbeit_.notify_one();
    }
    bool AeltestesFertig() {
        std::lock_guard sperre(mutex_);
        return fertig_[aeltestes_];
    }
    ClientStueck& Aeltestes() {
        std::unique_lock sperre(mutex_);
        while (!fertig_[aeltestes_]) {
            if (!wartend_.empty())
                WartendesSchneiden(sperre, schnitt_);
            else
                erledigt_.wait(sperre);
        }
        return ring_[aeltestes_];
    }
    void Freigeben() noexcept {
        ring_[aeltestes_].Leeren();
        aeltestes_ = (aeltestes_ + 1) % ring_.size();
        --unterwegs_;
    }
    void Schneiden(ClientStueck& stueck, Stueckschnitt& schnitt) const noexcept {
        try {
            // every line is wanted whole, for its client: below the least size none is
            const std::string_view zeilen(stueck.zeilen.Zeilen, stueck.zeilen.Laenge);
            stueck.zeilen.CtrlZ = schnitt
                                      .Schneiden(zeilen, std::numeric_limits<std::int64_t>::min(),
                                                 stueck.zeilen.Groessen, stueck.zeilen.Erkannt)
                                      .CtrlZ;
            stueck.zeilen.Groessen.clear();
            stueck.zeilen.Erkannt.clear();
            for (const Stueckschnitt::Sonderzeile& zeile : schnitt.Sonderzeilen())
                Aufnehmen(stueck, Stueckschnitt::Zeile(zeilen, zeile), grenze_);
        } catch (...) {
            stueck.zeilen.Fehler = std::current_exception();  // memory short: the run fails where it stands
        }
        // the clients are copied out: the reader may have its block back now
        stueck.zeilen.Halter.reset();
    }

private:
    void Arbeiten() {
        Stueckschnitt schnitt;
        std::unique_lock sperre(mutex_);
        for (;;) {
            arbeit_.wait(sperre, [this] { return ende_ || !wartend_.empty(); });
            if (wartend_.empty()) return;
            WartendesSchneiden(sperre, schnitt);
            erledigt_.notify_all();
        }
    }
    // held on entry and return, not while it cuts
    void WartendesSchneiden(std::unique_lock<std::mutex>& sperre, Stueckschnitt& schnitt) {
        const std::size_t platz = wartend_.front();
        wartend_.pop_front();
        sperre.unlock();
        Schneiden(ring_[platz], schnitt);
        sperre.lock();
        fertig_[platz] = true;
    }

    std::vector<ClientStueck> ring_;
    std::unique_ptr<bool[]> fertig_;  // under mutex_
    std::size_t aeltestes_ = 0;
    std::size_t unterwegs_ = 0;
    const std::int64_t grenze_;
    Stueckschnitt schnitt_;  // the run's thread's
    std::mutex mutex_;
    std::condition_variable arbeit_, erledigt_;
    std::deque<std::size_t> wartend_;
    bool ende_ = false;
    std::vector<std::thread> faeden_;
};

}  // namespace

ClientStueckende ClientStueckeLesen(Logdatei& datei, std::int64_t grenze, const std::atomic<bool>& abbruch,
                                    Senke& senke, Zaehler& zaehler, ClientTabelle& tabelle, unsigned faeden,
                                    std::size_t stueckgroesse) {
    Clientring ring(faeden - 1, 3 * std::size_t{faeden} + 2, grenze);
    bool abgeschnitten = false;
    // the pieces come without a look for a Ctrl-Z, which the cut finds: what was read past it is not the file's
    bool ctrlZ = false;
    const auto aeltestesNachspielen = [&] {
        const ClientStueck& stueck = ring.Aeltestes();
        if (ctrlZ) {
            ring.Freigeben();
            return;
        }
        if (stueck.zeilen.Fehler) std::rethrow_exception(stueck.zeilen.Fehler);
        if (!abgeschnitten && abbruch.load(std::memory_order_relaxed)) abgeschnitten = true;
        if (!abgeschnitten) {
            ctrlZ = stueck.zeilen.CtrlZ;
            Zaehlen(stueck, grenze, zaehler);
            tabelle.Uebernehmen(stueck.clients);
            senke.ZaehlerGeaendert(zaehler);
        }
        ring.Freigeben();
    };

    bool gelesen = false;
    std::exception_ptr lesefehler;
    for (;;) {
        while (!ring.Leer() && ring.AeltestesFertig()) aeltestesNachspielen();
        if (!gelesen && !ring.Voll()) {
            try {
                if (abbruch.load(std::memory_order_relaxed) || ctrlZ || datei.AmEnde()) {
                    gelesen = true;
                    continue;
                }
                const std::string_view zeilen = datei.StueckLesen(stueckgroesse);
                if (!zeilen.empty()) {
                    ring.Naechstes().zeilen.Fassen(zeilen, datei.StueckFesthalten());
                    ring.Abgeben();
                } else if (!datei.AmEnde()) {
                    // a line too long for a piece streams past here, after the lines before it
                    while (!ring.Leer()) aeltestesNachspielen();
                    if (abgeschnitten || ctrlZ) {
                        gelesen = true;
                        continue;
                    }
                    const std::optional<GepolsterteZeile> zeile = datei.ZeileLesen();
                    if (!zeile) {
                        gelesen = true;
                        continue;
                    }
                    Aufnehmen(ring.Naechstes(), *zeile, grenze);
                    ring.Abgeben(true);
                }
            } catch (...) {
                // the lines read before the failure still count
                lesefehler = std::current_exception();
                gelesen = true;
            }
            continue;
        }
        if (ring.Leer()) break;
        aeltestesNachspielen();
    }
    if (lesefehler && !ctrlZ) std::rethrow_exception(lesefehler);
    return {abgeschnitten, ctrlZ};
}
