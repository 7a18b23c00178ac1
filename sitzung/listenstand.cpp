#include "listenstand.h"

#include <algorithm>
#include <new>
#include <ranges>
#include <stdexcept>

#include "anzeigetexte.h"
#include "eintragsaktionen.h"
#include "kleinbuchstaben.h"

namespace {

// In a long list an entry costs more to place, its neighbours lying further
// apart in memory, so a merge there takes fewer at a time.
std::size_t HoechstensAusstehend(std::size_t zeilen) noexcept {
    return zeilen < (std::size_t{1} << 21) ? 16384 : 8192;
}

[[noreturn]] void Ablehnen() { throw std::runtime_error("Zeile kann nicht eingefügt werden"); }

bool BeginntMit(std::string_view text, std::string_view anfang) noexcept {
    if (text.size() < anfang.size()) return false;
    for (std::size_t i = 0; i < anfang.size(); ++i)
        if (Klein(text[i]) != Klein(anfang[i])) return false;
    return true;
}

// Sizes whose texts order as the numbers do: right-aligned in 12 places, not
// negative.
constexpr std::int64_t TextGeordnetBis = 1000000000000;

}  // namespace

bool Listenfilter::Passt(const Download& eintrag) const noexcept {
    if (!tag_) return eintrag.Client == client_;
    return eintrag.Zeit && std::chrono::floor<std::chrono::days>(eintrag.Zeit.Wanduhr()) == *tag_;
}

std::string Listenfilter::Text() const { return tag_ ? TagTextDeutsch(*tag_) : client_; }

void Listenstand::Aufnehmen(const Download& eintrag) {
    if (eintraege_.Anzahl() >= hoechstens_) Ablehnen();
    // the store's own refusals become the list's one message to the user
    try {
        eintraege_.Einfuegen(eintrag);
        if (filter_ && filter_->Passt(eintrag)) gefiltert_.Einfuegen(eintrag);
    } catch (const std::length_error&) {
        Ablehnen();
    } catch (const std::bad_alloc&) {
        Ablehnen();
    }
}

bool Listenstand::EinordnenFaellig() const noexcept {
    // the whole list gets every entry a filtered one gets
    return eintraege_.Anzahl() - eintraege_.Eingeordnet() >= HoechstensAusstehend(eintraege_.Eingeordnet());
}

void Listenstand::Einordnen() {
    if (!Ausstehend()) return;
    std::vector<std::size_t> gehalten;
    if (beobachter_ != nullptr) gehalten = beobachter_->GehalteneZeilen();
    const std::size_t vorher = Zeilen();
    try {
        // the list not shown keeps no rows for the face
        if (filter_) eintraege_.Einordnen();
        Gezeigt().Einordnen(gehalten);
    } catch (const std::bad_alloc&) {
        Ablehnen();
    }
    if (beobachter_ != nullptr) beobachter_->ZeilenEingeordnet(vorher, Zeilen(), gehalten);
}

void Listenstand::Zuruecksetzen(auto&& aendern) {
    if (beobachter_ != nullptr) beobachter_->VorDemLeeren();
    aendern();
    if (beobachter_ != nullptr) beobachter_->NachDemLeeren();
}

void Listenstand::Leeren() {
    Zuruecksetzen([this] {
        eintraege_.Leeren();
        gefiltert_.Leeren();
        filter_.reset();
    });
}

void Listenstand::Filtern(Listenfilter filter) {
    SortierteListe gefiltert;
    try {
        eintraege_.FuerJeden([&](const Download& e) {
            if (filter.Passt(e)) gefiltert.Einfuegen(e);
        });
        gefiltert.Einordnen();
    } catch (const std::bad_alloc&) {
        Ablehnen();
    }
    Zuruecksetzen([&] {
        gefiltert_ = std::move(gefiltert);
        filter_ = std::move(filter);
    });
}

void Listenstand::AlleZeigen() {
    if (!filter_) return;
    Zuruecksetzen([this] {
        // the whole list takes in what came meanwhile, so that it shows the same
        eintraege_.Einordnen();
        gefiltert_.Leeren();
        filter_.reset();
    });
}

std::int64_t Listenstand::Eingrenzen(std::int64_t grenze) {
    SortierteListe alle, gefiltert;
    std::int64_t summe = 0;
    try {
        eintraege_.FuerJeden([&](const Download& e) {
            if (e.Groesse <= grenze) return;
            alle.Einfuegen(e);
            summe = Aufsummieren(summe, e.Groesse);
            if (filter_ && filter_->Passt(e)) gefiltert.Einfuegen(e);
        });
        alle.Einordnen();
        gefiltert.Einordnen();
    } catch (const std::length_error&) {
        Ablehnen();
    } catch (const std::bad_alloc&) {
        Ablehnen();
    }
    Zuruecksetzen([&] {
        eintraege_ = std::move(alle);
        gefiltert_ = std::move(gefiltert);
    });
    return summe;
}

std::string Listenstand::Text(std::size_t zeile) const {
    const Download eintrag = Gezeigt().Eintrag(zeile);
    return EintragText(eintrag.Groesse, eintrag.Adresse);
}

std::optional<std::size_t> Listenstand::SuchenZeilenweise(std::string_view text, std::size_t ab) const {
    const std::size_t n = Zeilen();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t zeile = (ab + i) % n;
        if (BeginntMit(Text(zeile), text)) return zeile;
    }
    return std::nullopt;
}

std::optional<std::size_t> Listenstand::Suchen(std::string_view text, std::size_t ab) const {
    const std::size_t n = Zeilen();
    if (n == 0 || text.empty()) return std::nullopt;
    ab = std::min(ab, n - 1);
    const bool ascii = std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const auto buchstaben = std::ranges::count_if(text, [](char c) { return Klein(c) >= 'a' && Klein(c) <= 'z'; });
    if (!ascii || buchstaben > 8) return SuchenZeilenweise(text, ab);

    // Rows are in size order; their texts are in byte order where the sizes
    // have at most twelve digits and no sign. There the rows beginning with a
    // text stand together, and halving finds them; the few rows outside are
    // looked at one by one.
    auto groesse = [this](std::size_t z) { return Gezeigt().Eintrag(z).Groesse; };
    auto grenze = [&](std::size_t von, std::size_t bis, auto giltNoch) {
        const auto zeilen = std::views::iota(von, bis);
        return von + static_cast<std::size_t>(std::ranges::partition_point(zeilen, giltNoch) - zeilen.begin());
    };
    const std::size_t vonGeordnet = grenze(0, n, [&](std::size_t z) { return groesse(z) < 0; });
    const std::size_t bisGeordnet = grenze(vonGeordnet, n, [&](std::size_t z) { return groesse(z) < TextGeordnetBis; });

    std::size_t danach = n, vorn = n;  // the first match from ab on, and the first of all
    auto treffer = [&](std::size_t zeile) {
        vorn = std::min(vorn, zeile);
        if (zeile >= ab) danach = std::min(danach, zeile);
    };
    for (std::size_t z = 0; z < vonGeordnet; ++z)
        if (BeginntMit(Text(z), text)) treffer(z);
    for (std::size_t z = bisGeordnet; z < n; ++z)
        if (BeginntMit(Text(z), text)) treffer(z);
    // each way of writing the letters is a stretch of rows of its own
    std::string klein(text), gross(text);
    for (char& c : klein) c = Klein(c);
    for (char& c : gross) c = Gross(c);
    for (unsigned schreibweise = 0; schreibweise < (1u << buchstaben); ++schreibweise) {
        std::string anfang = klein;
        for (std::size_t i = 0, b = 0; i < anfang.size(); ++i)
            if (klein[i] != gross[i] && ((schreibweise >> b++) & 1) != 0) anfang[i] = gross[i];
        const std::size_t erster =
            grenze(vonGeordnet, bisGeordnet, [&](std::size_t z) { return std::string_view(Text(z)) < anfang; });
        const std::size_t ende =
            grenze(erster, bisGeordnet, [&](std::size_t z) { return std::string_view(Text(z)).starts_with(anfang); });
        if (erster == ende) continue;
        vorn = std::min(vorn, erster);
        if (ab < ende) danach = std::min(danach, std::max(ab, erster));
    }
    const std::size_t zeile = danach < n ? danach : vorn;
    if (zeile == n) return std::nullopt;
    return zeile;
}
