#include "listenmodell.h"

#include <QString>
#include <algorithm>

#include "eintragsaktionen.h"

TListenModell::TListenModell(Listenstand& liste, QObject* eltern) : QAbstractListModel(eltern), liste_(liste) {
    liste_.Beobachten(this);
}

std::vector<std::size_t> TListenModell::GehalteneZeilen() {
    // every held index (selection, current entry, the view's own) follows its
    // entry to the row it is merged to
    gehalten_ = persistentIndexList();
    std::vector<std::size_t> zeilen;
    zeilen.reserve(static_cast<std::size_t>(gehalten_.size()));
    for (const QModelIndex& index : gehalten_) zeilen.push_back(static_cast<std::size_t>(index.row()));
    return zeilen;
}

void TListenModell::ZeilenEingeordnet(std::size_t, std::size_t jetzt, const std::vector<std::size_t>& gehalten) {
    // The rows are told as added at the end, in one notice: rows entering in
    // many places cost the view a move of all rows after each. The indexes
    // held are set to their entries' rows right after.
    if (jetzt > gezeigt_) {
        beginInsertRows({}, static_cast<int>(gezeigt_), static_cast<int>(jetzt - 1));
        gezeigt_ = jetzt;
        endInsertRows();
    }
    QModelIndexList neu;
    neu.reserve(gehalten_.size());
    for (qsizetype i = 0; i < gehalten_.size(); ++i)
        neu.push_back(index(static_cast<int>(gehalten[static_cast<std::size_t>(i)]), gehalten_[i].column()));
    changePersistentIndexList(gehalten_, neu);
    gehalten_.clear();
}

void TListenModell::VorDemLeeren() { beginResetModel(); }

void TListenModell::NachDemLeeren() {
    gezeigt_ = liste_.Zeilen();  // none after clearing, the client's after narrowing
    endResetModel();
}

int TListenModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(gezeigt_);
}

QVariant TListenModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= gezeigt_) return {};
    if (rolle == Qt::ToolTipRole) {
        // who fetched it, and when
        const std::string tipp = Tooltiptext(liste_.Eintrag(static_cast<std::size_t>(index.row())));
        if (tipp.empty()) return {};
        return QString::fromLocal8Bit(tipp.data(), static_cast<qsizetype>(tipp.size()));
    }
    if (rolle != Qt::DisplayRole) return {};
    const std::string text = liste_.Text(static_cast<std::size_t>(index.row()));
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

QModelIndexList TListenModell::match(const QModelIndex& start, int rolle, const QVariant& wert, int treffer,
                                     Qt::MatchFlags wie) const {
    if (rolle != Qt::DisplayRole || treffer != 1 || wie != (Qt::MatchStartsWith | Qt::MatchWrap) ||
        !start.isValid() || start.model() != this)
        return QAbstractListModel::match(start, rolle, wert, treffer, wie);
    const QByteArray gesucht = wert.toString().toLocal8Bit();
    const auto zeile = liste_.Suchen(std::string_view(gesucht.constData(), static_cast<std::size_t>(gesucht.size())),
                                     static_cast<std::size_t>(start.row()));
    if (!zeile || *zeile >= gezeigt_) return {};
    return {index(static_cast<int>(*zeile), 0)};
}
