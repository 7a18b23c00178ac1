// The Windows file layer: the log is shared for reading only, the system's
// error codes reach the user as the table's texts, and paths outside the
// ANSI code page open.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "logleser.h"
#include "testhilfen.h"

namespace {

namespace fs = std::filesystem;

// Another program trying to open the file for writing: this test program,
// started again with --schreibversuch. Its exit code is the system's error
// code, 0 when it could.
int AndererSchreibt(const fs::path& datei) {
    wchar_t selbst[MAX_PATH];
    GetModuleFileNameW(nullptr, selbst, MAX_PATH);
    std::wstring befehl = L"\"" + std::wstring(selbst) + L"\" --schreibversuch \"" + datei.wstring() + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION prozess{};
    if (!CreateProcessW(nullptr, befehl.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &prozess))
        return -1;
    WaitForSingleObject(prozess.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(prozess.hProcess, &code);
    CloseHandle(prozess.hProcess);
    CloseHandle(prozess.hThread);
    return static_cast<int>(code);
}

int Schreibversuch(const wchar_t* pfad) {
    HANDLE h = CreateFileW(pfad, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    CloseHandle(h);
    return 0;
}

TEST(WindowsDateien, NurLesendGeteilt) {
    TempOrdner ordner;
    fs::path log = ordner.Datei("geteilt.log", "h \"GET /a HTTP/1.0\" 200 5 -\r\n");
    ASSERT_EQ(AndererSchreibt(log), 0);
    {
        Logdatei datei(log);
        EXPECT_EQ(AndererSchreibt(log), ERROR_SHARING_VIOLATION);
        Logdatei daneben(log);  // reading alongside is allowed
        EXPECT_EQ(ZeileZerlegen(*daneben.ZeileLesen()).Groesse, 5);
        EXPECT_EQ(AndererSchreibt(log), ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(AndererSchreibt(log), 0) << "die Datei blieb offen";
}

// A log another program holds open for writing falls under the last row of
// the table, with the system's sharing code.
TEST(WindowsDateien, VonAnderemZumSchreibenGeoeffnet) {
    TempOrdner ordner;
    fs::path log = ordner.Datei("offen.log", "x\r\n");
    HANDLE h = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    try {
        Logdatei datei(log);
        ADD_FAILURE() << "geöffnet, obwohl ein anderer schreibt";
    } catch (const EAFehler& fehler) {
        EXPECT_EQ(fehler.Code(), ERROR_SHARING_VIOLATION);
        EXPECT_STREQ(fehler.what(), "E/A-Fehler 32");
    }
    CloseHandle(h);
}

TEST(WindowsDateien, FehlercodesGebenDieTexte) {
    TempOrdner ordner;
    const struct {
        const char* name;
        fs::path pfad;
        int code;
        const char* text;
    } faelle[] = {
        {"fehlendeDatei", ordner.Pfad() / "fehlt.log", 2, "Datei nicht gefunden"},
        {"fehlenderOrdner", ordner.Pfad() / "nicht da" / "x.log", 3, "Ungültiger Dateiname"},
        {"ungueltigesZeichen", ordner.Pfad() / "a|b.log", 3, "Ungültiger Dateiname"},
        {"leererPfad", fs::path(), 3, "Ungültiger Dateiname"},
        {"ordner", ordner.Pfad(), 5, "Dateizugriff verweigert"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        try {
            Logdatei datei(fall.pfad);
            ADD_FAILURE() << "geöffnet";
        } catch (const EAFehler& fehler) {
            EXPECT_EQ(fehler.Code(), fall.code);
            EXPECT_STREQ(fehler.what(), fall.text);
        }
    }
}

// Outside every ANSI code page: the path travels as UTF-16 from the command
// line to CreateFileW.
TEST(WindowsDateien, PfadMitUmlautenUndMehr) {
    TempOrdner ordner;
    fs::path unterordner = ordner.Pfad() / fs::path(u8"Größe äöü ß");
    fs::create_directories(unterordner);
    fs::path log = unterordner / fs::path(u8"Łódź ñ €.log");
    {
        HANDLE h = CreateFileW(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const char inhalt[] = "h \"GET /x HTTP/1.0\" 200 3000000 -\r\n";
        DWORD geschrieben = 0;
        WriteFile(h, inhalt, sizeof inhalt - 1, &geschrieben, nullptr);
        CloseHandle(h);
    }
    {
        Logdatei datei(log);
        EXPECT_EQ(ZeileZerlegen(*datei.ZeileLesen()).Groesse, 3000000);
    }
    auto utf8 = log.u8string();
    Programmlauf lauf = BerichtAusfuehren({std::string(utf8.begin(), utf8.end())});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(lauf.ausgabe,
              "1 WWW-Anfragen, 3.000.000 Byte Gesamtdownload, 100.00 % über Dateigrenzgröße.\n"
              "     3.000.000 /x\n");
}

TEST(WindowsDateien, FehlerImBericht) {
    TempOrdner ordner;
    const std::string pfad = (ordner.Pfad() / "a|b.log").string();
    Programmlauf lauf = BerichtAusfuehren({pfad});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.ausgabe, "");
    EXPECT_EQ(lauf.fehler, pfad + ": Ungültiger Dateiname.\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--schreibversuch") return Schreibversuch(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
