#pragma once
// The rows behind Liste: a Qt view over the list's state (listenstand.h),
// which keeps the entries as bytes in the same store and order as the
// console report. The model learns of merged rows in one notice and keeps the
// view's held rows on their entries.

#include <QAbstractListModel>
#include <vector>

#include "listenstand.h"

class TListenModell final : public QAbstractListModel, public Listenbeobachter {
public:
    explicit TListenModell(Listenstand& liste, QObject* eltern = nullptr);

    const Listenstand& Liste() const noexcept { return liste_; }

    int rowCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    // What typing in the list asks, answered by halving (Listenstand::Suchen).
    QModelIndexList match(const QModelIndex& start, int rolle, const QVariant& wert, int treffer = 1,
                          Qt::MatchFlags wie = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    std::vector<std::size_t> GehalteneZeilen() override;
    void ZeilenEingeordnet(std::size_t vorher, std::size_t jetzt, const std::vector<std::size_t>& gehalten) override;
    void VorDemLeeren() override;
    void NachDemLeeren() override;

private:
    Listenstand& liste_;
    std::size_t gezeigt_ = 0;  // rows the view knows of
    QModelIndexList gehalten_;
};
