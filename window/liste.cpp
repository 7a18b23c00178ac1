#include "liste.h"

#include <QHeaderView>

TListe::TListe(QWidget* eltern) : QTableView(eltern) {
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // the style's minimum would make the rows taller than the list's 13
    verticalHeader()->setMinimumSectionSize(Zeilenhoehe);
    verticalHeader()->setDefaultSectionSize(Zeilenhoehe);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab moves on to the next control, as from a list
    setTabKeyNavigation(false);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
}

QModelIndex TListe::moveCursor(CursorAction aktion, Qt::KeyboardModifiers tasten) {
    // Home and End go to the first and last entry, not along the one column
    if (aktion == MoveHome || aktion == MoveEnd) tasten |= Qt::ControlModifier;
    return QTableView::moveCursor(aktion, tasten);
}
