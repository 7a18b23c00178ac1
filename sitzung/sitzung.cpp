#include "sitzung.h"

#include "seitensammler.h"

#include <cstring>

#include "anzeigetexte.h"
#include "befehlszeile.h"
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
    Zeitpunkt zeit;
    std::uint32_t adresse, client;
};

void Packen(std::vector<char>& ziel, const Download& d) {
    const Kopf kopf{d.Groesse, d.Zeit, static_cast<std::uint32_t>(d.Adresse.size()),
                    static_cast<std::uint32_t>(d.Client.size())};
    const std::size_t vorher = ziel.size();
    ziel.resize(vorher + sizeof kopf + d.Adresse.size() + d.Client.size());
    char* p = ziel.data() + vorher;
    std::memcpy(p, &kopf, sizeof kopf);
    p += sizeof kopf;
    if (!d.Adresse.empty()) std::memcpy(p, d.Adresse.data(), d.Adresse.size());
    if (!d.Client.empty()) std::memcpy(p + d.Adresse.size(), d.Client.data(), d.Client.size());
}

}  // namespace

void Sitzung::Eingang::Leeren() noexcept {
    eintraege.clear();
    anzahl = 0;
    zaehler.reset();
    geoeffnet = beendet = ganz = false;
    fehler.clear();
    hinweise.clear();
}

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
        s_.eingang_.geoeffnet = true;
    }

    void ZaehlerGeaendert(const Zaehler& zaehler) override {
        zaehler_ = zaehler;
        zaehlerNeu_ = true;
        if (GrobeZeit() - zuletzt_ >= Weitergabeabstand) Weitergeben();
    }

    void LogGelesen(const Zaehler& zaehler) override { ganzeLogs_ = zaehler; }

    void Zwischendurch() override {
        if (anzahl_ > 0 || GrobeZeit() - zuletzt_ >= Weitergabeabstand) Weitergeben();
    }

    void Hinweis(std::string_view text) override {
        const std::lock_guard sperre(s_.mutex_);
        s_.eingang_.hinweise.emplace_back(text);
    }

    // A later log failed: its figures so far count no more. A refresh within
    // it may even be ahead of its bytes.
    void AufGanzeLogsZurueck() {
        if (!ganzeLogs_) return;
        zaehler_ = *ganzeLogs_;
        zaehlerNeu_ = true;
    }

    void Weitergeben() {
        std::unique_lock sperre(s_.mutex_);
        s_.platz_.wait(sperre, [this] { return s_.eingang_.anzahl < HoechstensUebergeben || s_.abbruch_; });
        s_.eingang_.eintraege.insert(s_.eingang_.eintraege.end(), lokal_.begin(), lokal_.end());
        s_.eingang_.anzahl += anzahl_;
        if (zaehlerNeu_) {
            s_.eingang_.zaehler = zaehler_;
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
    std::optional<Zaehler> ganzeLogs_;  // at the end of the last log read whole
    std::uint64_t zuletzt_;
};

std::int64_t GrenzwertLesen(std::string_view text) {
    if (const auto streng = GroesseStrengLesen(text)) return *streng;
    return ZahlLesen(PunkteEntfernen(text));
}

Sitzung::Sitzung(Listenstand& liste, std::function<void()> wecken) : liste_(liste), wecken_(std::move(wecken)) {}

Sitzung::~Sitzung() { Anhalten(); }

bool Sitzung::Starten(const std::vector<std::filesystem::path>& parameter, std::string_view grenzwertText) {
    Fensteraufruf aufruf = FensteraufrufLesen(parameter, std::chrono::time_point_cast<std::chrono::seconds>(
                                                             std::chrono::system_clock::now()));
    zeitraum_ = aufruf.zeitraum;
    if (aufruf.logs.empty()) return false;
    Laufen(std::move(aufruf.logs), grenzwertText);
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
    eingang_.Leeren();
    geholt_.Leeren();
    abbruch_ = false;

    // the list is cleared once a log is open: a log that cannot be opened
    // leaves the last run's rows with its figures
    leeren_ = true;
    takt_.Neubeginn(Takt::Uhr::now());
    aktiv_ = true;
    startlauf_ = false;
    endeGemeldet_ = false;
    // the limit is read once, so editing the field mid-run changes nothing
    const std::int64_t grenze = GrenzwertLesen(grenzwertText);
    std::vector<Logquelle> quellen;
    for (const auto& pfad : logs) quellen.push_back(DateiQuelle(pfad));
    letzteLogs_ = std::move(logs);
    letzteGrenze_ = grenze;
    letzterGanz_ = false;
    arbeiter_ = std::thread(&Sitzung::Arbeiten, this, std::move(quellen), grenze, zeitraum_);
}

Sitzung::Neuwert Sitzung::GrenzeGeaendert(std::string_view grenzwertText) {
    if (letzteLogs_.empty()) return Neuwert::Nichts;
    const std::int64_t grenze = GrenzwertLesen(grenzwertText);
    if (!letzterGanz_ || grenze < letzteGrenze_) {
        Laufen(letzteLogs_, grenzwertText);
        return Neuwert::Gelesen;
    }
    // every entry above the new limit is in the list already
    zaehler_.BytesUeberGrenze = liste_.Eingrenzen(grenze);
    letzteGrenze_ = grenze;
    return Neuwert::Eingegrenzt;
}

void Sitzung::Arbeiten(std::vector<Logquelle> logs, std::int64_t grenze, Zeitraum zeitraum) {
    Uebergabe uebergabe(*this);
    std::string fehler;
    try {
        Auswertung(logs, grenze, abbruch_, uebergabe, zeitraum);
    } catch (const std::exception& f) {
        fehler = MitSchlusspunkt(Fehlertext(f));
        // with several logs, the box says which one
        if (const auto* log = dynamic_cast<const Logfehler*>(&f); log != nullptr && logs.size() > 1)
            fehler += "\n\n" + log->Datei();
        uebergabe.AufGanzeLogsZurueck();
    }
    // what was read before a failure is shown with its box
    try {
        uebergabe.Weitergeben();
    } catch (const std::exception& f) {
        if (fehler.empty()) fehler = MitSchlusspunkt(Fehlertext(f));
    }
    {
        const std::lock_guard sperre(mutex_);
        eingang_.beendet = true;
        eingang_.ganz = fehler.empty() && !abbruch_;
        eingang_.fehler = std::move(fehler);
    }
    if (wecken_) wecken_();
}

void Sitzung::Uebernehmen(std::vector<char>& eintraege) {
    for (const char* p = eintraege.data(); p != eintraege.data() + eintraege.size();) {
        Kopf kopf;
        std::memcpy(&kopf, p, sizeof kopf);
        p += sizeof kopf;
        liste_.Aufnehmen({kopf.groesse, {p, kopf.adresse}, {p + kopf.adresse, kopf.client}, kopf.zeit});
        p += kopf.adresse + kopf.client;
    }
    eintraege.clear();
}

Sitzung::Neues Sitzung::Abholen() {
    Neues neues;
    if (!aktiv_ || endeGemeldet_) return neues;
    Holen();
    takt_.Abgeholt(Takt::Uhr::now(), geholt_.anzahl);
    if (geholt_.zaehler) {
        zaehler_ = *geholt_.zaehler;
        neues.kennzahlen = true;
    }
    std::string listenfehler = ListeFuellen(neues);
    for (const std::string& hinweis : geholt_.hinweise) meldungHinweise_ += "\n\n" + hinweis;
    if (listenfehler.empty() && !geholt_.beendet) {
        neues.mehr = geholt_.anzahl >= HoechstensUebergeben || liste_.EinordnenFaellig();
        return neues;
    }
    Abschliessen(neues, std::move(listenfehler));
    return neues;
}

// Everything the worker has handed over since the last call, in one swap.
void Sitzung::Holen() {
    geholt_.Leeren();
    {
        const std::lock_guard sperre(mutex_);
        std::swap(geholt_, eingang_);
    }
    platz_.notify_all();
}

// The entries taken into the list, and the list's rows ordered at the pace of
// the screen; the list's refusal, if it refused.
std::string Sitzung::ListeFuellen(Neues& neues) {
    std::string listenfehler;
    auto abgelehnt = [&](const std::exception& f) {
        // the list refused: the run ends here, with the rows it took
        if (listenfehler.empty()) listenfehler = MitSchlusspunkt(Fehlertext(f));
        geholt_.eintraege.clear();
        Anhalten();
    };
    if (leeren_ && geholt_.geoeffnet) {
        liste_.Leeren();
        leeren_ = false;
        neues.liste = true;
    }
    try {
        Uebernehmen(geholt_.eintraege);
    } catch (const std::exception& f) {
        abgelehnt(f);
    }
    try {
        const auto jetzt = Takt::Uhr::now();
        if (liste_.Ausstehend() &&
            (geholt_.beendet || !listenfehler.empty() || liste_.EinordnenFaellig() || takt_.ListeFaellig(jetzt))) {
            liste_.Einordnen();
            takt_.ListeEingeordnet(jetzt, Takt::Uhr::now());
            neues.liste = true;
        }
    } catch (const std::exception& f) {
        abgelehnt(f);
    }
    return listenfehler;
}

// The run has ended, or the list has ended it: the box it shows.
void Sitzung::Abschliessen(Neues& neues, std::string listenfehler) {
    if (arbeiter_.joinable()) arbeiter_.join();
    endeGemeldet_ = true;
    letzterGanz_ = listenfehler.empty() && geholt_.ganz;
    if (!listenfehler.empty()) {
        neues.ende = Neues::Ende::Fehler;
        neues.meldung = std::move(listenfehler);
    } else if (!geholt_.fehler.empty()) {
        neues.ende = Neues::Ende::Fehler;
        neues.meldung = geholt_.fehler;
    } else {
        neues.ende = Neues::Ende::Fertig;
        neues.meldung = "Fertig!" + meldungHinweise_;
    }
    meldungHinweise_.clear();
}

Takt::Uhr::duration Sitzung::NaechstesAbholen(Takt::Uhr::duration kosten) const noexcept {
    return takt_.Abholabstand(kosten, HoechstensUebergeben);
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

std::filesystem::path Sitzung::BerichtVorschlag() const {
    if (letzteLogs_.empty()) return "bericht.html";
    return letzteLogs_.front().parent_path() / "bericht.html";
}

std::function<void(const std::atomic<bool>&)> Sitzung::BerichtAuftrag(std::filesystem::path ziel) const {
    return [logs = letzteLogs_, grenze = letzteGrenze_, ziel = std::move(ziel)](const std::atomic<bool>& abbruch) {
        std::vector<Logquelle> quellen;
        std::vector<std::optional<std::int64_t>> groessen;
        for (const auto& pfad : logs) {
            quellen.push_back(DateiQuelle(pfad));
            groessen.push_back(LogGroesse(pfad));
        }
        const Seitendaten daten = SeiteAuswerten(quellen, groessen, grenze, abbruch);
        // a page of the logs read up to a stop would tell less than they hold
        if (!abbruch.load()) HtmlSeiteSpeichern(ziel, daten);
    };
}

std::string Sitzung::BerichtFehlertext(std::exception_ptr fehler, const std::filesystem::path& ziel) {
    try {
        std::rethrow_exception(fehler);
    } catch (const Logfehler& f) {
        return f.Datei() + ": " + MitSchlusspunkt(Fehlertext(f));
    } catch (const std::exception& f) {
        const std::u8string name = ziel.u8string();
        return std::string(name.begin(), name.end()) + ": " + MitSchlusspunkt(Fehlertext(f));
    }
}

