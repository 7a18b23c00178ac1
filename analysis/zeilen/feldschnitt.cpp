/*
 * Cuts a log line into client, address and size while the line arrives in pieces, without keeping
 * the whole line. Pieces go through Weiter and the last one through Letztes, which returns the
 * result and makes the next call start a new line. Until a double quote appears, Teil feeds two
 * readers side by side, one for Squid's space-separated fields and one for a quoted request; the
 * first quote rules out Squid. Captured values are views into the current piece, copied into
 * bounded buffers before that piece is given up.
 */
#include "feldschnitt.h"

#include <algorithm>

#include "bytesuche.h"
#include "feldformen.h"
#include "zahltext.h"

namespace {
constexpr auto npos = std::string_view::npos;
}  // namespace

// zustand_ carries the match from piece to piece: in field 1, "12" reaches state 1, and a
// following ".5" takes it through 2 to 3.
bool SquidFeldform::Weiter(const char* p, const char* ende) noexcept {
    switch (feld_) {
        case 1: return FormWeiter<1>(zustand_, p, ende);
        case 2: return FormWeiter<2>(zustand_, p, ende);
        case 4: return FormWeiter<4>(zustand_, p, ende);
        case 5: return FormWeiter<5>(zustand_, p, ende);
        default: return true;
    }
}

bool SquidFeldform::Ganz() const noexcept { return FormGanz(feld_, zustand_); }

// ---------------------------------------------------------------- what is collected

template <std::size_t Platz, bool Zahl>
void Feldschnitt::Erfassung<Platz, Zahl>::Beginnen(const char* p) noexcept {
    stand_ = Stand::Laeuft;
    anfang_ = p;
    kopiert_ = false;
    laenge_ = 0;
    ziffernanfang_ = true;
    nullen_ = 0;
}

// A running capture goes on at the start of the new piece; its earlier bytes are already in
// kopie_, put there by Stueckende. Without this, anfang_ would still point into the piece before.
template <std::size_t Platz, bool Zahl>
void Feldschnitt::Erfassung<Platz, Zahl>::Stueckanfang(const char* p) noexcept {
    if (stand_ == Stand::Laeuft) anfang_ = p;
}

template <std::size_t Platz, bool Zahl>
void Feldschnitt::Erfassung<Platz, Zahl>::Beenden(const char* p) noexcept {
    if (stand_ != Stand::Laeuft) return;
    stand_ = Stand::Fertig;
    if (kopiert_) {
        Anhaengen(std::string_view(anfang_, static_cast<std::size_t>(p - anfang_)));
        ergebnis_ = std::string_view(kopie_, laenge_);
    } else {
        // Text is capped at Platz just as Anhaengen caps a copy, so the result does not depend on
        // where the pieces break. A number can stay uncut, since ZahlLesen stops by itself.
        ergebnis_ = std::string_view(anfang_, std::min(static_cast<std::size_t>(p - anfang_), Zahl ? npos : Platz));
    }
}

// Moves what was captured out of the piece before the caller drops it. A running capture appends
// its share each time; a finished one is copied once, and its result is turned from the piece to
// the copy.
template <std::size_t Platz, bool Zahl>
void Feldschnitt::Erfassung<Platz, Zahl>::Stueckende(const char* ende) noexcept {
    if (stand_ == Stand::Laeuft) {
        Anhaengen(std::string_view(anfang_, static_cast<std::size_t>(ende - anfang_)));
        kopiert_ = true;
    } else if (stand_ == Stand::Fertig && !kopiert_) {
        Anhaengen(ergebnis_);
        kopiert_ = true;
        ergebnis_ = std::string_view(kopie_, laenge_);
    }
}

template <std::size_t Platz, bool Zahl>
void Feldschnitt::Erfassung<Platz, Zahl>::Anhaengen(std::string_view teil) noexcept {
    if constexpr (!Zahl) {
        const std::size_t n = std::min(teil.size(), Platz - laenge_);
        if (n != 0) std::memcpy(kopie_ + laenge_, teil.data(), n);
        laenge_ += n;
    } else {
        // ZahlLesen reads the same from this copy: leading zeros beyond two
        // change no value and keep "00x" from becoming a hexadecimal "0x";
        // reading always stops well within Platz bytes (prefix, two zeros,
        // then at most 20 digits before the bound), so what is cut off behind
        // them cannot matter.
        for (char c : teil) {
            if (laenge_ == Platz) return;
            // "0000123" is kept as "00123". A sign or prefix leaves ziffernanfang_ set, so zeros
            // behind it are thinned out too; the first other byte ends the thinning.
            if (ziffernanfang_ && c == '0') {
                if (nullen_ == 2) continue;
                ++nullen_;
            } else {
                const bool praefix = (laenge_ == 0 && (c == '-' || c == '+' || c == '$' || c == 'x' || c == 'X')) ||
                                     (laenge_ == 1 && kopie_[0] == '0' && (c == 'x' || c == 'X'));
                ziffernanfang_ = praefix;
                nullen_ = 0;
            }
            kopie_[laenge_++] = c;
        }
    }
}

// ---------------------------------------------------------------- the steps

void Feldschnitt::Schritte::Neu() noexcept {
    methodeGedroppt_ = false;
    methodeLeer_ = true;
    adresse_.Verwerfen();
    groesse_.Verwerfen();
}

void Feldschnitt::Schritte::Weiter(const char* p, const char* ende) noexcept {
    adresse_.Stueckanfang(p);
    groesse_.Stueckanfang(p);
    if (!methodeGedroppt_) {
        const char* leer = Finde(p, ende, ' ');
        if (leer != p) {
            // The method may be split over pieces, so only its first and last byte are kept, which
            // is all that Ende checks.
            if (methodeLeer_) methodeAnfang_ = *p;
            methodeSchluss_ = leer[-1];
            methodeLeer_ = false;
        }
        p = leer;
        if (p == ende) return;
        ++p;
        methodeGedroppt_ = true;
        adresseStand_ = Adressstand::Erfassen;
        adresse_.Beginnen(p);
        quoteGefunden_ = false;
        // Status and size are first sought right behind the method, in case no further quote
        // follows. A quote found later calls RestNeu again and discards that attempt.
        RestNeu();
    }
    AdresseWeiter(p, ende);
    if (!quoteGefunden_) {
        const char* quote = Finde(p, ende, '"');
        if (quote != ende) {
            quoteGefunden_ = true;
            RestNeu();
            p = quote + 1;
        }
    }
    RestWeiter(p, ende);
}

void Feldschnitt::Schritte::AdresseWeiter(const char* p, const char* ende) noexcept {
    if (adresseStand_ == Adressstand::Erfassen) {
        p = ErstesVon(p, ende, ' ', '?');
        if (p == ende) return;
        adresse_.Beenden(p);
        // In "/a?b HTTP" the address is "/a", but it is confirmed only by the space behind "b";
        // that space may come in a later piece, hence the state BisLeer.
        adresseStand_ = *p == ' ' ? Adressstand::Fertig : Adressstand::BisLeer;
        ++p;
    }
    // the address counts only where a space ends it
    if (adresseStand_ == Adressstand::BisLeer && Finde(p, ende, ' ') != ende) adresseStand_ = Adressstand::Fertig;
}

void Feldschnitt::Schritte::RestNeu() noexcept {
    ueberspringen_ = true;
    rest_ = Reststand::Status;
    groesse_.Verwerfen();
}

void Feldschnitt::Schritte::RestWeiter(const char* p, const char* ende) noexcept {
    if (p == ende) return;
    // One byte after the quote is passed over unseen. From " 200 512" that drops the space, then
    // "200 " as status, and the size starts at "512". The flag stays set if the quote was the last
    // byte of a piece.
    if (ueberspringen_) {
        ++p;
        ueberspringen_ = false;
    }
    if (rest_ == Reststand::Status) {
        p = Finde(p, ende, ' ');
        if (p == ende) return;
        ++p;
        rest_ = Reststand::Groesse;
        groesse_.Beginnen(p);
    }
    if (rest_ == Reststand::Groesse) {
        p = Finde(p, ende, ' ');
        if (p == ende) return;
        // The space is taken into the size on purpose of the reading rule: ZahlLesen then stops
        // before the end and drops a minus, so "-5 " gives 5, while "-5" at the line's end gives
        // -5.
        groesse_.Beenden(p + 1);
        rest_ = Reststand::Fertig;
    }
}

void Feldschnitt::Schritte::Stueckende(const char* ende) noexcept {
    adresse_.Stueckende(ende);
    groesse_.Stueckende(ende);
}

Anfrage Feldschnitt::Schritte::Ende(const char* ende) noexcept {
    Anfrage anfrage;
    if (!methodeGedroppt_) return anfrage;
    if (adresseStand_ == Adressstand::Fertig) {
        anfrage.Adresse = adresse_.Ergebnis();
        anfrage.Erkannt = !anfrage.Adresse.empty() && !methodeLeer_ && IstBuchstabe(methodeAnfang_) &&
                          IstBuchstabe(methodeSchluss_);
    }
    // a size that ends the line counts once a status was dropped before it
    if (rest_ == Reststand::Groesse) {
        groesse_.Beenden(ende);
        rest_ = Reststand::Fertig;
    }
    if (rest_ == Reststand::Fertig) anfrage.Groesse = ZahlLesen(groesse_.Ergebnis());
    return anfrage;
}

// ---------------------------------------------------------------- Squid lines

void Feldschnitt::Squidzeile::Neu() noexcept {
    feld_ = 0;
    imFeld_ = false;
    verworfen_ = false;
    fertig_ = false;
    adresse_.Verwerfen();
    groesse_.Verwerfen();
    client_.Verwerfen();
}

void Feldschnitt::Squidzeile::Weiter(const char* p, const char* ende) noexcept {
    adresse_.Stueckanfang(p);
    groesse_.Stueckanfang(p);
    client_.Stueckanfang(p);
    while (p != ende && !verworfen_ && !fertig_) {
        if (!imFeld_) {
            while (p != ende && *p == ' ') ++p;
            if (p == ende) return;
            ++feld_;
            imFeld_ = true;
            // Set up only when a field starts. A field continued from the piece before keeps feld_
            // and the state of its form.
            form_.Neu(feld_);
            if (feld_ == 3) client_.Beginnen(p);
            if (feld_ == 5) groesse_.Beginnen(p);
            if (feld_ == 7) adresse_.Beginnen(p);
        }
        switch (feld_) {
            case 3:
            case 6:
                p = Finde(p, ende, ' ');
                break;
            case 7:
                // nothing after the address matters
                p = ErstesVon(p, ende, ' ', '?');
                if (p == ende) return;
                adresse_.Beenden(p);
                fertig_ = true;
                return;
            default: {
                const char* feldEnde = Finde(p, ende, ' ');
                if (!form_.Weiter(p, feldEnde)) {
                    verworfen_ = true;
                    return;
                }
                p = feldEnde;
                break;
            }
        }
        // The field may go on in the next piece, so whether it is whole is judged only once a
        // space follows. A time of "123." passes form_.Weiter but fails here, as digits after the
        // point are missing.
        if (p == ende) return;
        if (!form_.Ganz()) {
            verworfen_ = true;
            return;
        }
        if (feld_ == 3) client_.Beenden(p);
        if (feld_ == 5) groesse_.Beenden(p);
        imFeld_ = false;
    }
}

void Feldschnitt::Squidzeile::Stueckende(const char* ende) noexcept {
    adresse_.Stueckende(ende);
    groesse_.Stueckende(ende);
    client_.Stueckende(ende);
}

Anfrage Feldschnitt::Squidzeile::Ende(const char* ende) noexcept {
    // Closes an address that runs to the end of the line; one already ended by a space or question
    // mark stays as it is.
    adresse_.Beenden(ende);
    return Anfrage{adresse_.Ergebnis(), ZahlLesen(groesse_.Ergebnis()), client_.Ergebnis(), true, true};
}

// ---------------------------------------------------------------- the line

void Feldschnitt::Teil(const char* p, const char* ende, bool letztes) noexcept {
    // The reset that Letztes asks for waits until the next line's first piece, so the copies
    // behind the last result are not overwritten before then.
    if (beendet_) {
        beendet_ = false;
        quoteGesehen_ = false;
        schritte_.Neu();
        squid_.Neu();
    }
    if (!fortsetzung_) client_.Beginnen(p);
    client_.Stueckanfang(p);
    if (client_.Laeuft()) {
        const char* clientEnde = ErstesVon(p, ende, ' ', '"');
        if (clientEnde != ende) client_.Beenden(clientEnde);
    }
    if (!quoteGesehen_) {
        const char* quote = Finde(p, ende, '"');
        if (quote == ende) {
            squid_.Weiter(p, ende);
            // a Squid line seen whole needs no steps
            if (!letztes || fortsetzung_ || !squid_.Erkannt()) schritte_.Weiter(p, ende);
            return;
        }
        // no Squid line, and the cut starts over after this quote
        quoteGesehen_ = true;
        // Whatever the steps gathered before the quote is dropped; the method is now expected
        // directly behind it.
        schritte_.Neu();
        p = quote + 1;
    }
    schritte_.Weiter(p, ende);
}

void Feldschnitt::Weiter(std::string_view stueck) noexcept {
    const char* ende = stueck.data() + stueck.size();
    Teil(stueck.data(), ende, false);
    fortsetzung_ = true;
    schritte_.Stueckende(ende);
    // After a quote squid_ is no longer fed, so its captures may still point into an earlier
    // piece; measuring from there to this ende would be meaningless.
    if (!quoteGesehen_) squid_.Stueckende(ende);
    client_.Stueckende(ende);
}

Anfrage Feldschnitt::Letztes(std::string_view stueck) noexcept {
    const char* ende = stueck.data() + stueck.size();
    Teil(stueck.data(), ende, true);
    beendet_ = true;
    fortsetzung_ = false;
    // Squid wins only if no quote appeared anywhere in the line; otherwise the steps supply the
    // address and size.
    if (!quoteGesehen_ && squid_.Erkannt()) return squid_.Ende(ende);
    Anfrage anfrage = schritte_.Ende(ende);
    anfrage.Erkannt = anfrage.Erkannt && quoteGesehen_;  // a request stands in quotes
    // Takes effect only where neither a space nor a quote ended the client, which then reaches to
    // the end of the line.
    client_.Beenden(ende);
    anfrage.Client = client_.Ergebnis();
    return anfrage;
}
