// fenster-bench LOGDATEI GRENZWERT [--blaettern]: one run of the real window on
// a log, measured from inside. Prints one "name value" line per figure:
//
//   zeit_s            start of the run to the completion box, which a 1 ms timer
//                     finds by itself (QApplication::activeModalWidget)
//   luecke_ms         the longest time between two firings of that timer during
//                     the run: how long the window went without its events
//   bilder_max_s      the most repaints of one figure label within one second
//   bildrate_hz       the screen's refresh rate
//   eintraege, textbytes   what the list holds at the end: entries, bytes of
//                     their addresses
//   ende_ms, anfang_ms, seite_ms   (with --blaettern) the list scrolled to its
//                     end, back to its start, and a page of rows repainted;
//                     the median of a few tries
//
// The run is started from the event loop, as the open button starts it, and
// goes on its own thread while the window takes in what it finds.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "anwendung.h"
#include "befehlszeile.h"
#include "tform1.h"

namespace {

using Uhr = std::chrono::steady_clock;

double Millisekunden(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Counts paint events of the figure labels, by whole second of the run.
class BildZaehler : public QObject {
public:
    Uhr::time_point beginn{};
    bool aktiv = false;
    std::map<std::pair<QObject*, long>, int> proSekunde;

    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (aktiv && ereignis->type() == QEvent::Paint) {
            const long sekunde = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(Uhr::now() - beginn).count());
            ++proSekunde[{objekt, sekunde}];
        }
        return false;
    }
    int Hoechstens() const {
        int hoechstens = 0;
        for (const auto& [schluessel, anzahl] : proSekunde) hoechstens = std::max(hoechstens, anzahl);
        return hoechstens;
    }
};

double Median(std::vector<double> werte) {
    std::sort(werte.begin(), werte.end());
    return werte[werte.size() / 2];
}

// Lets what is pending run, as the event loop would between two inputs.
void Warten(int ms = 0) {
    QEventLoop schleife;
    QTimer::singleShot(ms, &schleife, &QEventLoop::quit);
    schleife.exec();
}

// Scrolling as the scroll bar does it, drawn at once.
void Blaettern(QAbstractItemView* liste) {
    std::vector<double> ende, anfang, seite;
    for (int versuch = 0; versuch < 7; ++versuch) {
        QElapsedTimer uhr;
        uhr.start();
        liste->scrollToBottom();
        liste->viewport()->repaint();
        ende.push_back(static_cast<double>(uhr.nsecsElapsed()) / 1e6);
        Warten();

        uhr.restart();
        liste->scrollToTop();
        liste->viewport()->repaint();
        anfang.push_back(static_cast<double>(uhr.nsecsElapsed()) / 1e6);
        Warten();

        // a page further down, so the rows are fetched anew
        liste->verticalScrollBar()->setValue(liste->verticalScrollBar()->maximum() / 2 + versuch * 40);
        Warten();
        uhr.restart();
        liste->viewport()->repaint();
        seite.push_back(static_cast<double>(uhr.nsecsElapsed()) / 1e6);
        Warten();
    }
    std::printf("ende_ms %.3f\nanfang_ms %.3f\nseite_ms %.3f\n", Median(ende), Median(anfang), Median(seite));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("Aufruf: fenster-bench LOGDATEI GRENZWERT [--blaettern]\n", stderr);
        return 2;
    }
    const auto parameter = Programmparameter(argc, argv);
    const bool blaettern = argc > 3 && std::strcmp(argv[3], "--blaettern") == 0;
    TAnwendung anwendung(argc, argv);

    TForm1 fenster;
    fenster.findChild<QLineEdit*>(QStringLiteral("Grenzwert"))->setText(QString::fromLocal8Bit(argv[2]));
    fenster.show();
    QElapsedTimer warten;
    warten.start();
    while (!(fenster.windowHandle() && fenster.windowHandle()->isExposed()) && warten.elapsed() < 10000)
        Warten(10);

    BildZaehler bilder;
    for (const char* name : {"AnzeigeZeilenNummer", "AnzeigeBytesGesamt", "Prozent"})
        fenster.findChild<QLabel*>(QString::fromLatin1(name))->installEventFilter(&bilder);

    Uhr::time_point beginn{}, fertig{}, letzterTakt{};
    Uhr::duration luecke{};
    bool laeuft = false;
    QTimer nachDerBox;  // waits for the run's end
    QTimer takt;
    takt.setTimerType(Qt::PreciseTimer);
    QObject::connect(&takt, &QTimer::timeout, [&] {
        if (!laeuft) return;
        const auto jetzt = Uhr::now();
        luecke = std::max(luecke, jetzt - letzterTakt);
        letzterTakt = jetzt;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (box->text() != QStringLiteral("Fertig!")) std::fprintf(stderr, "Box: %s\n", qPrintable(box->text()));
            fertig = jetzt;
            laeuft = false;
            bilder.aktiv = false;
            box->accept();
            nachDerBox.start(1);
        }
    });

    int status = 0;
    // once the box is confirmed and the run is over
    auto auswerten = [&] {
        takt.stop();
        const SortierteListe& eintraege = fenster.ListenModell().Liste().Eintraege();
        std::size_t textbytes = 0;
        eintraege.FuerJeden([&](const Download& e) { textbytes += e.Adresse.size(); });
        std::printf("zeit_s %.4f\nluecke_ms %.2f\nbilder_max_s %d\nbildrate_hz %.1f\neintraege %zu\ntextbytes %zu\n",
                    Millisekunden(fertig - beginn) / 1000, Millisekunden(luecke), bilder.Hoechstens(),
                    static_cast<double>(fenster.screen()->refreshRate()), eintraege.Anzahl(), textbytes);
        if (blaettern) Blaettern(fenster.findChild<QAbstractItemView*>(QStringLiteral("Liste")));
        std::fflush(stdout);
        QApplication::quit();
    };
    QObject::connect(&nachDerBox, &QTimer::timeout, [&] {
        if (fenster.Lauf().Aktiv()) return;
        nachDerBox.stop();
        auswerten();
    });
    QTimer::singleShot(0, [&] {
        takt.start(1);
        beginn = letzterTakt = bilder.beginn = Uhr::now();
        laeuft = bilder.aktiv = true;
        fenster.Analysieren({parameter.front()});
    });
    // guards against a run that never ends; not a measure of anything
    QTimer::singleShot(std::chrono::minutes(10), [&] {
        std::fputs("keine Fertigmeldung gefunden\n", stderr);
        status = 1;
        QApplication::quit();
    });
    const int ende = QApplication::exec();
    return status != 0 ? status : ende;
}
