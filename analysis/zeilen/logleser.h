#pragma once
// Reading the proxy log line by line.
//
//   Bytequelle  hands out the file's bytes block after block (bytequelle.h),
//               decompressed where they are compressed (entpacken.h)
//   Logdatei    splits them into lines; a line that fits the buffer is handed
//               out whole, a longer one is cut while it streams past
//               (a GepolsterteZeile either way)
//   ZeileZerlegen  cuts a line into Adresse and Groesse (zerlegen.h)
//
// Line breaks are CR LF, CR alone and LF alone; a Ctrl-Z ends the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "bytequelle.h"
#include "bytesuche.h"
#include "eafehler.h"
#include "feldschnitt.h"
#include "zerlegen.h"

// What the run tells when the log was cut short while it was read.
inline constexpr const char* GekuerztMeldung =
    "Die Logdatei wurde während des Lesens gekürzt; ausgewertet sind die ganzen Zeilen, die bis dahin gelesen waren.";
// What it tells when it was stopped while a line was only partly delivered.
inline constexpr const char* AngehaltenMeldung =
    "Die Auswertung wurde mitten in einer Zeile angehalten; ausgewertet sind die ganzen Zeilen bis dahin.";

class Logdatei {
public:
    // Reads the source up to its end or a Ctrl-Z; a compressed one
    // decompressed (entpacken.h).
    explicit Logdatei(std::unique_ptr<Bytequelle> quelle);
    // The file, opened by DateiOeffnen (throws EAFehler).
    explicit Logdatei(const std::filesystem::path& pfad);
    ~Logdatei();
    Logdatei(const Logdatei&) = delete;
    Logdatei& operator=(const Logdatei&) = delete;

    // No byte left, or the next byte is a Ctrl-Z. (Inline for the usual
    // case, a next line that has begun in the block.)
    bool AmEnde() {
        if (!crOffen_ && pos_ < fuellstand_) return puffer_[pos_] == CtrlZ;
        return AmEndeNachfuellend();
    }

    // The next line, for ZeileZerlegen. Valid until the next call. Called
    // only when AmEnde() is false. Only a whole line is handed out: where the
    // source ends early (Gekuerzt, or stopped through zwischendurch) before
    // the line's break, the line is dropped, nullopt comes back, and the
    // file ends there (ZeileVerworfen). So is a last line without a break in
    // a file that was written to while it was read (Bytequelle::Gewachsen):
    // a line still being written, without ZeileVerworfen. A file's own last
    // line without a break, at its regular end, is whole.
    std::optional<GepolsterteZeile> ZeileLesen();
    // A line that lies whole, as the reader hands it out (a piece's too,
    // stueckschnitt.h): its first quote at quote, npos without one; its
    // client ends at its first space before that quote.
    static GepolsterteZeile GanzeZeile(std::string_view zeile, std::size_t quote) noexcept {
        const char* clientEnde =
            LeerzeichenSuchen(zeile.data(), zeile.data() + std::min({quote, zeile.size(), ClientHoechstens}));
        return GepolsterteZeile({zeile.data(), static_cast<std::size_t>(clientEnde - zeile.data())},
                                quote == std::string_view::npos ? zeile : zeile.substr(quote));
    }

    // For cutting elsewhere (stueckschnitt.h): the next whole lines as they
    // lie in the block, from the current position up to the last line break
    // within about hoechstens bytes (the first one after, for a longer line),
    // or to the file's regular end. A Ctrl-Z among them is left for the cut,
    // which ends the file there. Called only when AmEnde() is false; valid
    // until the next call. Empty where the next line is longer than the
    // carry-over, or where the source ended early within it: ZeileLesen reads
    // that one (or finds it dropped).
    std::string_view StueckLesen(std::size_t hoechstens);
    // Keeps the bytes of the piece StueckLesen returned last unchanged until
    // the holder goes, where the source can (Bytequelle::Festhalten); the
    // file reads on meanwhile. Empty where the piece must be copied instead.
    // Every holder must go before the file is closed.
    std::shared_ptr<const void> StueckFesthalten() { return quelle_ ? quelle_->Festhalten() : nullptr; }

    // Called every few megabytes while a long line streams past, and every tenth
    // of a second while a pipe stays silent; returning false ends the file
    // where it stands, the line begun dropped (so a close request reaches a
    // line that never ends and a writer that never writes).
    void SetzeZwischendurch(std::function<bool()> zwischendurch);
    // Pieces read at their own places, beside the blocks, on other threads
    // (Bytequelle::AbLesen): whether the file can be read so, which it can
    // only once its first block has been read; where the next line begins;
    // the read itself; going on from a line's start, as if the bytes before
    // it had been read here; and the bytes so read up to a place, counted for
    // the progress.
    bool AbLesbar() const noexcept { return quelle_ && !crOffen_ && puffer_ != nullptr && quelle_->AbLesbar(); }
    std::uint64_t Stelle() const noexcept { return geliefert_ - (fuellstand_ - pos_); }
    std::size_t AbLesen(std::uint64_t stelle, char* ziel, std::size_t laenge) const {
        return quelle_->AbLesen(stelle, ziel, laenge);
    }
    void Springen(std::uint64_t stelle);
    void Abgelesen(std::uint64_t bis) noexcept { abgelesen_ = std::max(abgelesen_, bis); }

    // Before the first line: the file read on the run's own thread
    // (Bytequelle::SelbstLesen), for a run whose pieces keep every core busy.
    void SelbstLesen() noexcept {
        if (quelle_) quelle_->SelbstLesen();
    }

    void Schliessen() noexcept;

    std::uint64_t GeleseneBytes() const noexcept {
        return std::max(quelle_ ? quelle_->Gelesen() : gelesenZuletzt_, abgelesen_);
    }
    // Whether the file, at its end, was found shorter than what had been
    // read of it (emptied by a rotation meanwhile, say): the lines read are
    // all the run gets. Only a POSIX file tells it; on Windows nobody may
    // write the log during a run.
    bool Gekuerzt() const noexcept { return quelle_ ? quelle_->Gekuerzt() : gekuerztZuletzt_; }
    // Whether a line begun was dropped because the source ended early.
    bool ZeileVerworfen() const noexcept { return verworfen_; }
    // Size at opening; 0 where the file has none (a pipe).
    std::uint64_t Dateigroesse() const noexcept { return groesse_; }

private:
    static constexpr char CtrlZ = 26;

    bool AmEndeNachfuellend();
    bool Nachfuellen();  // false at the end of the source
    bool Weiterlesen();  // zwischendurch_, remembering a stop
    // At the end of the source, within a line: whether the end came early,
    // and if so the line begun is dropped and the file ends.
    bool ZeileVerwerfen();
    void OffenesCrAufloesen();
    // Moves past the break at umbruch: CR LF, CR or LF.
    void UmbruchUeberspringen(const char* umbruch) noexcept;
    // A line longer than the carry-over, cut block by block as it streams past.
    std::optional<GepolsterteZeile> LangeZeileSchneiden();

    std::unique_ptr<Bytequelle> quelle_;
    // The current block; its first bytes are the unread end of the block
    // before, so a line cut by a block's end is whole again.
    const char* puffer_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t fuellstand_ = 0;
    bool dateiende_ = false;
    bool crOffen_ = false;  // a CR ended the last line, its LF may follow in the next block
    std::uint64_t geliefert_ = 0;  // bytes the source has handed out, or the place it jumped to and those after
    std::uint64_t abgelesen_ = 0;  // read elsewhere up to here
    std::uint64_t gelesenZuletzt_ = 0;
    bool gekuerztZuletzt_ = false;
    bool angehalten_ = false;  // zwischendurch_ said stop
    bool verworfen_ = false;
    std::uint64_t groesse_ = 0;
    Feldschnitt schnitt_;  // for lines longer than the carry-over
    Anfrage geschnitten_;
    std::function<bool()> zwischendurch_;
};
