#include "listenmodell.h"

#include "liste.h"

#include <QString>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace {
// the view counts rows, and the pixels of all rows, in int
constexpr std::size_t MaxZeilen = static_cast<std::size_t>(std::numeric_limits<int>::max() / TListe::Zeilenhoehe);

// New entries are taken into the rows at the latest once this many wait, not
// only when the window draws: the cost of a merge grows with the entries it
// takes, and the window must answer between two merges even when the run
// lists faster than the rows can be drawn. In a long list an entry costs more
// to place, its neighbours lying further apart in memory, so a merge there
// takes fewer at a time.
std::size_t HoechstensAusstehend(std::size_t zeilen) noexcept {
    return zeilen < (std::size_t{1} << 21) ? 16384 : 8192;
}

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
    if (eintraege_.Anzahl() - gezeigt_ >= HoechstensAusstehend(gezeigt_)) {
        // the same test as EinfuegenVeroeffentlicht, one entry later
        try {
            Veroeffentlichen();
        } catch (const std::bad_alloc&) {
            Ablehnen();
        }
    }
}

bool TListenModell::EinfuegenVeroeffentlicht() const noexcept {
    return eintraege_.Anzahl() + 1 - gezeigt_ >= HoechstensAusstehend(gezeigt_);
}

void TListenModell::Leeren() {
    beginResetModel();
    eintraege_.Leeren();
    gezeigt_ = 0;
    endResetModel();
}

void TListenModell::Veroeffentlichen() {
    if (!Ausstehend()) return;
    // Every held index (selection, current entry, the view's own) follows its
    // entry to the row it is merged to.
    const QModelIndexList gehalten = persistentIndexList();
    std::vector<std::size_t> zeilen;
    zeilen.reserve(static_cast<std::size_t>(gehalten.size()));
    for (const QModelIndex& index : gehalten) zeilen.push_back(static_cast<std::size_t>(index.row()));
    eintraege_.Einordnen(zeilen);

    // The rows are told as added at the end, in one notice: rows entering in
    // many places cost the view a move of all rows after each. The indexes
    // held are set to their entries' rows right after.
    beginInsertRows({}, static_cast<int>(gezeigt_), static_cast<int>(eintraege_.Eingeordnet() - 1));
    gezeigt_ = eintraege_.Eingeordnet();
    endInsertRows();
    QModelIndexList neu;
    neu.reserve(gehalten.size());
    for (qsizetype i = 0; i < gehalten.size(); ++i)
        neu.push_back(index(static_cast<int>(zeilen[static_cast<std::size_t>(i)]), gehalten[i].column()));
    changePersistentIndexList(gehalten, neu);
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
