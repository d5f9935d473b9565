#pragma once

#include "joiner/JoinList.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <cstdint>

namespace varnelo {

// One file of the join list.
struct JoinListItem {
    QString path;       // where the file lies
    QString name;       // the file name without its folder
    QString timeText;   // its duration text; during its conversion, the join's status
    int64_t length = 0; // sample positions (the reading component's Length)
    int progress = -1;  // how far a join has converted it, 0..100; -1: none
};

// The join list: the files a join merges, in join order, which are also the
// program's playlist. The view shows two columns, the file name and the time
// (the join's status while it runs); the path and the length go with each
// row. The list lives only as long as the process. The selection is the
// view's. GUI thread only.
class JoinListModel : public QAbstractTableModel, public IJoinList {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, TimeColumn = 1 };
    static constexpr int kColumnCount = 2;
    enum Role {
        PathRole = Qt::UserRole + 1,
        LengthRole,
        // The time column's join progress (0..100); no value while none runs.
        ProgressRole,
    };

    explicit JoinListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row's item; `row` must be a valid row.
    const JoinListItem& item(int row) const { return items_.at(row); }
    // Appends the items after the last row, in their order.
    void append(const QList<JoinListItem>& items);
    // Removes the rows given, in any order.
    void removeRowsAt(QList<int> rows);
    // Exchanges the contents of two rows; the rows stay where they are (so
    // does the view's selection, which belongs to the rows).
    void swapRows(int a, int b);

    // IJoinList. A row out of range reads as empty and is not written.
    int count() const override { return int(items_.size()); }
    QString itemPath(int index) const override;
    QString itemStatus(int index) const override;
    void setItemStatus(int index, const QString& text) override;
    void setItemProgress(int index, int percent) override;
    void setStatusHeader(const QString& caption) override;

    QString statusHeader() const { return statusHeader_; }

private:
    bool isRow(int row) const { return row >= 0 && row < count(); }

    QList<JoinListItem> items_;
    QString nameHeader_;
    QString statusHeader_;
};

} // namespace varnelo
