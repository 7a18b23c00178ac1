/*
 * Cuts the address out of a list entry's text and tells which addresses are a browser's to open.
 */
#include "eintrag.h"

#include <QUrl>

QString AdresseAusEintrag(QStringView eintrag) {
    qsizetype i = 0;
    while (i < eintrag.size() && eintrag[i] == u' ') ++i;
    while (i < eintrag.size() && eintrag[i] != u' ') ++i;
    // Only one space goes, so "  12  a" gives " a".
    if (i < eintrag.size()) ++i;
    return eintrag.mid(i).toString();
}

bool ImBrowserOeffenbar(const QUrl& adresse) {
    const QString schema = adresse.scheme();  // QUrl keeps schemes in lower case
    return adresse.isValid() && !adresse.host().isEmpty() &&
           (schema == u"http" || schema == u"https" || schema == u"ftp");
}
