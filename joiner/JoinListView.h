#pragma once

#include <QTreeView>

namespace varnelo {

// The join list's view. A QTreeView only reports
// clicks on items; the list also reacts to clicks on its empty space, so
// every completed left click is reported, after the view has updated its
// selection. A cell with join progress (JoinListModel::ProgressRole) is
// washed in the display's cyan as far as the join has come. GUI thread only.
class JoinListView : public QTreeView {
    Q_OBJECT
public:
    explicit JoinListView(QWidget* parent = nullptr);

signals:
    void leftClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    bool pressed_ = false;
};

} // namespace varnelo
