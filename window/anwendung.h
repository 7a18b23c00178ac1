#pragma once
// The application object: the one place where failures are caught, and the
// one that decides when the event loop ends.
//
// Failures travel up from runs and handlers as exceptions; notify catches
// them before Qt's event loop would see one, shows the error box, and the
// program goes on. Ending the program waits until every run and box inside
// the event being handled is done: quitting from inside them would end
// their event loops too.

#include <QApplication>
#include <QString>
#include <filesystem>
#include <string_view>
#include <vector>

class TAnwendung final : public QApplication {
public:
    TAnwendung(int& argc, char** argv);

    bool notify(QObject* empfaenger, QEvent* ereignis) override;

    // Ends the event loop now, or once the outermost event in progress is done.
    void Beenden();

    // The error box for a failure that reached the top.
    static void FehlerZeigen(std::string_view meldung);

private:
    int tiefe_ = 0;  // notify calls in progress, nested runs included
    bool endeAngefordert_ = false;
};

// Through TAnwendung where there is one, so that a run in progress ends first.
void ProgrammBeenden();

// The program's file name without folder and extension, the first letter
// upper case, the rest lower case.
QString Programmtitel(const QString& programmdatei);

// The command-line arguments after the program's name, as paths taken byte
// for byte (on Windows from the wide command line). Call before Qt removes
// its own options from argv.
std::vector<std::filesystem::path> Programmparameter(int argc, char** argv);

// A path from the file dialog, unchanged, umlauts and spaces included.
std::filesystem::path PfadAusText(const QString& text);
