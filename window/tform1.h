#pragma once
// The program's one window. It draws what the session (sitzung.h) tells it
// and forwards clicks, drops, keys and the close request; the runs, their
// pacing, the list's state and the rules for entries live in the session
// layer, the analysis itself in analysis/.

#include <QTimer>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "listenmodell.h"
#include "listenstand.h"
#include "sitzung.h"

class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QLabel;
class QMimeData;
class QUrl;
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
    void Parameterauswertung();
    void startehomepage();
    void startelogopage();

    // A run over these logs, as if they had been chosen in the dialog.
    void Analysieren(std::vector<std::filesystem::path> logs);

    const TListenModell& ListenModell() const noexcept { return modell_; }
    const Sitzung& Lauf() const noexcept { return sitzung_; }

protected:
    void closeEvent(QCloseEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    // Local files or folders dropped on the window are analysed as if they had
    // been chosen with the open button; anything else is refused.
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;

private:
    // The one way to the desktop's browser, for the links and the list.
    static void ImBrowserOeffnen(const QUrl& adresse);
    static std::vector<std::filesystem::path> GezogeneLogs(const QMimeData* daten);
    void Kontextmenue(const QPoint& stelle);
    // The selected row, -1 when none is.
    int AusgewaehlteZeile() const;
    QString ZeilenText(int zeile) const;
    // The session's news, taken at the pace of the screen.
    void Abholen();
    void KennzahlenZeigen();
    // the title names the client whose downloads alone are shown
    void TitelSetzen();
    void EndeZeigen(const Sitzung::Neues& ende);
    void BildAusSvg();
    void AussehenEinrichten();
    // the model, the context menu and the actions on the selected entry
    void ListeEinrichten();

    std::unique_ptr<Ui::TForm1> formular_;
    std::vector<std::filesystem::path> parameter_;
    QFileDialog* OpenDialog1 = nullptr;
    std::array<QLabel*, 3> kennzahlLabel_{};
    Listenstand liste_;
    TListenModell modell_;
    Sitzung sitzung_;  // after the list it fills, so that its worker stops first
    QTimer uhr_;
    bool endeZeigen_ = false;  // the completion or error box is up
};
