#pragma once
// The program's one window. It shows what a run tells it through Anzeige and
// forwards clicks and the close request; the analysis itself lives in
// analysis/.
//
// A run is started by the open button or by the start-up parameter; a failure
// is caught there and shown in the error box, and the program goes on. Qt
// carries no exceptions through its event delivery, so none leaves a handler.

#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "auswertung.h"
#include "listenmodell.h"
#include "takt.h"

class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QLabel;
class QUrl;
namespace Ui {
class TForm1;
}

class TForm1 : public QWidget, public Anzeige {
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
    // Keeps the counters; their texts are made when the window draws, not for
    // every listed line.
    void ZaehlerAktualisieren(const Zaehler& zaehler) override;
    void EintragHinzufuegen(std::string_view eintrag) override;
    void EreignisseVerarbeiten() override;
    void FertigMelden() override;
    void DateiGeoeffnet(const Logdatei& datei) override;

    // Draws at once what has been set but not yet drawn.
    void Nachzeichnen();

    const TListenModell& ListenModell() const noexcept { return modell_; }

protected:
    void closeEvent(QCloseEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    // One local file dropped on the window is analysed as if it had been
    // chosen with the open button; anything else is refused.
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;

private:
    // The one way to the desktop's browser, for the links and the list.
    static void ImBrowserOeffnen(const QUrl& adresse);
    void Kontextmenue(const QPoint& stelle);
    // The selected entry as the list shows it, empty when none is.
    QString AusgewaehlterEintrag() const;
    // One run with its failure shown in the error box; the program ends
    // afterwards if the window was closed meanwhile.
    void Laufen(const std::filesystem::path& pfad);
    void Zeichnen(bool listeJetzt);
    // The texts of counters set since the last drawing.
    void KennzahlTexteMachen();
    void BildAusSvg();

    std::unique_ptr<Ui::TForm1> formular_;
    std::vector<std::filesystem::path> parameter_;
    QFileDialog* OpenDialog1 = nullptr;
    TListenModell modell_;
    TTakt takt_;
    bool hauptfenster_ = false;
    int laeufe_ = 0;  // runs in progress, nested ones included
    // Quitting inside a run would end the event loops of its boxes too, so
    // the end waits until the outermost run has returned.
    bool endeAngefordert_ = false;

    std::array<QLabel*, 3> kennzahlLabel_{};
    std::array<std::string, 3> kennzahl_;
    std::array<bool, 3> kennzahlNeu_{};
    Zaehler zaehler_;
    bool zaehlerNeu_ = false;  // the figures are still to be made from zaehler_
};

extern TForm1* Form1;
