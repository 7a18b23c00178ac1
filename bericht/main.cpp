// netzkamm-bericht LOGDATEI [GRENZWERT]: the window's analysis for scripts.
// Standard output: the figures as one sentence, then the list, one entry a
// line. Failures go to standard error with exit status 1; Ctrl-C stops the run
// like closing the window and prints what was found so far (status 130).

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "auswertung.h"
#include "sortierteliste.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace {

volatile std::sig_atomic_t unterbrochen = 0;

extern "C" void BeiUnterbrechung(int) {
    unterbrochen = 1;
    Abbruch = true;
}

class KonsolenAnzeige final : public Anzeige {
public:
    KonsolenAnzeige(std::string grenzwert, bool fortschritt)
        : grenzwert_(std::move(grenzwert)), fortschritt_(fortschritt) {}

    void FensterZeigen() override {}
    void ListeLeeren() override { liste_.Leeren(); }
    std::string GrenzwertText() override { return grenzwert_; }
    void KennzahlSetzen(Kennzahl welche, std::string_view text) override {
        kennzahlen_[static_cast<int>(welche)] = text;
    }
    void EintragHinzufuegen(std::string_view eintrag) override { liste_.Einfuegen(eintrag); }

    void EreignisseVerarbeiten() override {
        // a Ctrl-C that came before the run cleared the flag still counts
        if (unterbrochen) Abbruch = true;
        if (!fortschritt_ || datei_ == nullptr) return;
        // the clock is asked only now and then: this runs after every line
        if ((++aufrufe_ & 1023) != 0 && datei_->GeleseneBytes() < naechsteBytes_) return;
        naechsteBytes_ = datei_->GeleseneBytes() + (std::uint64_t{8} << 20);
        auto jetzt = std::chrono::steady_clock::now();
        if (jetzt - zuletzt_ < std::chrono::milliseconds(100)) return;
        zuletzt_ = jetzt;
        FortschrittZeigen(jetzt);
    }

    void FertigMelden() override {
        if (gezeigt_) std::fputs("\r\033[K", stderr);
        datei_ = nullptr;
    }

    void DateiGeoeffnet(const Logdatei& datei) override {
        datei_ = &datei;
        beginn_ = zuletzt_ = std::chrono::steady_clock::now();
    }

    // after a failure the progress line must not stay above the message
    void FortschrittLoeschen() { FertigMelden(); }

    void Ausgeben(std::FILE* aus) const {
        std::fprintf(aus, "%s WWW-Anfragen, %s Byte Gesamtdownload, %s über Dateigrenzgröße.\n",
                     kennzahlen_[0].c_str(), kennzahlen_[1].c_str(), kennzahlen_[2].c_str());
        // written in large pieces, not with two stdio calls per line that each
        // take the stream's lock
        std::string stueck;
        stueck.reserve(1 << 20);
        liste_.FuerJeden([&](std::string_view eintrag) {
            stueck.append(eintrag);
            stueck.push_back('\n');
            if (stueck.size() >= (1 << 20) - 2048) {
                std::fwrite(stueck.data(), 1, stueck.size(), aus);
                stueck.clear();
            }
        });
        std::fwrite(stueck.data(), 1, stueck.size(), aus);
    }

private:
    void FortschrittZeigen(std::chrono::steady_clock::time_point jetzt) {
        double sekunden = std::chrono::duration<double>(jetzt - beginn_).count();
        double megabyte = static_cast<double>(datei_->GeleseneBytes()) / 1e6;
        double rate = sekunden > 0 ? megabyte / sekunden : 0;
        if (datei_->Dateigroesse() > 0) {
            double prozent = 100.0 * static_cast<double>(datei_->GeleseneBytes()) /
                             static_cast<double>(datei_->Dateigroesse());
            std::fprintf(stderr, "\r%.1f von %.1f MB gelesen (%.0f %%), %.1f MB/s\033[K", megabyte,
                         static_cast<double>(datei_->Dateigroesse()) / 1e6, prozent, rate);
        } else {
            std::fprintf(stderr, "\r%.1f MB gelesen, %.1f MB/s\033[K", megabyte, rate);
        }
        std::fflush(stderr);
        gezeigt_ = true;
    }

    std::string grenzwert_;
    bool fortschritt_;
    std::string kennzahlen_[3] = {"0", "0", "0,00 %"};
    SortierteListe liste_;
    const Logdatei* datei_ = nullptr;
    std::uint64_t aufrufe_ = 0;
    std::uint64_t naechsteBytes_ = 0;
    bool gezeigt_ = false;
    std::chrono::steady_clock::time_point beginn_, zuletzt_;
};

int Bericht(const std::filesystem::path& logdatei, std::string grenzwert) {
    KonsolenAnzeige anzeige(std::move(grenzwert), isatty(2) != 0);
    std::signal(SIGINT, BeiUnterbrechung);
    try {
        Auswertung(logdatei, anzeige);
    } catch (const std::exception& fehler) {
        anzeige.FortschrittLoeschen();
        std::fprintf(stderr, "%s\n", MitSchlusspunkt(fehler.what()).c_str());
        return 1;
    }
    static char puffer[1 << 16];
    std::setvbuf(stdout, puffer, _IOFBF, sizeof puffer);
    anzeige.Ausgeben(stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // a full disk must not pass for a complete report
        std::fprintf(stderr, "%s\n", MitSchlusspunkt(EAFehler::AusSystemfehler(errno).what()).c_str());
        return 1;
    }
    return unterbrochen ? 130 : 0;
}

constexpr const char* Aufruf =
    "Aufruf: netzkamm-bericht LOGDATEI [GRENZWERT]\n"
    "Wertet eine Netzkamm-Logdatei aus: Anzahl der WWW-Anfragen, Gesamtdownload und\n"
    "alle Downloads über GRENZWERT Byte (Vorgabe 1000000, Punkte erlaubt).\n";

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // lines end in LF here too: scripts parse the output byte for byte
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (argc < 2 || argc > 3) {
        std::fputs(Aufruf, stderr);
        return 2;
    }
    std::string grenzwert = "1000000";
    if (argc > 2) {
        // the limit as the window would hold it: in the ANSI code page
        int n = WideCharToMultiByte(CP_ACP, 0, argv[2], -1, nullptr, 0, nullptr, nullptr);
        grenzwert.assign(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
        if (n > 1) WideCharToMultiByte(CP_ACP, 0, argv[2], -1, grenzwert.data(), n, nullptr, nullptr);
    }
    return Bericht(std::filesystem::path(argv[1]), grenzwert);
}
#else
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs(Aufruf, stderr);
        return 2;
    }
    return Bericht(std::filesystem::path(argv[1]), argc > 2 ? argv[2] : "1000000");
}
#endif
