#pragma once
// The result list of the window: one column of text rows, 13 pixels each.
//
// Qt's own views keep something for every row: the list view lays them all
// out again when rows are added, and the table's row header holds an item per
// row whose positions it adds up anew after every insert, which took tens of
// milliseconds per frame once a run had listed millions of entries. Here a
// row's place is its number times the row height and nothing is kept per
// row, so the list costs the same to grow, to draw and to scroll at any
// length. It scrolls by rows, as a list does, and the keys do what they do in
// a list.

#include <QAbstractItemView>

#include "formular.h"

class TListe : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr int Zeilenhoehe = Formular::Zeilenhoehe;

    explicit TListe(QWidget* eltern = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hinweis = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& punkt) const override;

protected:
    QModelIndex moveCursor(CursorAction aktion, Qt::KeyboardModifiers tasten) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rechteck, QItemSelectionModel::SelectionFlags wie) override;
    QRegion visualRegionForSelection(const QItemSelection& auswahl) const override;

    void paintEvent(QPaintEvent* ereignis) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& eltern, int von, int bis) override;

private:
    int Zeilen() const;
    // rows that fit whole into the viewport, at least one
    int SichtbareZeilen() const;
    int ErsteZeile() const;
    QModelIndex Zeile(int zeile) const;
};
