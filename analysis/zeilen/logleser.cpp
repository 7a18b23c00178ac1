#include "logleser.h"

#include <algorithm>
#include <cstring>

#include "bytesuche.h"
#include "entpacken.h"

namespace {

// how much of an overlong line is skipped between two calls of zwischendurch
constexpr std::uint64_t ZwischendurchAlle = std::uint64_t{4} << 20;

using bytesuche::CR;
using bytesuche::LF;

}  // namespace

Logdatei::Logdatei(std::unique_ptr<Bytequelle> quelle) : quelle_(Entpackend(std::move(quelle))) {
    groesse_ = quelle_->Groesse();
}

Logdatei::Logdatei(const std::filesystem::path& pfad) : Logdatei(DateiOeffnen(pfad)) {}

Logdatei::~Logdatei() = default;

void Logdatei::SetzeZwischendurch(std::function<bool()> zwischendurch) {
    zwischendurch_ = std::move(zwischendurch);
    // the source ends on a stop as at its end; only here is the difference known
    if (quelle_) quelle_->SetzeZwischendurch([this] { return Weiterlesen(); });
}

bool Logdatei::Weiterlesen() {
    if (!angehalten_ && zwischendurch_ && !zwischendurch_()) angehalten_ = true;
    return !angehalten_;
}

bool Logdatei::ZeileVerwerfen() {
    // a line still being written by the program that writes the log is no
    // line yet; that is no early end the user must be told of
    const bool begonnen = quelle_->Gewachsen();
    if (!angehalten_ && !quelle_->Gekuerzt() && !begonnen) return false;
    pos_ = fuellstand_;
    dateiende_ = true;
    crOffen_ = false;
    verworfen_ = angehalten_ || quelle_->Gekuerzt();
    return true;
}

void Logdatei::Springen(std::uint64_t stelle) {
    quelle_->Springen(stelle);
    pos_ = fuellstand_ = 0;
    geliefert_ = stelle;
    dateiende_ = crOffen_ = false;
}

void Logdatei::Schliessen() noexcept {
    if (!quelle_) return;
    gelesenZuletzt_ = quelle_->Gelesen();
    gekuerztZuletzt_ = quelle_->Gekuerzt();
    quelle_.reset();
    puffer_ = nullptr;
    pos_ = fuellstand_ = 0;
    dateiende_ = true;
}

bool Logdatei::Nachfuellen() {
    if (dateiende_) return false;
    // what is left of the block goes right in front of the next one
    const std::string_view rest(puffer_ + pos_, fuellstand_ - pos_);
    const std::span<char> block = quelle_->Naechster(rest);
    const std::size_t neu = block.size() - rest.size();
    puffer_ = block.data();
    pos_ = 0;
    fuellstand_ = block.size();
    geliefert_ += neu;
    if (neu == 0) dateiende_ = true;
    return neu != 0;
}

void Logdatei::OffenesCrAufloesen() {
    if (!crOffen_) return;
    if (pos_ == fuellstand_) Nachfuellen();
    if (pos_ < fuellstand_ && puffer_[pos_] == LF) ++pos_;
    crOffen_ = false;
}

bool Logdatei::AmEndeNachfuellend() {
    static_assert(CtrlZ == bytesuche::CtrlZ);
    OffenesCrAufloesen();
    if (pos_ == fuellstand_ && !Nachfuellen()) return true;
    return puffer_[pos_] == CtrlZ;
}

// inline: it runs once a line
inline void Logdatei::UmbruchUeberspringen(const char* umbruch) noexcept {
    pos_ = static_cast<std::size_t>(umbruch - puffer_);
    if (pos_ == fuellstand_ || *umbruch == CtrlZ) return;  // a Ctrl-Z stays: it ends the file
    ++pos_;
    if (*umbruch != CR) return;
    if (pos_ == fuellstand_)
        crOffen_ = true;
    else if (puffer_[pos_] == LF)
        ++pos_;
}

std::optional<GepolsterteZeile> Logdatei::ZeileLesen() {
    OffenesCrAufloesen();
    if (pos_ == fuellstand_) Nachfuellen();

    // Usually the whole line lies in the block; a line cut by the block's end
    // is carried into the next one.
    std::size_t gesucht = pos_;
    std::size_t quote = std::string_view::npos;
    const char* umbruch;
    while ((umbruch = ZeilenendeUndQuoteSuchen(puffer_ + pos_, puffer_ + gesucht, puffer_ + fuellstand_, quote)) ==
               puffer_ + fuellstand_ &&
           !dateiende_) {
        const std::size_t schon = fuellstand_ - pos_;
        if (schon > Vorlauf) return LangeZeileSchneiden();  // too long to carry over
        // at the end of the source the line ends there, unless the end came early
        if (!Nachfuellen() && ZeileVerwerfen()) return std::nullopt;
        gesucht = pos_ + schon;
    }
    const std::string_view zeile(puffer_ + pos_, static_cast<std::size_t>(umbruch - puffer_) - pos_);
    UmbruchUeberspringen(umbruch);
    return GanzeZeile(zeile, quote);
}

std::string_view Logdatei::StueckLesen(std::size_t hoechstens) {
    OffenesCrAufloesen();
    if (pos_ == fuellstand_) Nachfuellen();
    for (;;) {
        const char* const anfang = puffer_ + pos_;
        const char* const ende = puffer_ + fuellstand_;
        const char* const grenze = anfang + std::min(hoechstens, fuellstand_ - pos_);
        // a Ctrl-Z within is left for the cut to find
        const char* umbruch = nullptr;
        if (grenze == ende && dateiende_) umbruch = ende;
        if (umbruch == nullptr) {
            for (const char* p = grenze; p != anfang; --p)
                if (p[-1] == LF || p[-1] == CR) {
                    umbruch = p - 1;
                    break;
                }
        }
        if (umbruch == nullptr) {
            umbruch = ZeilenendeSuchen(grenze, ende);
            if (umbruch == ende && !dateiende_) {
                // one line reaches past the block
                if (fuellstand_ - pos_ > Vorlauf) return {};
                if (!Nachfuellen() && ZeileVerwerfen()) return {};
                continue;
            }
        }
        if (umbruch == ende || *umbruch == CtrlZ) {
            pos_ = static_cast<std::size_t>(umbruch - puffer_);
            return {anfang, static_cast<std::size_t>(umbruch - anfang)};
        }
        UmbruchUeberspringen(umbruch);
        return {anfang, static_cast<std::size_t>(umbruch + 1 - anfang)};
    }
}

std::optional<GepolsterteZeile> Logdatei::LangeZeileSchneiden() {
    std::uint64_t naechstesZwischendurch = geliefert_ + ZwischendurchAlle;
    for (;;) {
        const char* const anfang = puffer_ + pos_;
        const char* const umbruch = ZeilenendeSuchen(anfang, puffer_ + fuellstand_);
        const std::string_view stueck(anfang, static_cast<std::size_t>(umbruch - anfang));
        if (umbruch != puffer_ + fuellstand_) {
            UmbruchUeberspringen(umbruch);
            geschnitten_ = schnitt_.Letztes(stueck);
            return GepolsterteZeile(geschnitten_);
        }
        pos_ = fuellstand_;
        schnitt_.Weiter(stueck);
        if (!Nachfuellen()) break;
        if (zwischendurch_ && geliefert_ >= naechstesZwischendurch) {
            naechstesZwischendurch = geliefert_ + ZwischendurchAlle;
            if (!Weiterlesen()) break;
        }
    }
    geschnitten_ = schnitt_.Letztes({});  // ready for the next line either way
    if (ZeileVerwerfen()) return std::nullopt;
    return GepolsterteZeile(geschnitten_);
}
