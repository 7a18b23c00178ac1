#include "stueckarbeit.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

#include "auswertung.h"
#include "bytequelle.h"
#include "bytesuche.h"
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
    PlatzSchaffen(zeilen.size());
    std::memcpy(Kopie.get(), zeilen.data(), zeilen.size());
    std::memset(Kopie.get() + zeilen.size(), 0, ZeilenPolster);
    Zeilen = Kopie.get();
}

void Stueck::PlatzSchaffen(std::size_t laenge) {
    if (Platz < laenge + ZeilenPolster) {
        const std::size_t platz = std::max(laenge + ZeilenPolster, Platz * 2);
        Kopie.reset(new char[platz]);
        Platz = platz;
    }
}

void Stueck::Verorten(const Logdatei& datei, std::uint64_t von, std::uint64_t bis, bool erstes) noexcept {
    Ort = {};
    Ort.Datei = &datei;
    Ort.Von = von;
    Ort.Bis = bis;
    Ort.Erstes = erstes;
}

namespace {

// The index of the first line's start after a break at or after ab - 1 in
// text[0, n): after its LF, or after its CR and an LF that follows; npos
// where there is none, or where a CR ends the bytes and its LF may follow.
std::size_t ZeilenanfangAb(const char* text, std::size_t n, std::size_t ab) noexcept {
    constexpr std::size_t keiner = std::string_view::npos;
    const char* umbruch = ErstesVon(text + ab - 1, text + n, bytesuche::CR, bytesuche::LF);
    if (umbruch == text + n) return keiner;
    const auto stelle = static_cast<std::size_t>(umbruch - text);
    if (*umbruch == bytesuche::LF) return stelle + 1;
    if (stelle + 1 == n) return keiner;
    return text[stelle + 1] == bytesuche::LF ? stelle + 2 : stelle + 1;
}

// How far past Bis a piece looks at first for the line it ends with, and at
// most: a longer line the run reads on its own.
constexpr std::size_t Blick = 4096;
constexpr std::size_t Weitblick = Vorlauf;

}  // namespace

void Stueck::OrtLesen() {
    constexpr std::size_t keiner = std::string_view::npos;
    // the byte before Von tells whether a line begins at Von
    const std::uint64_t vorn = Ort.Erstes ? Ort.Von : Ort.Von - 1;
    const auto kern = static_cast<std::size_t>(Ort.Bis - vorn);
    PlatzSchaffen(kern + Weitblick);
    char* const text = Kopie.get();
    std::size_t n = Ort.Datei->AbLesen(vorn, text, kern + Blick);
    bool kurz = n < kern + Blick;
    std::size_t ende = kurz ? keiner : ZeilenanfangAb(text, n, kern);
    if (ende == keiner && !kurz) {
        n += Ort.Datei->AbLesen(vorn + n, text + n, kern + Weitblick - n);
        kurz = n < kern + Weitblick;
        if (!kurz) ende = ZeilenanfangAb(text, n, kern);
    }
    std::memset(text + n, 0, ZeilenPolster);
    std::size_t anfang = Ort.Erstes ? 0 : ZeilenanfangAb(text, n, 1);
    if (kurz) {
        // cut short since the run began: its lines end with the last whole one read
        Ort.Gekuerzt = true;
        if (anfang == keiner) anfang = n;
        ende = anfang;
        for (std::size_t i = n; i > anfang; --i)
            if (text[i - 1] == bytesuche::CR || text[i - 1] == bytesuche::LF) {
                ende = i;
                break;
            }
    } else if (ende == keiner || anfang == keiner) {
        Ort.Ueberlang = true;
        if (anfang == keiner) anfang = kern;
        ende = anfang;
    }
    Ort.Anfang = vorn + anfang;
    Ort.Ende = vorn + ende;
    Zeilen = text + anfang;
    Laenge = ende - anfang;
}

void Stueck::Leeren() noexcept {
    Ort = {};
    Clients.Leeren();
    Ueber = 0;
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

Stueckarbeit::Stueckarbeit(unsigned faeden, std::size_t ringgroesse, std::int64_t grenze, Art art)
    : ring_(std::max<std::size_t>(ringgroesse, 1)), fertig_(new bool[ring_.size()]()), grenze_(grenze), art_(art),
      faedenGewuenscht_(faeden) {}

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

void Stueckarbeit::WartendesSchneiden(std::unique_lock<Sperre>& sperre, Werkzeug werkzeug) {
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
        if (stueck.Ort.Datei != nullptr) stueck.OrtLesen();
        const std::string_view zeilen(stueck.Zeilen, stueck.Laenge);
        if (art_ == Art::Clients) {
            ClientsSchneiden(stueck, zeilen, werkzeug.Schnitt);
            return;
        }
        StueckSchneiden(stueck, zeilen, werkzeug.Schnitt);
        // the lines the marks could not settle, in the piece's order, so its entries are too
        for (const Stueckschnitt::Sonderzeile& sonder : werkzeug.Schnitt.Sonderzeilen()) {
            const GepolsterteZeile zeile = Stueckschnitt::Zeile(zeilen, sonder);
            const Anfrage anfrage = SonderzeileZaehlen(stueck, sonder.Nummer, zeile);
            if (anfrage.Groesse > grenze_) Eintragen(stueck, sonder.Nummer, zeile, anfrage, werkzeug.Leser);
        }
        if (!stueck.Eintraege.empty()) {
            std::int64_t summe = 0, ohneAnfrage = 0;
            std::size_t zeile = 0;
            for (Stueck::Eintrag& eintrag : stueck.Eintraege) {
                for (; zeile <= eintrag.Zeile; ++zeile) {
                    summe = Aufsummieren(summe, stueck.Groessen[zeile]);
                    ohneAnfrage += stueck.Erkannt[zeile] ? 0 : 1;
                }
                eintrag.Summe = summe;
                eintrag.OhneAnfrage = ohneAnfrage;
            }
        }
    } catch (...) {
        stueck.Fehler = std::current_exception();  // memory short: the run fails where it stands
    }
}

void Stueckarbeit::StueckSchneiden(Stueck& stueck, std::string_view zeilen, Stueckschnitt& schnitt) const {
    const Stueckschnitt::Summen summen = schnitt.Schneiden(zeilen, grenze_, stueck.Groessen, stueck.Erkannt);
    stueck.Summe = summen.Summe;
    stueck.OhneAnfrage = summen.OhneAnfrage;
    stueck.Negativ = summen.Negativ;
    stueck.CtrlZ = summen.CtrlZ;
}

Anfrage Stueckarbeit::SonderzeileZaehlen(Stueck& stueck, std::uint32_t nummer, const GepolsterteZeile& zeile) {
    const Anfrage anfrage = ZeileZerlegen(zeile);
    stueck.Groessen[nummer] = anfrage.Groesse;
    stueck.Erkannt[nummer] = anfrage.Erkannt ? 1 : 0;
    // with no size below zero the sum is the same in any order
    stueck.Summe = Aufsummieren(stueck.Summe, anfrage.Groesse);
    stueck.OhneAnfrage += anfrage.Erkannt ? 0 : 1;
    stueck.Negativ = stueck.Negativ || anfrage.Groesse < 0;
    return anfrage;
}

void Stueckarbeit::ClientsSchneiden(Stueck& stueck, std::string_view zeilen, Stueckschnitt& schnitt) const {
    // Each line's client, in the lines' order: of the usual lines from the
    // marks, of the others (and those above the limit, whose bytes count
    // apart) as ZeileZerlegen cuts them.
    StueckSchneiden(stueck, zeilen, schnitt);
    const std::span<const Stueckschnitt::Sonderzeile> sonderzeilen = schnitt.Sonderzeilen();
    std::size_t naechste = 0;
    for (std::uint32_t k = 0; k < stueck.Groessen.size(); ++k) {
        if (naechste == sonderzeilen.size() || sonderzeilen[naechste].Nummer != k) [[likely]] {
            stueck.Clients.Zeile(schnitt.Client(zeilen, k), stueck.Groessen[k], false);
            continue;
        }
        ClientZaehlen(stueck, SonderzeileZaehlen(stueck, k, Stueckschnitt::Zeile(zeilen, sonderzeilen[naechste++])));
    }
    // the clients are copied out: the reader may have its block back now
    stueck.Halter.reset();
}

Anfrage Stueckarbeit::ZeileAnhaengen(Stueck& stueck, const GepolsterteZeile& zeile) {
    stueck.Groessen.push_back(0);
    stueck.Erkannt.push_back(0);
    return SonderzeileZaehlen(stueck, static_cast<std::uint32_t>(stueck.Groessen.size() - 1), zeile);
}

void Stueckarbeit::ClientZaehlen(Stueck& stueck, const Anfrage& anfrage) const {
    const bool gelistet = anfrage.Groesse > grenze_;
    if (gelistet) stueck.Ueber = Aufsummieren(stueck.Ueber, anfrage.Groesse);
    stueck.Clients.Zeile(anfrage.Client, anfrage.Groesse, gelistet);
}

void Stueckarbeit::ClientAufnehmen(Stueck& stueck, const GepolsterteZeile& zeile) const {
    ClientZaehlen(stueck, ZeileAnhaengen(stueck, zeile));
}

Stueck::Eintrag& Stueckarbeit::Eintragen(Stueck& stueck, std::size_t nummer, const GepolsterteZeile& zeile,
                                         const Anfrage& anfrage, Zeitleser& leser) const {
    // the piece's lines stay where they are until it is replayed
    stueck.Eintraege.push_back({anfrage.Adresse, anfrage.Client, leser.Lesen(zeile.Kopf(), anfrage.Squid), nummer});
    return stueck.Eintraege.back();
}

void Stueckarbeit::StreamzeileAufnehmen(Stueck& stueck, const GepolsterteZeile& zeile, Zeitleser& leser) const {
    if (art_ == Art::Clients) {
        ClientAufnehmen(stueck, zeile);
        return;
    }
    const Anfrage anfrage = ZeileAnhaengen(stueck, zeile);
    if (anfrage.Groesse <= grenze_) return;
    Stueck::Eintrag& eintrag = Eintragen(stueck, 0, zeile, anfrage, leser);
    eintrag.Summe = stueck.Summe;
    eintrag.OhneAnfrage = stueck.OhneAnfrage;
    stueck.Texte.assign(eintrag.Adresse).append(eintrag.Client);
    eintrag.Adresse = std::string_view(stueck.Texte).substr(0, eintrag.Adresse.size());
    eintrag.Client = std::string_view(stueck.Texte).substr(eintrag.Adresse.size());
}
