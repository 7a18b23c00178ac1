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

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "bytequelle.h"
#include "eafehler.h"
#include "feldschnitt.h"
#include "zerlegen.h"

// What the run tells when the log was cut short while it was read.
inline constexpr const char* GekuerztMeldung =
    "Die Logdatei wurde während des Lesens gekürzt; ausgewertet ist, was bis dahin gelesen war.";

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
    // only when AmEnde() is false.
    GepolsterteZeile ZeileLesen();

    // Called every few megabytes while a long line streams past, and every tenth
    // of a second while a pipe stays silent; returning false ends the line
    // where it stands and the file there (so a close request reaches a line
    // that never ends and a writer that never writes).
    void SetzeZwischendurch(std::function<bool()> zwischendurch);

    void Schliessen() noexcept;

    std::uint64_t GeleseneBytes() const noexcept { return quelle_ ? quelle_->Gelesen() : gelesenZuletzt_; }
    // Whether the file, at its end, was found shorter than what had been
    // read of it (emptied by a rotation meanwhile, say): the lines read are
    // all the run gets. Only a POSIX file tells it; on Windows nobody may
    // write the log during a run.
    bool Gekuerzt() const noexcept { return quelle_ ? quelle_->Gekuerzt() : gekuerztZuletzt_; }
    // Size at opening; 0 where the file has none (a pipe).
    std::uint64_t Dateigroesse() const noexcept { return groesse_; }

private:
    static constexpr char CtrlZ = 26;

    bool AmEndeNachfuellend();
    bool Nachfuellen();  // false at the end of the source
    void OffenesCrAufloesen();
    // Moves past the break at umbruch: CR LF, CR or LF.
    void UmbruchUeberspringen(const char* umbruch) noexcept;
    // A line longer than the carry-over, cut block by block as it streams past.
    GepolsterteZeile LangeZeileSchneiden();

    std::unique_ptr<Bytequelle> quelle_;
    // The current block; its first bytes are the unread end of the block
    // before, so a line cut by a block's end is whole again.
    const char* puffer_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t fuellstand_ = 0;
    bool dateiende_ = false;
    bool crOffen_ = false;  // a CR ended the last line, its LF may follow in the next block
    std::uint64_t geliefert_ = 0;  // bytes the source has handed out
    std::uint64_t gelesenZuletzt_ = 0;
    bool gekuerztZuletzt_ = false;
    std::uint64_t groesse_ = 0;
    Feldschnitt schnitt_;  // for lines longer than the carry-over
    Anfrage geschnitten_;
    std::function<bool()> zwischendurch_;
};
