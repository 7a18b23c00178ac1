// The file layer on Linux and other POSIX systems: a regular file is read
// ahead by a second thread (vorleser.h), a pipe or device is waited for in
// short steps.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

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

struct DateiLesen {
    int fd;
    Leseergebnis operator()(char* ziel, std::size_t hoechstens) const noexcept {
        const ssize_t n = LesenOderFehler(fd, ziel, hoechstens);
        return n < 0 ? Leseergebnis{0, static_cast<int>(-n)} : Leseergebnis{static_cast<std::size_t>(n), 0};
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
        if (regulaer_) {
            groesse_ = static_cast<std::uint64_t>(st.st_size);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        }
    }

    std::span<char> Naechster(std::string_view uebertrag) override {
        // a regular file is read ahead, from its first block on, unless the run reads it itself
        if (regulaer_ && !selbst_ && !vorleser_) vorleser_ = std::make_unique<Vorleser<DateiLesen>>(DateiLesen{fd_.Nummer()});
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
        const ssize_t n = LesenOderFehler(fd_.Nummer(), puffer_.get() + Vorlauf, Blockgroesse);
        if (n < 0) throw EAFehler::AusSystemfehler(static_cast<int>(-n));
        gelesen_ += static_cast<std::uint64_t>(n);
        ende_ = n == 0;
        if (ende_ && regulaer_) GekuerztPruefen();
        return {anfang, uebertrag.size() + static_cast<std::size_t>(n)};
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
        return gelesen;
    }
    void Springen(std::uint64_t stelle) override {
        if (::lseek(fd_.Nummer(), static_cast<off_t>(stelle), SEEK_SET) < 0) throw EAFehler::AusSystemfehler(errno);
        gelesen_ = stelle;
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
        gekuerzt_ = ::fstat(fd_.Nummer(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) < gelesen_;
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
