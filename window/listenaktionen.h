#pragma once
// The list half of the window: the view's model, its context menu and the
// actions on the selected entry (copy, open in the browser, one client's
// or one day's downloads only). The rules for what the menu offers are the session
// layer's (Kontextmenue in eintragsaktionen.h).

#include <QString>
#include <functional>

#include "listenmodell.h"
#include "listenstand.h"

class QPoint;
class QUrl;
class QWidget;
namespace Ui {
class TForm1;
}

// The one way to the desktop's browser, for the links and the list.
void ImBrowserOeffnen(const QUrl& adresse);

class TListenaktionen {
public:
    // filterGeaendert: the rows were narrowed or widened again; laeuft:
    // whether a run goes on; gelaufen: whether one has begun.
    TListenaktionen(Ui::TForm1& formular, Listenstand& liste, QWidget* fenster, std::function<void()> filterGeaendert,
                    std::function<bool()> laeuft, std::function<bool()> gelaufen);

    const TListenModell& Modell() const noexcept { return modell_; }

private:
    void Kontextmenue(const QPoint& stelle);
    // The selected row, -1 when none is.
    int AusgewaehlteZeile() const;

    Ui::TForm1& formular_;
    Listenstand& liste_;
    QWidget* fenster_;
    std::function<void()> filterGeaendert_;
    std::function<bool()> laeuft_;
    std::function<bool()> gelaufen_;
    TListenModell modell_;
};
