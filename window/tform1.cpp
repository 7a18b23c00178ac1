#include "tform1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>
#include <algorithm>
#include <ctime>

#include "anwendung.h"
#include "einstellungen.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#endif

TForm1* Form1 = nullptr;

namespace {

using namespace std::chrono_literals;

constexpr auto Verarbeitungsabstand = 10ms;
constexpr auto Bildabstand = 16ms;

// Button1Click and Parameterauswertung run as events of their own, so that
// their failures reach the application's error box straight from the event
// loop, without passing through the button's or the constructor's code.
const QEvent::Type KlickEreignis = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type ErzeugtEreignis = static_cast<QEvent::Type>(QEvent::registerEventType());

// A clock that costs a few nanoseconds to read but moves only every few
// milliseconds. A run asks after every line whether events are due; the
// steady clock, asked that often, took a sixth of a run's time.
std::uint64_t GrobeZeit() noexcept {
#if defined(__linux__)
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
#elif defined(_WIN32)
    return GetTickCount64();
#else
    static std::uint64_t aufrufe = 0;
    return ++aufrufe;  // no such clock: the steady clock is asked every time
#endif
}

QString AusBytes(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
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
    : QWidget(eltern), parameter_(std::move(parameter)) {
    Form1 = this;
    setupUi(this);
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
    Image1->setAccessibleDescription(QString::fromUtf8(Einstellungen::Institution));
    Label6->setText(QString::fromUtf8(Einstellungen::Homepage));
    Label5->setText(QString::fromUtf8(Einstellungen::Hinweis));

    Liste->setModel(&modell_);

    kennzahlLabel_ = {AnzeigeZeilenNummer, AnzeigeBytesGesamt, Prozent};
    for (std::size_t i = 0; i < kennzahlLabel_.size(); ++i) {
        const QRect r = kennzahlLabel_[i]->geometry();
        rechterRand_[i] = r.x() + r.width();
        kennzahl_[i] = kennzahlLabel_[i]->text().toLocal8Bit().toStdString();
        kennzahlNeu_[i] = true;
    }
    // the labels fit their texts; right-aligned ones keep their right edge
    for (QLabel* label : {Label1, Label2, Label3, Label4, Label6})
        label->resize(label->sizeHint().width(), label->height());
    const int rechts = Label5->x() + Label5->width();
    Label5->setGeometry(rechts - Label5->sizeHint().width(), Label5->y(), Label5->sizeHint().width(),
                        Label5->height());

    Image1->installEventFilter(this);
    Label6->installEventFilter(this);
    Bevel1->installEventFilter(this);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // a name that does not exist comes back too, and the run reports it
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);

    connect(Button1, &QPushButton::clicked, this,
            [this] { QCoreApplication::postEvent(this, new QEvent(KlickEreignis)); });

    zeichenUhr_.setSingleShot(true);
    connect(&zeichenUhr_, &QTimer::timeout, this, [this] { Zeichnen(false); });
    Nachzeichnen();

    QEvent erzeugt(ErzeugtEreignis);
    QCoreApplication::sendEvent(this, &erzeugt);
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
    Image1->setPixmap(SvgBild(QStringLiteral(":/fenster/logo.svg"), Image1->size(), verhaeltnis));
}

bool TForm1::event(QEvent* ereignis) {
    if (ereignis->type() == KlickEreignis) {
        Button1Click();
        return true;
    }
    if (ereignis->type() == ErzeugtEreignis) {
        Parameterauswertung();
        return true;
    }
    return QWidget::event(ereignis);
}

void TForm1::Button1Click() {
    if (OpenDialog1->exec() != QDialog::Accepted) return;
    const QStringList gewaehlt = OpenDialog1->selectedFiles();
    if (gewaehlt.isEmpty() || gewaehlt.front().isEmpty()) return;
    Auswertung(PfadAusText(gewaehlt.front()), *this);
}

void TForm1::FormCloseQuery() { Abbruch = true; }

void TForm1::closeEvent(QCloseEvent* ereignis) {
    FormCloseQuery();
    ereignis->accept();
    // during the command-line run at start the window only hides; start-up
    // shows it again
    if (hauptfenster_) ProgrammBeenden();
}

void TForm1::Parameterauswertung() {
    if (!parameter_.empty()) Auswertung(parameter_.front(), *this);
}

void TForm1::startehomepage() { QDesktopServices::openUrl(QUrl(QString::fromUtf8(Einstellungen::Homepage))); }

void TForm1::startelogopage() { QDesktopServices::openUrl(QUrl(QString::fromUtf8(Einstellungen::Logoseite))); }

bool TForm1::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == Bevel1 && ereignis->type() == QEvent::Paint) {
        // only the bottom line, sunk into the face
        QPainter maler(Bevel1);
        const int unten = Bevel1->height() - 1;
        const int rechts = Bevel1->width() - 1;
        maler.setPen(palette().color(QPalette::Dark));
        maler.drawLine(0, unten - 1, rechts, unten - 1);
        maler.setPen(palette().color(QPalette::Light));
        maler.drawLine(0, unten, rechts, unten);
        return true;
    }
    if (ereignis->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(ereignis)->button() == Qt::LeftButton) {
        auto* maus = static_cast<QMouseEvent*>(ereignis);
        auto* widget = static_cast<QWidget*>(objekt);
        if (widget->rect().contains(maus->position().toPoint())) {
            if (objekt == Image1) startelogopage();
            if (objekt == Label6) startehomepage();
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

std::string TForm1::GrenzwertText() { return Grenzwert->text().toLocal8Bit().toStdString(); }

void TForm1::KennzahlSetzen(Kennzahl welche, std::string_view text) {
    const auto i = static_cast<std::size_t>(welche);
    kennzahl_[i].assign(text);
    kennzahlNeu_[i] = true;
    Vormerken();
}

void TForm1::EintragHinzufuegen(std::string_view eintrag) {
    modell_.Einfuegen(eintrag);
    Vormerken();
}

void TForm1::DateiGeoeffnet(const Logdatei&) {
    // the first line of a run lets events run, so the window answers at once
    naechsteVerarbeitung_ = Uhr::time_point{};
    grobGefragt_ = 0;
}

void TForm1::EreignisseVerarbeiten() {
    // the steady clock decides, but is asked at most once per tick of the
    // coarse one: events run at least 10 ms apart, late by one tick at most
    const std::uint64_t grob = GrobeZeit();
    if (grob == grobGefragt_) return;
    grobGefragt_ = grob;
    if (Uhr::now() < naechsteVerarbeitung_) return;
    QCoreApplication::processEvents();
    naechsteVerarbeitung_ = Uhr::now() + Verarbeitungsabstand;
}

void TForm1::FertigMelden() {
    QCoreApplication::processEvents();
    Nachzeichnen();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Info"), QStringLiteral("Fertig!"), QMessageBox::Ok, this);
    box.exec();
}

void TForm1::Vormerken() {
    const auto faellig = letztesZeichnen_ + Bildabstand;
    if (zeichenUhr_.isActive() && geplant_ <= faellig) return;
    Planen(faellig, Uhr::now());
}

void TForm1::Planen(Uhr::time_point wann, Uhr::time_point jetzt) {
    geplant_ = wann;
    zeichenUhr_.start(wann <= jetzt ? 0ms : std::chrono::ceil<std::chrono::milliseconds>(wann - jetzt));
}

void TForm1::Nachzeichnen() { Zeichnen(true); }

void TForm1::Zeichnen(bool listeJetzt) {
    zeichenUhr_.stop();
    const auto jetzt = Uhr::now();
    letztesZeichnen_ = jetzt;
    // Whatever changed is drawn in one paint: on X every paint of its own
    // waits for the display server, and four of them per frame took a tenth
    // of a run.
    QRegion neu;
    for (std::size_t i = 0; i < kennzahlLabel_.size(); ++i) {
        if (!kennzahlNeu_[i]) continue;
        kennzahlNeu_[i] = false;
        QLabel* label = kennzahlLabel_[i];
        neu += label->geometry();
        label->setText(AusBytes(kennzahl_[i]));
        const int breite = label->sizeHint().width();
        label->setGeometry(rechterRand_[i] - breite, label->y(), breite, label->height());
        neu += label->geometry();
    }
    const bool listeZeichnen = modell_.Ausstehend() && (listeJetzt || jetzt >= naechsteListe_);
    if (listeZeichnen) {
        modell_.Veroeffentlichen();
        // laid out now rather than on the next pass of the event loop, so the
        // rows are there when the list is drawn
        Liste->doItemsLayout();
        neu += Liste->geometry();
    } else if (modell_.Ausstehend()) {
        Planen(naechsteListe_, jetzt);
    }
    if (!neu.isEmpty()) repaint(neu);
    if (listeZeichnen) {
        // Should new rows ever cost the view more than a frame, the list is
        // drawn less often, so that it never takes more than a tenth of the run.
        const auto ende = Uhr::now();
        naechsteListe_ = ende + std::max<Uhr::duration>(Bildabstand, 9 * (ende - jetzt));
    }
}
