#pragma once
// The rows behind Liste. The entries stay bytes in SortierteListe, the same
// store and order as the console report. New entries wait there unsorted
// until the window draws (Veroeffentlichen); then they are sorted as one
// batch, merged into their places, and the view learns of them in one notice,
// because a notice per entry costs more than the entry once the list holds
// millions.

#include <QAbstractListModel>
#include <string_view>

#include "sortierteliste.h"

class TListenModell final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The view shows it after the next Veroeffentlichen; Einfuegen calls that
    // itself once many entries wait.
    void Einfuegen(std::string_view eintrag);
    // The next Einfuegen takes the waiting entries into the rows.
    bool EinfuegenVeroeffentlicht() const noexcept;
    void Leeren();
    // Hands the entries added since the last call to the view, in their sorted
    // places; the selected and the current entry stay where the user put them.
    void Veroeffentlichen();
    bool Ausstehend() const noexcept { return eintraege_.Ausstehend(); }

    const SortierteListe& Eintraege() const noexcept { return eintraege_; }

    int rowCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    // What typing in the list asks: the entries beginning with the typed text
    // stand together in the sorted rows, so halving finds them where Qt's own
    // search would look at every row.
    QModelIndexList match(const QModelIndex& start, int rolle, const QVariant& wert, int treffer = 1,
                          Qt::MatchFlags wie = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    SortierteListe eintraege_;
    std::size_t gezeigt_ = 0;  // rows the view knows of; the ordered rows once a notice is through
};
