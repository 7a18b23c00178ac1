#pragma once
// Reading the proxy log: lines and the two fields of a line.
//
//   Logdatei  opens the file, hands out line after line in large blocks,
//             keeping of each line only what field extraction can look at
//   ZeileZerlegen  cuts that kept text into Adresse and Groesse
//
// Line breaks are CR LF, CR alone and LF alone; a Ctrl-Z ends the file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bytequelle.h"

struct Anfrage {
    std::string_view Adresse;  // points into the line it was cut from
    std::int64_t Groesse = 0;
};

// Field extraction never looks further than this many bytes after a mark.
inline constexpr std::size_t FeldFenster = 1000;

Anfrage ZeileZerlegen(std::string_view zeile) noexcept;

// The same cut as ZeileZerlegen, quicker, for a line followed in memory by
// enough readable bytes (ZeilenPolster from its start).
Anfrage ZeileZerlegenGepolstert(std::string_view zeile) noexcept;

// A failed open or read, carrying the text the user sees.
class EAFehler : public std::runtime_error {
public:
    EAFehler(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int Code() const noexcept { return code_; }

    // From the system's error code (errno, or GetLastError on Windows).
    static EAFehler AusSystemfehler(int systemcode, bool ordnerFehlt = false);

private:
    int code_;
};

// The text for a file error code: 2 to 5, 100, 101, 106 have their own.
std::string EAFehlerText(int code);

class Logdatei {
public:
    // Opened for reading; on Windows other programs may read it meanwhile,
    // not write it.
    explicit Logdatei(const std::filesystem::path& pfad);
    ~Logdatei();
    Logdatei(const Logdatei&) = delete;
    Logdatei& operator=(const Logdatei&) = delete;

    // No byte left, or the next byte is a Ctrl-Z.
    bool AmEnde();

    // The next line, reduced to what ZeileZerlegen looks at: from its first
    // double quote on, 1001 bytes at most, or its first 1000 bytes when it has
    // none. Valid until the next call. Called only when AmEnde() is false.
    // ZeilenPolster bytes from its start are readable (for ZeileZerlegenGepolstert).
    std::string_view ZeileLesen();

    // Called every few megabytes while a long line is skipped, and every tenth
    // of a second while a pipe stays silent; returning false ends the line
    // where it stands and the file there (so a close request reaches a line
    // that never ends and a writer that never writes).
    void SetzeZwischendurch(std::function<bool()> zwischendurch) { zwischendurch_ = std::move(zwischendurch); }

    void Schliessen() noexcept;
    bool Offen() const noexcept;

    std::uint64_t GeleseneBytes() const noexcept { return gelesen_; }
    // Size at opening; 0 where the file has none (a pipe).
    std::uint64_t Dateigroesse() const noexcept { return dateigroesse_; }

private:
    class Vorleser;

    bool Nachfuellen();  // false at the end of the file
    void OffenesCrAufloesen();

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
    bool kannSchweigen_ = false;  // a pipe or device: a read may wait for ever
    bool WartenBisLesbar();
#endif
    // A block of the file lies at [Vorlauf, Vorlauf + Block) of puffer_; the
    // unread end of the block before, at most Vorlauf bytes, is put right in
    // front of it, so a line cut by a block's end is whole again.
    std::unique_ptr<char[]> eigenerPuffer_;
    std::unique_ptr<Vorleser> vorleser_;  // reads the next blocks meanwhile, for regular files
    char* puffer_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t fuellstand_ = 0;
    bool dateiende_ = false;
    bool crOffen_ = false;  // a CR ended the last line, its LF may follow in the next block
    std::uint64_t gelesen_ = 0;
    std::uint64_t dateigroesse_ = 0;
    char behalten_[FeldFenster + 1 + ZeilenPolster];
    std::size_t behaltenLaenge_ = 0;
    std::function<bool()> zwischendurch_;
};
