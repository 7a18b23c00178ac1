#include "logleser.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "zahltext.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t Blockgroesse = std::size_t{256} << 10;

constexpr std::size_t Puffergroesse = Vorlauf + Blockgroesse + ZeilenPolster;
// how much of an overlong line is skipped between two calls of zwischendurch
constexpr std::uint64_t ZwischendurchAlle = std::uint64_t{4} << 20;

constexpr char CR = 13;
constexpr char LF = 10;
constexpr char CtrlZ = 26;

// The first CR, LF or Ctrl-Z in [p, ende), or ende; with mitQuote also the
// first double quote before them. Every byte of the log passes through here,
// so it compares 32 bytes at a time where the processor can.
template <bool mitQuote>
inline bool IstMarke(char c) noexcept {
    return c == CR || c == LF || c == CtrlZ || (mitQuote && c == '"');
}

#if defined(__x86_64__) && defined(__GNUC__)
#define NETZKAMM_AVX2 1
template <bool mitQuote>
__attribute__((target("avx2"))) const char* SucheAvx2(const char* p, const char* ende) noexcept {
    // The breaks are the only bytes up to 26 in a usual line: one unsigned
    // compare finds the candidates, a look at each settles it.
    const __m256i hoechstens26 = _mm256_set1_epi8(CtrlZ);
    const __m256i quote = _mm256_set1_epi8('"');
    for (; ende - p >= 32; p += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i treffer = _mm256_cmpeq_epi8(_mm256_min_epu8(v, hoechstens26), v);
        if (mitQuote) treffer = _mm256_or_si256(treffer, _mm256_cmpeq_epi8(v, quote));
        for (auto maske = static_cast<unsigned>(_mm256_movemask_epi8(treffer)); maske != 0; maske &= maske - 1) {
            const char* kandidat = p + __builtin_ctz(maske);
            if (IstMarke<mitQuote>(*kandidat)) return kandidat;
        }
    }
    for (; p != ende; ++p)
        if (IstMarke<mitQuote>(*p)) return p;
    return ende;
}
const bool mitAvx2 = __builtin_cpu_supports("avx2");
#endif

template <bool mitQuote>
const char* Suche(const char* p, const char* ende) noexcept {
#if defined(NETZKAMM_AVX2)
    if (mitAvx2) return SucheAvx2<mitQuote>(p, ende);
#endif
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i ctrlz = _mm_set1_epi8(CtrlZ);
    const __m128i quote = _mm_set1_epi8('"');
    for (; ende - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i treffer = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                       _mm_cmpeq_epi8(v, ctrlz));
        if (mitQuote) treffer = _mm_or_si128(treffer, _mm_cmpeq_epi8(v, quote));
        auto maske = static_cast<unsigned>(_mm_movemask_epi8(treffer));
        if (maske != 0) return p + __builtin_ctz(maske);
    }
#endif
    for (; p != ende; ++p)
        if (IstMarke<mitQuote>(*p)) return p;
    return ende;
}

inline const char* SucheZeilenende(const char* p, const char* ende) noexcept { return Suche<false>(p, ende); }

}  // namespace

// ---------------------------------------------------------------- fields

Anfrage ZeileZerlegen(std::string_view zeile) noexcept {
    // The cuts done literally, one after the other; the run takes the quick
    // way below, which gives the same for every line.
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
    if (leer != npos) anfrage.Adresse = rest.substr(0, std::min(leer, rest.substr(0, leer).find('?')));

    quote = rest.find('"');
    rest = quote == npos ? nach(rest, 1) : nach(rest, quote + 2);

    leer = rest.find(' ');
    if (leer != npos) rest = nach(rest, leer + 1);  // drops the status

    leer = rest.find(' ');
    anfrage.Groesse = leer == npos ? 0 : ZahlLesen(rest.substr(0, leer + 1));
    return anfrage;
}

namespace {

// Where a line's storage may be read past its end, one pass of 16-byte
// compares marks every space, quote and question mark of 64 bytes at a time,
// and each cut is a bit search. The usual request, status and size lie within
// the first 64 bytes from the quote; the next 64 are looked at only when needed.
class Marken {
public:
    explicit Marken(std::string_view zeile) noexcept : zeile_(zeile) { Bilden(0); }

    // The first mark at or after ab within the first 128 bytes, or npos.
    std::size_t Leer(std::size_t ab) noexcept { return Naechstes(leer_, ab); }
    std::size_t Quote(std::size_t ab) noexcept { return Naechstes(quote_, ab); }
    std::size_t Frage(std::size_t ab) noexcept { return Naechstes(frage_, ab); }

    // A mark not found is surely absent only where the masks saw the whole line.
    bool Ganz() const noexcept { return zeile_.size() <= 128; }

private:
    void Bilden(int haelfte) noexcept {
        const char* daten = zeile_.data() + 64 * haelfte;
        std::uint64_t leer = 0, quote = 0, frage = 0;
#if defined(NETZKAMM_AVX2)
        if (mitAvx2) {
            MarkenAvx2(daten, leer, quote, frage);
        } else
#endif
        {
            MarkenSse2(daten, leer, quote, frage);
        }
        // bytes past the line's end are not part of it
        std::size_t gueltig = zeile_.size() - std::min(zeile_.size(), std::size_t{64} * static_cast<std::size_t>(haelfte));
        std::uint64_t maske = gueltig >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << gueltig) - 1;
        leer_[haelfte] = leer & maske;
        quote_[haelfte] = quote & maske;
        frage_[haelfte] = frage & maske;
        gebildet_ = haelfte + 1;
    }

#if defined(NETZKAMM_AVX2)
    __attribute__((target("avx2"))) static void MarkenAvx2(const char* daten, std::uint64_t& leer,
                                                           std::uint64_t& quote, std::uint64_t& frage) noexcept {
        const __m256i leerzeichen = _mm256_set1_epi8(' ');
        const __m256i anfuehrung = _mm256_set1_epi8('"');
        const __m256i fragezeichen = _mm256_set1_epi8('?');
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(daten));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(daten + 32));
        // (no lambda: it would not inherit the target)
        leer = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, leerzeichen)))) << 32 |
               static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, leerzeichen)));
        quote = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, anfuehrung)))) << 32 |
                static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, anfuehrung)));
        frage = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, fragezeichen)))) << 32 |
                static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, fragezeichen)));
    }
#endif

    static void MarkenSse2(const char* daten, std::uint64_t& leer, std::uint64_t& quote,
                           std::uint64_t& frage) noexcept {
#if defined(__SSE2__)
        const __m128i leerzeichen = _mm_set1_epi8(' ');
        const __m128i anfuehrung = _mm_set1_epi8('"');
        const __m128i fragezeichen = _mm_set1_epi8('?');
        for (int block = 0; block < 4; ++block) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(daten + 16 * block));
            auto bits = [&](__m128i zeichen) {
                return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zeichen))))
                       << (16 * block);
            };
            leer |= bits(leerzeichen);
            quote |= bits(anfuehrung);
            frage |= bits(fragezeichen);
        }
#else
        for (int i = 0; i < 64; ++i) {
            leer |= static_cast<std::uint64_t>(daten[i] == ' ') << i;
            quote |= static_cast<std::uint64_t>(daten[i] == '"') << i;
            frage |= static_cast<std::uint64_t>(daten[i] == '?') << i;
        }
#endif
    }

    std::size_t Naechstes(const std::uint64_t* maske, std::size_t ab) noexcept {
        if (ab < 64) {
            std::uint64_t rest = maske[0] >> ab;
            if (rest != 0) return ab + static_cast<std::size_t>(__builtin_ctzll(rest));
            ab = 64;
        }
        if (ab >= 128 || zeile_.size() <= 64) return std::string_view::npos;
        if (gebildet_ < 2) Bilden(1);
        std::uint64_t rest = maske[1] >> (ab - 64);
        return rest != 0 ? ab + static_cast<std::size_t>(__builtin_ctzll(rest)) : std::string_view::npos;
    }

    std::string_view zeile_;
    std::uint64_t leer_[2] = {}, quote_[2] = {}, frage_[2] = {};
    int gebildet_ = 0;
};

// The size field with its closing space: nearly always a few plain digits,
// which need none of ZahlLesen's other rules.
std::int64_t GroesseLesen(std::string_view feld) noexcept {
    const std::size_t ziffern = feld.size() - 1;
    if (ziffern == 0 || ziffern > 18) return ZahlLesen(feld);
    std::int64_t wert = 0;
    for (std::size_t i = 0; i < ziffern; ++i) {
        auto ziffer = static_cast<unsigned char>(feld[i] - '0');
        if (ziffer > 9) return ZahlLesen(feld);
        wert = wert * 10 + ziffer;
    }
    return wert;
}

}  // namespace

Anfrage ZeileZerlegenGepolstert(std::string_view zeile) noexcept {
    constexpr auto npos = std::string_view::npos;
    Marken m(zeile);

    const std::size_t quote = m.Quote(0);
    if (quote == npos && !m.Ganz()) return ZeileZerlegen(zeile);
    std::size_t rest = quote == npos ? 0 : quote + 1;

    const std::size_t methodeEnde = m.Leer(rest);
    if (methodeEnde != npos)
        rest = methodeEnde + 1;
    else if (!m.Ganz())
        return ZeileZerlegen(zeile);

    const std::size_t adresseEnde = m.Leer(rest);
    const std::size_t anfrageEnde = m.Quote(rest);
    if ((adresseEnde == npos || anfrageEnde == npos) && !m.Ganz()) return ZeileZerlegen(zeile);

    Anfrage anfrage;
    if (adresseEnde != npos)
        anfrage.Adresse = zeile.substr(rest, std::min(m.Frage(rest), adresseEnde) - rest);

    rest = std::min(zeile.size(), anfrageEnde == npos ? rest + 1 : anfrageEnde + 2);
    const std::size_t statusEnde = m.Leer(rest);
    if (statusEnde != npos)
        rest = statusEnde + 1;
    else if (!m.Ganz())
        return ZeileZerlegen(zeile);

    const std::size_t groesseEnde = m.Leer(rest);
    if (groesseEnde == npos && !m.Ganz()) return ZeileZerlegen(zeile);
    if (groesseEnde != npos) anfrage.Groesse = GroesseLesen(zeile.substr(rest, groesseEnde + 1 - rest));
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

Logdatei::Logdatei(const std::filesystem::path& pfad)
    : eigenerPuffer_(new char[Puffergroesse]()), puffer_(eigenerPuffer_.get()) {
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

// Windows keeps to plain reads in the run's own thread.
class Logdatei::Vorleser {};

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
Logdatei::Logdatei(const std::filesystem::path& pfad)
    : eigenerPuffer_(new char[Puffergroesse]()), puffer_(eigenerPuffer_.get()) {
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
        vorleser_ = std::make_unique<Vorleser>(fd);
    } else {
        kannSchweigen_ = true;
    }
}

void Logdatei::Schliessen() noexcept {
    vorleser_.reset();  // its read must be over before the file goes
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Logdatei::Offen() const noexcept { return fd_ >= 0; }

// A blocked read would outlast Ctrl-C (it is restarted) and a close request
// (no events are serviced), so a pipe is waited for in short steps. A named
// pipe without a writer yet waits for one, as a pipe's reader should.
bool Logdatei::WartenBisLesbar() {
    for (;;) {
        pollfd bereit{fd_, POLLIN, 0};
        int n = ::poll(&bereit, 1, 100);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) throw EAFehler::AusSystemfehler(errno);
        if (zwischendurch_ && !zwischendurch_()) return false;
    }
}

namespace {
// the number of bytes read, or minus the error code
ssize_t LesenOderFehler(int fd, char* ziel, std::size_t max) noexcept {
    for (;;) {
        ssize_t n = ::read(fd, ziel, max);
        if (n >= 0 || errno != EINTR) return n >= 0 ? n : -errno;
    }
}

std::size_t Lesen(int fd, char* ziel, std::size_t max) {
    ssize_t n = LesenOderFehler(fd, ziel, max);
    if (n < 0) throw EAFehler::AusSystemfehler(static_cast<int>(-n));
    return static_cast<std::size_t>(n);
}
}  // namespace

// Copying a block out of the page cache takes a quarter of a run over a warm
// log: a second thread does it for the next blocks while the lines of this
// one are cut. It only ever reads the file; lines, counts and failures stay
// with the run's own thread, in the file's order.
class Logdatei::Vorleser {
public:
    explicit Vorleser(int fd) : fd_(fd) {
        for (auto& speicher : speicher_) {
            speicher.reset(new char[Puffergroesse]());
            frei_.push_back(speicher.get());
        }
        faden_ = std::thread([this] { Lesen(); });
    }

    ~Vorleser() {
        {
            std::lock_guard<std::mutex> sperre(mutex_);
            halt_ = true;
        }
        signal_.notify_all();
        faden_.join();
    }

    // The next block at [Vorlauf, Vorlauf + n) of its storage, waiting for
    // it; n is 0 at the end of the file.
    std::pair<char*, std::size_t> Naechster() {
        std::unique_lock<std::mutex> sperre(mutex_);
        signal_.wait(sperre, [this] { return !gelesen_.empty(); });
        Block block = gelesen_.front();
        gelesen_.pop_front();
        if (block.ergebnis < 0) throw EAFehler::AusSystemfehler(static_cast<int>(-block.ergebnis));
        return {block.speicher, static_cast<std::size_t>(block.ergebnis)};
    }

    // A block handed out before, done with, to be filled again.
    void Zurueckgeben(char* speicher) {
        {
            std::lock_guard<std::mutex> sperre(mutex_);
            frei_.push_back(speicher);
        }
        signal_.notify_all();
    }

private:
    struct Block {
        char* speicher;
        ssize_t ergebnis;  // bytes, or minus the error code
    };

    void Lesen() {
        for (;;) {
            char* speicher;
            {
                std::unique_lock<std::mutex> sperre(mutex_);
                signal_.wait(sperre, [this] { return halt_ || !frei_.empty(); });
                if (halt_) return;
                speicher = frei_.front();
                frei_.pop_front();
            }
            ssize_t ergebnis = LesenOderFehler(fd_, speicher + Vorlauf, Blockgroesse);
            {
                std::lock_guard<std::mutex> sperre(mutex_);
                gelesen_.push_back({speicher, ergebnis});
            }
            signal_.notify_all();
            if (ergebnis <= 0) return;  // the end, or a failure the run will meet there
        }
    }

    int fd_;
    std::unique_ptr<char[]> speicher_[3];  // one being cut, two being read ahead
    std::mutex mutex_;
    std::condition_variable signal_;
    std::deque<char*> frei_;
    std::deque<Block> gelesen_;
    bool halt_ = false;
    std::thread faden_;
};

#endif

Logdatei::~Logdatei() { Schliessen(); }

bool Logdatei::Nachfuellen() {
    if (!Offen()) dateiende_ = true;
    if (dateiende_) return false;
    // what is left of the block goes right in front of the next one
    const std::size_t rest = fuellstand_ - pos_;
    [[maybe_unused]] char* const vorher = puffer_;
    std::size_t n;
#ifdef _WIN32
    std::memmove(puffer_ + Vorlauf - rest, puffer_ + pos_, rest);
    n = Lesen(handle_, puffer_ + Vorlauf, Blockgroesse);
#else
    if (vorleser_) {
        auto [naechster, laenge] = vorleser_->Naechster();
        std::memcpy(naechster + Vorlauf - rest, vorher + pos_, rest);
        if (vorher != eigenerPuffer_.get()) vorleser_->Zurueckgeben(vorher);
        puffer_ = naechster;
        n = laenge;
    } else {
        std::memmove(puffer_ + Vorlauf - rest, puffer_ + pos_, rest);
        if (kannSchweigen_ && !WartenBisLesbar()) {
            dateiende_ = true;  // stopped on request: the run ends as at the file's end
            pos_ = Vorlauf - rest;
            fuellstand_ = Vorlauf;
            return false;
        }
        n = Lesen(fd_, puffer_ + Vorlauf, Blockgroesse);
    }
#endif
    pos_ = Vorlauf - rest;
    fuellstand_ = Vorlauf + n;
    gelesen_ += n;
    if (n == 0) {
        dateiende_ = true;
        return false;
    }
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
    // end is moved to the front and the buffer topped up once. One pass finds
    // the line's first quote on the way to its end.
    std::size_t gesucht = pos_;
    std::size_t quote = std::string_view::npos;  // from the line's start
    for (;;) {
        const char* basis = puffer_;
        const char* const ende = basis + fuellstand_;
        const char* umbruch;
        if (quote == std::string_view::npos) {
            umbruch = Suche<true>(basis + gesucht, ende);
            if (umbruch != ende && *umbruch == '"') {
                quote = static_cast<std::size_t>(umbruch - basis) - pos_;
                umbruch = SucheZeilenende(umbruch + 1, ende);
            }
        } else {
            umbruch = SucheZeilenende(basis + gesucht, ende);
        }
        if (umbruch != ende || dateiende_) {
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
            return quote == std::string_view::npos ? zeile.substr(0, FeldFenster) : zeile.substr(quote, FeldFenster + 1);
        }
        const std::size_t schon = fuellstand_ - pos_;
        if (schon > Vorlauf) break;  // too long to carry over
        Nachfuellen();  // at the end of the file the line ends there
        gesucht = pos_ + schon;
    }

    // A line longer than the buffer: stream through it, keeping only the
    // part field extraction looks at.
    behaltenLaenge_ = 0;
    bool quoteGesehen = false;
    std::uint64_t naechstesZwischendurch = gelesen_ + ZwischendurchAlle;
    for (;;) {
        const char* basis = puffer_;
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
