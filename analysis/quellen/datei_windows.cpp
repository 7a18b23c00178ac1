// The file layer on Windows: a file on disk is read ahead by a second thread
// (vorleser.h), a pipe is read in the run's own thread; the log is shared for
// reading only, so no other program writes it during a run.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "bytequelle.h"
#include "eafehler.h"
#include "vorleser.h"

EAFehler EAFehler::AusSystemfehler(int systemcode, bool /*ordnerFehlt*/) {
    // the system's own codes 2 to 5 are the table's
    int code = systemcode;
    switch (systemcode) {
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE: code = 3; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: code = 101; break;
        default: break;
    }
    return EAFehler(code, EAFehlerText(code));
}

EAFehler EAFehler::AusAusgabefehler() {
    const auto code = static_cast<int>(_doserrno);
    if (code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED)
        return EAFehler(code, AusgabeGeschlossenText);
    return AusSystemfehler(code != 0 ? code : static_cast<int>(ERROR_WRITE_FAULT));
}

namespace {

// Closed when it goes; standard input is only borrowed.
class Griff {
public:
    Griff(HANDLE h, bool eigen) noexcept : h_(h), eigen_(eigen) {}
    Griff(Griff&& anderer) noexcept : h_(std::exchange(anderer.h_, INVALID_HANDLE_VALUE)), eigen_(anderer.eigen_) {}
    Griff& operator=(Griff&&) = delete;
    ~Griff() {
        if (eigen_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    HANDLE Handle() const noexcept { return h_; }

private:
    HANDLE h_;
    bool eigen_;
};

// One read: the end of a pipe or file reads as no bytes.
Leseergebnis DateiLesen(HANDLE h, char* ziel, std::size_t hoechstens) noexcept {
    DWORD n = 0;
    if (!ReadFile(h, ziel, static_cast<DWORD>(hoechstens), &n, nullptr)) {
        const DWORD fehler = GetLastError();
        if (fehler != ERROR_BROKEN_PIPE && fehler != ERROR_HANDLE_EOF) return {0, static_cast<int>(fehler)};
        n = 0;
    }
    return {n, 0};
}

struct Vorauslesen {
    HANDLE h;
    Leseergebnis operator()(char* ziel, std::size_t hoechstens) const noexcept { return DateiLesen(h, ziel, hoechstens); }
};

class OffeneDatei final : public Bytequelle {
public:
    explicit OffeneDatei(Griff griff) : griff_(std::move(griff)) {
        const DWORD art = GetFileType(griff_.Handle());
        LARGE_INTEGER groesse;
        if (art == FILE_TYPE_DISK && GetFileSizeEx(griff_.Handle(), &groesse))
            groesse_ = static_cast<std::uint64_t>(groesse.QuadPart);
        rohr_ = art == FILE_TYPE_PIPE;
        if (art == FILE_TYPE_DISK)
            vorleser_ = std::make_unique<Vorleser<Vorauslesen>>(Vorauslesen{griff_.Handle()});
        else
            puffer_.reset(new char[Blockspeicher]());
    }

    std::span<char> Naechster(std::string_view uebertrag) override {
        if (vorleser_) {
            const std::span<char> block = vorleser_->Naechster(uebertrag);
            gelesen_ = vorleser_->Bytes();
            return block;
        }
        char* anfang = puffer_.get() + Vorlauf - uebertrag.size();
        if (!uebertrag.empty()) std::memmove(anfang, uebertrag.data(), uebertrag.size());
        if (ende_ || (rohr_ && !WartenBisLesbar())) return {anfang, uebertrag.size()};
        const Leseergebnis n = DateiLesen(griff_.Handle(), puffer_.get() + Vorlauf, Blockgroesse);
        if (n.fehler != 0) throw EAFehler::AusSystemfehler(n.fehler);
        gelesen_ += n.laenge;
        ende_ = n.laenge == 0;
        return {anfang, uebertrag.size() + n.laenge};
    }

    std::uint64_t Groesse() const noexcept override { return groesse_; }
    std::uint64_t Gelesen() const noexcept override { return gelesen_; }
    std::shared_ptr<const void> Festhalten() override { return vorleser_ ? vorleser_->Festhalten() : nullptr; }

private:
    // A read from a silent pipe would block past Ctrl-C and a close request,
    // so the pipe is looked at in short steps until it has bytes or is
    // closed. False: stopped on request.
    bool WartenBisLesbar() {
        ULONGLONG naechstesZwischendurch = GetTickCount64() + 100;
        for (;;) {
            DWORD verfuegbar = 0;
            if (!PeekNamedPipe(griff_.Handle(), nullptr, 0, nullptr, &verfuegbar, nullptr)) {
                const DWORD fehler = GetLastError();
                if (fehler == ERROR_BROKEN_PIPE) return true;  // the read meets the end
                throw EAFehler::AusSystemfehler(static_cast<int>(fehler));
            }
            if (verfuegbar > 0) return true;
            if (GetTickCount64() >= naechstesZwischendurch) {
                naechstesZwischendurch = GetTickCount64() + 100;
                if (zwischendurch_ && !zwischendurch_()) return false;
            }
            Sleep(5);
        }
    }

    Griff griff_;
    std::uint64_t groesse_ = 0;
    std::uint64_t gelesen_ = 0;
    bool rohr_ = false;
    bool ende_ = false;
    std::unique_ptr<char[]> puffer_;  // pipes and consoles
    std::unique_ptr<Vorleser<Vorauslesen>> vorleser_;  // files on disk; last: it stops before the file closes
};

}  // namespace

std::unique_ptr<Bytequelle> DateiOeffnen(const std::filesystem::path& pfad) {
    if (pfad.empty()) throw EAFehler(3, EAFehlerText(3));
    // read sharing only: others may read the log meanwhile, not write it
    Griff griff(CreateFileW(pfad.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
                true);
    if (griff.Handle() == INVALID_HANDLE_VALUE) throw EAFehler::AusSystemfehler(static_cast<int>(GetLastError()));
    return std::make_unique<OffeneDatei>(std::move(griff));
}

std::unique_ptr<Bytequelle> StandardeingabeOeffnen() {
    const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) throw EAFehler::AusSystemfehler(ERROR_INVALID_HANDLE);
    return std::make_unique<OffeneDatei>(Griff(h, false));
}
