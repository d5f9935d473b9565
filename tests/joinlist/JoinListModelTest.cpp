// The join list's model on its own: the rows in order through every change,
// checked by Qt's model tester, which fails on any change a view would
// misread (rows announced wrongly, data out of range).
#include "joiner/JoinListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

JoinListItem item(char name) {
    JoinListItem item;
    item.name = QString(QChar(name)) + QStringLiteral(".wav");
    item.path = QStringLiteral("/m/") + item.name;
    item.timeText = QStringLiteral("00:00:0%1").arg(name - 'a' + 1);
    item.length = int64_t(1000) * (name - 'a' + 1);
    return item;
}

// The names of the rows as the view reads them, each checked against its
// path, time and length.
QString rows(const JoinListModel& model) {
    QString names;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString name = model.index(row, JoinListModel::NameColumn).data().toString();
        const JoinListItem expected = item(name.at(0).toLatin1());
        EXPECT_EQ(model.index(row, 0).data(JoinListModel::PathRole).toString(), expected.path);
        EXPECT_EQ(model.index(row, JoinListModel::TimeColumn).data().toString(), expected.timeText);
        EXPECT_EQ(model.index(row, 1).data(JoinListModel::LengthRole).toLongLong(),
                  expected.length);
        names += name.at(0);
    }
    return names;
}

struct ChangeCase {
    const char* name;
    std::function<void(JoinListModel&)> change;
    const char* rows; // afterwards, from "abcde"
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class JoinListModelChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(JoinListModelChanges, KeepTheRowsWhole) {
    JoinListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.append({item('a'), item('b')});
    model.append({item('c'), item('d'), item('e')});
    GetParam().change(model);
    EXPECT_EQ(rows(model), QString::fromLatin1(GetParam().rows));
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinListModelChanges,
    ::testing::Values(
        ChangeCase{"Nothing", [](JoinListModel&) {}, "abcde"},
        ChangeCase{"RemoveScattered",
                   [](JoinListModel& m) {
                       m.removeRowsAt({4, 0, 2});
                   },
                   "bd"},
        ChangeCase{"RemoveARunAndOneMore",
                   [](JoinListModel& m) {
                       m.removeRowsAt({1, 2, 4});
                   },
                   "ad"},
        ChangeCase{"RemoveTwiceNamedAndOutOfRange",
                   [](JoinListModel& m) {
                       m.removeRowsAt({3, 3, 9, -1});
                   },
                   "abce"},
        ChangeCase{"RemoveAll",
                   [](JoinListModel& m) {
                       m.removeRowsAt({0, 1, 2, 3, 4});
                   },
                   ""},
        ChangeCase{"SwapNeighbours", [](JoinListModel& m) { m.swapRows(1, 2); }, "acbde"},
        ChangeCase{"SwapOutOfRange", [](JoinListModel& m) { m.swapRows(4, 5); }, "abcde"},
        ChangeCase{"AppendNothing", [](JoinListModel& m) { m.append({}); }, "abcde"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// What a join writes: the status text, the progress and the header, each
// announced to the views; the duration comes back when the join restores it.
TEST(JoinListModel, AJoinsStatusProgressAndHeaderReachTheView) {
    JoinListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.append({item('a'), item('b')});
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    const QModelIndex time = model.index(1, JoinListModel::TimeColumn);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Time:"));
    EXPECT_FALSE(time.data(JoinListModel::ProgressRole).isValid());

    model.setStatusHeader(QStringLiteral("Status"));
    model.setItemStatus(1, QStringLiteral("Converting"));
    model.setItemProgress(1, 40);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status"));
    EXPECT_EQ(time.data().toString(), QStringLiteral("Converting"));
    EXPECT_EQ(model.itemStatus(1), QStringLiteral("Converting"));
    EXPECT_EQ(time.data(JoinListModel::ProgressRole).toInt(), 40);
    // The name column carries no progress.
    EXPECT_FALSE(model.index(1, 0).data(JoinListModel::ProgressRole).isValid());
    ASSERT_EQ(cells.size(), 2);
    for (const QList<QVariant>& change : cells) {
        EXPECT_EQ(change.at(0).toModelIndex(), time);
        EXPECT_EQ(change.at(1).toModelIndex(), time);
    }
    EXPECT_EQ(headers.size(), 1);

    model.setItemProgress(1, -1);
    model.setItemStatus(1, QStringLiteral("00:00:02"));
    model.setStatusHeader(QStringLiteral("Time"));
    EXPECT_FALSE(time.data(JoinListModel::ProgressRole).isValid());
    EXPECT_EQ(rows(model), QStringLiteral("ab"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Time"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("File Name:"));

    // Rows out of range read as empty and take nothing.
    model.setItemStatus(2, QStringLiteral("Converting"));
    model.setItemProgress(-1, 10);
    EXPECT_EQ(model.itemPath(2), QString());
    EXPECT_EQ(model.itemStatus(-1), QString());
    EXPECT_EQ(rows(model), QStringLiteral("ab"));
}

} // namespace
} // namespace varnelo
