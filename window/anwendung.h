#pragma once
// The application object, with the error box that every caught failure is
// shown in. The window decides when the program ends.

#include <QApplication>
#include <QString>
#include <filesystem>
#include <string_view>
#include <vector>

class TAnwendung final : public QApplication {
public:
    TAnwendung(int& argc, char** argv);

    // The error box: stop icon, the program's title, the message with its
    // full stop, one OK button.
    static void FehlerZeigen(std::string_view meldung);
};

// The program's file name without folder and extension, the first letter
// upper case, the rest lower case.
QString Programmtitel(const QString& programmdatei);

// The command-line arguments after the program's name, as paths taken byte
// for byte. Call before Qt removes its own options from argv.
std::vector<std::filesystem::path> Programmparameter(int argc, char** argv);

// A path from the file dialog, unchanged, umlauts and spaces included.
std::filesystem::path PfadAusText(const QString& text);
