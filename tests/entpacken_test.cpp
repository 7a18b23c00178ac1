#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "entpacken.h"
#include "entpacker.h"
#include "komprimieren.h"
#include "logleser.h"
#include "speicherquelle.h"

namespace {

using namespace std::literals;

// Bytes in pieces of the given sizes in turn, each in storage of its own, so
// a decompressor that keeps a pointer into the block before is caught.
std::unique_ptr<Speicherquelle> Stuecke(std::string daten, std::vector<std::size_t> stuecke,
                                        Speicherart art = {}) {
    art.jederBlockNeu = true;
    return std::make_unique<Speicherquelle>(std::move(daten), std::move(stuecke), art);
}

// Everything a source hands out, in order, carrying the last `behalten` bytes
// of each block into the next as the line splitter would; checks that each
// block starts with them. The padding behind each block is read too.
std::string AllesLesen(Bytequelle& quelle, std::size_t behalten = 0) {
    std::string alles;
    std::string_view uebertrag;
    for (;;) {
        const std::string erwartet(uebertrag);
        std::span<char> block = quelle.Naechster(uebertrag);
        EXPECT_GE(block.size(), erwartet.size());
        if (block.size() < erwartet.size()) return alles;
        EXPECT_EQ(std::string_view(block.data(), erwartet.size()), erwartet) << "Übertrag nicht vorn im Block";
        volatile char polster = block.data()[block.size() + ZeilenPolster - 1];
        (void)polster;
        if (block.size() == erwartet.size()) return alles;
        alles.append(block.data() + erwartet.size(), block.size() - erwartet.size());
        const std::size_t k = std::min(behalten, block.size());
        uebertrag = std::string_view(block.data() + block.size() - k, k);
    }
}

// ---------------------------------------------------------------- telling the format

struct ErkennungsFall {
    const char* name;
    std::string_view anfang;
    bool ende;
    std::optional<Kompression> erwartet;
};

const ErkennungsFall ErkennungsFaelle[] = {
    {"leer_am_ende", ""sv, true, Kompression::Keine},
    {"leer_mehr_kommt", ""sv, false, std::nullopt},
    {"logzeile", "10.0.0.1 - - [15/Dec/2026] \"GET"sv, false, Kompression::Keine},
    {"gzip", "\x1f\x8b\x08\x00\x00\x00"sv, false, Kompression::Gzip},
    {"gzip_mit_namen", "\x1f\x8b\x08\x08"sv, false, Kompression::Gzip},
    {"gzip_magie_allein_am_ende", "\x1f\x8b"sv, true, Kompression::Keine},
    {"gzip_magie_allein_mehr_kommt", "\x1f\x8b"sv, false, std::nullopt},
    {"gzip_ohne_deflate", "\x1f\x8b\x07\x00"sv, false, Kompression::Keine},
    {"gzip_reservierte_flagge", "\x1f\x8b\x08\x20"sv, false, Kompression::Keine},
    {"zstd", "\x28\xb5\x2f\xfd\x24"sv, false, Kompression::Zstd},
    {"zstd_reserviertes_bit", "\x28\xb5\x2f\xfd\x08"sv, false, Kompression::Keine},
    {"zstd_magie_allein_am_ende", "\x28\xb5\x2f\xfd"sv, true, Kompression::Keine},
    {"zstd_ueberspringbarer_rahmen", "\x5e\x2a\x4d\x18"sv, false, Kompression::Zstd},
    {"xz", "\xfd" "7zXZ\x00\x00\x04"sv, false, Kompression::Xz},
    {"xz_magie_allein_am_ende", "\xfd" "7zXZ\x00"sv, true, Kompression::Keine},
    {"xz_flaggen_nicht_null", "\xfd" "7zXZ\x00\x01"sv, false, Kompression::Keine},
    {"bzip2", "BZh91AY&SY"sv, false, Kompression::Bzip2},
    {"bzip2_leerer_strom", "BZh9\x17\x72\x45\x38\x50\x90"sv, false, Kompression::Bzip2},
    {"bzip2_bloecke_0", "BZh01AY&SY"sv, false, Kompression::Keine},
    {"log_beginnt_mit_BZh9", "BZh9 war hier \"GET /"sv, false, Kompression::Keine},
    {"BZh9_allein_am_ende", "BZh9"sv, true, Kompression::Keine},
    {"BZh9_mehr_kommt", "BZh9"sv, false, std::nullopt},
    {"bzip2_fast", "BZh91AY&SX"sv, false, Kompression::Keine},
};

TEST(KompressionErkennen, Signaturen) {
    for (const auto& fall : ErkennungsFaelle) {
        SCOPED_TRACE(fall.name);
        EXPECT_EQ(KompressionErkennen(fall.anfang, fall.ende), fall.erwartet);
    }
}

// A plain log that only begins like a signature comes back byte for byte,
// whether its first bytes come at once or one at a time.
TEST(Entpackend, KlartextBleibtUnveraendert) {
    const std::string log = Beispiellog(50);
    const std::pair<const char*, std::string> faelle[] = {
        {"leer", ""},
        {"gzip_magie_allein", "\x1f\x8b"},
        {"gzip_anfang_allein", "\x1f\x8b\x08"},
        {"zstd_magie_allein", "\x28\xb5\x2f\xfd"},
        {"xz_magie_allein", "\xfd" "7zXZ"s + '\0'},
        {"BZh9_allein", "BZh9"},
        {"BZh9_dann_log", "BZh9" + log},
        {"BZh91AY_dann_log", "BZh91AY" + log},
        {"gzip_magie_dann_log", "\x1f\x8b" + log},
        {"log", log},
    };
    for (const auto& [name, inhalt] : faelle) {
        for (std::size_t stueck : {1, 3, 4096}) {
            SCOPED_TRACE(std::string(name) + " in Stücken zu " + std::to_string(stueck));
            auto quelle = Entpackend(Stuecke(inhalt, {stueck}));
            EXPECT_EQ(AllesLesen(*quelle, 5), inhalt);
            EXPECT_EQ(quelle->Gelesen(), inhalt.size());
        }
    }
}

// ---------------------------------------------------------------- each decompressor

struct Entpackerwahl {
    const char* name;
    Kompression art;
    std::unique_ptr<Entpacker> (*neu)();
};

const Entpackerwahl Entpackerwahlen[] = {
    {"gzip_isal", Kompression::Gzip, GzipEntpackerIsal},
    {"gzip_zlib", Kompression::Gzip, GzipEntpackerZlib},
    {"zstd", Kompression::Zstd, ZstdEntpacker},
    {"xz", Kompression::Xz, XzEntpacker},
    {"bzip2", Kompression::Bzip2, Bzip2Entpacker},
};

class JeEntpacker : public testing::TestWithParam<Entpackerwahl> {
protected:
    void SetUp() override {
        if (!GetParam().neu()) GTEST_SKIP() << GetParam().name << " ist in diesem Build nicht enthalten";
        if (!Komprimiert(GetParam().art, "")) GTEST_SKIP() << "kein Packer für " << GetParam().name;
    }

    std::string Packen(std::string_view text) const { return *Komprimiert(GetParam().art, text); }

    std::unique_ptr<Bytequelle> Quelle(std::string daten, std::vector<std::size_t> stuecke = {65536},
                                       bool rohr = false) const {
        return EntpackendMit(Stuecke(std::move(daten), std::move(stuecke), {.rohr = rohr}),
                             GetParam().art, GetParam().neu());
    }

    // the message names the damage and the format
    void ErwarteFehler(const std::string& daten, int code, const std::vector<std::size_t>& stuecke = {65536}) const {
        auto quelle = Quelle(daten, stuecke);
        try {
            AllesLesen(*quelle);
            ADD_FAILURE() << "kein Fehler";
        } catch (const EAFehler& fehler) {
            EXPECT_EQ(fehler.Code(), code) << fehler.what();
            const std::string name(KompressionName(GetParam().art));
            const std::string text = code == FehlerBeschaedigt ? "Logdatei ist beschädigt (" + name + ")"
                                                               : "Logdatei ist unvollständig (" + name + ")";
            EXPECT_EQ(fehler.what(), text);
        }
    }
};

// Many blocks, fed in pieces of every size from one byte to a file block,
// some carried over; progress ends at the compressed size.
TEST_P(JeEntpacker, GibtDenLogZurueck) {
    const std::string log = Beispiellog(20000);
    const std::string gepackt = Packen(log);
    struct Stueckelung {
        const char* name;
        std::vector<std::size_t> stuecke;
        bool rohr;
    };
    const Stueckelung stueckelungen[] = {
        {"dateibloecke", {Blockgroesse}, false},
        {"krumm_aus_einer_pipe", {1, 7, 4093, 100000}, true},
        {"byteweiser_anfang", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 65536}, false},
    };
    for (const auto& [name, stuecke, rohr] : stueckelungen) {
        SCOPED_TRACE(name);
        auto quelle = Quelle(gepackt, stuecke, rohr);
        EXPECT_EQ(quelle->Groesse(), rohr ? 0u : gepackt.size());
        const std::string gelesen = AllesLesen(*quelle, 1000);
        EXPECT_EQ(gelesen.size(), log.size());
        EXPECT_TRUE(gelesen == log);
        EXPECT_EQ(quelle->Gelesen(), gepackt.size());
    }
}

TEST_P(JeEntpacker, LeererLog) {
    auto quelle = Quelle(Packen(""));
    EXPECT_EQ(AllesLesen(*quelle), "");
}

// `cat a b` of two compressed files is one log: both, in order.
TEST_P(JeEntpacker, StroemeHintereinander) {
    const std::string a = Beispiellog(3000), b = "letzte Zeile ohne Umbruch";
    for (std::size_t stueck : {std::size_t{1}, std::size_t{65536}}) {
        SCOPED_TRACE(stueck);
        auto quelle = Quelle(Packen(a) + Packen("") + Packen(b), {stueck});
        EXPECT_TRUE(AllesLesen(*quelle) == a + b);
    }
}

TEST_P(JeEntpacker, AbgeschnittenIstUnvollstaendig) {
    const std::string gepackt = Packen(Beispiellog(3000));
    const std::pair<const char*, std::size_t> schnitte[] = {
        {"nach_der_signatur", SignaturLaenge + 2},
        {"in_der_mitte", gepackt.size() / 2},
        {"letztes_byte_fehlt", gepackt.size() - 1},
        {"zweiter_strom_nach_der_signatur", gepackt.size() + SignaturLaenge + 2},
    };
    for (const auto& [name, laenge] : schnitte) {
        SCOPED_TRACE(name);
        ErwarteFehler((gepackt + gepackt).substr(0, laenge), FehlerUnvollstaendig);
    }
}

// After a complete stream only another stream may follow.
TEST_P(JeEntpacker, MuellDahinterIstBeschaedigt) {
    const std::string gepackt = Packen(Beispiellog(3000));
    std::string zweiterKaputt = Packen(Beispiellog(2000));
    zweiterKaputt.replace(zweiterKaputt.size() / 2, 16, "Muell mittendrin");
    const std::pair<const char*, std::string> anhaenge[] = {
        {"text", "kein Teil eines komprimierten Stroms, nur eine Zeile Text\r\n"},
        {"kurzer_text", "Muell"},
        // (xz allows zero padding in fours between and after streams)
        {"nullen", std::string(63, '\0')},
        {"kaputter_zweiter_strom", zweiterKaputt},
    };
    for (const auto& [name, anhang] : anhaenge) {
        SCOPED_TRACE(name);
        ErwarteFehler(gepackt + anhang, FehlerBeschaedigt);
    }
}

// A flipped byte in the data or in the checksum is never read as a log.
TEST_P(JeEntpacker, GekipptesByteIstBeschaedigt) {
    const std::string gepackt = Packen(Beispiellog(3000));
    for (std::size_t stelle : {gepackt.size() / 3, gepackt.size() / 2, gepackt.size() - 5}) {
        SCOPED_TRACE(stelle);
        std::string kaputt = gepackt;
        kaputt[stelle] = static_cast<char>(kaputt[stelle] ^ 0x10);
        ErwarteFehler(kaputt, FehlerBeschaedigt);
    }
}

INSTANTIATE_TEST_SUITE_P(Entpacker, JeEntpacker, testing::ValuesIn(Entpackerwahlen),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- through the signature

// Every format is recognised and read, or named as not readable in this build.
TEST(Entpackend, JedesFormatGelesenOderAlsNichtUnterstuetztGemeldet) {
    const std::string log = Beispiellog(200);
    const std::pair<Kompression, std::string_view> formate[] = {
        {Kompression::Gzip, "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03"sv},
        {Kompression::Zstd, "\x28\xb5\x2f\xfd\x24\x00"sv},
        {Kompression::Xz, "\xfd" "7zXZ\x00\x00\x04"sv},
        {Kompression::Bzip2, "BZh91AY&SY"sv},
    };
    for (const auto& [art, signatur] : formate) {
        const std::string name(KompressionName(art));
        SCOPED_TRACE(name);
        if (KompressionLesbar(art)) {
            auto gepackt = Komprimiert(art, log);
            ASSERT_TRUE(gepackt);
            auto quelle = Entpackend(Stuecke(*gepackt, {1, 2, 4096}));
            EXPECT_TRUE(AllesLesen(*quelle, 10) == log);
            EXPECT_EQ(quelle->Gelesen(), gepackt->size());
            EXPECT_EQ(quelle->Groesse(), gepackt->size());
        } else {
            auto quelle = Entpackend(Stuecke(std::string(signatur) + log, {}));
            try {
                AllesLesen(*quelle);
                ADD_FAILURE() << "kein Fehler";
            } catch (const EAFehler& fehler) {
                EXPECT_EQ(fehler.Code(), FehlerNichtUnterstuetzt);
                EXPECT_EQ(fehler.what(), "Komprimierte Logdatei (" + name + ") wird hier nicht unterstützt");
            }
        }
    }
}

// ---------------------------------------------------------------- stopping

// A compressed stream on a pipe whose writer falls silent: the run's
// zwischendurch is asked on the run's own thread while it waits, stops it,
// and the source then goes at once.
TEST(Entpackend, StilleLeitungHaeltAufWunschAn) {
    auto gepackt = Komprimiert(Kompression::Gzip, Beispiellog(20000));
    if (!gepackt) GTEST_SKIP() << "kein gzip in diesem Build";
    const std::pair<const char*, std::size_t> faelle[] = {
        {"vor_dem_ersten_byte", 0},
        {"mitten_im_strom", gepackt->size() / 2},
    };
    for (const auto& [name, stelle] : faelle) {
        SCOPED_TRACE(name);
        auto roh = Stuecke(*gepackt, {4096}, {.rohr = true, .schweigenAb = stelle});
        auto gefragtImRoh = roh->zwischendurchGefragt;
        auto quelle = Entpackend(std::move(roh));
        const auto lauf = std::this_thread::get_id();
        int gefragt = 0;
        bool fremderFaden = false;
        quelle->SetzeZwischendurch([&] {
            fremderFaden |= std::this_thread::get_id() != lauf;
            return ++gefragt < 3;
        });
        const auto beginn = std::chrono::steady_clock::now();
        AllesLesen(*quelle, 100);
        quelle.reset();
        const auto dauer = std::chrono::steady_clock::now() - beginn;
        EXPECT_EQ(gefragt, 3);
        EXPECT_FALSE(fremderFaden);
        EXPECT_GE(gefragtImRoh->load(), 1);
        // a hang guard, not a speed check: three waits of a tenth of a second
        EXPECT_LT(dauer, 5s);
    }
}

// Ctrl-C on `cat x.gz | ...` ends the writer too: the stream it leaves cut
// short is no failure for a run that is being stopped.
TEST(Entpackend, AbgeschnittenBeimAnhaltenIstKeinFehler) {
    auto gepackt = Komprimiert(Kompression::Gzip, Beispiellog(2000));
    if (!gepackt) GTEST_SKIP() << "kein gzip in diesem Build";
    for (bool anhalten : {false, true}) {
        SCOPED_TRACE(anhalten ? "angehalten" : "nicht angehalten");
        auto quelle = Entpackend(Stuecke(gepackt->substr(0, gepackt->size() / 2), {4096}, {.rohr = true}));
        quelle->SetzeZwischendurch([anhalten] { return !anhalten; });
        if (anhalten)
            EXPECT_NO_THROW(AllesLesen(*quelle));
        else
            EXPECT_THROW(AllesLesen(*quelle), EAFehler);
    }
}

// Going away at any point ends the decompressing thread: before the first
// read, after one block, with blocks waiting, and on a failure.
TEST(Entpackend, GehtJederzeit) {
    auto gepackt = Komprimiert(Kompression::Gzip, Beispiellog(50000));
    if (!gepackt) GTEST_SKIP() << "kein gzip in diesem Build";
    for (int bloecke : {0, 1, 2, 100}) {
        SCOPED_TRACE(bloecke);
        auto quelle = Entpackend(Stuecke(*gepackt, {65536}));
        for (int i = 0; i < bloecke; ++i)
            if (quelle->Naechster({}).empty()) break;
        std::this_thread::sleep_for(20ms);  // the thread fills every free block meanwhile
    }
    std::string kaputt = gepackt->substr(0, gepackt->size() / 2);
    auto quelle = Entpackend(Stuecke(kaputt, {65536}));
    EXPECT_THROW(AllesLesen(*quelle), EAFehler);
}

// ---------------------------------------------------------------- large windows

// The window a zstd frame asks for, from its header; 0 where the frame is a
// single segment, whose window is its content.
std::uint64_t ZstdFenster(std::string_view rahmen) {
    const auto kopf = static_cast<unsigned char>(rahmen.at(4));
    if ((kopf & 0x20) != 0) return 0;
    const auto fenster = static_cast<unsigned char>(rahmen.at(5));
    const std::uint64_t basis = std::uint64_t{1} << (10 + (fenster >> 3));
    return basis + basis / 8 * (fenster & 7u);
}

// A rotated log that `zstd --long=31` wrote to a pipe asks for a window of
// 2 GiB, beyond the library's default limit, and is read all the same.
TEST(Entpackend, ZstdMitFensterVonZweiGiB) {
    const std::string log = Beispiellog(20000);
    const auto gepackt = ZstdMitGrosstemFenster(log);
    if (!gepackt || !KompressionLesbar(Kompression::Zstd)) GTEST_SKIP() << "kein zstd in diesem Build";
    ASSERT_EQ(ZstdFenster(*gepackt), std::uint64_t{1} << 31);
    for (std::size_t stueck : {std::size_t{7}, Blockgroesse}) {
        SCOPED_TRACE(stueck);
        auto quelle = Entpackend(Stuecke(*gepackt, {stueck}, {.rohr = true}));
        EXPECT_TRUE(AllesLesen(*quelle, 100) == log);
    }
}

// With the window capped, as the fuzz target caps it, such a frame is one
// that needs too much memory, and a frame within the cap is read.
TEST(Entpackend, FensterGrenzeAufWunsch) {
    const std::string log = Beispiellog(2000);
    const auto gross = ZstdMitGrosstemFenster(log);
    const auto klein = Komprimiert(Kompression::Zstd, log, true);
    if (!gross || !klein || !KompressionLesbar(Kompression::Zstd)) GTEST_SKIP() << "kein zstd in diesem Build";
    const Entpackgrenzen grenzen{std::uint64_t{16} << 20};
    auto quelle = Entpackend(std::make_unique<Speicherquelle>(*klein, std::vector<std::size_t>{4096}, Speicherart{.jederBlockNeu = true}), grenzen);
    EXPECT_TRUE(AllesLesen(*quelle, 100) == log);
    quelle = Entpackend(std::make_unique<Speicherquelle>(*gross, std::vector<std::size_t>{4096}, Speicherart{.jederBlockNeu = true}), grenzen);
    try {
        AllesLesen(*quelle, 100);
        ADD_FAILURE() << "gelesen";
    } catch (const EAFehler& fehler) {
        EXPECT_EQ(fehler.Code(), FehlerZuVielSpeicher);
        EXPECT_STREQ(fehler.what(), "Logdatei braucht zum Entpacken zu viel Arbeitsspeicher (zstd)");
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define NETZKAMM_OHNE_SPEICHERGRENZE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define NETZKAMM_OHNE_SPEICHERGRENZE 1
#endif
#endif

#if !defined(_WIN32) && !defined(NETZKAMM_OHNE_SPEICHERGRENZE)
// The bytes of address space the process has now.
std::uint64_t Adressraum() {
    std::ifstream status("/proc/self/status");
    for (std::string zeile; std::getline(status, zeile);)
        if (zeile.starts_with("VmSize:")) return std::stoull(zeile.substr(7)) * 1024;
    return 0;
}

// Reads the frame with the address space held to 1 GiB more than the
// process has, prints the failure's text and ends the process: 0 where it
// was the lack of memory.
[[noreturn]] void MitKnappemSpeicherLesen(const std::string& gepackt) {
    const rlimit grenze{Adressraum() + (std::uint64_t{1} << 30), RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &grenze);
    int code = 0;
    try {
        auto quelle = Entpackend(Stuecke(gepackt, {4096}, {.rohr = true}));
        AllesLesen(*quelle);
    } catch (const EAFehler& fehler) {
        std::fprintf(stderr, "%s\n", fehler.what());
        code = fehler.Code();
    }
    std::exit(code == FehlerZuVielSpeicher ? 0 : 1);
}

// Where the window's storage cannot be had, the message says so, not that
// the log is damaged (in a process of its own).
TEST(Entpackend, ZuWenigSpeicherFuerDasFenster) {
    const auto gepackt = ZstdMitGrosstemFenster(Beispiellog(200));
    if (!gepackt || !KompressionLesbar(Kompression::Zstd)) GTEST_SKIP() << "kein zstd in diesem Build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MitKnappemSpeicherLesen(*gepackt), testing::ExitedWithCode(0),
                "Logdatei braucht zum Entpacken zu viel Arbeitsspeicher \\(zstd\\)");
}
#endif

}  // namespace
