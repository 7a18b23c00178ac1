/*
 * Shows a one-column list by arithmetic alone. The vertical bar's value is the number of the first
 * row shown, and painting, hit testing, selecting and scrolling reckon from it with the fixed row
 * height. updateGeometries sets the bar's range from the model's row count, so it has to run after
 * rows are added, which rowsInserted sees to. When the bar's value changes, Qt calls
 * scrollContentsBy, which shifts the pixels already drawn, and paintEvent fills in the rows
 * uncovered.
 */
#include "liste.h"

#include <QAccessible>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <algorithm>
#include <mutex>
#include <tuple>

#include "listenzugang.h"

namespace {

// A bar drawn again only when what it shows changes: while a run fills the
// list its range grows every frame, but its handle soon is as small as it
// gets and stays at the top.
class Rollbalken final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange aenderung) override {
        // The new range is already set when this notice comes, so Anblick measures what a repaint
        // would show. A change of value still goes through.
        if (aenderung == SliderRangeChange && Anblick() == gezeichnet_) return;
        QScrollBar::sliderChange(aenderung);
    }
    void paintEvent(QPaintEvent* ereignis) override {
        // Kept from the last painting, not the last notice, so small shifts of the handle cannot
        // add up unseen.
        gezeichnet_ = Anblick();
        QScrollBar::paintEvent(ereignis);
    }

private:
    // the handle, and the arrows at either end that a style may grey out
    using Bild = std::tuple<QRect, bool, bool, bool>;
    Bild Anblick() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum(), minimum() == maximum()};
    }
    Bild gezeichnet_;
};

}  // namespace

TListe::TListe(QWidget* eltern) : QAbstractItemView(eltern) {
    setVerticalScrollBar(new Rollbalken(Qt::Vertical, this));
    static std::once_flag zugang;
    std::call_once(zugang, [] { QAccessible::installFactory(ListenZugang); });
    setVerticalScrollMode(ScrollPerItem);
    // Tab moves on to the next control, as from a list
    setTabKeyNavigation(false);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
}

int TListe::Zeilen() const { return model() != nullptr ? model()->rowCount(rootIndex()) : 0; }

// With 13-pixel rows a viewport of 100 pixels gives 7, and the 9 left over show part of an eighth.
// With 0 the page keys would stand still in a very low viewport.
int TListe::SichtbareZeilen() const { return std::max(1, viewport()->height() / Zeilenhoehe); }

int TListe::ErsteZeile() const { return verticalScrollBar()->value(); }

QModelIndex TListe::Zeile(int zeile) const {
    return model() != nullptr ? model()->index(zeile, 0, rootIndex()) : QModelIndex();
}

int TListe::verticalOffset() const { return ErsteZeile() * Zeilenhoehe; }

QRect TListe::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.column() != 0 || index.parent() != rootIndex()) return {};
    // in the list's own rows first, so the product stays within int
    return {0, (index.row() - ErsteZeile()) * Zeilenhoehe, viewport()->width(), Zeilenhoehe};
}

QModelIndex TListe::indexAt(const QPoint& punkt) const {
    // Division rounds towards zero, so without this test a y of -5 would give 0 and hit the first
    // row.
    if (punkt.y() < 0 || punkt.x() < 0 || punkt.x() >= viewport()->width()) return {};
    const int zeile = ErsteZeile() + punkt.y() / Zeilenhoehe;
    return zeile < Zeilen() ? Zeile(zeile) : QModelIndex();
}

void TListe::scrollTo(const QModelIndex& index, ScrollHint hinweis) {
    if (!index.isValid()) return;
    const int zeile = index.row(), sichtbar = SichtbareZeilen(), erste = ErsteZeile();
    int neu = erste;
    switch (hinweis) {
        case EnsureVisible:
            // With 7 whole rows from row 10 on, row 8 makes 8 the first row, row 17 makes it 11,
            // and rows 10 to 16 change nothing.
            if (zeile < erste)
                neu = zeile;
            else if (zeile >= erste + sichtbar)
                neu = zeile - sichtbar + 1;
            break;
        case PositionAtTop: neu = zeile; break;
        case PositionAtBottom: neu = zeile - sichtbar + 1; break;
        case PositionAtCenter: neu = zeile - sichtbar / 2; break;
    }
    verticalScrollBar()->setValue(neu);  // the bar keeps it within its range
}

QModelIndex TListe::moveCursor(CursorAction aktion, Qt::KeyboardModifiers) {
    const int zeilen = Zeilen();
    if (zeilen == 0) return {};
    const QModelIndex aktuell = currentIndex();
    if (!aktuell.isValid()) return Zeile(0);
    int zeile = aktuell.row();
    switch (aktion) {
        case MoveUp:
        case MovePrevious: --zeile; break;
        case MoveDown:
        case MoveNext: ++zeile; break;
        case MovePageUp: zeile -= SichtbareZeilen(); break;
        case MovePageDown: zeile += SichtbareZeilen(); break;
        // Home and End go to the first and last entry
        case MoveHome: zeile = 0; break;
        case MoveEnd: zeile = zeilen - 1; break;
        case MoveLeft:
        case MoveRight: break;
    }
    // A step past either end stops there: of 1000 rows, a page of 7 down from 995 gives 1002 and
    // so 999.
    return Zeile(std::clamp(zeile, 0, zeilen - 1));
}

void TListe::setSelection(const QRect& rechteck, QItemSelectionModel::SelectionFlags wie) {
    const int zeilen = Zeilen();
    const QRect r = rechteck.normalized();
    const int von = std::max(0, ErsteZeile() + std::max(0, r.top()) / Zeilenhoehe);
    const int bis = std::min(zeilen - 1, ErsteZeile() + std::max(0, r.bottom()) / Zeilenhoehe);
    // True for an empty list or a rectangle wholly below the last row. The empty selection is
    // still passed on, since flags with Clear must drop the old one.
    if (von > bis) {
        selectionModel()->select(QItemSelection(), wie);
        return;
    }
    selectionModel()->select(QItemSelection(Zeile(von), Zeile(bis)), wie);
}

QRegion TListe::visualRegionForSelection(const QItemSelection& auswahl) const {
    QRegion region;
    // letzte is the row after the whole ones, which may show in part. Cutting each range to these
    // rows also keeps the products small.
    const int erste = ErsteZeile(), letzte = erste + SichtbareZeilen();
    for (const QItemSelectionRange& bereich : auswahl) {
        if (!bereich.isValid() || bereich.parent() != rootIndex()) continue;
        const int von = std::max(bereich.top(), erste), bis = std::min(bereich.bottom(), letzte);
        if (von <= bis)
            region += QRect(0, (von - erste) * Zeilenhoehe, viewport()->width(), (bis - von + 1) * Zeilenhoehe);
    }
    return region;
}

void TListe::paintEvent(QPaintEvent* ereignis) {
    QPainter maler(viewport());
    QStyleOptionViewItem grund;
    initViewItemOption(&grund);
    const QRect flaeche = ereignis->rect();
    const int erste = ErsteZeile();
    const int von = erste + std::max(0, flaeche.top()) / Zeilenhoehe;
    const int bis = std::min(Zeilen() - 1, erste + std::max(0, flaeche.bottom()) / Zeilenhoehe);
    const QModelIndex aktuell = currentIndex();
    const bool fokus = hasFocus() || viewport()->hasFocus();
    for (int zeile = von; zeile <= bis; ++zeile) {
        const QModelIndex index = Zeile(zeile);
        // A fresh copy for each row, or one row's selected and focus states would stay on for
        // those after it.
        QStyleOptionViewItem option = grund;
        option.rect = visualRect(index);
        if (selectionModel() != nullptr && selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (fokus && index == aktuell) option.state |= QStyle::State_HasFocus;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &maler, this);
        itemDelegateForIndex(index)->paint(&maler, option, index);
    }
}

// dy is the old value less the new: from row 10 to 12 it is -2, and the picture moves up 26
// pixels.
void TListe::scrollContentsBy(int dx, int dy) {
    // the bar counts rows
    viewport()->scroll(dx, dy * Zeilenhoehe);
}

void TListe::updateGeometries() {
    const int sichtbar = SichtbareZeilen();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(sichtbar);
    verticalScrollBar()->setRange(0, std::max(0, Zeilen() - sichtbar));
    QAbstractItemView::updateGeometries();
}

void TListe::rowsInserted(const QModelIndex& eltern, int von, int bis) {
    QAbstractItemView::rowsInserted(eltern, von, bis);
    updateGeometries();
    // The model tells rows as added at the end even where they are merged in between, so any row
    // in view may have changed. The painting comes later, once the model has also moved the held
    // indexes.
    viewport()->update();
}
