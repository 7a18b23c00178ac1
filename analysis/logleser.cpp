#include "logleser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "zahltext.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t Blockgroesse = std::size_t{1} << 20;
// how much of an overlong line is skipped between two calls of zwischendurch
constexpr std::uint64_t ZwischendurchAlle = std::uint64_t{4} << 20;

constexpr char CR = 13;
constexpr char LF = 10;
constexpr char CtrlZ = 26;

// The first CR, LF or Ctrl-Z in [p, ende), or ende.
const char* SucheZeilenende(const char* p, const char* ende) noexcept {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i ctrlz = _mm_set1_epi8(CtrlZ);
    while (ende - p >= 32) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        __m128i ta = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(a, lf)),
                                  _mm_cmpeq_epi8(a, ctrlz));
        __m128i tb = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, lf)),
                                  _mm_cmpeq_epi8(b, ctrlz));
        unsigned maske = static_cast<unsigned>(_mm_movemask_epi8(ta)) |
                         (static_cast<unsigned>(_mm_movemask_epi8(tb)) << 16);
        if (maske != 0) return p + __builtin_ctz(maske);
        p += 32;
    }
#endif
    for (; p != ende; ++p)
        if (*p == CR || *p == LF || *p == CtrlZ) return p;
    return ende;
}

// What field extraction can look at of a whole line.
std::string_view Reduziert(std::string_view zeile) noexcept {
    std::size_t quote = zeile.find('"');
    if (quote == std::string_view::npos) return zeile.substr(0, FeldFenster);
    return zeile.substr(quote, FeldFenster + 1);
}

}  // namespace

// ---------------------------------------------------------------- fields

Anfrage ZeileZerlegen(std::string_view zeile) noexcept {
    constexpr auto npos = std::string_view::npos;
    auto nach = [](std::string_view text, std::size_t stelle) {
        return text.substr(std::min(stelle, text.size()), FeldFenster);
    };

    std::size_t quote = zeile.find('"');
    std::string_view rest = quote == npos ? zeile.substr(0, FeldFenster) : nach(zeile, quote + 1);

    std::size_t leer = rest.find(' ');
    if (leer != npos) rest = nach(rest, leer + 1);  // drops the method

    Anfrage anfrage;
    leer = rest.find(' ');
    if (leer != npos) {
        anfrage.Adresse = rest.substr(0, leer);
        std::size_t frage = anfrage.Adresse.find('?');
        if (frage != npos) anfrage.Adresse = anfrage.Adresse.substr(0, frage);
    }

    quote = rest.find('"');
    rest = quote == npos ? nach(rest, 1) : nach(rest, quote + 2);

    leer = rest.find(' ');
    if (leer != npos) rest = nach(rest, leer + 1);  // drops the status

    leer = rest.find(' ');
    anfrage.Groesse = leer == npos ? 0 : ZahlLesen(rest.substr(0, leer + 1));
    return anfrage;
}

// ---------------------------------------------------------------- errors

std::string EAFehlerText(int code) {
    switch (code) {
        case 2: return "Datei nicht gefunden";
        case 3: return "Ungültiger Dateiname";
        case 4: return "Zu viele geöffnete Dateien";
        case 5: return "Dateizugriff verweigert";
        case 100: return "Versuch hinter dem Dateiende zu lesen";
        case 101: return "Zu wenig Speicherplatz";
        case 106: return "Ungültige numerische Eingabe";
        default: return "E/A-Fehler " + std::to_string(code);
    }
}

EAFehler EAFehler::AusSystemfehler(int systemcode, bool ordnerFehlt) {
    int code = systemcode;
#ifdef _WIN32
    // the system's own codes 2 to 5 are the table's
    switch (systemcode) {
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE: code = 3; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: code = 101; break;
        default: break;
    }
    (void)ordnerFehlt;
#else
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
#endif
    return EAFehler(code, EAFehlerText(code));
}

// ---------------------------------------------------------------- file

#ifdef _WIN32

Logdatei::Logdatei(const std::filesystem::path& pfad) : puffer_(new char[Blockgroesse]) {
    if (pfad.empty()) throw EAFehler(3, EAFehlerText(3));
    // read sharing only: others may read the log meanwhile, not write it
    HANDLE h = CreateFileW(pfad.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw EAFehler::AusSystemfehler(static_cast<int>(GetLastError()));
    handle_ = h;
    LARGE_INTEGER groesse;
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &groesse))
        dateigroesse_ = static_cast<std::uint64_t>(groesse.QuadPart);
}

void Logdatei::Schliessen() noexcept {
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

bool Logdatei::Offen() const noexcept { return handle_ != nullptr; }

namespace {
std::size_t Lesen(void* handle, char* ziel, std::size_t max) {
    DWORD gelesen = 0;
    if (!ReadFile(static_cast<HANDLE>(handle), ziel, static_cast<DWORD>(max), &gelesen, nullptr)) {
        DWORD fehler = GetLastError();
        if (fehler == ERROR_BROKEN_PIPE || fehler == ERROR_HANDLE_EOF) return 0;
        throw EAFehler::AusSystemfehler(static_cast<int>(fehler));
    }
    return gelesen;
}
}  // namespace

#else

// Linux has no sharing modes: another program may write the log while it is
// read; the reader then sees the file as far as it reaches.
Logdatei::Logdatei(const std::filesystem::path& pfad) : puffer_(new char[Blockgroesse]) {
    if (pfad.empty()) throw EAFehler(3, EAFehlerText(3));
    // non-blocking, so a named pipe without a writer does not hang the open
    int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int fehler = errno;
        bool ordnerFehlt = false;
        if (fehler == ENOENT && pfad.has_parent_path()) {
            struct stat st;
            ordnerFehlt = ::stat(pfad.parent_path().c_str(), &st) != 0;
        }
        throw EAFehler::AusSystemfehler(fehler, ordnerFehlt);
    }
    fd_ = fd;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int fehler = errno;
        Schliessen();
        throw EAFehler::AusSystemfehler(fehler);
    }
    if (S_ISDIR(st.st_mode)) {
        Schliessen();
        throw EAFehler::AusSystemfehler(EISDIR);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (S_ISREG(st.st_mode)) {
        dateigroesse_ = static_cast<std::uint64_t>(st.st_size);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
}

void Logdatei::Schliessen() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Logdatei::Offen() const noexcept { return fd_ >= 0; }

namespace {
std::size_t Lesen(int fd, char* ziel, std::size_t max) {
    for (;;) {
        ssize_t n = ::read(fd, ziel, max);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw EAFehler::AusSystemfehler(errno);
    }
}
}  // namespace

#endif

Logdatei::~Logdatei() { Schliessen(); }

bool Logdatei::Nachfuellen() {
    if (!Offen()) dateiende_ = true;
    if (dateiende_) return false;
    if (pos_ == fuellstand_) {
        pos_ = fuellstand_ = 0;
    } else if (pos_ > 0) {
        std::memmove(puffer_.get(), puffer_.get() + pos_, fuellstand_ - pos_);
        fuellstand_ -= pos_;
        pos_ = 0;
    }
    if (fuellstand_ == Blockgroesse) return true;
#ifdef _WIN32
    std::size_t n = Lesen(handle_, puffer_.get() + fuellstand_, Blockgroesse - fuellstand_);
#else
    std::size_t n = Lesen(fd_, puffer_.get() + fuellstand_, Blockgroesse - fuellstand_);
#endif
    if (n == 0) {
        dateiende_ = true;
        return false;
    }
    fuellstand_ += n;
    gelesen_ += n;
    return true;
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

std::string_view Logdatei::ZeileLesen() {
    OffenesCrAufloesen();
    if (pos_ == fuellstand_) Nachfuellen();

    // Usually the whole line lies in the buffer; a line cut by the buffer's
    // end is moved to the front and the buffer topped up once.
    std::size_t gesucht = pos_;
    for (;;) {
        const char* basis = puffer_.get();
        const char* umbruch = SucheZeilenende(basis + gesucht, basis + fuellstand_);
        if (umbruch != basis + fuellstand_ || dateiende_) {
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
            return Reduziert(zeile);
        }
        if (pos_ == 0 && fuellstand_ == Blockgroesse) break;  // longer than the buffer
        std::size_t schon = fuellstand_ - pos_;
        Nachfuellen();  // at the end of the file the line ends there
        gesucht = pos_ + schon;
    }

    // A line longer than the buffer: stream through it, keeping only the
    // part field extraction looks at.
    behaltenLaenge_ = 0;
    bool quoteGesehen = false;
    std::uint64_t naechstesZwischendurch = gelesen_ + ZwischendurchAlle;
    for (;;) {
        const char* basis = puffer_.get();
        const char* anfang = basis + pos_;
        const char* umbruch = SucheZeilenende(anfang, basis + fuellstand_);
        std::string_view stueck(anfang, static_cast<std::size_t>(umbruch - anfang));
        if (!quoteGesehen) {
            std::size_t quote = stueck.find('"');
            if (quote != std::string_view::npos) {
                quoteGesehen = true;
                behaltenLaenge_ = 0;
                stueck.remove_prefix(quote);
            }
        }
        std::size_t platz = (quoteGesehen ? FeldFenster + 1 : FeldFenster) - behaltenLaenge_;
        std::size_t n = std::min(platz, stueck.size());
        std::memcpy(behalten_ + behaltenLaenge_, stueck.data(), n);
        behaltenLaenge_ += n;

        pos_ = static_cast<std::size_t>(umbruch - basis);
        if (pos_ < fuellstand_) {
            if (*umbruch != CtrlZ) {
                ++pos_;
                if (*umbruch == CR) crOffen_ = true;
            }
            break;
        }
        if (!Nachfuellen()) break;
        if (zwischendurch_ && gelesen_ >= naechstesZwischendurch) {
            naechstesZwischendurch = gelesen_ + ZwischendurchAlle;
            if (!zwischendurch_()) break;
        }
    }
    return std::string_view(behalten_, behaltenLaenge_);
}
