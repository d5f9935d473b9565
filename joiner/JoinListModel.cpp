/*
 * Keeps the join list's rows in a QList of JoinListItem and serves them to Qt views as a flat
 * two-column table; through the IJoinList methods the join engine reads paths and writes status
 * text and progress into the same rows. Each writer checks the row with isRow first and then sends
 * the matching Qt notification: row inserts and removals, dataChanged for the touched cells, or
 * headerDataChanged for the status caption. Rows never have children, so a valid parent yields no
 * rows or columns.
 */
#include "joiner/JoinListModel.h"

#include <algorithm>

namespace varnelo {

JoinListModel::JoinListModel(QObject* parent)
    : QAbstractTableModel(parent), nameHeader_(QStringLiteral("File Name:")),
      statusHeader_(QStringLiteral("Time:")) {}

int JoinListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int JoinListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant JoinListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !isRow(index.row()))
        return {};
    const JoinListItem& row = items_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 shows the file name and every other column shows timeText, which holds the
        // duration while idle and the join's status while a join converts the row.
        return index.column() == NameColumn ? row.name : row.timeText;
    case PathRole:
        return row.path;
    case LengthRole:
        return QVariant::fromValue<qint64>(row.length);
    case ProgressRole:
        // Progress exists only on the time cell and only while it is 0..100; the stored -1 yields
        // an invalid QVariant, which the view treats as no wash.
        if (index.column() == TimeColumn && row.progress >= 0)
            return row.progress;
        return {};
    default:
        return {};
    }
}

QVariant JoinListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == NameColumn)
        return nameHeader_;
    if (section == TimeColumn)
        return statusHeader_;
    return {};
}

Qt::ItemFlags JoinListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void JoinListModel::append(const QList<JoinListItem>& items) {
    if (items.isEmpty())
        return;
    // The row range is inclusive: with 5 rows and 3 new items, rows 5..7 are announced before the
    // list grows.
    beginInsertRows({}, count(), count() + int(items.size()) - 1);
    items_ += items;
    endInsertRows();
}

void JoinListModel::removeRowsAt(QList<int> rows) {
    // Sorting and dropping duplicates lets the loop group neighbours; a row may be given once per
    // selected cell.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the end, a run of neighbours at a time, so the rows before stay put.
    for (qsizetype last = rows.size() - 1; last >= 0;) {
        qsizetype first = last;
        // Walks back over consecutive rows, e.g. {2,3,4,7}: the first pass removes 7..7, the
        // second removes 2..4 in one notification.
        while (first > 0 && rows[first - 1] == rows[first] - 1)
            --first;
        const int from = rows[first], to = rows[last];
        last = first - 1;
        // A run with an end outside the list is skipped whole.
        if (!isRow(from) || !isRow(to))
            continue;
        beginRemoveRows({}, from, to);
        items_.remove(from, to - from + 1);
        endRemoveRows();
    }
}

void JoinListModel::swapRows(int a, int b) {
    if (!isRow(a) || !isRow(b) || a == b)
        return;
    items_.swapItemsAt(a, b);
    // One range from the lower to the higher row across both columns covers both swapped rows.
    emit dataChanged(index(std::min(a, b), 0), index(std::max(a, b), kColumnCount - 1));
}

QString JoinListModel::itemPath(int index) const {
    return isRow(index) ? items_.at(index).path : QString();
}

QString JoinListModel::itemStatus(int index) const {
    return isRow(index) ? items_.at(index).timeText : QString();
}

void JoinListModel::setItemStatus(int index, const QString& text) {
    if (!isRow(index))
        return;
    items_[index].timeText = text;
    const QModelIndex cell = this->index(index, TimeColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void JoinListModel::setItemProgress(int index, int percent) {
    if (!isRow(index))
        return;
    // Clamps the value: 150 becomes 100, and any negative value becomes -1 (no progress).
    items_[index].progress = percent < 0 ? -1 : std::min(percent, 100);
    const QModelIndex cell = this->index(index, TimeColumn);
    emit dataChanged(cell, cell, {ProgressRole});
}

void JoinListModel::setStatusHeader(const QString& caption) {
    statusHeader_ = caption;
    emit headerDataChanged(Qt::Horizontal, TimeColumn, TimeColumn);
}

} // namespace varnelo
