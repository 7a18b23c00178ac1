#include "logleser.h"

#include <algorithm>
#include <cstring>

#include "bytesuche.h"
#include "entpacken.h"

namespace {

// how much of an overlong line is skipped between two calls of zwischendurch
constexpr std::uint64_t ZwischendurchAlle = std::uint64_t{4} << 20;

using bytesuche::CR;
using bytesuche::CtrlZ;
using bytesuche::LF;

}  // namespace

Logdatei::Logdatei(std::unique_ptr<Bytequelle> quelle) : quelle_(Entpackend(std::move(quelle))) {
    groesse_ = quelle_->Groesse();
}

Logdatei::Logdatei(const std::filesystem::path& pfad) : Logdatei(DateiOeffnen(pfad)) {}

Logdatei::~Logdatei() = default;

void Logdatei::SetzeZwischendurch(std::function<bool()> zwischendurch) {
    zwischendurch_ = std::move(zwischendurch);
    if (quelle_) quelle_->SetzeZwischendurch(zwischendurch_);
}

void Logdatei::Schliessen() noexcept {
    if (!quelle_) return;
    gelesenZuletzt_ = quelle_->Gelesen();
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

bool Logdatei::AmEnde() {
    OffenesCrAufloesen();
    if (pos_ == fuellstand_ && !Nachfuellen()) return true;
    return puffer_[pos_] == CtrlZ;
}

GepolsterteZeile Logdatei::ZeileLesen() {
    OffenesCrAufloesen();
    if (pos_ == fuellstand_) Nachfuellen();

    // Usually the whole line lies in the block; a line cut by the block's end
    // is carried into the next one. One pass finds the line's first quote on
    // the way to its end.
    std::size_t gesucht = pos_;
    std::size_t quote = std::string_view::npos;  // from the line's start
    for (;;) {
        const char* const basis = puffer_;
        const char* const ende = basis + fuellstand_;
        const char* umbruch;
        if (quote == std::string_view::npos) {
            umbruch = ZeilenendeOderQuoteSuchen(basis + gesucht, ende);
            if (umbruch != ende && *umbruch == '"') {
                quote = static_cast<std::size_t>(umbruch - basis) - pos_;
                umbruch = ZeilenendeSuchen(umbruch + 1, ende);
            }
        } else {
            umbruch = ZeilenendeSuchen(basis + gesucht, ende);
        }
        if (umbruch != ende || dateiende_) {
            std::string_view zeile(basis + pos_, static_cast<std::size_t>(umbruch - basis) - pos_);
            pos_ = static_cast<std::size_t>(umbruch - basis);
            if (pos_ < fuellstand_) {
                if (*umbruch == CR) {
                    ++pos_;
                    if (pos_ < fuellstand_) {
                        if (puffer_[pos_] == LF) ++pos_;
                    } else {
                        crOffen_ = true;
                    }
                } else if (*umbruch == LF) {
                    ++pos_;
                }  // a Ctrl-Z stays: it ends the file
            }
            return GepolsterteZeile(quote == std::string_view::npos ? zeile : zeile.substr(quote));
        }
        const std::size_t schon = fuellstand_ - pos_;
        if (schon > Vorlauf) break;  // too long to carry over
        Nachfuellen();  // at the end of the source the line ends there
        gesucht = pos_ + schon;
    }

    // A line longer than the carry-over: the cut takes it block by block.
    std::uint64_t naechstesZwischendurch = geliefert_ + ZwischendurchAlle;
    for (;;) {
        const char* const basis = puffer_;
        const char* const anfang = basis + pos_;
        const char* const umbruch = ZeilenendeSuchen(anfang, basis + fuellstand_);
        const std::string_view stueck(anfang, static_cast<std::size_t>(umbruch - anfang));
        pos_ = static_cast<std::size_t>(umbruch - basis);
        if (pos_ < fuellstand_) {
            if (*umbruch != CtrlZ) {
                ++pos_;
                if (*umbruch == CR) crOffen_ = true;
            }
            geschnitten_ = schnitt_.Letztes(stueck);
            return GepolsterteZeile(geschnitten_);
        }
        schnitt_.Weiter(stueck);
        if (!Nachfuellen()) break;
        if (zwischendurch_ && geliefert_ >= naechstesZwischendurch) {
            naechstesZwischendurch = geliefert_ + ZwischendurchAlle;
            if (!zwischendurch_()) break;
        }
    }
    geschnitten_ = schnitt_.Letztes({});
    return GepolsterteZeile(geschnitten_);
}
