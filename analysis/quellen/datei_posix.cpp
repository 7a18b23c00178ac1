// The file layer on Linux and other POSIX systems: a regular file is read
// ahead by a second thread, a pipe or device is waited for in short steps.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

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

constexpr std::size_t Blockgroesse = std::size_t{256} << 10;
constexpr std::size_t Puffergroesse = Vorlauf + Blockgroesse + ZeilenPolster;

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

// Copying a block out of the page cache is a good part of a run over a warm
// log: a second thread does it for the next blocks while the lines of this one
// are cut. It only ever reads the file; lines, counts and failures stay with
// the run's own thread, in the file's order.
class Vorleser {
public:
    explicit Vorleser(int fd) : fd_(fd) {
        for (auto& speicher : speicher_) {
            speicher.reset(new char[Puffergroesse]());
            frei_.push_back(speicher.get());
        }
        faden_ = std::jthread([this](std::stop_token halt) { Lesen(halt); });
    }

    // The next block at [Vorlauf, Vorlauf + n) of its storage, waiting for
    // it; n is 0 at the end of the file.
    std::pair<char*, std::size_t> Naechster() {
        std::unique_lock sperre(mutex_);
        signal_.wait(sperre, [this] { return !gelesen_.empty(); });
        Block block = gelesen_.front();
        gelesen_.pop_front();
        if (block.ergebnis < 0) throw EAFehler::AusSystemfehler(static_cast<int>(-block.ergebnis));
        return {block.speicher, static_cast<std::size_t>(block.ergebnis)};
    }

    // A block handed out before, done with, to be filled again.
    void Zurueckgeben(char* speicher) {
        {
            std::lock_guard sperre(mutex_);
            frei_.push_back(speicher);
        }
        signal_.notify_all();
    }

private:
    struct Block {
        char* speicher;
        ssize_t ergebnis;  // bytes, or minus the error code
    };

    void Lesen(std::stop_token halt) {
        for (;;) {
            char* speicher;
            {
                std::unique_lock sperre(mutex_);
                if (!signal_.wait(sperre, halt, [this] { return !frei_.empty(); })) return;
                speicher = frei_.front();
                frei_.pop_front();
            }
            const ssize_t ergebnis = LesenOderFehler(fd_, speicher + Vorlauf, Blockgroesse);
            {
                std::lock_guard sperre(mutex_);
                gelesen_.push_back({speicher, ergebnis});
            }
            signal_.notify_all();
            if (ergebnis <= 0) return;  // the end, or a failure the run will meet there
        }
    }

    int fd_;
    std::unique_ptr<char[]> speicher_[3];  // one being cut, two being read ahead
    std::mutex mutex_;
    std::condition_variable_any signal_;
    std::deque<char*> frei_;
    std::deque<Block> gelesen_;
    std::jthread faden_;  // last: stopped and joined before the storage goes
};

class Dateiquelle final : public Bytequelle {
public:
    explicit Dateiquelle(Deskriptor deskriptor) : fd_(std::move(deskriptor)), puffer_(new char[Puffergroesse]()) {
        const int fd = fd_.Nummer();
        struct stat st;
        if (::fstat(fd, &st) != 0) throw EAFehler::AusSystemfehler(errno);
        if (S_ISDIR(st.st_mode)) throw EAFehler::AusSystemfehler(EISDIR);
        if (S_ISREG(st.st_mode)) {
            groesse_ = static_cast<std::uint64_t>(st.st_size);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            vorleser_ = std::make_unique<Vorleser>(fd);
        }
    }

    std::span<char> Naechster(std::string_view uebertrag) override {
        if (vorleser_ && !ende_) {
            auto [block, n] = vorleser_->Naechster();
            char* anfang = block + Vorlauf - uebertrag.size();
            if (!uebertrag.empty()) std::memcpy(anfang, uebertrag.data(), uebertrag.size());
            // only now: the carried-over bytes may have lain in the block before
            if (vorheriger_ != nullptr) vorleser_->Zurueckgeben(vorheriger_);
            vorheriger_ = block;
            gelesen_ += n;
            ende_ = n == 0;
            return {anfang, uebertrag.size() + n};
        }
        char* anfang = puffer_.get() + Vorlauf - uebertrag.size();
        if (!uebertrag.empty()) std::memmove(anfang, uebertrag.data(), uebertrag.size());
        if (ende_ || (!vorleser_ && !WartenBisLesbar())) return {anfang, uebertrag.size()};
        const ssize_t n = LesenOderFehler(fd_.Nummer(), puffer_.get() + Vorlauf, Blockgroesse);
        if (n < 0) throw EAFehler::AusSystemfehler(static_cast<int>(-n));
        gelesen_ += static_cast<std::uint64_t>(n);
        ende_ = n == 0;
        return {anfang, uebertrag.size() + static_cast<std::size_t>(n)};
    }

    std::uint64_t Groesse() const noexcept override { return groesse_; }
    std::uint64_t Gelesen() const noexcept override { return gelesen_; }

private:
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
    std::unique_ptr<char[]> puffer_;  // pipes and devices, and after the end
    std::unique_ptr<Vorleser> vorleser_;  // regular files
    char* vorheriger_ = nullptr;  // the read-ahead's block handed out last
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
    return std::make_unique<Dateiquelle>(std::move(fd));
}

std::unique_ptr<Bytequelle> StandardeingabeOeffnen() {
    return std::make_unique<Dateiquelle>(Deskriptor(STDIN_FILENO, false));
}
