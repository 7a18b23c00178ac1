#include "sitzung.h"

#include <cstring>

#include "anzeigetexte.h"
#include "plattform.h"
#include "zahltext.h"

namespace {

// Entries the worker hands over at most before it waits for the face.
constexpr std::size_t HoechstensUebergeben = 16384;
// The worker passes on what it has after this many entries, or once this
// much time has gone by, so that the figures move while little is listed.
constexpr std::size_t Buendel = 1024;
constexpr std::uint64_t Weitergabeabstand = 8'000'000;  // ns

struct Kopf {
    std::int64_t groesse;
    std::uint32_t adresse, client;
};

void Packen(std::vector<char>& ziel, const Download& d) {
    const Kopf kopf{d.Groesse, static_cast<std::uint32_t>(d.Adresse.size()), static_cast<std::uint32_t>(d.Client.size())};
    const std::size_t vorher = ziel.size();
    ziel.resize(vorher + sizeof kopf + d.Adresse.size() + d.Client.size());
    char* p = ziel.data() + vorher;
    std::memcpy(p, &kopf, sizeof kopf);
    p += sizeof kopf;
    if (!d.Adresse.empty()) std::memcpy(p, d.Adresse.data(), d.Adresse.size());
    if (!d.Client.empty()) std::memcpy(p + d.Adresse.size(), d.Client.data(), d.Client.size());
}

}  // namespace

// The worker's sink: collects entries and counters and passes them to the
// face in bundles.
class Sitzung::Uebergabe final : public Senke {
public:
    explicit Uebergabe(Sitzung& sitzung) : s_(sitzung), zuletzt_(GrobeZeit()) {}

    void Aufnehmen(const Download& download) override {
        Packen(lokal_, download);
        if (++anzahl_ >= Buendel) Weitergeben();
    }

    void DateiGeoeffnet(const Logdatei& /*datei*/) override {
        const std::lock_guard sperre(s_.mutex_);
        s_.geoeffnet_ = true;
    }

    void ZaehlerGeaendert(const Zaehler& zaehler) override {
        zaehler_ = zaehler;
        zaehlerNeu_ = true;
        if (GrobeZeit() - zuletzt_ >= Weitergabeabstand) Weitergeben();
    }

    void Zwischendurch() override {
        if (anzahl_ > 0 || GrobeZeit() - zuletzt_ >= Weitergabeabstand) Weitergeben();
    }

    void Hinweis(std::string_view text) override {
        const std::lock_guard sperre(s_.mutex_);
        s_.hinweise_.emplace_back(text);
    }

    void Weitergeben() {
        std::unique_lock sperre(s_.mutex_);
        s_.platz_.wait(sperre, [this] { return s_.eingangAnzahl_ < HoechstensUebergeben || s_.abbruch_; });
        s_.eingang_.insert(s_.eingang_.end(), lokal_.begin(), lokal_.end());
        s_.eingangAnzahl_ += anzahl_;
        // figures only once the run has counted: until then the last run's stay
        if (zaehlerNeu_) {
            s_.eingangZaehler_ = zaehler_;
            s_.zaehlerNeu_ = true;
            zaehlerNeu_ = false;
        }
        sperre.unlock();
        lokal_.clear();
        anzahl_ = 0;
        zuletzt_ = GrobeZeit();
    }

private:
    Sitzung& s_;
    std::vector<char> lokal_;
    std::size_t anzahl_ = 0;
    Zaehler zaehler_;
    bool zaehlerNeu_ = false;
    std::uint64_t zuletzt_;
};

Sitzung::Sitzung(Listenstand& liste, std::function<void()> wecken) : liste_(liste), wecken_(std::move(wecken)) {}

Sitzung::~Sitzung() { Anhalten(); }

bool Sitzung::Starten(const std::vector<std::filesystem::path>& parameter, std::string_view grenzwertText) {
    if (parameter.empty()) return false;
    Laufen(parameter, grenzwertText);
    startlauf_ = true;
    return true;
}

void Sitzung::Anhalten() {
    if (!arbeiter_.joinable()) return;
    {
        const std::lock_guard sperre(mutex_);
        abbruch_ = true;
    }
    platz_.notify_all();
    arbeiter_.join();
}

void Sitzung::Laufen(std::vector<std::filesystem::path> logs, std::string_view grenzwertText) {
    // a run in progress ends here, without its completion
    Anhalten();
    eingang_.clear();
    eingangAnzahl_ = 0;
    zaehlerNeu_ = beendet_ = fehler_ = geoeffnet_ = false;
    meldung_.clear();
    hinweise_.clear();
    abbruch_ = false;

    // the list is cleared once a log is open: a log that cannot be opened
    // leaves the last run's rows with its figures
    leeren_ = true;
    takt_.Neubeginn();
    aktiv_ = true;
    startlauf_ = false;
    endeGemeldet_ = false;
    // the limit is read once, so editing the field mid-run changes nothing
    const std::int64_t grenze = ZahlLesen(PunkteEntfernen(grenzwertText));
    std::vector<Logquelle> quellen;
    for (const auto& pfad : logs) quellen.push_back(DateiQuelle(pfad));
    arbeiter_ = std::thread(&Sitzung::Arbeiten, this, std::move(quellen), grenze);
}

void Sitzung::Arbeiten(std::vector<Logquelle> logs, std::int64_t grenze) {
    Uebergabe uebergabe(*this);
    std::string fehler;
    try {
        Auswertung(logs, grenze, abbruch_, uebergabe);
    } catch (const std::exception& f) {
        fehler = MitSchlusspunkt(Fehlertext(f));
    }
    // what was read before a failure is shown with its box
    try {
        uebergabe.Weitergeben();
    } catch (const std::exception& f) {
        if (fehler.empty()) fehler = MitSchlusspunkt(Fehlertext(f));
    }
    {
        const std::lock_guard sperre(mutex_);
        beendet_ = true;
        fehler_ = !fehler.empty();
        meldung_ = std::move(fehler);
    }
    if (wecken_) wecken_();
}

std::size_t Sitzung::Uebernehmen(std::vector<char>& eingang) {
    std::size_t anzahl = 0;
    for (const char* p = eingang.data(); p != eingang.data() + eingang.size(); ++anzahl) {
        Kopf kopf;
        std::memcpy(&kopf, p, sizeof kopf);
        p += sizeof kopf;
        liste_.Aufnehmen({kopf.groesse, {p, kopf.adresse}, {p + kopf.adresse, kopf.client}});
        p += kopf.adresse + kopf.client;
    }
    eingang.clear();
    return anzahl;
}

Sitzung::Neues Sitzung::Abholen() {
    Neues neues;
    if (!aktiv_ || endeGemeldet_) return neues;
    bool beendet, fehler, geoeffnet;
    std::size_t geholt;
    std::vector<std::string> hinweise;
    {
        const std::lock_guard sperre(mutex_);
        geholt_.swap(eingang_);
        geholt = eingangAnzahl_;
        eingangAnzahl_ = 0;
        if (zaehlerNeu_) {
            zaehler_ = eingangZaehler_;
            neues.kennzahlen = true;
            zaehlerNeu_ = false;
        }
        beendet = beendet_;
        fehler = fehler_;
        geoeffnet = geoeffnet_;
        hinweise.swap(hinweise_);
    }
    platz_.notify_all();

    std::string listenfehler;
    auto abgelehnt = [&](const std::exception& f) {
        // the list refused: the run ends here, with the rows it took
        if (listenfehler.empty()) listenfehler = MitSchlusspunkt(Fehlertext(f));
        geholt_.clear();
        Anhalten();
    };
    if (leeren_ && geoeffnet) {
        liste_.Leeren();
        leeren_ = false;
        neues.liste = true;
    }
    try {
        Uebernehmen(geholt_);
    } catch (const std::exception& f) {
        abgelehnt(f);
    }
    try {
        const auto jetzt = Takt::Uhr::now();
        if (liste_.Ausstehend() &&
            (beendet || !listenfehler.empty() || liste_.EinordnenFaellig() || takt_.ListeFaellig(jetzt))) {
            liste_.Einordnen();
            takt_.ListeEingeordnet(jetzt, Takt::Uhr::now());
            neues.liste = true;
        }
    } catch (const std::exception& f) {
        abgelehnt(f);
    }
    for (const std::string& hinweis : hinweise) meldungHinweise_ += "\n\n" + hinweis;

    if (!listenfehler.empty() || beendet) {
        if (arbeiter_.joinable()) arbeiter_.join();
        endeGemeldet_ = true;
        if (!listenfehler.empty()) {
            neues.ende = Neues::Ende::Fehler;
            neues.meldung = listenfehler;
        } else if (fehler) {
            neues.ende = Neues::Ende::Fehler;
            const std::lock_guard sperre(mutex_);
            neues.meldung = meldung_;
        } else {
            neues.ende = Neues::Ende::Fertig;
            neues.meldung = "Fertig!" + meldungHinweise_;
        }
        meldungHinweise_.clear();
        return neues;
    }
    neues.mehr = geholt >= HoechstensUebergeben || liste_.EinordnenFaellig();
    return neues;
}

std::array<std::string, 3> Sitzung::Kennzahlen() const { return KennzahlTexte(zaehler_); }

Sitzung::Schliessen Sitzung::SchliessenAngefragt() {
    if (!aktiv_) return Schliessen::Beenden;
    {
        const std::lock_guard sperre(mutex_);
        abbruch_ = true;
    }
    platz_.notify_all();
    schliessen_ = true;
    return Schliessen::Verstecken;
}

Sitzung::NachDemEnde Sitzung::EndeBestaetigt() {
    aktiv_ = false;
    const bool warStartlauf = startlauf_;
    startlauf_ = false;
    if (!schliessen_) return NachDemEnde::Weiter;
    schliessen_ = false;
    return warStartlauf ? NachDemEnde::WiederZeigen : NachDemEnde::Beenden;
}
