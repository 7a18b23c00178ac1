// The console report on a Windows console: German letters through
// WriteConsoleW whatever the console's code page, the progress line erased.
// The screen is read back character by character.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "konsole.h"
#include "testhilfen.h"

namespace {

// A console of this test program's own, in the code page that showed
// "├╝ber" before (a test run from a script has no console).
class Konsole : public testing::Test {
protected:
    static void SetUpTestSuite() {
        FreeConsole();
        AllocConsole();
        SetConsoleOutputCP(850);
    }
    void SetUp() override {
        SECURITY_ATTRIBUTES vererbbar{sizeof vererbbar, nullptr, TRUE};
        ausgabe_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &vererbbar, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(ausgabe_, INVALID_HANDLE_VALUE);
        Leeren();
    }
    void TearDown() override { CloseHandle(ausgabe_); }

    void Leeren() {
        CONSOLE_SCREEN_BUFFER_INFO info;
        GetConsoleScreenBufferInfo(ausgabe_, &info);
        DWORD n = 0;
        FillConsoleOutputCharacterW(ausgabe_, L' ', static_cast<DWORD>(info.dwSize.X * info.dwSize.Y), {0, 0}, &n);
        SetConsoleCursorPosition(ausgabe_, {0, 0});
    }
    // a line of the screen, without the blanks at its end
    std::wstring Zeile(SHORT y) const {
        CONSOLE_SCREEN_BUFFER_INFO info;
        GetConsoleScreenBufferInfo(ausgabe_, &info);
        std::wstring zeile(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD n = 0;
        ReadConsoleOutputCharacterW(ausgabe_, zeile.data(), static_cast<DWORD>(zeile.size()), {0, y}, &n);
        zeile.erase(zeile.find_last_not_of(L' ') + 1);
        return zeile;
    }
    HANDLE ausgabe_ = INVALID_HANDLE_VALUE;
};

TEST_F(Konsole, UmlauteUndFortschrittszeile) {
    struct Fall {
        const char* name;
        std::vector<std::string> stuecke;
        std::vector<std::wstring> zeilen;
    };
    const Fall faelle[] = {
        {"Umlaute", {"3 WWW-Anfragen, 0,00 % \xC3\xBC" "ber Dateigrenzgr\xC3\xB6\xC3\x9F" "e.\n"},
         {L"3 WWW-Anfragen, 0,00 % \u00fcber Dateigrenzgr\u00f6\u00dfe."}},
        {"Zeichen über zwei Aufrufe", {"gr\xC3", "\xB6\xC3", "\x9F" "e\n"}, {L"gr\u00f6\u00dfe"}},
        {"Fortschritt überschrieben",
         {"\r12.5 von 300.0 MB gelesen (4 %), 80.1 MB/s\033[K", "\r3.0 MB gelesen, 1.0 MB/s\033[K", "\r\033[K",
          "fertig\n", "n\xC3\xA4" "chste\n"},
         {L"fertig", L"n\u00e4chste"}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Leeren();
        Konsolenschreiber schreiber(ausgabe_);
        for (const std::string& stueck : fall.stuecke) schreiber.Schreiben(stueck);
        for (std::size_t i = 0; i < fall.zeilen.size(); ++i) EXPECT_EQ(Zeile(static_cast<SHORT>(i)), fall.zeilen[i]);
        EXPECT_EQ(Zeile(static_cast<SHORT>(fall.zeilen.size())), L"");
    }
}

// The report itself, standard output and error on the console.
TEST_F(Konsole, BerichtZeigtDeutsch) {
    TempOrdner ordner;
    const auto log = ordner.Datei("konsole.log", "a - - [x] \"GET /gr\xC3\xB6\xC3\x9F" "e.iso HTTP/1.0\" 200 2000000 \"-\"\n");
    std::wstring befehl = L"\"" + std::filesystem::path(BERICHT_PROGRAMM).wstring() + L"\" \"" + log.wstring() + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = start.hStdError = ausgabe_;
    PROCESS_INFORMATION prozess{};
    ASSERT_TRUE(CreateProcessW(nullptr, befehl.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &prozess));
    WaitForSingleObject(prozess.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(prozess.hProcess, &status);
    CloseHandle(prozess.hProcess);
    CloseHandle(prozess.hThread);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Zeile(0), L"1 WWW-Anfragen, 2.000.000 Byte Gesamtdownload, 100.00 % \u00fcber Dateigrenzgr\u00f6\u00dfe.");
    EXPECT_NE(Zeile(1).find(L"/gr\u00f6\u00dfe.iso"), std::wstring::npos);
}

}  // namespace
