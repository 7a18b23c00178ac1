/*
 * Describes the list view to screen readers through Qt's accessibility interfaces, as a table of
 * one column whose cells are the rows. The factory at the end makes the list's object; when Qt
 * asks that for a row, it creates a row object on demand, registers it with Qt and remembers its
 * id. Both kinds of object read text, place and selection from the view and its model at the
 * moment of the question, so no content is copied. A model change or the end of the list's object
 * discards the row objects, and later questions build new ones.
 */
#include "listenzugang.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

#include "liste.h"

namespace {

// One entry, by its row: after a merge the row may hold another entry, and
// the list tells the screen reader so (modelChange).
class TZeilenZugang final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TZeilenZugang(TListe* liste, int zeile) : liste_(liste), zeile_(zeile) {}

    // A row beyond the model's end, or a list without a model, yields an invalid index, so an
    // outdated row object reports itself as invalid without being told.
    bool isValid() const override { return liste_ != nullptr && Index().isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Liste()->window() ? Liste()->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Qt hands back the interface it already keeps for the list; indexOfChild relies on this when
    // it compares table() with itself.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(liste_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text art) const override {
        return art == QAccessible::Name ? Index().data().toString() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // visualRect counts from the viewport's corner, screen readers from the screen's: with the
    // viewport at (100, 200), a row at (0, 32) is reported at (100, 232). An empty rectangle stays
    // empty instead of being moved.
    QRect rect() const override {
        const QRect r = liste_->visualRect(Index());
        return r.isValid() ? r.translated(liste_->viewport()->mapToGlobal(QPoint(0, 0))) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State zustand;
        zustand.selectable = true;
        zustand.focusable = true;
        zustand.selected = isSelected();
        zustand.focused = liste_->hasFocus() && liste_->currentIndex() == Index();
        // A row partly scrolled out still counts as visible; only one wholly outside the viewport
        // is invisible.
        zustand.invisible = !liste_->viewport()->rect().intersects(liste_->visualRect(Index()));
        return zustand;
    }
    // The cast matters: the cell interface is the second base, and the void pointer must point to
    // that part of the object.
    void* interface_cast(QAccessible::InterfaceType art) override {
        return art == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override {
        return liste_->selectionModel() != nullptr && liste_->selectionModel()->isSelected(Index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return zeile_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    const TListe* Liste() const { return liste_; }
    // Built anew for each question, since a QModelIndex must not be kept across model changes,
    // while a row number can be.
    QModelIndex Index() const {
        return liste_->model() != nullptr ? liste_->model()->index(zeile_, 0, liste_->rootIndex()) : QModelIndex();
    }

    TListe* liste_;
    int zeile_;
};

class TListenZugang final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TListenZugang(TListe* liste) : QAccessibleWidget(liste, QAccessible::List), liste_(liste) {}
    ~TListenZugang() override { Vergessen(); }

    void* interface_cast(QAccessible::InterfaceType art) override {
        if (art == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(art);
    }
    int childCount() const override { return rowCount(); }
    QAccessibleInterface* child(int i) const override { return cellAt(i, 0); }
    // The const_cast is needed only because tableCellInterface() is not const. A cell of another
    // table, or something that is no cell, gives -1.
    int indexOfChild(const QAccessibleInterface* kind) const override {
        const auto* zelle = const_cast<QAccessibleInterface*>(kind)->tableCellInterface();
        return zelle != nullptr && zelle->table() == this ? zelle->rowIndex() : -1;
    }
    // The reverse of a row's rect(): the screen point is brought into the viewport's coordinates.
    // A point on no row gives null.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = liste_->indexAt(liste_->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? cellAt(index.row(), 0) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int zeile, int spalte) const override {
        if (spalte != 0 || zeile < 0 || zeile >= rowCount()) return nullptr;
        // one description per row, kept until the rows change
        if (const auto id = zellen_.value(zeile); id != 0) return QAccessible::accessibleInterface(id);
        // Registering passes ownership to Qt, so only the id is kept here and the object is later
        // deleted through it.
        auto* zelle = new TZeilenZugang(liste_, zeile);
        zellen_.insert(zeile, QAccessible::registerAccessibleInterface(zelle));
        return zelle;
    }
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> zellen;
        for (int zeile : selectedRows()) zellen.push_back(cellAt(zeile, 0));
        return zellen;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return 1; }
    int rowCount() const override {
        return liste_->model() != nullptr ? liste_->model()->rowCount(liste_->rootIndex()) : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> zeilen;
        if (liste_->selectionModel() != nullptr)
            for (const QModelIndex& index : liste_->selectionModel()->selectedRows()) zeilen.push_back(index.row());
        return zeilen;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int zeile) const override {
        return liste_->selectionModel() != nullptr && liste_->selectionModel()->isRowSelected(zeile, liste_->rootIndex());
    }
    // Without a model rowCount() is 0, so the range check also keeps model() from being used when
    // null. Selecting goes through the current index, so the focused row moves too.
    bool selectRow(int zeile) override {
        if (zeile < 0 || zeile >= rowCount()) return false;
        liste_->setCurrentIndex(liste_->model()->index(zeile, 0, liste_->rootIndex()));
        return true;
    }
    bool selectColumn(int) override { return false; }
    // isRowSelected is false without a selection model, which guards the call below. The current
    // row stays where it is.
    bool unselectRow(int zeile) override {
        if (!isRowSelected(zeile)) return false;
        liste_->selectionModel()->clearSelection();
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // Whatever the kind of change, all row objects go, as cellAt makes them again when asked.
    void modelChange(QAccessibleTableModelChangeEvent*) override { Vergessen(); }

private:
    // Deleting by id also removes the objects from Qt's own cache. The ids are dead afterwards, so
    // the hash must be emptied, or cellAt would look them up again. Pointers handed out earlier
    // end here.
    void Vergessen() {
        for (const QAccessible::Id id : std::as_const(zellen_)) QAccessible::deleteAccessibleInterface(id);
        zellen_.clear();
    }

    TListe* liste_;
    // Row number to Qt's id; mutable because cellAt is const in Qt's interface yet fills it.
    mutable QHash<int, QAccessible::Id> zellen_;
};

}  // namespace

// Null tells Qt that this factory does not describe the object.
QAccessibleInterface* ListenZugang(const QString& klasse, QObject* objekt) {
    if (klasse == QLatin1String("TListe"))
        if (auto* liste = qobject_cast<TListe*>(objekt)) return new TListenZugang(liste);
    return nullptr;
}
