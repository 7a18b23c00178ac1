#include "anwendung.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <string>

#include "anzeigetexte.h"

TAnwendung::TAnwendung(int& argc, char** argv) : QApplication(argc, argv) {
    // the window ends the program itself, once a run in progress is done
    setQuitOnLastWindowClosed(false);
    // lets the desktop match the running window to its menu entry and icon
    setDesktopFileName(QStringLiteral("org.example.netzkamm.auswertung"));
    // where the form's font is missing, a sans-serif of about its widths
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});

    // Qt's own texts (the file dialog, the boxes' buttons) in German like the
    // rest of the window, whatever language the desktop speaks
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    QLocale::setDefault(deutsch);
    auto* qtTexte = new QTranslator(this);
    if (qtTexte->load(deutsch, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexte);
}

void TAnwendung::FehlerZeigen(std::string_view meldung) {
    // our messages are written in UTF-8, whatever the system's code page
    const std::string text = MitSchlusspunkt(std::string(meldung));
    QMessageBox box(QMessageBox::Critical, Programmtitel(applicationFilePath()),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok);
    box.exec();
}

QString Programmtitel(const QString& programmdatei) {
    QString name = QFileInfo(programmdatei).completeBaseName().toLower();
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

std::vector<std::filesystem::path> Programmparameter(int argc, char** argv) {
    std::vector<std::filesystem::path> parameter;
    for (int i = 1; i < argc; ++i) parameter.emplace_back(std::string(argv[i]));
    return parameter;
}

std::filesystem::path PfadAusText(const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
