#include "tform1.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>
#include <exception>

#include "anwendung.h"
#include "einstellungen.h"
#include "eintrag.h"
#include "ui_tform1.h"

TForm1* Form1 = nullptr;

namespace {

QString AusBytes(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// The path of the one local file a drag carries, empty for anything else.
QString GezogeneDatei(const QMimeData* daten) {
    if (daten == nullptr) return {};
    const QList<QUrl> adressen = daten->urls();
    if (adressen.size() != 1 || !adressen.front().isLocalFile()) return {};
    return adressen.front().toLocalFile();
}

QPixmap SvgBild(const QString& datei, QSize groesse, qreal pixelverhaeltnis) {
    QSvgRenderer svg(datei);
    QPixmap bild(groesse * pixelverhaeltnis);
    bild.setDevicePixelRatio(pixelverhaeltnis);
    bild.fill(Qt::transparent);
    QPainter maler(&bild);
    svg.render(&maler, QRectF(QPointF(0, 0), QSizeF(groesse)));
    return bild;
}

}  // namespace

TForm1::TForm1(std::vector<std::filesystem::path> parameter, QWidget* eltern)
    : QWidget(eltern),
      formular_(std::make_unique<Ui::TForm1>()),
      parameter_(std::move(parameter)),
      takt_([this] { Zeichnen(false); }) {
    Form1 = this;
    formular_->setupUi(this);
    move(259, 125);
    // the face colour of buttons, set as the window colour: a background role
    // would also turn the labels' text into button text
    QPalette farben = palette();
    for (auto gruppe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        farben.setBrush(gruppe, QPalette::Window, farben.brush(gruppe, QPalette::Button));
    setPalette(farben);
    setAutoFillBackground(true);

    QIcon symbol;
    for (int seite : {16, 24, 32, 48, 64, 256})
        symbol.addPixmap(SvgBild(QStringLiteral(":/fenster/programmsymbol.svg"), QSize(seite, seite), 1.0));
    setWindowIcon(symbol);
    BildAusSvg();
    formular_->Image1->setAccessibleDescription(QString::fromUtf8(Einstellungen::Institution));
    formular_->Label6->setText(QString::fromUtf8(Einstellungen::Homepage));
    formular_->Label5->setText(QString::fromUtf8(Einstellungen::Hinweis));

    formular_->Liste->setModel(&modell_);

    kennzahlLabel_ = {formular_->AnzeigeZeilenNummer, formular_->AnzeigeBytesGesamt, formular_->Prozent};

    formular_->Image1->installEventFilter(this);
    formular_->Label6->installEventFilter(this);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // a name that does not exist comes back too, and the run reports it
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);

    // queued, so that the run happens from the event loop, not inside the
    // button's own mouse handling
    connect(formular_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click, Qt::QueuedConnection);

    formular_->Liste->addActions({formular_->EintragKopieren, formular_->AdresseKopieren, formular_->AdresseOeffnen});
    connect(formular_->Liste, &QWidget::customContextMenuRequested, this, &TForm1::Kontextmenue);
    connect(formular_->EintragKopieren, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(AusgewaehlterEintrag()); });
    connect(formular_->AdresseKopieren, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(AdresseAusEintrag(AusgewaehlterEintrag())); });
    connect(formular_->AdresseOeffnen, &QAction::triggered, this, [this] {
        const QUrl adresse(AdresseAusEintrag(AusgewaehlterEintrag()));
        if (ImBrowserOeffenbar(adresse)) ImBrowserOeffnen(adresse);
    });

    Parameterauswertung();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::AlsHauptfensterZeigen() {
    hauptfenster_ = true;
    show();
}

void TForm1::BildAusSvg() {
    const qreal verhaeltnis = devicePixelRatioF();
    formular_->Image1->setPixmap(
        SvgBild(QStringLiteral(":/fenster/logo.svg"), formular_->Image1->size(), verhaeltnis));
}

void TForm1::Laufen(const std::filesystem::path& pfad) {
    ++laeufe_;
    try {
        Auswertung(pfad, *this);
    } catch (const std::exception& fehler) {
        TAnwendung::FehlerZeigen(fehler.what());
    }
    if (--laeufe_ == 0 && endeAngefordert_) {
        endeAngefordert_ = false;
        QCoreApplication::quit();
    }
}

void TForm1::Button1Click() {
    if (OpenDialog1->exec() != QDialog::Accepted) return;
    const QStringList gewaehlt = OpenDialog1->selectedFiles();
    if (gewaehlt.isEmpty() || gewaehlt.front().isEmpty()) return;
    Laufen(PfadAusText(gewaehlt.front()));
}

void TForm1::FormCloseQuery() { Abbruch = true; }

void TForm1::closeEvent(QCloseEvent* ereignis) {
    FormCloseQuery();
    ereignis->accept();
    // during the command-line run at start the window only hides; start-up
    // shows it again
    if (!hauptfenster_) return;
    if (laeufe_ == 0)
        QCoreApplication::quit();
    else
        endeAngefordert_ = true;
}

void TForm1::Parameterauswertung() {
    if (!parameter_.empty()) Laufen(parameter_.front());
}

void TForm1::ImBrowserOeffnen(const QUrl& adresse) { QDesktopServices::openUrl(adresse); }

void TForm1::startehomepage() { ImBrowserOeffnen(QUrl(QString::fromUtf8(Einstellungen::Homepage))); }

void TForm1::startelogopage() { ImBrowserOeffnen(QUrl(QString::fromUtf8(Einstellungen::Logoseite))); }

void TForm1::dragEnterEvent(QDragEnterEvent* ereignis) {
    if (GezogeneDatei(ereignis->mimeData()).isEmpty())
        ereignis->ignore();
    else
        ereignis->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* ereignis) {
    const QString datei = GezogeneDatei(ereignis->mimeData());
    if (datei.isEmpty()) {
        ereignis->ignore();
        return;
    }
    ereignis->acceptProposedAction();
    // the run starts once the drop is done, so the file manager is not kept
    // waiting for its end
    QMetaObject::invokeMethod(this, [this, pfad = PfadAusText(datei)] { Laufen(pfad); }, Qt::QueuedConnection);
}

QString TForm1::AusgewaehlterEintrag() const {
    const QModelIndexList gewaehlt = formular_->Liste->selectionModel()->selectedRows();
    return gewaehlt.isEmpty() ? QString() : gewaehlt.front().data().toString();
}

void TForm1::Kontextmenue(const QPoint& stelle) {
    // the menu is about the entry under the mouse, which becomes the selected one
    const QModelIndex zeile = formular_->Liste->indexAt(stelle);
    if (!zeile.isValid()) return;
    formular_->Liste->setCurrentIndex(zeile);
    formular_->AdresseOeffnen->setEnabled(ImBrowserOeffenbar(QUrl(AdresseAusEintrag(AusgewaehlterEintrag()))));
    QMenu menue(this);
    menue.addActions({formular_->EintragKopieren, formular_->AdresseKopieren, formular_->AdresseOeffnen});
    menue.exec(formular_->Liste->viewport()->mapToGlobal(stelle));
}

bool TForm1::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(ereignis)->button() == Qt::LeftButton) {
        auto* maus = static_cast<QMouseEvent*>(ereignis);
        auto* widget = static_cast<QWidget*>(objekt);
        if (widget->rect().contains(maus->position().toPoint())) {
            if (objekt == formular_->Image1) startelogopage();
            if (objekt == formular_->Label6) startehomepage();
        }
    }
    return QWidget::eventFilter(objekt, ereignis);
}

void TForm1::FensterZeigen() {
    show();
    raise();
    activateWindow();
}

void TForm1::ListeLeeren() { modell_.Leeren(); }

std::string TForm1::GrenzwertText() { return formular_->Grenzwert->text().toLocal8Bit().toStdString(); }

void TForm1::KennzahlSetzen(Kennzahl welche, std::string_view text) {
    KennzahlTexteMachen();  // the other figures keep the counters set before
    const auto i = static_cast<std::size_t>(welche);
    kennzahl_[i].assign(text);
    kennzahlNeu_[i] = true;
    takt_.Vormerken();
}

void TForm1::KennzahlTexteMachen() {
    if (!zaehlerNeu_) return;
    zaehlerNeu_ = false;
    std::array<std::string, 3> texte = KennzahlTexte(zaehler_);
    for (std::size_t i = 0; i < texte.size(); ++i) {
        kennzahl_[i] = std::move(texte[i]);
        kennzahlNeu_[i] = true;
    }
}

void TForm1::ZaehlerAktualisieren(const Zaehler& zaehler) {
    zaehler_ = zaehler;
    zaehlerNeu_ = true;
    takt_.Vormerken();
}

void TForm1::EintragHinzufuegen(std::string_view eintrag) {
    // A merge into a long list takes a good part of the time the window may
    // go without its events: they run right before and right after it.
    const bool mischt = modell_.EinfuegenVeroeffentlicht();
    if (mischt) takt_.EreignisseJetztVerarbeiten();
    modell_.Einfuegen(eintrag);
    if (mischt) takt_.EreignisseJetztVerarbeiten();
    takt_.Vormerken();
}

void TForm1::DateiGeoeffnet(const Logdatei&) { takt_.Neubeginn(); }

void TForm1::EreignisseVerarbeiten() { takt_.EreignisseVerarbeiten(); }

void TForm1::FertigMelden() {
    QCoreApplication::processEvents();
    Nachzeichnen();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Info"), QStringLiteral("Fertig!"), QMessageBox::Ok, this);
    box.exec();
}

void TForm1::Nachzeichnen() { Zeichnen(true); }

void TForm1::Zeichnen(bool listeJetzt) {
    const auto jetzt = takt_.ZeichnenBeginnt();
    // Whatever changed is drawn in one paint: on X every paint of its own
    // waits for the display server.
    QRegion neu;
    KennzahlTexteMachen();
    for (std::size_t i = 0; i < kennzahlLabel_.size(); ++i) {
        if (!kennzahlNeu_[i]) continue;
        kennzahlNeu_[i] = false;
        // the label's box reaches far to the left; its right alignment keeps
        // the figure's end beside its caption
        kennzahlLabel_[i]->setText(AusBytes(kennzahl_[i]));
        neu += kennzahlLabel_[i]->geometry();
    }
    const bool listeZeichnen = modell_.Ausstehend() && (listeJetzt || takt_.ListeFaellig(jetzt));
    if (listeZeichnen) {
        modell_.Veroeffentlichen();
        // laid out now rather than on the next pass of the event loop, so the
        // rows are there when the list is drawn
        formular_->Liste->doItemsLayout();
        neu += formular_->Liste->geometry();
    } else if (modell_.Ausstehend()) {
        takt_.ListeSpaeter(jetzt);
    }
    if (!neu.isEmpty()) repaint(neu);
    if (listeZeichnen) takt_.ListeGezeichnet(jetzt);
}
