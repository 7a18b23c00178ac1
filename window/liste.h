#pragma once
// The result list of the window: one column of text rows, 13 pixels each.
//
// Qt's list view lays out every row again whenever rows are added, which
// took a tenth of a second per frame once a run had listed a few million
// entries.
// A table's rows are sections of fixed height whose positions follow by
// arithmetic, so this list costs the same to grow at any length. It is
// dressed as a list: no headers, no grid, one row per entry, and the keys do
// what they do in a list.

#include <QTableView>

class TListe : public QTableView {
    Q_OBJECT
public:
    static constexpr int Zeilenhoehe = 13;

    explicit TListe(QWidget* eltern = nullptr);

protected:
    QModelIndex moveCursor(CursorAction aktion, Qt::KeyboardModifiers tasten) override;
};
