#pragma once
// What the list's context menu takes out of an entry as the list shows it:
// the size right-aligned in its field, one space, the address.

#include <QString>
#include <QStringView>

class QUrl;

// Everything after the size field and its one space, unchanged.
QString AdresseAusEintrag(QStringView eintrag);

// Whether a browser is the one to open it: http, https or ftp, with a host.
bool ImBrowserOeffenbar(const QUrl& adresse);
