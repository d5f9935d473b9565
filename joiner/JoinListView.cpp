#include "joiner/JoinListView.h"

#include "joiner/JoinListModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace varnelo {

namespace {

// The skin's colours: the near-black of its wells, its light grey text, the
// display's cyan for the selection, a graphite header and dark scroll bars
// as in the dialogs.
const QColor kWell(0x0b, 0x0c, 0x0e);
const QColor kText(0xd5, 0xda, 0xe1);
const QColor kCyan(0x1a, 0xa9, 0xd6);

const char* const kLook = R"(
QTreeView {
    background: #0b0c0e;
    color: #d5dae1;
    border: none;
    outline: 0;
    selection-background-color: #1aa9d6;
    selection-color: #0b0c0e;
    font-size: 8pt;
}
QTreeView::item { padding: 1px 2px; }
QTreeView::item:hover { background: #1a1d21; }
QTreeView::item:selected { background: #1aa9d6; color: #0b0c0e; }
QTreeView::item:selected:!active { background: #137a9b; color: #e9edf2; }
QHeaderView { background: #1c1e22; }
QHeaderView::section {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #33373e, stop:1 #23262b);
    color: #aeb6c0;
    border: none;
    border-right: 1px solid #0b0c0e;
    border-bottom: 1px solid #3a3f46;
    padding: 2px 6px;
    font-size: 8pt;
}
QScrollBar:vertical { background: #0b0c0e; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: #3a3f46; border-radius: 4px; min-height: 20px; }
QScrollBar:horizontal { background: #0b0c0e; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: #3a3f46; border-radius: 4px; min-width: 20px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea::corner { background: #0b0c0e; }
)";

// Grid lines: faint on the dark rows.
const QColor kGridColor(0x2a, 0x2e, 0x34);
// A join's progress: the selection's cyan, half transparent, so the text
// under it stays readable.
const QColor kProgressWash(0x1a, 0xa9, 0xd6, 0x80);

} // namespace

JoinListView::JoinListView(QWidget* parent) : QTreeView(parent) {
    QPalette dark = palette();
    for (const QPalette::ColorRole role :
         {QPalette::Base, QPalette::AlternateBase, QPalette::Window})
        dark.setColor(role, kWell);
    dark.setColor(QPalette::Text, kText);
    dark.setColor(QPalette::WindowText, kText);
    dark.setColor(QPalette::Highlight, kCyan);
    dark.setColor(QPalette::HighlightedText, kWell);
    setPalette(dark);
    setStyleSheet(QString::fromLatin1(kLook));
}

void JoinListView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QTreeView::mousePressEvent(event);
}

void JoinListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    // A click is a press and a release of the left button on the view.
    if (event->button() == Qt::LeftButton && pressed_ &&
        rect().contains(event->position().toPoint())) {
        pressed_ = false;
        emit leftClicked();
    }
    pressed_ = false;
}

// Grid lines: every cell gets a line at its right and bottom edges.
void JoinListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QTreeView::drawRow(painter, option, index);
    painter->save();
    painter->setPen(kGridColor);
    const QRect row = option.rect;
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    for (int column = 0; column < header()->count(); ++column) {
        if (header()->isSectionHidden(column))
            continue;
        const int left = header()->sectionViewportPosition(column);
        const int right = left + header()->sectionSize(column) - 1;
        painter->drawLine(right, row.top(), right, row.bottom());
        const QVariant progress = index.siblingAtColumn(column).data(JoinListModel::ProgressRole);
        if (progress.isValid()) {
            const int done = (right - left) * std::clamp(progress.toInt(), 0, 100) / 100;
            painter->fillRect(QRect(left, row.top(), done, row.height() - 1), kProgressWash);
        }
    }
    painter->restore();
}

} // namespace varnelo
