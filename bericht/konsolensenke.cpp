/*
 * Passes what a run reports to one collector and draws the progress line from the bytes read. A
 * page collector, once set, takes everything; otherwise lines go to the time table or the client
 * table, and downloads enter the list only when neither kind of figures was asked for. Stand then
 * exposes the collected data through callbacks.
 */
#include "konsolensenke.h"

#include <algorithm>

#include "konsole.h"

KonsolenSenke::KonsolenSenke(bool terminal, bool jeClient, std::vector<std::optional<std::uint64_t>> groessen,
                             std::optional<Zeiteinteilung> einteilung)
    : terminal_(terminal), jeClient_(jeClient), groessen_(std::move(groessen)) {
    if (einteilung) zeiten_.emplace(*einteilung);
    // A log of unknown size adds nothing to the total.
    for (const auto& groesse : groessen_) gesamtBytes_ += groesse.value_or(0);
}

void KonsolenSenke::Aufnehmen(const Download& download) {
    if (seite_ != nullptr)
        seite_->Aufnehmen(download);
    else if (!jeClient_ && !zeiten_)
        liste_.Einfuegen(download);
}

// The time table takes precedence over the client table when both were requested.
void KonsolenSenke::ZeileGelesen(const Download& zeile, bool gelistet) {
    if (seite_ != nullptr)
        seite_->ZeileGelesen(zeile, gelistet);
    else if (zeiten_)
        zeiten_->Zeile(zeile.Zeit, zeile.Groesse, gelistet);
    else
        clients_.Zeile(zeile.Client, zeile.Groesse, gelistet);
}

void KonsolenSenke::ZaehlerGeaendert(const Zaehler& zaehler) {
    zaehler_ = zaehler;
    if (!terminal_ || datei_ == nullptr) return;
    // the clock is asked only now and then: this runs for every listed line
    gelesen_ = datei_->GeleseneBytes();
    // Goes on at every 1024th call or once 8 MiB more have been read, so both many short steps and
    // a few large ones reach the clock.
    if ((++aufrufe_ & 1023) != 0 && gelesen_ < naechsteBytes_) return;
    naechsteBytes_ = gelesen_ + (std::uint64_t{8} << 20);
    auto jetzt = std::chrono::steady_clock::now();
    // Redraws at most ten times a second.
    if (jetzt - zuletzt_ < std::chrono::milliseconds(100)) return;
    zuletzt_ = jetzt;
    FortschrittZeigen(jetzt);
}

// Has to be called in the order of groessen_, since offen_ indexes it. The log is kept by pointer
// and must stay alive while ZaehlerGeaendert may still query it.
void KonsolenSenke::DateiGeoeffnet(const Logdatei& datei) {
    if (datei_ == nullptr) {
        beginn_ = zuletzt_ = std::chrono::steady_clock::now();
    } else {
        // the log before is read (a pipe as far as it was last seen)
        fertigBytes_ += groessen_[offen_].value_or(gelesen_);
        ++offen_;
    }
    datei_ = &datei;
    gelesen_ = naechsteBytes_ = 0;
    // a file changed since it was measured counts as it is now
    if (auto& groesse = groessen_[offen_]) {
        // Swaps the old size for the new one: a total of 300 with a log grown from 100 to 120
        // becomes 320. Storing the new size keeps fertigBytes_ in step when the next log opens.
        gesamtBytes_ = gesamtBytes_ - *groesse + datei.Dateigroesse();
        groesse = datei.Dateigroesse();
    }
}

// Clears the progress line first, or the notice would be written onto its end.
void KonsolenSenke::Hinweis(std::string_view text) {
    FortschrittLoeschen();
    // a notice names its log, whose name may hold any byte
    std::string zeile = terminal_ ? SteuerzeichenMaskiert(text) : std::string(text);
    zeile.push_back('\n');
    Ausgeben(stderr, zeile);
}

void KonsolenSenke::FortschrittLoeschen() {
    if (gezeigt_) Ausgeben(stderr, "\r\033[K");
    gezeigt_ = false;
}

// The callbacks capture this and read the tables when called, so the sink must outlive the
// returned Stand and stay where it is.
Berichtsstand KonsolenSenke::Stand(std::int64_t grenze) {
    Berichtsstand stand;
    stand.zaehler = zaehler_;
    stand.grenze = grenze;
    stand.eintraege = [this](const std::function<void(const Download&)>& f) { liste_.FuerJeden(f); };
    if (jeClient_) {
        // The clients are put in order before their sections and spans are taken.
        clients_.Ordnen();
        stand.clients = [this](const std::function<void(const ClientZahlen&)>& f) { clients_.FuerJeden(f); };
        stand.clientAbschnitte = clients_.Abschnitte();
        stand.clientSpannen = clients_.Spannen();
        stand.clientsIn = [this](std::size_t abschnitt, const std::function<void(const ClientZahlen&)>& f) {
            clients_.FuerJedenIn(abschnitt, f);
        };
    }
    if (zeiten_) {
        stand.einteilung = zeiten_->Einteilung();
        stand.zeiten = [this](const std::function<void(const ZeitZahlen&)>& f) { zeiten_->FuerJeden(f); };
    }
    return stand;
}

void KonsolenSenke::FortschrittZeigen(std::chrono::steady_clock::time_point jetzt) {
    double sekunden = std::chrono::duration<double>(jetzt - beginn_).count();
    double megabyte = static_cast<double>(fertigBytes_ + gelesen_) / 1e6;
    // Avoids dividing by zero when no time has passed yet.
    double rate = sekunden > 0 ? megabyte / sekunden : 0;
    // a share only where every log's size is known
    if (std::find(groessen_.begin(), groessen_.end(), std::nullopt) == groessen_.end() && gesamtBytes_ > 0) {
        // Uses finished logs plus the open one: 300 MB of 1200 MB after 2 s shows 25 % and 150
        // MB/s.
        double prozent = 100.0 * static_cast<double>(fertigBytes_ + gelesen_) / static_cast<double>(gesamtBytes_);
        Drucken(stderr, "\r%.1f von %.1f MB gelesen (%.0f %%), %.1f MB/s\033[K", megabyte,
                static_cast<double>(gesamtBytes_) / 1e6, prozent, rate);
    } else {
        Drucken(stderr, "\r%.1f MB gelesen, %.1f MB/s\033[K", megabyte, rate);
    }
    std::fflush(stderr);
    // Tells FortschrittLoeschen that there is a line to erase.
    gezeigt_ = true;
}
