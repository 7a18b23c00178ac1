// The file layer on Linux and other POSIX systems: a regular file is read
// ahead by a second thread, a pipe or device is waited for in short steps.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stop_token>
#include <thread>
#include <utility>

#include "blockvorrat.h"
#include "bytequelle.h"
#include "eafehler.h"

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

class OffeneDatei final : public Bytequelle {
public:
    explicit OffeneDatei(Deskriptor deskriptor) : fd_(std::move(deskriptor)) {
        const int fd = fd_.Nummer();
        struct stat st;
        if (::fstat(fd, &st) != 0) throw EAFehler::AusSystemfehler(errno);
        if (S_ISDIR(st.st_mode)) throw EAFehler::AusSystemfehler(EISDIR);
        if (S_ISREG(st.st_mode)) {
            groesse_ = static_cast<std::uint64_t>(st.st_size);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            vorrat_ = std::make_unique<Blockvorrat<int>>(3);  // one being cut, two being read ahead
            vorleser_ = std::jthread([this](std::stop_token halt) { Vorlesen(halt); });
        } else {
            puffer_.reset(new char[Blockspeicher]());
        }
    }

    std::span<char> Naechster(std::string_view uebertrag) override {
        if (vorrat_) {
            if (ende_) return vorrat_->Schluss(uebertrag);
            const auto block = vorrat_->Nehmen();
            if (block.zusatz != 0) throw EAFehler::AusSystemfehler(block.zusatz);
            gelesen_ += block.laenge;
            ende_ = block.laenge == 0;
            if (ende_) GekuerztPruefen();
            return vorrat_->Ausgeben(block, uebertrag);
        }
        char* anfang = puffer_.get() + Vorlauf - uebertrag.size();
        if (!uebertrag.empty()) std::memmove(anfang, uebertrag.data(), uebertrag.size());
        if (ende_ || !WartenBisLesbar()) return {anfang, uebertrag.size()};
        const ssize_t n = LesenOderFehler(fd_.Nummer(), puffer_.get() + Vorlauf, Blockgroesse);
        if (n < 0) throw EAFehler::AusSystemfehler(static_cast<int>(-n));
        gelesen_ += static_cast<std::uint64_t>(n);
        ende_ = n == 0;
        return {anfang, uebertrag.size() + static_cast<std::size_t>(n)};
    }

    std::uint64_t Groesse() const noexcept override { return groesse_; }
    std::uint64_t Gelesen() const noexcept override { return gelesen_; }
    bool Gekuerzt() const noexcept override { return gekuerzt_; }
    std::shared_ptr<const void> Festhalten() override { return vorrat_ ? vorrat_->Festhalten() : nullptr; }

private:
    // At the end of a regular file: whether it is shorter now than what was
    // read of it. Such a file was emptied or cut while it was read, and what
    // stood behind the cut is lost to the run.
    void GekuerztPruefen() noexcept {
        struct stat st;
        gekuerzt_ = ::fstat(fd_.Nummer(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) < gelesen_;
    }

    // Copying a block out of the page cache is a good part of a run over a
    // warm log: a second thread does it for the next blocks while the lines
    // of this one are cut. It only ever reads the file; lines, counts and
    // failures stay with the run's own thread, in the file's order.
    void Vorlesen(std::stop_token halt) {
        for (;;) {
            char* speicher = vorrat_->Frei(halt);
            if (speicher == nullptr) return;
            const ssize_t n = LesenOderFehler(fd_.Nummer(), speicher + Vorlauf, Blockgroesse);
            if (n < 0) {
                vorrat_->Abliefern({nullptr, 0, static_cast<int>(-n)});
                return;  // a failure the run will meet there
            }
            vorrat_->Abliefern({speicher, static_cast<std::size_t>(n), 0});
            if (n == 0) return;
        }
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
    std::unique_ptr<char[]> puffer_;  // pipes and devices
    std::unique_ptr<Blockvorrat<int>> vorrat_;  // regular files: the read-ahead's blocks, the error code along
    std::jthread vorleser_;  // last: stopped and joined before the blocks go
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
