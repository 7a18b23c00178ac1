#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QAccessible>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "anwendung.h"
#include "einstellungen.h"
#include "formular.h"
#include "testhilfen.h"
#include "tform1.h"
#include "zahltext.h"

// gtest shows texts, not code units
void PrintTo(const QString& text, std::ostream* aus) { *aus << '"' << text.toStdString() << '"'; }
void PrintTo(const QUrl& adresse, std::ostream* aus) { *aus << adresse.toString().toStdString(); }

// openUrl hands an address to a handler object's method, found by name
class AdressFaenger : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> adressen;
public slots:
    void Oeffnen(const QUrl& adresse) { adressen.push_back(adresse); }
};

namespace {

const QString Daten = QStringLiteral(TESTDATEN);
const QString KurzLog = Daten + "/fenster_kurz.log";
const QString InnenLog = Daten + "/fenster_innen.log";
const std::vector<QString> KurzListe = {
    "     1.000.001 http://b.example.com/gross.iso",
    "    25.000.000 http://c.example.com/bücher/überblick.pdf",
};
const QString InnenEintrag = "     5.000.000 http://innen.example.com/fuenf.iso";

std::filesystem::path Pfad(const QString& text) { return PfadAusText(text); }

template <class T>
T* Teil(const QWidget& fenster, const char* name) {
    T* teil = fenster.findChild<T*>(QString::fromLatin1(name));
    if (teil == nullptr) ADD_FAILURE() << "kein " << T::staticMetaObject.className() << " namens " << name;
    return teil;
}

struct Kennzahlen {
    QString zeilen, bytes, prozent;
    bool operator==(const Kennzahlen&) const = default;
};
std::ostream& operator<<(std::ostream& aus, const Kennzahlen& k) {
    return aus << k.zeilen.toStdString() << " | " << k.bytes.toStdString() << " | " << k.prozent.toStdString();
}

const Kennzahlen KurzKennzahlen{"5", "28.000.000", "92.86 %"};
// the short log and the inner one as one run
const Kennzahlen BeideKennzahlen{"6", "33.000.000", "93.94 %"};

Kennzahlen Anzeige(const TForm1& f) {
    return {Teil<QLabel>(f, "AnzeigeZeilenNummer")->text(), Teil<QLabel>(f, "AnzeigeBytesGesamt")->text(),
            Teil<QLabel>(f, "Prozent")->text()};
}

// The columns, in the window's coordinates, where a label's text leaves ink:
// what the user sees of its place, whatever the size of its box.
struct Spalten {
    int links = 0, rechts = -1;
};
Spalten Tinte(QLabel& label) {
    const QImage bild = label.grab().toImage();
    const QRgb grund = label.palette().color(QPalette::Window).rgb();
    Spalten s{bild.width(), -1};
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            if (bild.pixel(x, y) != grund) {
                s.links = std::min(s.links, x);
                s.rechts = std::max(s.rechts, x);
            }
    return {label.x() + s.links, label.x() + s.rechts};
}

std::vector<QString> Zeilen(const TForm1& f) {
    const QAbstractItemModel* modell = Teil<QAbstractItemView>(f, "Liste")->model();
    std::vector<QString> zeilen;
    for (int i = 0; i < modell->rowCount(); ++i) zeilen.push_back(modell->index(i, 0).data().toString());
    return zeilen;
}

// The window, for the box's timer, which has no other way to it.
TForm1* Hauptfenster() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TForm1*>(w)) return f;
    return nullptr;
}

// Answers the modal boxes as they come up, one action per box, and keeps
// what each box showed.
class Antworten {
public:
    using Aktion = std::function<void(QWidget*)>;
    struct Box {
        QString art, titel, text;
        QMessageBox::Icon symbol = QMessageBox::NoIcon;
        int knoepfe = 0;
        bool fensterSichtbar = false;
        Kennzahlen kennzahlen;  // what the window showed when the box came up
        std::size_t zeilen = 0;
    };

    explicit Antworten(std::vector<Aktion> aktionen) : aktionen_(std::move(aktionen)) {
        QObject::connect(&uhr_, &QTimer::timeout, [this] { Nachsehen(); });
        uhr_.start(5);
    }

    std::vector<Box> boxen;
    bool AlleBeantwortet() const { return naechste_ == aktionen_.size(); }
    std::vector<QString> Texte() const {
        std::vector<QString> texte;
        for (const Box& b : boxen) texte.push_back(b.art == "QFileDialog" ? QStringLiteral("<Dialog>") : b.text);
        return texte;
    }

private:
    void Nachsehen() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal != beantwortet_ || !modal->isVisible()) beantwortet_ = nullptr;
        if (modal == nullptr || modal == beantwortet_) return;
        beantwortet_ = modal;
        const TForm1* fenster = Hauptfenster();
        Box box{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {}, {}, 0,
                fenster != nullptr && fenster->isVisible(), {}, 0};
        if (fenster != nullptr) {
            box.kennzahlen = Anzeige(*fenster);
            box.zeilen = Zeilen(*fenster).size();
        }
        if (auto* m = qobject_cast<QMessageBox*>(modal)) {
            box.text = m->text();
            box.symbol = m->icon();
            box.knoepfe = static_cast<int>(m->buttons().size());
        }
        boxen.push_back(box);
        if (naechste_ < aktionen_.size())
            aktionen_[naechste_++](modal);
        else if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();  // unexpected: out of the way, the test sees it in boxen
    }

    std::vector<Aktion> aktionen_;
    std::size_t naechste_ = 0;
    QPointer<QWidget> beantwortet_;
    QTimer uhr_;
};

Antworten::Aktion Bestaetigen() {
    return [](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); };
}
Antworten::Aktion Abbrechen() {
    return [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); };
}
Antworten::Aktion Waehlen(QString datei, std::function<void()> vorher = {}) {
    return [datei, vorher](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // typed in, as a user would; a name that does not exist comes back too
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(datei);
        if (vorher) vorher();
        static_cast<QDialog*>(dialog)->accept();
    };
}

void ButtonKlicken(TForm1& f) {
    QTest::mouseClick(Teil<QPushButton>(f, "Button1"), Qt::LeftButton);
    QTest::qWait(0);  // the click is handled as an event of its own
}

// Runs go on a thread of their own: the events are handled until every box
// has been answered and the window's run is over.
void Abwarten(const TForm1& f, const Antworten& antworten) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return antworten.AlleBeantwortet() && !f.Lauf().Aktiv(); }, 30000))
        << "der Lauf endet nicht, oder eine Box kam nicht";
}

// A run on a log, started as the dialog starts it, up to its confirmed box.
void Auswerten(TForm1& f, const QString& log) {
    Antworten antworten({Bestaetigen()});
    f.Analysieren({PfadAusText(log)});
    Abwarten(f, antworten);
    EXPECT_EQ(antworten.Texte(), std::vector<QString>{"Fertig!"});
}

const QString Programm = QStringLiteral("Fenster_tests");

// The boxes' texts, a notice that a stop dropped a half-read line taken off:
// whether the run had begun that line when the stop came is up to the threads.
std::vector<QString> OhneAnhaltHinweis(std::vector<QString> texte) {
    const QString hinweis = QStringLiteral(": ") + QString::fromUtf8(AngehaltenMeldung);
    for (QString& text : texte)
        if (text.startsWith(QStringLiteral("Fertig!\n\n")) && text.endsWith(hinweis)) text = QStringLiteral("Fertig!");
    return texte;
}

// ---- the window as it starts

struct Platz {
    const char* name;
    const char* art;
    QRect rechteck;
    enum { Fest, Links, Rechts } passt;  // labels fit their text from the left or the right edge
};

TEST(Fenster, AnfangsTexteUndGeometrie) {
    TForm1 f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Netzkamm Logdateiauswertung");
    EXPECT_EQ(f.size(), QSize(673, 456));
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.pos(), QPoint(259, 125));

    const Platz plaetze[] = {
        {"Image1", "QLabel", {0, 0, 57, 57}, Platz::Fest},
        {"Label1", "QLabel", {328, 16, 111, 13}, Platz::Links},
        {"Grenzwert", "QLineEdit", {456, 16, 73, 21}, Platz::Fest},
        {"Button1", "QPushButton", {536, 16, 137, 33}, Platz::Fest},
        {"Bevel1", "QFrame", {0, 48, 673, 9}, Platz::Fest},
        {"AnzeigeZeilenNummer", "QLabel", {90, 64, 8, 13}, Platz::Rechts},
        {"Label2", "QLabel", {104, 64, 82, 13}, Platz::Links},
        {"AnzeigeBytesGesamt", "QLabel", {281, 64, 8, 13}, Platz::Rechts},
        {"Label3", "QLabel", {296, 64, 109, 13}, Platz::Links},
        {"Prozent", "QLabel", {434, 64, 39, 13}, Platz::Rechts},
        {"Label4", "QLabel", {480, 64, 105, 13}, Platz::Links},
        {"Liste", "TListe", {0, 88, 673, 353}, Platz::Fest},
        {"Label6", "QLabel", {0, 442, 210, 13}, Platz::Links},
        {"Label5", "QLabel", {336, 442, 331, 13}, Platz::Rechts},
    };
    for (const Platz& p : plaetze) {
        SCOPED_TRACE(p.name);
        QWidget* w = Teil<QWidget>(f, p.name);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), p.art);
        const QRect ist = w->geometry();
        EXPECT_EQ(ist.y(), p.rechteck.y());
        EXPECT_EQ(ist.height(), p.rechteck.height());
        if (p.passt != Platz::Rechts) {
            EXPECT_EQ(ist.x(), p.rechteck.x());
        }
        if (p.passt != Platz::Links) {
            EXPECT_EQ(ist.x() + ist.width(), p.rechteck.x() + p.rechteck.width());
        }
        if (p.passt == Platz::Fest) {
            EXPECT_EQ(ist.width(), p.rechteck.width());
        } else {
            // the text fits its box and starts or ends at the edge that stays
            QLabel& label = *qobject_cast<QLabel*>(w);
            EXPECT_LE(label.sizeHint().width(), ist.width());
            const Spalten tinte = Tinte(label);
            if (p.passt == Platz::Links) {
                EXPECT_GE(tinte.links, p.rechteck.x());
                EXPECT_LE(tinte.links, p.rechteck.x() + 2);
            } else {
                EXPECT_LT(tinte.rechts, p.rechteck.x() + p.rechteck.width());
                EXPECT_GE(tinte.rechts, p.rechteck.x() + p.rechteck.width() - 3);
            }
        }
    }

    EXPECT_EQ(Anzeige(f), (Kennzahlen{"0", "0", "0,00 %"}));
    EXPECT_EQ(Teil<QLineEdit>(f, "Grenzwert")->text(), "1000000");
    EXPECT_EQ(Teil<QPushButton>(f, "Button1")->text(), "Logdatei öffnen");
    EXPECT_EQ(Teil<QLabel>(f, "Label1")->text(), "Dateigrenzgröße (Byte):");
    EXPECT_EQ(Teil<QLabel>(f, "Label2")->text(), "WWW-Anfragen,");
    EXPECT_EQ(Teil<QLabel>(f, "Label3")->text(), "Byte Gesamtdownload,");
    EXPECT_EQ(Teil<QLabel>(f, "Label4")->text(), "über Dateigrenzgröße.");
    EXPECT_EQ(Teil<QLabel>(f, "Label6")->text(), QString::fromUtf8(Einstellungen::Homepage));
    EXPECT_EQ(Teil<QLabel>(f, "Label5")->text(), QString::fromUtf8(Einstellungen::Hinweis));
    EXPECT_TRUE(Zeilen(f).empty());
}

// The form as the shared table has it, the table the Win32 window is built from.
TEST(Fenster, FormularWieDerGemeinsameTisch) {
    TForm1 f;
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8(Formular::Titel));
    EXPECT_EQ(f.size(), QSize(Formular::Breite, Formular::Hoehe));
    EXPECT_EQ(f.pos(), QPoint(Formular::Links, Formular::Oben));
    EXPECT_EQ(f.font().family(), QString::fromUtf8(Formular::Schriftart));
    EXPECT_EQ(f.font().pointSize(), Formular::Punkte);
    // the children in the table's order, which is their Tab order
    std::vector<QString> reihe;
    for (QObject* kind : f.children())
        if (auto* w = qobject_cast<QWidget*>(kind); w != nullptr && !w->objectName().isEmpty() && !w->isWindow())
            reihe.push_back(w->objectName());
    std::vector<QString> tisch;
    for (const Formular::Element& e : Formular::Elemente) tisch.push_back(QString::fromUtf8(e.name));
    std::vector<QString> sortiertReihe = reihe, sortiertTisch = tisch;
    std::sort(sortiertReihe.begin(), sortiertReihe.end());
    std::sort(sortiertTisch.begin(), sortiertTisch.end());
    EXPECT_EQ(sortiertReihe, sortiertTisch);

    for (const Formular::Element& e : Formular::Elemente) {
        SCOPED_TRACE(e.name);
        QWidget* w = Teil<QWidget>(f, e.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry().y(), e.y);
        EXPECT_EQ(w->geometry().height(), e.hoehe);
        // labels fit their text from the edge the table aligns them to
        if (qobject_cast<QLabel*>(w) == nullptr || e.ausrichtung == Formular::Ausrichtung::Links) {
            EXPECT_EQ(w->geometry().x(), e.x);
        } else {
            EXPECT_EQ(w->geometry().right() + 1, e.x + e.breite);
        }
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* k = qobject_cast<QPushButton*>(w)) text = k->text();
        if (auto* z = qobject_cast<QLineEdit*>(w)) text = z->text();
        EXPECT_EQ(text, QString::fromUtf8(e.text));
        const QFont schrift = w->font();
        EXPECT_EQ(schrift.bold(), e.schrift == Formular::Schrift::Fett);
        EXPECT_EQ(schrift.underline(), e.schrift == Formular::Schrift::Unterstrichen);
        EXPECT_EQ(schrift.pointSize(), e.schrift == Formular::Schrift::Klein ? Formular::KleinePunkte : Formular::Punkte);
        if (!e.farbe.system) {
            EXPECT_EQ(w->palette().color(w->foregroundRole()), QColor(e.farbe.rot, e.farbe.gruen, e.farbe.blau));
        }
        EXPECT_EQ(w->cursor().shape() == Qt::PointingHandCursor, e.hand);
        if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && !l->text().isEmpty()) {
            EXPECT_EQ(bool(l->alignment() & Qt::AlignRight), e.ausrichtung == Formular::Ausrichtung::Rechts);
        }
    }
}

TEST(Fenster, SchriftenFarbenZeiger) {
    TForm1 f;
    EXPECT_EQ(f.font().family(), "MS Sans Serif");
    EXPECT_EQ(f.font().pointSize(), 8);
    const QColor blaugruen(0, 128, 128);
    for (const char* name : {"AnzeigeZeilenNummer", "AnzeigeBytesGesamt", "Prozent"}) {
        SCOPED_TRACE(name);
        QLabel* label = Teil<QLabel>(f, name);
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->palette().color(label->foregroundRole()), blaugruen);
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    }
    QLabel* link = Teil<QLabel>(f, "Label6");
    EXPECT_EQ(link->palette().color(link->foregroundRole()), QColor(0, 0, 255));
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    QLabel* logo = Teil<QLabel>(f, "Image1");
    EXPECT_EQ(logo->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(logo->pixmap().deviceIndependentSize(), QSizeF(57, 57));
    QImage bild = logo->pixmap().toImage();
    EXPECT_NE(bild.pixelColor(28, 28), bild.pixelColor(0, 0)) << "das Logo ist leer";
    EXPECT_EQ(Teil<QLabel>(f, "Label5")->font().pointSize(), 6);
    EXPECT_EQ(f.palette().color(QPalette::Window), f.palette().color(QPalette::Button));
}

TEST(Fenster, Tabulatorreihenfolge) {
    TForm1 f;
    std::vector<QString> reihe;
    QWidget* w = Teil<QWidget>(f, "Button1");
    do {
        if (w->focusPolicy() & Qt::TabFocus) reihe.push_back(w->objectName());
        w = w->nextInFocusChain();
    } while (w != Teil<QWidget>(f, "Button1") && reihe.size() < 20);
    EXPECT_EQ(reihe, (std::vector<QString>{"Button1", "Grenzwert", "Liste"}));
}

// ---- runs

struct GrenzFall {
    const char* name;
    const char* grenzwert;
    Kennzahlen kennzahlen;
    std::vector<QString> liste;
};

TEST(Fenster, LaufFuelltKennzahlenUndListe) {
    const GrenzFall faelle[] = {
        {"Vorgabe", "1000000", {"5", "28.000.000", "92.86 %"}, KurzListe},
        {"mit Punkten", "10.000.000", {"5", "28.000.000", "89.29 %"}, {KurzListe[1]}},
        {"keine Zahl", "viel", {"5", "28.000.000", "100.00 %"},
         {"      999.999 http://d.example.com/", "     1.000.000 http://a.example.com/klein.html", KurzListe[0],
          KurzListe[1]}},
    };
    for (const GrenzFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TForm1 f;
        f.show();
        Teil<QLineEdit>(f, "Grenzwert")->setText(fall.grenzwert);
        Antworten antworten({Bestaetigen()});
        f.Analysieren({Pfad(KurzLog)});
        Abwarten(f, antworten);
        EXPECT_EQ(Anzeige(f), fall.kennzahlen);
        EXPECT_EQ(Zeilen(f), fall.liste);
        ASSERT_EQ(antworten.boxen.size(), 1u);
        const Antworten::Box& box = antworten.boxen[0];
        EXPECT_EQ(box.titel, "Info");
        EXPECT_EQ(box.text, "Fertig!");
        EXPECT_EQ(box.symbol, QMessageBox::NoIcon);
        EXPECT_EQ(box.knoepfe, 1);
        EXPECT_TRUE(box.fensterSichtbar);
        EXPECT_EQ(box.kennzahlen, fall.kennzahlen);
        EXPECT_EQ(box.zeilen, fall.liste.size());
        const auto* liste = Teil<QAbstractItemView>(f, "Liste");
        EXPECT_EQ(liste->visualRect(liste->model()->index(0, 0)).height(), 13);
    }
}

TEST(Fenster, EintraegeBleibenBytes) {
    TForm1 f;
    Auswerten(f, KurzLog);
    EXPECT_EQ(f.ListenModell().Liste().Eintrag(1).Adresse, "http://c.example.com/b\xc3\xbc" "cher/\xc3\xbc" "berblick.pdf");
}

// The window shown and run on the short log at limit 0, so every line is listed.
void KurzeListeFuellen(TForm1& f) {
    f.show();
    Teil<QLineEdit>(f, "Grenzwert")->setText("0");
    Auswerten(f, KurzLog);
}

// The list answers the keys as a list does, whatever widget it is built on.
TEST(Fenster, ListeVerhaeltSichWieEineListe) {
    TForm1 f;
    KurzeListeFuellen(f);
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto* liste = Teil<QAbstractItemView>(f, "Liste");
    const int letzte = liste->model()->rowCount() - 1;
    ASSERT_GE(letzte, 2);
    liste->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), liste);
    liste->setCurrentIndex(liste->model()->index(1, 0));

    QTest::keyClick(liste, Qt::Key_End);
    EXPECT_EQ(liste->currentIndex().row(), letzte);
    QTest::keyClick(liste, Qt::Key_Home);
    EXPECT_EQ(liste->currentIndex().row(), 0);
    QTest::keyClick(liste, Qt::Key_Down);
    EXPECT_EQ(liste->currentIndex().row(), 1);
    QTest::keyClick(liste, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(liste->selectionModel()->selectedRows().size(), 1) << "eine Zeile gewählt, wie in einer Liste";

    const QRect letzteZeile = liste->visualRect(liste->model()->index(letzte, 0));
    EXPECT_EQ(letzteZeile.height(), 13);
    EXPECT_EQ(letzteZeile.width(), liste->viewport()->width()) << "eine Spalte über die ganze Breite";
    EXPECT_EQ(liste->horizontalScrollBar()->maximum(), 0);

    QTest::keyClick(liste, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Teil<QWidget>(f, "Button1")) << "Tab verlässt die Liste";
}

// A list longer than the window: the scroll bar counts rows, Page Down moves
// the current entry by what fits, and the row under a point is the row drawn
// there, wherever the list stands.
TEST(Fenster, LangeListeBlaettertZeilenweise) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile log(tmp.filePath(QStringLiteral("lang.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 500; ++i)
        log.write(QStringLiteral("10.0.0.1 - - [x] \"GET %1://x.example.com/%2 HTTP/1.1\" 200 %3 \"-\" \"-\"\r\n")
                      .arg(i % 2 != 0 ? "http" : "HTTP")
                      .arg(i)
                      .arg(1000000 + i)
                      .toLatin1());
    log.close();

    TForm1 f;
    f.show();
    Teil<QLineEdit>(f, "Grenzwert")->setText("0");
    Auswerten(f, log.fileName());
    auto* liste = Teil<QAbstractItemView>(f, "Liste");
    ASSERT_EQ(liste->model()->rowCount(), 500);
    const int sichtbar = liste->viewport()->height() / 13;
    ASSERT_GT(sichtbar, 2);
    EXPECT_EQ(liste->verticalScrollBar()->maximum(), 500 - sichtbar);
    EXPECT_EQ(liste->verticalScrollBar()->pageStep(), sichtbar);

    liste->setFocus();
    liste->setCurrentIndex(liste->model()->index(0, 0));
    QTest::keyClick(liste, Qt::Key_PageDown);
    EXPECT_EQ(liste->currentIndex().row(), sichtbar);
    QTest::keyClick(liste, Qt::Key_End);
    EXPECT_EQ(liste->verticalScrollBar()->value(), liste->verticalScrollBar()->maximum()) << "die letzte Zeile ganz sichtbar";
    EXPECT_LE(liste->visualRect(liste->currentIndex()).bottom(), liste->viewport()->height() - 1);
    QTest::keyClick(liste, Qt::Key_PageUp);
    EXPECT_EQ(liste->currentIndex().row(), 499 - sichtbar);

    liste->verticalScrollBar()->setValue(123);
    for (int zeile : {123, 124, 123 + sichtbar - 1}) {
        const QModelIndex index = liste->model()->index(zeile, 0);
        const QRect rechteck = liste->visualRect(index);
        EXPECT_EQ(rechteck.top(), (zeile - 123) * 13);
        EXPECT_EQ(liste->indexAt(rechteck.topLeft()), index);
        EXPECT_EQ(liste->indexAt(rechteck.bottomRight()), index);
    }
    EXPECT_FALSE(liste->indexAt(QPoint(5, -1)).isValid());

    // Typing searches the rows as Qt's own search over every row would; the
    // search itself is tested against a plain one without a display.
    const QAbstractItemModel* modell = liste->model();
    const QString mitte = modell->index(250, 0).data().toString();
    const QString gesucht[] = {mitte.left(14), mitte.toUpper(), QStringLiteral("9"), QStringLiteral("hTtP"),
                               QStringLiteral("ü")};
    for (const QString& text : gesucht)
        for (int ab : {0, 250, 499}) {
            const QModelIndex start = modell->index(ab, 0);
            EXPECT_EQ(modell->match(start, Qt::DisplayRole, text), modell->QAbstractItemModel::match(start, Qt::DisplayRole, text))
                << text.toStdString() << " ab " << ab;
        }
}

// Screen readers find the list as a list of its entries, each with its text,
// its place on screen and whether it is chosen; a click on an entry tells
// them of the chosen one.
TEST(Fenster, ListeFuerBildschirmleser) {
    TForm1 f;
    KurzeListeFuellen(f);
    auto* liste = Teil<QAbstractItemView>(f, "Liste");
    QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(liste);
    ASSERT_NE(zugang, nullptr);
    EXPECT_EQ(zugang->role(), QAccessible::List);
    QAccessibleTableInterface* tabelle = zugang->tableInterface();
    ASSERT_NE(tabelle, nullptr);
    ASSERT_EQ(tabelle->rowCount(), liste->model()->rowCount());
    EXPECT_EQ(zugang->childCount(), tabelle->rowCount());

    const QModelIndex zweite = liste->model()->index(1, 0);
    QAccessibleInterface* zelle = tabelle->cellAt(1, 0);
    ASSERT_NE(zelle, nullptr);
    EXPECT_EQ(zelle->role(), QAccessible::ListItem);
    EXPECT_EQ(zelle->text(QAccessible::Name), zweite.data().toString());
    const QRect ort = zelle->rect();
    EXPECT_EQ(ort.size(), liste->visualRect(zweite).size());
    EXPECT_EQ(zugang->childAt(ort.center().x(), ort.center().y()), zelle);
    EXPECT_EQ(zugang->indexOfChild(zelle), 1);
    EXPECT_FALSE(zelle->state().selected);

    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(zweite).center());
    EXPECT_TRUE(zelle->state().selected);
    EXPECT_EQ(tabelle->selectedRows(), QList<int>{1});
    EXPECT_EQ(tabelle->cellAt(tabelle->rowCount(), 0), nullptr);
}

TEST(Fenster, DateiAusDemDialog) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir(tmp.path()).mkpath("Ordner mit Ümlaut"));
    const QString kopie = tmp.path() + "/Ordner mit Ümlaut/Log äöü ß.log";
    ASSERT_TRUE(QFile::copy(KurzLog, kopie));

    TForm1 f;
    f.show();
    Antworten antworten({Waehlen(kopie), Bestaetigen()});
    ButtonKlicken(f);
    Abwarten(f, antworten);
    EXPECT_EQ(antworten.Texte(), (std::vector<QString>{"<Dialog>", "Fertig!"}));
    EXPECT_EQ(Anzeige(f), KurzKennzahlen);
    EXPECT_EQ(Zeilen(f), KurzListe);
}

TEST(Fenster, DialogAbbrechenAendertNichts) {
    TForm1 f;
    f.show();
    Auswerten(f, KurzLog);
    const Kennzahlen vorher = Anzeige(f);
    Antworten antworten({Abbrechen()});
    ButtonKlicken(f);
    Abwarten(f, antworten);
    EXPECT_EQ(antworten.Texte(), (std::vector<QString>{"<Dialog>"}));
    EXPECT_EQ(Anzeige(f), vorher);
    EXPECT_EQ(Zeilen(f), KurzListe);
}

// Enter in the limit field: a higher limit narrows the list without a run,
// a lower one reads the logs again; without a run, nothing happens.
TEST(Fenster, EnterImGrenzwertfeld) {
    TForm1 f;
    f.show();
    auto* grenzwert = Teil<QLineEdit>(f, "Grenzwert");
    grenzwert->setText("10M");
    {
        Antworten keine({});
        QTest::keyClick(grenzwert, Qt::Key_Return);
        QTest::qWait(50);
        EXPECT_TRUE(keine.boxen.empty());
        EXPECT_FALSE(f.Lauf().Aktiv());
        EXPECT_EQ(Anzeige(f), (Kennzahlen{"0", "0", "0,00 %"}));
    }
    grenzwert->setText("1000000");
    Auswerten(f, KurzLog);
    grenzwert->setText("10M");
    {
        Antworten keine({});
        QTest::keyClick(grenzwert, Qt::Key_Return);
        QTest::qWait(50);
        EXPECT_TRUE(keine.boxen.empty()) << "eingegrenzt, nicht neu gelesen";
    }
    EXPECT_EQ(Anzeige(f), (Kennzahlen{"5", "28.000.000", "89.29 %"}));
    EXPECT_EQ(Zeilen(f), std::vector<QString>{KurzListe[1]});

    grenzwert->setText("1kib");
    Antworten antworten({Bestaetigen()});
    QTest::keyClick(grenzwert, Qt::Key_Return);
    Abwarten(f, antworten);
    EXPECT_EQ(antworten.Texte(), std::vector<QString>{"Fertig!"});
    EXPECT_EQ(Anzeige(f), (Kennzahlen{"5", "28.000.000", "100.00 %"}));
    EXPECT_EQ(Zeilen(f).size(), 4u);
}

// The open dialog: existing files only, logs of every kind the reader takes
// first, all files beside them.
TEST(Fenster, DialogNurFuerLogdateien) {
    TForm1 f;
    auto* dialog = &f.Dialog();
    EXPECT_EQ(f.findChild<QFileDialog*>(QStringLiteral("OpenDialog1")), dialog);
    EXPECT_EQ(dialog->windowTitle(), "Logdatei öffnen");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{"Logdateien (*.log *.log.* *_log *_log.* *.gz *.zst *.xz *.bz2)", "Alle Dateien (*)"}));
    // what the first filter shows of a folder
    QTemporaryDir ordner;
    for (const char* name : {"access.log", "access.log.1", "access.log.2.gz", "access_log", "alt.zst", "x.xz", "y.bz2",
                             "notizen.txt", "bild.png"})
        QFile(ordner.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
    QDir verzeichnis(ordner.path());
    QStringList muster = dialog->nameFilters().front().section('(', 1).chopped(1).split(' ');
    EXPECT_EQ(verzeichnis.entryList(muster, QDir::Files, QDir::Name),
              (QStringList{"access.log", "access.log.1", "access.log.2.gz", "access_log", "alt.zst", "x.xz", "y.bz2"}));
}

// With several logs, the error box names the one that failed; the figures
// behind it are those of the logs before it.
TEST(Fenster, FehlerboxNenntDasLog) {
    QTemporaryDir tmp;
    const QString fehlt = tmp.path() + "/fehlt.log";
    TForm1 f;
    f.show();
    Antworten antworten({Bestaetigen()});
    f.Analysieren({PfadAusText(KurzLog), PfadAusText(fehlt)});
    Abwarten(f, antworten);
    ASSERT_EQ(antworten.boxen.size(), 1u);
    EXPECT_EQ(antworten.boxen[0].text, "Datei nicht gefunden.\n\n" + fehlt);
    EXPECT_EQ(antworten.boxen[0].kennzahlen, KurzKennzahlen);
    EXPECT_EQ(Anzeige(f), KurzKennzahlen);
}

// A log that cannot be read shows the error box, and the figures keep what
// the run before showed; a missing log leaves its list too.
struct FehlerFall {
    const char* name;
    QString datei;
    QString meldung;
    bool listeBleibt;
};

TEST(Fenster, FehlerboxUndDasVorigeErgebnis) {
    QTemporaryDir tmp;
    const QString kaputt = tmp.path() + "/access.log.2.gz";
    {
        QFile datei(kaputt);
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        // a whole gzip header, then text where the deflate stream should be
        datei.write(QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "kein deflate-strom, sondern text");
    }
    const FehlerFall faelle[] = {
        {"fehlende Datei", tmp.path() + "/gibt-es-nicht.log", "Datei nicht gefunden.", true},
        {"beschädigtes gzip", kaputt, "Logdatei ist beschädigt (gzip)", false},
    };
    for (const FehlerFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TForm1 f;
        f.show();
        Auswerten(f, KurzLog);
        // the dialog takes only files that exist: a missing one comes as a
        // log named at start or dropped does
        const bool ueberDialog = QFile::exists(fall.datei);
        Antworten antworten(ueberDialog ? std::vector<Antworten::Aktion>{Waehlen(fall.datei), Bestaetigen()}
                                        : std::vector<Antworten::Aktion>{Bestaetigen()});
        if (ueberDialog)
            ButtonKlicken(f);
        else
            f.Analysieren({PfadAusText(fall.datei)});
        Abwarten(f, antworten);
        std::vector<QString> erwartet{fall.meldung};
        if (ueberDialog) erwartet.insert(erwartet.begin(), "<Dialog>");
        ASSERT_EQ(antworten.Texte(), erwartet);
        const Antworten::Box& fehler = antworten.boxen.back();
        EXPECT_EQ(fehler.titel, Programm);
        EXPECT_EQ(fehler.symbol, QMessageBox::Critical);
        EXPECT_EQ(fehler.knoepfe, 1);
        EXPECT_EQ(Anzeige(f), KurzKennzahlen);
        if (fall.listeBleibt) {
            EXPECT_EQ(Zeilen(f), KurzListe);
        }
    }
}

// The first run of the test below: two rows shown, then it waits inside a
// silent line of a pipe.
void WartenderLauf(TForm1& f, Rohr& rohr) {
    rohr.Schreiben(Logzeile(2000000, "http://erster.example.com/eins.iso"));
    f.Analysieren({rohr.Pfad()});
    // a listed line after a pause is handed over at once, with the one before
    QTest::qWait(50);
    rohr.Schreiben(Logzeile(3000000, "http://erster.example.com/zwei.iso"));
    rohr.Schreiben(HalbeZeile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Zeilen(f).size() == 2; }, 30000)) << "der erste Lauf zeigt nichts";
}

// Lets the window take a drag and drop it over the list, as a drop from the
// desktop arrives: whether the drag was taken, and the drop.
std::pair<bool, bool> Fallenlassen(TForm1& f, const QMimeData& daten) {
    const QPoint ueberDerListe(300, 200);
    QDragEnterEvent hinein(ueberDerListe, Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.windowHandle(), &hinein);
    if (!hinein.isAccepted()) return {false, false};
    QDropEvent ablegen(ueberDerListe, Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.windowHandle(), &ablegen);
    return {true, ablegen.isAccepted()};
}

// A log chosen during a run replaces it, from the dialog or dropped: the
// first run stops without its box, and list and figures are those of the
// second log alone.
TEST(Fenster, ZweiterLaufLoestDenErstenAb) {
    for (const bool gezogen : {false, true}) {
        SCOPED_TRACE(gezogen ? "fallen gelassen" : "aus dem Dialog");
        QTemporaryDir ordner;
        Rohr rohr(Pfad(ordner.filePath(QStringLiteral("rohr"))));
        TForm1 f;
        f.show();
        WartenderLauf(f, rohr);
        QMimeData daten;
        daten.setUrls({QUrl::fromLocalFile(InnenLog)});
        std::vector<Antworten::Aktion> aktionen;
        if (!gezogen) aktionen.push_back(Waehlen(InnenLog));
        aktionen.push_back(Bestaetigen());
        Antworten antworten(std::move(aktionen));
        if (gezogen) {
            EXPECT_EQ(Fallenlassen(f, daten), std::make_pair(true, true));
        } else {
            ButtonKlicken(f);
        }
        Abwarten(f, antworten);
        QTest::qWait(100);  // a box of the first run would have come by now
        std::vector<QString> boxen = {"Fertig!"};
        if (!gezogen) boxen.insert(boxen.begin(), "<Dialog>");
        EXPECT_EQ(antworten.Texte(), boxen);
        EXPECT_EQ(Zeilen(f), std::vector<QString>{InnenEintrag});
        EXPECT_EQ(Anzeige(f), (Kennzahlen{"1", "5.000.000", "100.00 %"}));
    }
}

// ---- the list while a run fills it

// A user who picks an entry while a run goes on keeps it picked, as current
// and as selected entry, wherever the rows that follow land: before it,
// after it, or as its twins, which go after it.
struct AuswahlFall {
    const char* name;
    std::vector<std::pair<std::int64_t, const char*>> vorher;  // listed before the pick
    int gewaehlt;                                              // the row clicked
    std::vector<std::pair<std::int64_t, const char*>> danach;
    int zeileDanach;  // where the picked entry stands at the end
};

TEST(Fenster, AuswahlBleibtWaehrendDesLaufs) {
    const AuswahlFall faelle[] = {
        {"Neue davor", {{3000000, "c"}, {4000000, "d"}}, 1, {{2000000, "a"}, {1500000, "b"}}, 3},
        {"Neue dahinter", {{3000000, "c"}}, 0, {{5000000, "e"}, {3000001, "d"}}, 0},
        {"Zwillinge", {{3000000, "c"}, {3000000, "c"}}, 1, {{3000000, "c"}, {2000000, "a"}}, 2},
        {"gemischt", {{2000000, "b"}, {6000000, "f"}}, 1, {{1000001, "a"}, {7000000, "g"}, {3000000, "c"}}, 3},
    };
    auto zeilen = [](auto von, auto bis) {
        std::string text;
        for (auto e = von; e != bis; ++e) text += Logzeile(e->first, "http://x.example.com/" + std::string(e->second));
        return text;
    };
    for (const AuswahlFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        QTemporaryDir ordner;
        Rohr rohr(Pfad(ordner.filePath(QStringLiteral("rohr"))));
        TForm1 f;
        f.show();
        auto* liste = Teil<QAbstractItemView>(f, "Liste");
        // the last of the first lines comes after a pause, so they are handed
        // over at once
        rohr.Schreiben(zeilen(fall.vorher.begin(), fall.vorher.end() - 1));
        f.Analysieren({rohr.Pfad()});
        QTest::qWait(50);
        rohr.Schreiben(zeilen(fall.vorher.end() - 1, fall.vorher.end()));

        QString gewaehlt;
        bool weiter = false;
        auto rest = [&] {
            rohr.Schreiben(zeilen(fall.danach.begin(), fall.danach.end()));
            rohr.Schliessen();
            weiter = true;
        };
        // while the run waits for more lines: once the first ones are drawn,
        // a click on a row, then the rest of the log
        QTimer nachsehen;
        QObject::connect(&nachsehen, &QTimer::timeout, [&] {
            if (weiter || liste->model()->rowCount() < static_cast<int>(fall.vorher.size())) return;
            const QModelIndex zeile = liste->model()->index(fall.gewaehlt, 0);
            QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(zeile).center());
            gewaehlt = zeile.data().toString();
            rest();
        });
        nachsehen.start(5);
        QTimer notfall;  // the run must end even if the rows never came
        notfall.setSingleShot(true);
        QObject::connect(&notfall, &QTimer::timeout, [&] {
            if (!weiter) rest();
        });
        notfall.start(10000);
        Antworten antworten({Bestaetigen()});
        Abwarten(f, antworten);

        ASSERT_FALSE(gewaehlt.isEmpty()) << "die ersten Einträge kamen nicht vor dem Ende";
        EXPECT_EQ(liste->model()->rowCount(), static_cast<int>(fall.vorher.size() + fall.danach.size()));
        EXPECT_EQ(liste->currentIndex().row(), fall.zeileDanach);
        EXPECT_EQ(liste->currentIndex().data().toString(), gewaehlt);
        const QModelIndexList auswahl = liste->selectionModel()->selectedRows();
        ASSERT_EQ(auswahl.size(), 1);
        EXPECT_EQ(auswahl[0].row(), fall.zeileDanach);
        const std::vector<QString> alle = Zeilen(f);
        EXPECT_TRUE(std::is_sorted(alle.begin(), alle.end()));
    }
}

// ---- how the figures show what a run counted

// A log of `zeilen` lines whose bytes add up to `gesamt`, of which `faktor`
// times as many lie above the limit of 0: one listed line, one of a negative
// size (which only a size ending the line gives), and empty lines.
QByteArray KennzahlLog(std::int64_t zeilen, std::int64_t gesamt, std::int64_t faktor) {
    const std::int64_t gross = faktor * gesamt, minus = gesamt - gross;
    QByteArray log = QByteArray::fromStdString(Logzeile(gross, "http://x.example.com/gross"));
    if (minus != 0)
        log += QByteArray("10.0.0.1 - - [15/Dec/2026:10:00:00 +0100] \"GET /minus HTTP/1.1\" 200 ") +
               QByteArray::number(static_cast<qlonglong>(minus)) + "\r\n";
    // the shortest lines that still hold a request, so the log is no text of another kind
    log += QByteArray("\"G / \"\n").repeated(static_cast<qsizetype>(zeilen - (minus != 0 ? 2 : 1)));
    return log;
}

TEST(Fenster, KennzahlWaechstNachLinks) {
    struct Schritt {
        std::int64_t zeilen, gesamt, faktor;
        Kennzahlen texte;
    };
    const Schritt schritte[] = {
        {1, 1, 1, {"1", "1", "100.00 %"}},
        {12, 12, 12, {"12", "12", "1200.00 %"}},
        {1234, 1234, 100, {"1.234", "1.234", "10000.00 %"}},
        {12345, 12345, 1000, {"12.345", "12.345", "100000.00 %"}},
        {123456, 12345678, 10000, {"123.456", "12.345.678", "1000000.00 %"}},
        {1234567, 123456789012, 100000, {"1.234.567", "123.456.789.012", "10000000.00 %"}},
    };
    struct Zahl {
        const char* name;
        int rechts;
        const char* beschriftung;
        int links;  // of the ink before
    };
    Zahl zahlen[] = {{"AnzeigeZeilenNummer", 98, "Label2", 98},
                     {"AnzeigeBytesGesamt", 289, "Label3", 289},
                     {"Prozent", 473, "Label4", 473}};
    TForm1 f;
    f.show();
    Teil<QLineEdit>(f, "Grenzwert")->setText("0");
    QTemporaryDir ordner;
    for (const Schritt& schritt : schritte) {
        SCOPED_TRACE(schritt.texte.bytes.toStdString());
        QFile log(ordner.filePath(QString::number(schritt.zeilen) + ".log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(KennzahlLog(schritt.zeilen, schritt.gesamt, schritt.faktor));
        log.close();
        Auswerten(f, log.fileName());
        ASSERT_EQ(Anzeige(f), schritt.texte);
        for (Zahl& z : zahlen) {
            SCOPED_TRACE(z.name);
            QLabel* label = Teil<QLabel>(f, z.name);
            const Spalten beschriftung = Tinte(*Teil<QLabel>(f, z.beschriftung));
            EXPECT_EQ(label->x() + label->width(), z.rechts);
            EXPECT_GE(label->width(), label->sizeHint().width());
            const Spalten tinte = Tinte(*label);
            EXPECT_LT(tinte.rechts, z.rechts);
            EXPECT_GE(tinte.rechts, z.rechts - 3);
            EXPECT_LT(tinte.links, z.links) << "wächst nach links";
            EXPECT_LT(tinte.rechts + 3, beschriftung.links);
            z.links = tinte.links;
        }
    }
}

TEST(Fenster, LinksOeffnenDieAdressen) {
    TForm1 f;
    f.show();
    AdressFaenger faenger;
    QDesktopServices::setUrlHandler("https", &faenger, "Oeffnen");
    QTest::mouseClick(Teil<QLabel>(f, "Label6"), Qt::LeftButton);
    QTest::mouseClick(Teil<QLabel>(f, "Image1"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(faenger.adressen, (std::vector<QUrl>{QUrl(QString::fromUtf8(Einstellungen::Homepage)),
                                                    QUrl(QString::fromUtf8(Einstellungen::Logoseite))}));
}

TEST(Programmtitel, ErsterBuchstabeGross) {
    const std::pair<const char*, const char*> faelle[] = {
        {"/usr/bin/netzkamm-auswertung", "Netzkamm-auswertung"},
        {"C:/Programme/NETZKAMM-AUSWERTUNG.EXE", "Netzkamm-auswertung"},
        {"/opt/x/über.prüfung.bin", "Über.prüfung"},
    };
    for (const auto& [datei, titel] : faelle) EXPECT_EQ(Programmtitel(QString::fromUtf8(datei)), QString::fromUtf8(titel));
}

// ---- start and end of the program

struct StartFall {
    const char* name;
    std::vector<QString> parameter;
    std::vector<QString> boxen;
    Kennzahlen kennzahlen;
};

TEST(Fenster, Parameterauswertung) {
    const StartFall faelle[] = {
        {"ohne", {}, {}, {"0", "0", "0,00 %"}},
        {"ein Log", {KurzLog}, {"Fertig!"}, KurzKennzahlen},
        {"zwei Logs, ein Lauf", {InnenLog, KurzLog}, {"Fertig!"}, BeideKennzahlen},
        {"fehlt", {Daten + "/fenster_fehlt.log"}, {"Datei nicht gefunden."}, {"0", "0", "0,00 %"}},
        {"Zeitraum", {"--von", "2026-12-15T10:00:02", KurzLog, "--bis=2026-12-15 10:00:03"}, {"Fertig!"},
         {"2", "26.000.001", "100.00 %"}},
        {"falsche Zeitangabe", {KurzLog, "--bis", "morgen"}, {"Ungültige Zeitangabe „morgen“."}, {"0", "0", "0,00 %"}},
    };
    for (const StartFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        std::vector<std::filesystem::path> parameter;
        for (const QString& p : fall.parameter) parameter.push_back(Pfad(p));
        Antworten antworten(std::vector<Antworten::Aktion>(fall.boxen.size(), Bestaetigen()));
        TForm1 f(parameter);
        Abwarten(f, antworten);
        EXPECT_EQ(antworten.Texte(), fall.boxen);
        for (const Antworten::Box& box : antworten.boxen) {
            EXPECT_TRUE(box.fensterSichtbar);
            EXPECT_EQ(box.titel, box.text == "Fertig!" ? QStringLiteral("Info") : Programm);
        }
        EXPECT_EQ(Anzeige(f), fall.kennzahlen);
        f.AlsHauptfensterZeigen();
        EXPECT_TRUE(f.isVisible());
    }
}

// Closed during the run on the log named at start, the window hides; the
// run stops inside its silent line, and the window shows again once the box
// is confirmed.
TEST(Fenster, SchliessenImStartlaufVerstecktNur) {
    QTemporaryDir ordner;
    Rohr rohr(Pfad(ordner.filePath(QStringLiteral("rohr"))));
    rohr.Schreiben(HalbeZeile);
    Antworten antworten({Bestaetigen()});
    TForm1 f({rohr.Pfad()});
    EXPECT_TRUE(f.isVisible());
    QTimer::singleShot(50, &f, [&f] { f.close(); });
    Abwarten(f, antworten);
    ASSERT_EQ(OhneAnhaltHinweis(antworten.Texte()), (std::vector<QString>{"Fertig!"}));
    EXPECT_FALSE(antworten.boxen[0].fensterSichtbar);
    EXPECT_TRUE(f.isVisible());
}

struct EndeFall {
    const char* name;
    bool mitLauf;
    std::vector<QString> boxen;
};

TEST(Fenster, SchliessenBeendetDasProgramm) {
    const EndeFall faelle[] = {
        {"ohne Lauf", false, {}},
        // the run stops inside its silent line, and its box must still be confirmed
        {"im Lauf", true, {"<Dialog>", "Fertig!"}},
    };
    for (const EndeFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        QTemporaryDir ordner;
        Rohr rohr(Pfad(ordner.filePath(QStringLiteral("rohr"))));
        rohr.Schreiben(HalbeZeile);
        TForm1 f;
        f.AlsHauptfensterZeigen();
        std::vector<Antworten::Aktion> aktionen;
        if (fall.mitLauf) {
            aktionen = {Waehlen(QString::fromStdString(rohr.Pfad().string()),
                                [&f] { QTimer::singleShot(50, &f, [&f] { f.close(); }); }),
                        Bestaetigen()};
            QTimer::singleShot(0, &f, [&f] { QTest::mouseClick(Teil<QPushButton>(f, "Button1"), Qt::LeftButton); });
        } else {
            QTimer::singleShot(0, &f, [&f] { f.close(); });
        }
        Antworten antworten(std::move(aktionen));
        // guards against a loop that never ends; not a measure of anything
        QTimer notbremse;
        QObject::connect(&notbremse, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        notbremse.start(60000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_EQ(OhneAnhaltHinweis(antworten.Texte()), fall.boxen);
        EXPECT_TRUE(antworten.AlleBeantwortet());
        EXPECT_FALSE(f.isVisible());
    }
}

// A log whose line never ends (a device, a pipe whose writer stays silent)
// still lets the window answer: closing it stops the run inside that line.
TEST(Fenster, SchliessenInEndloserZeile) {
    QTemporaryDir ordner;
    Rohr rohr(Pfad(ordner.filePath(QStringLiteral("rohr"))));
    rohr.Schreiben(HalbeZeile);
    for (const std::filesystem::path& log : {std::filesystem::path("/dev/zero"), rohr.Pfad()}) {
        SCOPED_TRACE(log.string());
        Antworten antworten({Bestaetigen()});
        TForm1 f({log});
        QTimer::singleShot(300, &f, [&f] { f.close(); });
        Abwarten(f, antworten);
        // the line begun is dropped, not counted
        EXPECT_EQ(OhneAnhaltHinweis(antworten.Texte()), (std::vector<QString>{"Fertig!"}));
        EXPECT_EQ(Anzeige(f).zeilen, "0");
    }
}

// ---- drag and drop, copy, the list's context menu

struct AblageFall {
    const char* name;
    QList<QUrl> adressen;
    bool angenommen;
    std::vector<QString> boxen;
    Kennzahlen kennzahlen;
};

TEST(Fenster, DateiFallenLassen) {
    QTemporaryDir tmp;
    // a folder stands for its files, sorted by name
    ASSERT_TRUE(QDir(tmp.path()).mkpath("logs/alt"));
    ASSERT_TRUE(QFile::copy(InnenLog, tmp.path() + "/logs/a.log"));
    ASSERT_TRUE(QFile::copy(KurzLog, tmp.path() + "/logs/b.log"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("leer"));
    const Kennzahlen anfang{"0", "0", "0,00 %"};
    const AblageFall faelle[] = {
        {"eine Datei", {QUrl::fromLocalFile(KurzLog)}, true, {"Fertig!"}, KurzKennzahlen},
        {"fehlende Datei", {QUrl::fromLocalFile(Daten + "/fenster_fehlt.log")}, true, {"Datei nicht gefunden."}, anfang},
        {"zwei Dateien", {QUrl::fromLocalFile(KurzLog), QUrl::fromLocalFile(InnenLog)}, true, {"Fertig!"},
         BeideKennzahlen},
        {"Ordner", {QUrl::fromLocalFile(tmp.path() + "/logs")}, true, {"Fertig!"}, BeideKennzahlen},
        {"leerer Ordner", {QUrl::fromLocalFile(tmp.path() + "/leer")}, false, {}, anfang},
        {"Datei und Webadresse",
         {QUrl::fromLocalFile(KurzLog), QUrl("https://netzkamm.example.org/zugriff.log")}, false, {}, anfang},
        {"Webadresse", {QUrl("https://netzkamm.example.org/zugriff.log")}, false, {}, anfang},
        {"nur Text", {}, false, {}, anfang},
    };
    for (const AblageFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TForm1 f;
        f.show();
        ASSERT_NE(f.windowHandle(), nullptr);
        Antworten antworten(std::vector<Antworten::Aktion>(fall.boxen.size(), Bestaetigen()));
        QMimeData daten;
        daten.setUrls(fall.adressen);
        daten.setText(fall.adressen.isEmpty() ? QStringLiteral("/tmp/zugriff.log") : fall.adressen.front().toString());

        EXPECT_EQ(Fallenlassen(f, daten), std::make_pair(fall.angenommen, fall.angenommen));
        if (!fall.angenommen) {
            // should a drop arrive all the same, the window refuses it too
            QDropEvent ablegen(QPoint(300, 200), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&f, &ablegen);
            EXPECT_FALSE(ablegen.isAccepted());
        }
        Abwarten(f, antworten);
        EXPECT_EQ(antworten.Texte(), fall.boxen);
        EXPECT_EQ(Anzeige(f), fall.kennzahlen);
    }
}

// The window after a run on a log of two entries, the second one with the
// given address: that entry's text.
QString ZweiEintraege(TForm1& f, const char* adresse) {
    QTemporaryDir ordner;
    QFile log(ordner.filePath(QStringLiteral("zwei.log")));
    EXPECT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(QByteArray::fromStdString(Logzeile(1000001, "http://zuerst.example.com/") + Logzeile(2000000, adresse)));
    log.close();
    Auswerten(f, log.fileName());
    return Zeilen(f).at(1);
}

TEST(Fenster, StrgCKopiertDenGewaehltenEintrag) {
    TForm1 f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const QString eintrag = ZweiEintraege(f, "http://b.example.com/b\xc3\xbc" "cher.pdf");
    auto* liste = Teil<QAbstractItemView>(f, "Liste");
    auto* grenzwert = Teil<QLineEdit>(f, "Grenzwert");
    liste->setCurrentIndex(liste->model()->index(1, 0));

    struct Fall {
        const char* name;
        QWidget* fokus;
        QString kopiert;
    };
    const Fall faelle[] = {
        {"in der Liste", liste, eintrag},
        // elsewhere Ctrl+C stays the field's own
        {"im Grenzwertfeld", grenzwert, "1000000"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        QGuiApplication::clipboard()->clear();
        fall.fokus->setFocus();
        grenzwert->selectAll();
        QTest::keyClick(fall.fokus, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), fall.kopiert);
    }
}

// Opens the list's context menu over a row (below every row for -1), keeps
// what it offers, and clicks the named item (Escape when it is not enabled).
std::vector<std::pair<QString, bool>> MenueWaehlen(QAbstractItemView* liste, int zeile, const QString& wahl,
                                                   bool erwartet = true) {
    std::vector<std::pair<QString, bool>> angebot;
    bool gesehen = false;
    QTimer uhr;
    QObject::connect(&uhr, &QTimer::timeout, [&] {
        auto* menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menue == nullptr || gesehen) return;
        gesehen = true;
        QAction* gewaehlt = nullptr;
        for (QAction* a : menue->actions()) {
            angebot.emplace_back(a->text(), a->isEnabled());
            if (a->text() == wahl && a->isEnabled()) gewaehlt = a;
        }
        if (gewaehlt != nullptr)
            QTest::mouseClick(menue, Qt::LeftButton, {}, menue->actionGeometry(gewaehlt).center());
        else
            QTest::keyClick(menue, Qt::Key_Escape);
    });
    uhr.start(5);
    const QPoint stelle = zeile >= 0 ? liste->visualRect(liste->model()->index(zeile, 0)).center()
                                     : QPoint(10, liste->viewport()->height() - 5);
    QContextMenuEvent ereignis(QContextMenuEvent::Mouse, stelle, liste->viewport()->mapToGlobal(stelle));
    QCoreApplication::sendEvent(liste->viewport(), &ereignis);
    EXPECT_EQ(gesehen, erwartet) << (erwartet ? "kein Kontextmenü" : "ein Kontextmenü ohne Lauf");
    return angebot;
}

// Who fetched an entry: its tool tip, "Client kopieren", and the list
// narrowed to that client's downloads (named in the title) and back; the
// figures stay those of the whole run.
TEST(Fenster, DownloadsEinesClients) {
    TForm1 f;
    f.show();
    QTemporaryDir ordner;
    QFile log(ordner.filePath(QStringLiteral("clients.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    std::string inhalt;
    for (const auto& [client, groesse] : std::vector<std::pair<std::string, int>>{
             {"10.0.0.7", 3000000}, {"2001:db8::5", 2000000}, {"10.0.0.7", 4000000}, {"10.0.0.70", 5000000}})
        inhalt += client + " - - [15/Dec/2026:10:00:00 +0100] \"GET /d" + std::to_string(groesse) + " HTTP/1.1\" 200 " +
                  std::to_string(groesse) + " \"-\" \"-\"\r\n";
    log.write(QByteArray::fromStdString(inhalt));
    log.close();
    Auswerten(f, log.fileName());
    const Kennzahlen ganz = Anzeige(f);
    auto* liste = Teil<QAbstractItemView>(f, "Liste");
    EXPECT_EQ(liste->model()->index(0, 0).data(Qt::ToolTipRole).toString(), "2001:db8::5, 15.12.2026, 10:00:00");
    EXPECT_EQ(liste->model()->index(1, 0).data(Qt::ToolTipRole).toString(), "10.0.0.7, 15.12.2026, 10:00:00");

    MenueWaehlen(liste, 1, "Client kopieren");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "10.0.0.7");
    const auto angebot = MenueWaehlen(liste, 1, "Nur Downloads von 10.0.0.7");
    EXPECT_NE(std::find(angebot.begin(), angebot.end(), std::pair<QString, bool>{"Nur Downloads von 10.0.0.7", true}),
              angebot.end());
    EXPECT_EQ(Zeilen(f), (std::vector<QString>{"     3.000.000 /d3000000", "     4.000.000 /d4000000"}));
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Netzkamm Logdateiauswertung \u2013 10.0.0.7"));
    EXPECT_EQ(Anzeige(f), ganz);

    MenueWaehlen(liste, 0, "Alle Downloads zeigen");
    EXPECT_EQ(Zeilen(f).size(), 4u);
    EXPECT_EQ(f.windowTitle(), "Netzkamm Logdateiauswertung");
}

// When: the tool tip says the wall clock as the log wrote it, the menu offers
// that day's downloads alone (named in the title) and all again; a line
// without a time has no day to offer.
TEST(Fenster, DownloadsEinesTages) {
    TForm1 f;
    f.show();
    QTemporaryDir ordner;
    QFile log(ordner.filePath(QStringLiteral("tage.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    const std::string inhalt =
        "10.0.0.1 - - [14/Dec/2026:23:59:59 -0500] \"GET /d5000000 HTTP/1.1\" 200 5000000\n"
        "10.0.0.1 - - [2026-12-15T00:00:00+01:00] \"GET /d4000000 HTTP/1.1\" 200 4000000\n"
        "10.0.0.1 - - [14/Dec/2026:08:03:12 +0100] \"GET /d3000000 HTTP/1.1\" 200 3000000\n"
        "10.0.0.2 - - \"GET /d2000000 HTTP/1.1\" 200 2000000\n";
    log.write(QByteArray::fromStdString(inhalt));
    log.close();
    Auswerten(f, log.fileName());
    const Kennzahlen ganz = Anzeige(f);
    auto* liste = Teil<QAbstractItemView>(f, "Liste");
    auto tipp = [&](int zeile) { return liste->model()->index(zeile, 0).data(Qt::ToolTipRole).toString(); };
    EXPECT_EQ(tipp(0), "10.0.0.2");
    EXPECT_EQ(tipp(1), "10.0.0.1, 14.12.2026, 08:03:12");
    EXPECT_EQ(tipp(3), "10.0.0.1, 14.12.2026, 23:59:59");

    // the day's item stands before the run's page and its line
    auto angebot = MenueWaehlen(liste, 0, "Nur Downloads vom ");
    EXPECT_EQ(angebot[angebot.size() - 3], (std::pair<QString, bool>{"Nur Downloads vom ", false}));
    EXPECT_EQ(Zeilen(f).size(), 4u);
    angebot = MenueWaehlen(liste, 3, "Nur Downloads vom 14.12.2026");
    EXPECT_EQ(angebot[angebot.size() - 3], (std::pair<QString, bool>{"Nur Downloads vom 14.12.2026", true}));
    EXPECT_EQ(Zeilen(f), (std::vector<QString>{"     3.000.000 /d3000000", "     5.000.000 /d5000000"}));
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Netzkamm Logdateiauswertung \u2013 14.12.2026"));
    EXPECT_EQ(Anzeige(f), ganz);
    angebot = MenueWaehlen(liste, 0, "Alle Downloads zeigen");
    EXPECT_EQ(angebot[angebot.size() - 3], (std::pair<QString, bool>{"Alle Downloads zeigen", true}));
    EXPECT_EQ(Zeilen(f).size(), 4u);
    EXPECT_EQ(f.windowTitle(), "Netzkamm Logdateiauswertung");
}

// "Bericht speichern…": bericht.html proposed beside the log, the page written
// there, then handed to the desktop to open; from an entry's menu, and from
// the list's empty space when the run listed nothing (no menu before a run).
TEST(Fenster, BerichtSpeichern) {
    const struct {
        const char* name;
        std::int64_t zweiteGroesse;
        int zeile;  // where the menu is opened, -1 below every row
    } faelle[] = {{"am Eintrag", 2000000, 0}, {"nichts gelistet", 1000, -1}};
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TForm1 f;
        f.show();
        auto* liste = Teil<QAbstractItemView>(f, "Liste");
        MenueWaehlen(liste, -1, QString::fromUtf8("Bericht speichern…"), false);
        QTemporaryDir ordner;
        const QString log = ordner.filePath(QStringLiteral("zwei.log"));
        QFile datei(log);
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(QByteArray::fromStdString(Logzeile(1000001, "http://a.example.com/") +
                                              Logzeile(fall.zweiteGroesse, "http://b.example.com/<b>")));
        datei.close();
        if (fall.zeile < 0) Teil<QLineEdit>(f, "Grenzwert")->setText(QStringLiteral("5000000"));
        Auswerten(f, log);
        AdressFaenger faenger;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &faenger, "Oeffnen");

        QString vorgeschlagen;
        QTimer uhr;
        QObject::connect(&uhr, &QTimer::timeout, [&] {
            auto* dialog = f.findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
            if (dialog == nullptr || !dialog->isVisible()) return;
            vorgeschlagen = dialog->selectedFiles().value(0);
            static_cast<QDialog*>(dialog)->accept();  // as its Save button does
        });
        uhr.start(5);
        const auto angebot = MenueWaehlen(liste, fall.zeile, QString::fromUtf8("Bericht speichern…"));
        ASSERT_FALSE(angebot.empty());
        EXPECT_EQ(angebot.back(), (std::pair<QString, bool>{QString::fromUtf8("Bericht speichern…"), true}));
        if (fall.zeile < 0) {
            EXPECT_EQ(angebot.size(), 1u);
        }
        const QString bericht = ordner.filePath(QStringLiteral("bericht.html"));
        QTRY_COMPARE_WITH_TIMEOUT(faenger.adressen.size(), std::size_t{1}, 10000);
        EXPECT_EQ(vorgeschlagen, bericht);
        EXPECT_EQ(faenger.adressen.front(), QUrl::fromLocalFile(bericht));
        QFile seite(bericht);
        ASSERT_TRUE(seite.open(QIODevice::ReadOnly));
        const QByteArray html = seite.readAll();
        EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
        EXPECT_TRUE(html.contains("zwei.log"));
        EXPECT_EQ(html.contains("http://b.example.com/&lt;b&gt;"), fall.zeile >= 0);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
}

struct MenueFall {
    const char* name;
    const char* adresse;
    bool oeffenbar;
};

TEST(Fenster, KontextmenueDerListe) {
    const MenueFall faelle[] = {
        {"http", "http://a.example.com/gross.iso", true},
        {"https mit Umlaut", "https://b.example.com/b\xc3\xbc" "cher/\xc3\xbc" "berblick.pdf", true},
        {"ftp", "ftp://c.example.com/pub/archiv.tar.gz", true},
        {"Schema gross", "HTTP://D.EXAMPLE.COM/E.ISO", true},
        {"nur ein Pfad", "/iso/installation.iso", false},
        {"ohne Rechner", "http:///iso/installation.iso", false},
        {"Datei", "file:///etc/passwd", false},
        {"Skript", "javascript:alert(1)", false},
        {"leer", "", false},
    };
    AdressFaenger faenger;
    for (const char* schema : {"http", "https", "ftp", "file", "javascript"})
        QDesktopServices::setUrlHandler(schema, &faenger, "Oeffnen");
    const std::vector<std::pair<QString, bool>> angebot = {
        {"Eintrag kopieren", true}, {"Adresse kopieren", true}, {"Adresse im Browser öffnen", true}};

    for (const MenueFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        faenger.adressen.clear();
        TForm1 f;
        f.show();
        const QString eintrag = ZweiEintraege(f, fall.adresse);
        const QString adresse = QString::fromUtf8(fall.adresse);
        auto* liste = Teil<QAbstractItemView>(f, "Liste");
        liste->setCurrentIndex(liste->model()->index(0, 0));

        auto erwartet = angebot;
        erwartet[2].second = fall.oeffenbar;
        auto gezeigt = MenueWaehlen(liste, 1, "Adresse kopieren");
        gezeigt.resize(std::min<std::size_t>(gezeigt.size(), 3));  // the client's items are tested on their own
        EXPECT_EQ(gezeigt, erwartet);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), adresse);
        EXPECT_EQ(liste->currentIndex().row(), 1) << "das Menü gilt der Zeile unter der Maus";

        MenueWaehlen(liste, 1, "Eintrag kopieren");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), eintrag);

        MenueWaehlen(liste, 1, "Adresse im Browser öffnen");
        EXPECT_EQ(faenger.adressen, fall.oeffenbar ? std::vector<QUrl>{QUrl(adresse)} : std::vector<QUrl>{});
    }
    for (const char* schema : {"http", "https", "ftp", "file", "javascript"}) QDesktopServices::unsetUrlHandler(schema);
}

// ---- a German desktop, and Qt's own texts

// Qt's application object hands the environment's locale to the C library,
// where a German one writes a decimal comma.
TEST(Fenster, ProzentBleibtMitPunktUnterKommaGebietsschema) {
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "de_DE.UTF-8 fehlt: bash tools/abhaengigkeiten.sh";

    // values on a rounding boundary take the full decimal expansion
    struct Fall {
        const char* name;
        long double wert;
        const char* text;
    };
    const Fall faelle[] = {
        {"unter zehn", 3.125L, "3.13 %"},
        {"ab zehn", 12.345L, "12.35 %"},
        {"riesig", 1e20L, "100000000000000000000.00 %"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        EXPECT_EQ(ProzentText(fall.wert), fall.text);
    }

    // 1.000.001 of 32.000.032 bytes lie above the limit
    QTemporaryDir ordner;
    const QString log = ordner.filePath(QStringLiteral("komma.log"));
    QFile datei(log);
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    std::string inhalt = Logzeile(1000001, "http://a.example.com/gross.iso");
    for (int i = 0; i < 31; ++i) inhalt += Logzeile(1000000, "http://a.example.com/genau.bin");
    inhalt += Logzeile(31, "http://a.example.com/klein.txt");
    datei.write(QByteArray::fromStdString(inhalt));
    datei.close();

    TForm1 f;
    Auswerten(f, log);
    EXPECT_EQ(Anzeige(f), (Kennzahlen{"33", "32.000.032", "3.13 %"}));
}

// Qt's own texts are loaded in German whatever the desktop's language; the
// same test runs under an English locale too.
TEST(Deutsch, DateidialogUndFehlerbox) {
    using Texte = std::vector<std::pair<QString, QString>>;
    Texte dialog, box;
    TForm1 f;
    f.show();
    QTemporaryDir tmp;
    const QString kaputt = tmp.path() + "/kaputt.gz";
    {
        QFile datei(kaputt);
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "kein deflate-strom");
    }
    Antworten antworten({[&](QWidget* w) {
                             auto* knoepfe = w->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                             ASSERT_NE(knoepfe, nullptr);
                             dialog = {{"Titel", w->windowTitle()},
                                       {"Suchen in", Teil<QLabel>(*w, "lookInLabel")->text()},
                                       {"Dateiname", Teil<QLabel>(*w, "fileNameLabel")->text()},
                                       {"Dateityp", Teil<QLabel>(*w, "fileTypeLabel")->text()},
                                       {"Öffnen", knoepfe->button(QDialogButtonBox::Open)->text()},
                                       {"Abbrechen", knoepfe->button(QDialogButtonBox::Cancel)->text()},
                                       {"Spalte Größe", Teil<QTreeView>(*w, "treeView")->model()->headerData(
                                                            1, Qt::Horizontal).toString()}};
                             Waehlen(kaputt)(w);
                         },
                         [&](QWidget* w) {
                             box = {{"Text", qobject_cast<QMessageBox*>(w)->text()}};
                             Bestaetigen()(w);
                         }});
    ButtonKlicken(f);
    Abwarten(f, antworten);
    EXPECT_EQ(dialog, (Texte{{"Titel", "Logdatei öffnen"},
                             {"Suchen in", "Suchen in:"},
                             {"Dateiname", "Datei&name:"},
                             {"Dateityp", "Dateien des Typs:"},
                             {"Öffnen", "&Öffnen"},
                             {"Abbrechen", "Abbrechen"},
                             {"Spalte Größe", "Größe"}}));
    EXPECT_EQ(box, (Texte{{"Text", "Logdatei ist beschädigt (gzip)"}}));
}
}  // namespace

#include "fenster_test.moc"
