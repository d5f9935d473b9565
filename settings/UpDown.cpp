/*
 * Two paths lead to the position. The arrow buttons go through setPosition, which clamps the value
 * and rewrites the edit box text. Typing goes through takeTypedText, which adopts only in-range
 * numbers and leaves the typed text as it is. positionChanged fires only when the stored position
 * actually changes.
 */
#include "settings/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnelo {

UpDown::UpDown(QLineEdit& buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), buddy_(buddy), minimum_(minimum), maximum_(maximum), position_(minimum) {
    setObjectName(QStringLiteral("UpDown"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    up_->setAutoRepeat(true);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    down_->setAutoRepeat(true);
    for (QToolButton* b : {up_, down_}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The arrows never take keyboard focus, so clicking them leaves the caret in the edit box.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { setPosition(position_ + 1); });
    connect(down_, &QToolButton::clicked, this, [this] { setPosition(position_ - 1); });
    connect(&buddy_, &QLineEdit::textEdited, this, &UpDown::takeTypedText);
    // The starting position is the minimum, shown in the box at once.
    buddy_.setText(QString::number(position_));
}

void UpDown::setPosition(int position) {
    position = std::clamp(position, minimum_, maximum_);
    // The text is rewritten even when the position stays the same. With range 0..10 at 10,
    // pressing up clamps 11 to 10, so the box shows "10" again, replacing any typed junk, and no
    // signal fires.
    buddy_.setText(QString::number(position));
    if (position == position_)
        return;
    position_ = position;
    emit positionChanged(position_);
}

void UpDown::takeTypedText(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Rejected text stays in the box untouched. setText does not raise textEdited, so setPosition
    // never loops back here.
    if (!ok || value < minimum_ || value > maximum_)
        return;
    if (value != position_) {
        position_ = value;
        emit positionChanged(position_);
    }
}

} // namespace varnelo
