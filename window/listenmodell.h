#pragma once
// The rows behind Liste. The entries stay bytes in SortierteListe, the same
// store and order as the console report; the view learns of new rows only when
// the window draws (Veroeffentlichen), because telling it of every insert
// costs more than the insert itself once the list holds millions.

#include <QAbstractListModel>
#include <string_view>

#include "sortierteliste.h"

class TListenModell final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The view shows it after the next Veroeffentlichen.
    void Einfuegen(std::string_view eintrag);
    void Leeren();
    // Hands the rows added since the last call to the view.
    void Veroeffentlichen();
    bool Ausstehend() const noexcept { return gezeigt_ != eintraege_.Anzahl(); }

    const SortierteListe& Eintraege() const noexcept { return eintraege_; }

    int rowCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;

private:
    SortierteListe eintraege_;
    std::size_t gezeigt_ = 0;  // rows the view knows of; never more than the store holds
};
