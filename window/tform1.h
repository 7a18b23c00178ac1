#pragma once
// The program's one window. It draws what the session (sitzung.h) tells it
// and forwards clicks, drops, keys and the close request; the runs, their
// pacing, the list's state and the rules for entries live in the session
// layer, the analysis itself in analysis/.

#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "listenaktionen.h"
#include "listenstand.h"
#include "sitzung.h"

class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QLabel;
class QMimeData;
namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // The logs named, if any, are analysed from the end of creation on.
    explicit TForm1(std::vector<std::filesystem::path> parameter = {}, QWidget* eltern = nullptr);
    ~TForm1() override;

    // The end of start-up: the window is shown (again).
    void AlsHauptfensterZeigen();

    void Button1Click();
    void FormCloseQuery();
    // Starts the run over the logs named, if any; whether it did.
    bool Parameterauswertung();
    void startehomepage();
    void startelogopage();

    // A run over these logs, as if they had been chosen in the dialog.
    void Analysieren(std::vector<std::filesystem::path> logs);

    // "Bericht speichern…": the dialog, then the page written there on a
    // thread of its own, the window answering meanwhile, and opened in the
    // desktop's browser; a failure is told in the error box.
    void BerichtSpeichern();
    void BerichtSchreiben(const std::filesystem::path& ziel);
    bool SchreibtBericht() const noexcept { return berichtFaden_.joinable(); }

    const TListenModell& ListenModell() const noexcept { return listenaktionen_->Modell(); }
    const Sitzung& Lauf() const noexcept { return sitzung_; }
    // The open button's dialog, made when first wanted.
    QFileDialog& Dialog();

protected:
    bool event(QEvent* ereignis) override;
    void closeEvent(QCloseEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    // Local files or folders dropped on the window are analysed as if they had
    // been chosen with the open button; anything else is refused.
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;

private:
    static std::vector<std::filesystem::path> GezogeneLogs(const QMimeData* daten);
    // Enter in the limit field: the last run's logs with the new limit.
    void GrenzwertBestaetigt();
    std::string GrenzwertText() const;
    // The session's news, taken at the pace of the screen.
    void Abholen();
    void KennzahlenZeigen();
    // the title names the client whose downloads alone are shown
    void TitelSetzen();
    void EndeZeigen(const Sitzung::Neues& ende);
    void BildAusSvg();
    void AussehenEinrichten();
    // the run at start: the window at once, filled while it reads
    void Zeigen();
    void BerichtGeschrieben(const std::filesystem::path& ziel, std::exception_ptr fehler);

    std::unique_ptr<Ui::TForm1> formular_;
    std::vector<std::filesystem::path> parameter_;
    QFileDialog* OpenDialog1 = nullptr;
    bool knopfbildGeladen_ = false;
    QFileDialog* SaveDialog1 = nullptr;
    std::array<QLabel*, 3> kennzahlLabel_{};
    Listenstand liste_;
    std::unique_ptr<TListenaktionen> listenaktionen_;
    Sitzung sitzung_;  // after the list it fills, so that its worker stops first
    QTimer uhr_;
    bool endeZeigen_ = false;  // the completion or error box is up
    std::optional<std::string> startfehler_;  // the command line was a wrong call
    Takt::Uhr::duration zeichnen_{};  // what the window's last repaint cost
    std::atomic<bool> berichtAbbruch_{false};
    std::thread berichtFaden_;  // last: stopped and joined first
};
