#pragma once
// The program's one window. It shows what a run tells it through Anzeige and
// forwards clicks and the close request; the analysis itself lives in
// analysis/.
//
// A run calls Anzeige after every line, so the window decides how often real
// work happens: pending events are let run at most every 10 ms, and new
// figures and list rows are taken at once but drawn at most once a frame;
// before the completion box both happen in any case.

#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "auswertung.h"
#include "listenmodell.h"
#include "ui_tform1.h"

class QFileDialog;

class TForm1 : public QWidget, public Anzeige, private Ui::TForm1 {
    Q_OBJECT

public:
    // The first parameter, if any, is analysed at the end of creation.
    explicit TForm1(std::vector<std::filesystem::path> parameter = {}, QWidget* eltern = nullptr);
    ~TForm1() override;

    // The end of start-up: from now on closing the window ends the program.
    void AlsHauptfensterZeigen();

    void Button1Click();
    void FormCloseQuery();
    void Parameterauswertung();
    void startehomepage();
    void startelogopage();

    void FensterZeigen() override;
    void ListeLeeren() override;
    std::string GrenzwertText() override;
    void KennzahlSetzen(Kennzahl welche, std::string_view text) override;
    void EintragHinzufuegen(std::string_view eintrag) override;
    void EreignisseVerarbeiten() override;
    void FertigMelden() override;
    void DateiGeoeffnet(const Logdatei& datei) override;

    // Draws at once what has been set but not yet drawn.
    void Nachzeichnen();

    const TListenModell& ListenModell() const noexcept { return modell_; }

protected:
    bool event(QEvent* ereignis) override;
    void closeEvent(QCloseEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    using Uhr = std::chrono::steady_clock;

    void Vormerken();
    void Planen(std::chrono::steady_clock::time_point wann, std::chrono::steady_clock::time_point jetzt);
    void Zeichnen(bool listeJetzt);
    void BildAusSvg();

    std::vector<std::filesystem::path> parameter_;
    QFileDialog* OpenDialog1 = nullptr;
    TListenModell modell_;
    bool hauptfenster_ = false;

    std::array<QLabel*, 3> kennzahlLabel_{};
    std::array<int, 3> rechterRand_{};  // the figures grow to the left of these
    std::array<std::string, 3> kennzahl_;
    std::array<bool, 3> kennzahlNeu_{};

    Uhr::time_point naechsteVerarbeitung_{};
    std::uint64_t grobGefragt_ = 0;  // the coarse time when the steady clock was last asked
    Uhr::time_point letztesZeichnen_{};
    Uhr::time_point naechsteListe_{};
    Uhr::time_point geplant_{};  // when zeichenUhr_ fires
    QTimer zeichenUhr_;
};

extern TForm1* Form1;
