/*
 * Ties the form's actions to the list's selected entry. The actions on an entry go through
 * aufZeile, which looks up the selected row at the moment of the trigger, so the context menu only
 * has to select the row under the mouse and show the actions. Narrowing or widening changes the
 * list state first and then calls filterGeaendert_, so the callback finds the new rows in place.
 */
#include "listenaktionen.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QUrl>

#include "eintragsaktionen.h"
#include "ui_tform1.h"

namespace {

QString AusBytes(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

void Kopieren(const QString& text) { QGuiApplication::clipboard()->setText(text); }

}  // namespace

void ImBrowserOeffnen(const QUrl& adresse) { QDesktopServices::openUrl(adresse); }

TListenaktionen::TListenaktionen(Ui::TForm1& formular, Listenstand& liste, QWidget* fenster,
                                 std::function<void()> filterGeaendert, std::function<bool()> laeuft,
                                 std::function<bool()> gelaufen)
    : formular_(formular), liste_(liste), fenster_(fenster), filterGeaendert_(std::move(filterGeaendert)),
      laeuft_(std::move(laeuft)), gelaufen_(std::move(gelaufen)), modell_(liste) {
    formular_.Liste->setModel(&modell_);
    // Belonging to the list itself, these three can also be triggered by a shortcut, without the
    // menu.
    formular_.Liste->addActions({formular_.EintragKopieren, formular_.AdresseKopieren, formular_.AdresseOeffnen});
    // The connections end with the sender or the window, not with this object, whose this they
    // hold. It has to live as long as they can fire.
    QObject::connect(formular_.Liste, &QWidget::customContextMenuRequested, fenster_,
                     [this](const QPoint& stelle) { Kontextmenue(stelle); });
    // each action on the selected row, if there is one
    auto aufZeile = [this](QAction* aktion, auto tun) {
        QObject::connect(aktion, &QAction::triggered, fenster_, [this, tun] {
            if (const int zeile = AusgewaehlteZeile(); zeile >= 0)
                tun(liste_.Eintrag(static_cast<std::size_t>(zeile)), static_cast<std::size_t>(zeile));
        });
    };
    aufZeile(formular_.EintragKopieren, [this](const Download&, std::size_t zeile) { Kopieren(AusBytes(liste_.Text(zeile))); });
    aufZeile(formular_.AdresseKopieren, [](const Download& e, std::size_t) { Kopieren(AusBytes(e.Adresse)); });
    aufZeile(formular_.ClientKopieren, [](const Download& e, std::size_t) { Kopieren(AusBytes(e.Client)); });
    aufZeile(formular_.AdresseOeffnen, [](const Download& e, std::size_t) {
        // Tested here too, because the enabled state is that of the entry the menu last opened on.
        if (ImBrowserOeffenbar(e.Adresse)) ImBrowserOeffnen(QUrl(AusBytes(e.Adresse)));
    });
    aufZeile(formular_.NurClient, [this](const Download& e, std::size_t) {
        if (e.Client.empty()) return;
        liste_.Filtern(Listenfilter::Client(e.Client));
        filterGeaendert_();
    });
    aufZeile(formular_.NurTag, [this](const Download& e, std::size_t) {
        if (!e.Zeit) return;
        // Rounds down to midnight by the wall clock, so 00:00 and 23:59 of one date give the same
        // day.
        liste_.Filtern(Listenfilter::Tag(std::chrono::floor<std::chrono::days>(e.Zeit.Wanduhr())));
        filterGeaendert_();
    });
    QObject::connect(formular_.AlleZeigen, &QAction::triggered, fenster_, [this] {
        liste_.AlleZeigen();
        filterGeaendert_();
    });
}

int TListenaktionen::AusgewaehlteZeile() const {
    const QModelIndexList gewaehlt = formular_.Liste->selectionModel()->selectedRows();
    return gewaehlt.isEmpty() ? -1 : gewaehlt.front().row();
}

void TListenaktionen::Kontextmenue(const QPoint& stelle) {
    // the menu is about the entry under the mouse, which becomes the selected one
    const QModelIndex zeile = formular_.Liste->indexAt(stelle);
    std::vector<Menuepunkt> punkte;
    if (zeile.isValid()) {
        formular_.Liste->setCurrentIndex(zeile);
        const Download eintrag = liste_.Eintrag(static_cast<std::size_t>(zeile.row()));
        // The member of the same name hides the free function, hence the leading colons.
        punkte = ::Kontextmenue(eintrag, liste_.Filter().has_value(), laeuft_());
    } else if (gelaufen_()) {
        punkte = KontextmenueOhneEintrag(laeuft_());
    } else {
        return;
    }
    // Indexed by the command's number, so the order here must be that of the values of befehl. The
    // menu's own order comes from punkte.
    QAction* const aktionen[] = {formular_.EintragKopieren, formular_.AdresseKopieren, formular_.AdresseOeffnen,
                                 formular_.ClientKopieren,  formular_.NurClient,       formular_.NurTag,
                                 formular_.AlleZeigen,      formular_.BerichtSpeichern};
    QMenu menue(fenster_);
    for (const Menuepunkt& punkt : punkte) {
        if (punkt.trennlinieDavor) menue.addSeparator();
        QAction* aktion = aktionen[static_cast<std::size_t>(punkt.befehl)];
        // "&" marks a letter in a menu; a client's is its own
        aktion->setText(QString::fromUtf8(punkt.text) + AusBytes(punkt.anhang).replace(QLatin1Char('&'), QStringLiteral("&&")));
        aktion->setEnabled(punkt.frei);
        menue.addAction(aktion);
    }
    // Rows may be merged while the menu is open. The selection moves with its entry and the action
    // reads the row anew, so it still meets the entry clicked.
    menue.exec(formular_.Liste->viewport()->mapToGlobal(stelle));
}
