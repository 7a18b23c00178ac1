#include "tform1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>
#include <exception>
#include <limits>
#include <stdexcept>

#include "anwendung.h"
#include "anzeigetexte.h"
#include "eintragsaktionen.h"
#include "formular.h"
#include "liste.h"
#include "ui_tform1.h"

namespace {

QString AusBytes(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// the view counts rows, and the pixels of all rows, in int
constexpr std::size_t MaxZeilen = static_cast<std::size_t>(std::numeric_limits<int>::max() / TListe::Zeilenhoehe);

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
      liste_(MaxZeilen),
      sitzung_(liste_, [this] { QMetaObject::invokeMethod(this, &TForm1::Abholen, Qt::QueuedConnection); }) {
    formular_->setupUi(this);
    // the logs named are read while the rest of the window is made
    const bool startlauf = Parameterauswertung();
    AussehenEinrichten();
    // queued, so that the dialog opens from the event loop, not inside the
    // button's own mouse handling
    connect(formular_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click, Qt::QueuedConnection);
    connect(formular_->Grenzwert, &QLineEdit::returnPressed, this, &TForm1::GrenzwertBestaetigt);
    formular_->Image1->installEventFilter(this);
    formular_->Label6->installEventFilter(this);
    listenaktionen_ = std::make_unique<TListenaktionen>(
        *formular_, liste_, this, [this] { TitelSetzen(); }, [this] { return sitzung_.Aktiv() || SchreibtBericht(); },
        [this] { return sitzung_.HatLetztenLauf(); });
    connect(formular_->BerichtSpeichern, &QAction::triggered, this, &TForm1::BerichtSpeichern, Qt::QueuedConnection);
    uhr_.setSingleShot(true);
    connect(&uhr_, &QTimer::timeout, this, &TForm1::Abholen);
    if (startlauf) {
        Zeigen();
    } else if (startfehler_) {
        // a wrong call is said over the window, as a log that is missing
        show();
        TAnwendung::FehlerZeigen(*startfehler_);
    }
}

void TForm1::AussehenEinrichten() {
    move(Formular::Links, Formular::Oben);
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
    formular_->Label6->setText(QString::fromUtf8(Formular::Elemente[Formular::Label6].text));
    formular_->Label5->setText(QString::fromUtf8(Formular::Elemente[Formular::Label5].text));
    kennzahlLabel_ = {formular_->AnzeigeZeilenNummer, formular_->AnzeigeBytesGesamt, formular_->Prozent};
}

QFileDialog& TForm1::Dialog() {
    // made when first wanted: a file dialog reads its folder and looks up an
    // icon for every file in it as soon as it exists
    if (OpenDialog1 != nullptr) return *OpenDialog1;
    OpenDialog1 = new QFileDialog(this, QString::fromUtf8(Formular::DialogTitel));
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // several logs at once, such as a rotated week, are one run
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    QStringList muster;
    for (std::string_view m : Formular::Logdateimuster)
        muster.push_back(QString::fromUtf8(m.data(), static_cast<qsizetype>(m.size())));
    OpenDialog1->setNameFilters({QString::fromUtf8(Formular::LogdateienFilter) + QStringLiteral(" (") +
                                     muster.join(QLatin1Char(' ')) + QLatin1Char(')'),
                                 QString::fromUtf8(Formular::AlleDateienFilter) + QStringLiteral(" (*)")});
    return *OpenDialog1;
}

TForm1::~TForm1() {
    // a page begun is left unwritten
    if (berichtFaden_.joinable()) {
        berichtAbbruch_ = true;
        berichtFaden_.join();
    }
}

void TForm1::BerichtSpeichern() {
    if (sitzung_.Aktiv() || SchreibtBericht()) return;
    if (SaveDialog1 == nullptr) {
        SaveDialog1 = new QFileDialog(this, QStringLiteral("Bericht speichern"));
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setNameFilters({QStringLiteral("HTML-Seiten (*.html *.htm)"), QStringLiteral("Alle Dateien (*)")});
        SaveDialog1->setDefaultSuffix(QStringLiteral("html"));
    }
    const std::filesystem::path vorschlag = sitzung_.BerichtVorschlag();
    SaveDialog1->setDirectory(QFile::decodeName(vorschlag.parent_path().string().c_str()));
    SaveDialog1->selectFile(QFile::decodeName(vorschlag.filename().string().c_str()));
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) return;
    BerichtSchreiben(PfadAusText(SaveDialog1->selectedFiles().front()));
}

void TForm1::BerichtSchreiben(const std::filesystem::path& ziel) {
    // reading a log of gigabytes anew takes a while: the window goes on
    // answering, with the busy pointer, and the menu item greyed
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    berichtAbbruch_ = false;
    berichtFaden_ = std::thread([this, auftrag = sitzung_.BerichtAuftrag(ziel), ziel] {
        std::exception_ptr fehler;
        try {
            auftrag(berichtAbbruch_);
        } catch (...) {
            fehler = std::current_exception();
        }
        QMetaObject::invokeMethod(this, [this, ziel, fehler] { BerichtGeschrieben(ziel, fehler); }, Qt::QueuedConnection);
    });
}

void TForm1::BerichtGeschrieben(const std::filesystem::path& ziel, std::exception_ptr fehler) {
    berichtFaden_.join();
    QGuiApplication::restoreOverrideCursor();
    if (!fehler) {
        ImBrowserOeffnen(QUrl::fromLocalFile(QFile::decodeName(ziel.string().c_str())));
        return;
    }
    TAnwendung::FehlerZeigen(Sitzung::BerichtFehlertext(fehler, ziel));
}

void TForm1::AlsHauptfensterZeigen() { show(); }

void TForm1::BildAusSvg() {
    const qreal verhaeltnis = devicePixelRatioF();
    formular_->Image1->setPixmap(
        SvgBild(QStringLiteral(":/fenster/logo.svg"), formular_->Image1->size(), verhaeltnis));
}

std::string TForm1::GrenzwertText() const {
    const QByteArray grenzwert = formular_->Grenzwert->text().toLocal8Bit();
    return std::string(grenzwert.constData(), static_cast<std::size_t>(grenzwert.size()));
}

void TForm1::Analysieren(std::vector<std::filesystem::path> logs) {
    sitzung_.Laufen(std::move(logs), GrenzwertText());
    TitelSetzen();  // a new run shows all its downloads
    uhr_.start(0);
}

void TForm1::GrenzwertBestaetigt() {
    if (endeZeigen_) return;
    try {
        switch (sitzung_.GrenzeGeaendert(GrenzwertText())) {
            case Sitzung::Neuwert::Nichts: break;
            case Sitzung::Neuwert::Gelesen:
                TitelSetzen();
                uhr_.start(0);
                break;
            case Sitzung::Neuwert::Eingegrenzt: KennzahlenZeigen(); break;
        }
    } catch (const std::exception& fehler) {
        TAnwendung::FehlerZeigen(Fehlertext(fehler));
    }
}

void TForm1::TitelSetzen() {
    QString titel = QString::fromUtf8(Formular::Titel);
    if (const auto& filter = liste_.Filter())
        titel += QString::fromUtf8(Formular::TitelTrenner) + AusBytes(filter->Text());
    setWindowTitle(titel);
}

void TForm1::Button1Click() {
    QFileDialog& dialog = Dialog();
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<std::filesystem::path> logs;
    for (const QString& datei : dialog.selectedFiles())
        if (!datei.isEmpty()) logs.push_back(PfadAusText(datei));
    if (logs.empty()) return;
    Analysieren(std::move(logs));
}

void TForm1::FormCloseQuery() {
    if (sitzung_.SchliessenAngefragt() == Sitzung::Schliessen::Beenden) QCoreApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* ereignis) {
    // the window hides; a run in progress stops and shows its box first
    ereignis->accept();
    FormCloseQuery();
}

bool TForm1::Parameterauswertung() {
    try {
        return sitzung_.Starten(parameter_, GrenzwertText());
    } catch (const std::invalid_argument& fehler) {
        startfehler_ = fehler.what();  // said once the window is made
        return false;
    }
}

void TForm1::Zeigen() {
    // a run at start shows the window at once and fills it while it reads
    show();
    raise();
    activateWindow();
    uhr_.start(0);
}

bool TForm1::event(QEvent* ereignis) {
    if (ereignis->type() != QEvent::UpdateRequest) return QWidget::event(ereignis);
    const auto beginn = Takt::Uhr::now();
    const bool erledigt = QWidget::event(ereignis);
    zeichnen_ = Takt::Uhr::now() - beginn;
    return erledigt;
}

void TForm1::Abholen() {
    if (endeZeigen_) return;  // a late wake-up while the box is up
    const auto beginn = Takt::Uhr::now();
    const Sitzung::Neues neues = sitzung_.Abholen();
    if (neues.kennzahlen) KennzahlenZeigen();
    if (neues.ende != Sitzung::Neues::Ende::Keins) {
        EndeZeigen(neues);
        return;
    }
    if (!sitzung_.Aktiv()) return;
    // what is new is drawn once this returns: its cost is the last repaint's
    const auto kosten = Takt::Uhr::now() - beginn + zeichnen_;
    uhr_.start(neues.mehr ? std::chrono::milliseconds(0)
                          : std::chrono::ceil<std::chrono::milliseconds>(sitzung_.NaechstesAbholen(kosten)));
}

void TForm1::KennzahlenZeigen() {
    const std::array<std::string, 3> texte = sitzung_.Kennzahlen();
    for (std::size_t i = 0; i < texte.size(); ++i) kennzahlLabel_[i]->setText(AusBytes(texte[i]));
}

void TForm1::EndeZeigen(const Sitzung::Neues& ende) {
    uhr_.stop();
    endeZeigen_ = true;
    // figures and list in their final state before the box
    repaint();
    if (ende.ende == Sitzung::Neues::Ende::Fertig) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Info"), QString::fromUtf8(ende.meldung.c_str()),
                        QMessageBox::Ok, this);
        box.exec();
    } else {
        TAnwendung::FehlerZeigen(ende.meldung);
    }
    endeZeigen_ = false;
    switch (sitzung_.EndeBestaetigt()) {
        case Sitzung::NachDemEnde::Weiter: break;
        case Sitzung::NachDemEnde::WiederZeigen: show(); break;
        case Sitzung::NachDemEnde::Beenden: QCoreApplication::quit(); break;
    }
}

void TForm1::showEvent(QShowEvent* ereignis) {
    QWidget::showEvent(ereignis);
    // The boxes' button icon is looked up in the desktop's icon theme once,
    // when the window shows, not when a run ends and its box is waited for:
    // the first lookup reads the theme's folders.
    if (!knopfbildGeladen_) {
        knopfbildGeladen_ = true;
        QTimer::singleShot(0, this, [this] { style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, this); });
    }
}

void TForm1::startehomepage() { ImBrowserOeffnen(QUrl(QString::fromUtf8(Einstellungen::Homepage))); }

void TForm1::startelogopage() { ImBrowserOeffnen(QUrl(QString::fromUtf8(Einstellungen::Logoseite))); }

std::vector<std::filesystem::path> TForm1::GezogeneLogs(const QMimeData* daten) {
    if (daten == nullptr) return {};
    std::vector<std::filesystem::path> pfade;
    for (const QUrl& adresse : daten->urls()) {
        if (!adresse.isLocalFile()) return {};
        pfade.push_back(PfadAusText(adresse.toLocalFile()));
    }
    return ::GezogeneLogs(pfade);
}

void TForm1::dragEnterEvent(QDragEnterEvent* ereignis) {
    if (GezogeneLogs(ereignis->mimeData()).empty())
        ereignis->ignore();
    else
        ereignis->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* ereignis) {
    std::vector<std::filesystem::path> logs = GezogeneLogs(ereignis->mimeData());
    if (logs.empty()) {
        ereignis->ignore();
        return;
    }
    ereignis->acceptProposedAction();
    Analysieren(std::move(logs));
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
