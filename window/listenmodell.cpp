#include "listenmodell.h"

#include "liste.h"

#include <QString>
#include <limits>
#include <new>
#include <stdexcept>

namespace {
// the view counts rows, and the pixels of all rows, in int
constexpr std::size_t MaxZeilen = static_cast<std::size_t>(std::numeric_limits<int>::max() / TListe::Zeilenhoehe);

[[noreturn]] void Ablehnen() { throw std::runtime_error("Zeile kann nicht eingefügt werden"); }
}  // namespace

void TListenModell::Einfuegen(std::string_view eintrag) {
    if (eintraege_.Anzahl() >= MaxZeilen) Ablehnen();
    // the store's own refusals become the list's one message to the user
    try {
        eintraege_.Einfuegen(eintrag);
    } catch (const std::length_error&) {
        Ablehnen();
    } catch (const std::bad_alloc&) {
        Ablehnen();
    }
}

void TListenModell::Leeren() {
    beginResetModel();
    eintraege_.Leeren();
    gezeigt_ = 0;
    endResetModel();
}

void TListenModell::Veroeffentlichen() {
    if (!Ausstehend()) return;
    // The new rows went to their sorted places, but the view is told they came
    // at the end: it fetches every row by number anyway, and one notice per
    // frame is what keeps a long run fast.
    beginInsertRows({}, static_cast<int>(gezeigt_), static_cast<int>(eintraege_.Anzahl() - 1));
    gezeigt_ = eintraege_.Anzahl();
    endInsertRows();
}

int TListenModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(gezeigt_);
}

QVariant TListenModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= gezeigt_) return {};
    if (rolle != Qt::DisplayRole) return {};
    std::string_view eintrag = eintraege_.Eintrag(static_cast<std::size_t>(index.row()));
    return QString::fromLocal8Bit(eintrag.data(), static_cast<qsizetype>(eintrag.size()));
}
