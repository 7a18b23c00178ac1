// The file layer on Linux and other POSIX systems: a regular file is read
// ahead by a second thread (vorleser.h), a pipe or device is waited for in
// short steps.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "bytequelle.h"
#include "eafehler.h"
#include "vorleser.h"

EAFehler EAFehler::AusSystemfehler(int systemcode, bool ordnerFehlt) {
    int code;
    switch (systemcode) {
        case ENOENT: code = ordnerFehlt ? 3 : 2; break;
        case ENOTDIR:
        case ENAMETOOLONG: code = 3; break;
        case EMFILE:
        case ENFILE: code = 4; break;
        case EACCES:
        case EPERM:
        case EISDIR: code = 5; break;
        case ENOSPC:
        case EDQUOT: code = 101; break;
        default:
            // "E/A-Fehler N" with the system's own number, which must not be
            // mistaken for one of the table's codes
            return EAFehler(systemcode, "E/A-Fehler " + std::to_string(systemcode));
    }
    return EAFehler(code, EAFehlerText(code));
}

EAFehler EAFehler::AusAusgabefehler() {
    const int code = errno;
    if (code == EPIPE) return EAFehler(code, AusgabeGeschlossenText);
    return AusSystemfehler(code);
}

namespace {

// Closed when it goes; standard input is only borrowed.
class Deskriptor {
public:
    Deskriptor(int fd, bool eigen) noexcept : fd_(fd), eigen_(eigen) {}
    Deskriptor(Deskriptor&& anderer) noexcept : fd_(std::exchange(anderer.fd_, -1)), eigen_(anderer.eigen_) {}
    Deskriptor& operator=(Deskriptor&&) = delete;
    ~Deskriptor() {
        if (eigen_ && fd_ >= 0) ::close(fd_);
    }
    int Nummer() const noexcept { return fd_; }

private:
    int fd_;
    bool eigen_;
};

// the number of bytes read, or minus the error code
ssize_t LesenOderFehler(int fd, char* ziel, std::size_t max) noexcept {
    for (;;) {
        ssize_t n = ::read(fd, ziel, max);
        if (n >= 0 || errno != EINTR) return n >= 0 ? n : -errno;
    }
}

// Of n bytes read at stelle of a regular file, those that lie within it once
// the read has returned. A read racing a cut may copy pages that the cut is
// zeroing, and a cut makes the file shorter before it touches any page, so
// what lies past the size seen afterwards was never the file's.
std::size_t InDerDatei(int fd, std::uint64_t stelle, std::size_t n) noexcept {
    struct stat st;
    if (n == 0 || ::fstat(fd, &st) != 0) return n;
    const auto groesse = static_cast<std::uint64_t>(st.st_size);
    if (groesse >= stelle + n) return n;
    return groesse > stelle ? static_cast<std::size_t>(groesse - stelle) : 0;
}

// A file's blocks, one after another, for the read-ahead or the run's own
// reads. Of a regular file (gekuerzt given) only what lies within it once
// read (InDerDatei): a read that reached past its end sets gekuerzt, and the
// file ends there.
struct DateiLesen {
    int fd;
    std::atomic<bool>* gekuerzt;  // none: a pipe or device
    std::uint64_t stelle = 0;
    Leseergebnis operator()(char* ziel, std::size_t hoechstens) noexcept {
        if (gekuerzt != nullptr && gekuerzt->load(std::memory_order_relaxed)) return {};
        const ssize_t n = LesenOderFehler(fd, ziel, hoechstens);
        if (n < 0) return {0, static_cast<int>(-n)};
        if (gekuerzt == nullptr) return {static_cast<std::size_t>(n), 0};
        const std::size_t drin = InDerDatei(fd, stelle, static_cast<std::size_t>(n));
        if (drin < static_cast<std::size_t>(n)) gekuerzt->store(true, std::memory_order_relaxed);
        stelle += static_cast<std::uint64_t>(n);
        return {drin, 0};
    }
};

class OffeneDatei final : public Bytequelle {
public:
    explicit OffeneDatei(Deskriptor deskriptor) : fd_(std::move(deskriptor)) {
        const int fd = fd_.Nummer();
        struct stat st;
        if (::fstat(fd, &st) != 0) throw EAFehler::AusSystemfehler(errno);
        if (S_ISDIR(st.st_mode)) throw EAFehler::AusSystemfehler(EISDIR);
        regulaer_ = S_ISREG(st.st_mode);
        lesen_ = {fd, regulaer_ ? &abgeschnitten_ : nullptr};
        if (regulaer_) {
            groesse_ = static_cast<std::uint64_t>(st.st_size);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        }
    }

    std::span<char> Naechster(std::string_view uebertrag) override {
        // a regular file is read ahead, from its first block on, unless the run reads it itself
        if (regulaer_ && !selbst_ && !vorleser_) vorleser_ = std::make_unique<Vorleser<DateiLesen>>(lesen_);
        if (vorleser_) {
            const bool schonAmEnde = vorleser_->AmEnde();
            const std::span<char> block = vorleser_->Naechster(uebertrag);
            gelesen_ = vorleser_->Bytes();
            if (!schonAmEnde && vorleser_->AmEnde()) GekuerztPruefen();
            return block;
        }
        if (!puffer_) puffer_.reset(new char[Blockspeicher]());
        char* anfang = puffer_.get() + Vorlauf - uebertrag.size();
        if (!uebertrag.empty()) std::memmove(anfang, uebertrag.data(), uebertrag.size());
        if (ende_ || (!regulaer_ && !WartenBisLesbar())) return {anfang, uebertrag.size()};
        const Leseergebnis n = lesen_(puffer_.get() + Vorlauf, Blockgroesse);
        if (n.fehler != 0) throw EAFehler::AusSystemfehler(n.fehler);
        gelesen_ += n.laenge;
        ende_ = n.laenge == 0;
        if (ende_ && regulaer_) GekuerztPruefen();
        return {anfang, uebertrag.size() + n.laenge};
    }

    std::uint64_t Groesse() const noexcept override { return groesse_; }
    std::uint64_t Gelesen() const noexcept override { return gelesen_; }
    bool Gekuerzt() const noexcept override { return gekuerzt_; }
    bool Gewachsen() const noexcept override { return regulaer_ && gelesen_ > groesse_; }
    std::shared_ptr<const void> Festhalten() override { return vorleser_ ? vorleser_->Festhalten() : nullptr; }
    bool AbLesbar() const noexcept override { return regulaer_ && !vorleser_; }
    std::size_t AbLesen(std::uint64_t stelle, char* ziel, std::size_t laenge) const override {
        std::size_t gelesen = 0;
        while (gelesen < laenge) {
            const ssize_t n = ::pread(fd_.Nummer(), ziel + gelesen, laenge - gelesen, static_cast<off_t>(stelle + gelesen));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EAFehler::AusSystemfehler(errno);
            if (n == 0) break;
            gelesen += static_cast<std::size_t>(n);
        }
        // (a part found shorter is met as a cut by the run)
        return InDerDatei(fd_.Nummer(), stelle, gelesen);
    }
    void Springen(std::uint64_t stelle) override {
        if (::lseek(fd_.Nummer(), static_cast<off_t>(stelle), SEEK_SET) < 0) throw EAFehler::AusSystemfehler(errno);
        gelesen_ = lesen_.stelle = stelle;
        ende_ = false;
    }

    // Its one block stays the run's own: hot in the cache for the next read,
    // where blocks lent to the pieces come back from the cores that cut them
    // (the pieces copy it instead, which costs less).
    void SelbstLesen() noexcept override { selbst_ = !vorleser_; }

private:
    // At the end of a regular file: whether it is shorter now than what was
    // read of it. Such a file was emptied or cut while it was read, and what
    // stood behind the cut is lost to the run.
    void GekuerztPruefen() noexcept {
        struct stat st;
        gekuerzt_ = abgeschnitten_.load(std::memory_order_relaxed) ||
                    (::fstat(fd_.Nummer(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) < gelesen_);
    }

    // A blocked read would outlast Ctrl-C (it is restarted) and a close
    // request (no events are serviced), so a pipe is waited for in short
    // steps. A named pipe without a writer yet waits for one, as a pipe's
    // reader should. False: stopped on request.
    bool WartenBisLesbar() {
        for (;;) {
            pollfd bereit{fd_.Nummer(), POLLIN, 0};
            const int n = ::poll(&bereit, 1, 100);
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) throw EAFehler::AusSystemfehler(errno);
            if (zwischendurch_ && !zwischendurch_()) return false;
        }
    }

    Deskriptor fd_;  // first: it outlives the read-ahead
    std::uint64_t groesse_ = 0;
    std::uint64_t gelesen_ = 0;
    bool ende_ = false;
    bool gekuerzt_ = false;
    std::atomic<bool> abgeschnitten_{false};  // a read reached past the file's end (InDerDatei)
    DateiLesen lesen_{-1, nullptr};  // its blocks, for this thread or the read-ahead
    bool regulaer_ = false;
    bool selbst_ = false;  // a regular file read here, without a read-ahead
    std::unique_ptr<char[]> puffer_;  // pipes and devices, and such a file
    std::unique_ptr<Vorleser<DateiLesen>> vorleser_;  // regular files; last: it stops before the file closes
};

}  // namespace

// Linux has no sharing modes: another program may write the log while it is
// read; the reader then sees the file as far as it reaches.
std::unique_ptr<Bytequelle> DateiOeffnen(const std::filesystem::path& pfad) {
    if (pfad.empty()) throw EAFehler(3, EAFehlerText(3));
    // non-blocking, so a named pipe without a writer does not hang the open
    Deskriptor fd(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK), true);
    if (fd.Nummer() < 0) {
        const int fehler = errno;
        bool ordnerFehlt = false;
        if (fehler == ENOENT && pfad.has_parent_path()) {
            struct stat st;
            ordnerFehlt = ::stat(pfad.parent_path().c_str(), &st) != 0;
        }
        throw EAFehler::AusSystemfehler(fehler, ordnerFehlt);
    }
    ::fcntl(fd.Nummer(), F_SETFL, ::fcntl(fd.Nummer(), F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<OffeneDatei>(std::move(fd));
}

std::unique_ptr<Bytequelle> StandardeingabeOeffnen() {
    return std::make_unique<OffeneDatei>(Deskriptor(STDIN_FILENO, false));
}
