#pragma once
// What screen readers learn of the result list: a list of its entries, each
// with its text, place, selection and focus. Qt describes its own list and
// table views this way; TListe is neither, so it brings its own description,
// built like theirs on the view's public interface.

class QAccessibleInterface;
class QObject;
class QString;

// The accessibility factory for TListe; Qt asks it by class name.
QAccessibleInterface* ListenZugang(const QString& klasse, QObject* objekt);
