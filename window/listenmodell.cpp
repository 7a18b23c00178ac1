#include "listenmodell.h"

#include "liste.h"

#include <QString>
#include <algorithm>
#include <ranges>
#include <string>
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

QModelIndexList TListenModell::match(const QModelIndex& start, int rolle, const QVariant& wert, int treffer,
                                     Qt::MatchFlags wie) const {
    const QString gesucht = wert.toString();
    // Qt seeks letters in either case: each way of writing them is a stretch
    // of rows of its own. Texts beyond ASCII may read otherwise as bytes, and
    // many letters make too many ways: those take Qt's way.
    const bool ascii = std::all_of(gesucht.begin(), gesucht.end(), [](QChar c) { return c.unicode() < 0x80; });
    const auto buchstaben = std::count_if(gesucht.begin(), gesucht.end(), [](QChar c) { return c.isLetter(); });
    if (rolle != Qt::DisplayRole || treffer != 1 || wie != (Qt::MatchStartsWith | Qt::MatchWrap) || gesucht.isEmpty() ||
        !ascii || buchstaben > 8 || !start.isValid() || start.model() != this)
        return QAbstractListModel::match(start, rolle, wert, treffer, wie);

    auto text = [this](std::size_t zeile) { return eintraege_.Eintrag(zeile); };
    // the first row from von on where giltNoch no longer holds
    auto grenze = [&](std::size_t von, auto giltNoch) {
        const auto zeilen = std::views::iota(von, gezeigt_);
        return von + static_cast<std::size_t>(std::ranges::partition_point(zeilen, giltNoch) - zeilen.begin());
    };
    // the rows beginning with anfang: from the first not below it to the
    // first after that which does not begin with it
    auto stretch = [&](const std::string& anfang) {
        const std::size_t erster = grenze(0, [&](std::size_t z) { return EintragKleiner(text(z), anfang); });
        return std::pair{erster, grenze(erster, [&](std::size_t z) { return text(z).starts_with(anfang); })};
    };
    // from the start row on, and around to the first match where none follows
    const auto ab = static_cast<std::size_t>(start.row());
    std::size_t danach = gezeigt_, vorn = gezeigt_;
    const std::string klein = gesucht.toLower().toStdString(), gross = gesucht.toUpper().toStdString();
    for (unsigned schreibweise = 0; schreibweise < (1u << buchstaben); ++schreibweise) {
        std::string anfang = klein;
        for (std::size_t i = 0, b = 0; i < anfang.size(); ++i)
            if (klein[i] != gross[i] && ((schreibweise >> b++) & 1) != 0) anfang[i] = gross[i];
        const auto [erster, ende] = stretch(anfang);
        if (erster == ende) continue;
        vorn = std::min(vorn, erster);
        if (ab < ende) danach = std::min(danach, std::max(ab, erster));
    }
    const std::size_t zeile = danach < gezeigt_ ? danach : vorn;
    if (zeile == gezeigt_) return {};
    return {index(static_cast<int>(zeile), 0)};
}
