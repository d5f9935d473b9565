/*
 * Shows one skin form as a widget and turns pointer, keyboard and shortcut input into object
 * states and signals on the Skin. setForm binds the surface to a form, resets all per-form state
 * and rebuilds the accessible children and the application shortcuts; paintEvent then draws face,
 * objects and focus mark from hover_, pressed_ and dragging_. Mouse handlers track press, drag and
 * release, emit pressed and released, forward each event to the parent widget and turn a matching
 * press and release into activate(), which emits clicked and runs the object's window action.
 * Keyboard focus moves among enabled buttons and sliders as focusItem_, its mark shown only after
 * keyboard use.
 */
#include "platform/skin/SkinSurface.h"

#include "platform/skin/Skin.h"
#include "platform/skin/SkinAccessible.h"
#include "platform/skin/SkinItem.h"
#include "platform/skin/SystemMove.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolTip>
#include <algorithm>

namespace varnelo {

SkinSurface::SkinSurface(Skin& skin, QWidget* window) : QWidget(window), skin_(&skin) {
    setObjectName(QStringLiteral("varnelo_skin_surface"));
    setMouseTracking(true); // hover looks, and moves without a button reach the window
    // The widget paints every pixel itself; with no form paintEvent fills the whole rectangle
    // black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Reached by Tab only: a mouse click works an object, it does not move
    // the focus mark onto it.
    setFocusPolicy(Qt::TabFocus);
    installSkinAccessibility();
}

SkinSurface::~SkinSurface() {
    // Accessible interfaces are deleted before the surface detaches from the form, while the items
    // they refer to still exist.
    dropAccessibleChildren();
    if (form_)
        form_->detach(this);
}

void SkinSurface::setForm(SkinForm* form) {
    if (form_ == form)
        return;
    if (form_)
        form_->detach(this);
    form_ = form;
    // These pointed into the old form's items, so they are cleared before anything can use them.
    hover_ = pressed_ = focusItem_ = nullptr;
    dragging_ = false;
    movingWindow_ = false;
    dropAccessibleChildren();
    if (form_) {
        form_->attach(this);
        setFixedSize(form_->size());
        // Only buttons, labels and sliders become accessible children, in document order; that
        // order is the child index used in every accessibility event. Ids start at 0, meaning no
        // interface is registered yet.
        for (const auto& item : form_->items())
            if (item->kind() == SkinKind::Button || item->kind() == SkinKind::Label ||
                item->kind() == SkinKind::Slider)
                accessibleItems_.push_back(item.get());
        accessibleIds_.assign(accessibleItems_.size(), 0);
    }
    refreshShortcuts();
    update();
}

void SkinSurface::refreshShortcuts() {
    // Shortcuts are rebuilt on every form change, since each one holds a pointer to an item of the
    // current form.
    for (QShortcut* shortcut : shortcuts_)
        delete shortcut;
    shortcuts_.clear();
    if (!form_ || !skin_)
        return;
    for (const auto& item : form_->items()) {
        const QKeySequence keys = skin_->shortcutOf(item->getName());
        // Only buttons take shortcuts; a key sequence given for another kind of object is ignored.
        if (keys.isEmpty() || item->kind() != SkinKind::Button)
            continue;
        // Anywhere in the program, unless a modal dialog is open.
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::ApplicationShortcut);
        SkinItem* target = item.get();
        connect(shortcut, &QShortcut::activated, this, [this, target] {
            // The enabled check runs when the key is pressed, so a disabled button ignores its
            // shortcut.
            if (target->enabled())
                activate(*target);
        });
        shortcuts_.push_back(shortcut);
    }
}

QString SkinSurface::shortcutTextOf(const SkinItem& item) const {
    return skin_ ? skin_->shortcutOf(item.getName()).toString(QKeySequence::NativeText) : QString();
}

QString SkinSurface::toolTipOf(const SkinItem& item) const {
    const QString keys = shortcutTextOf(item);
    // The keys are appended only when both parts exist: a tip "Play" with keys Ctrl+P reads "Play
    // (Ctrl+P)"; with no tip there is no tooltip even when a shortcut exists.
    if (keys.isEmpty() || item.toolTip().isEmpty())
        return item.toolTip();
    return QStringLiteral("%1 (%2)").arg(item.toolTip(), keys);
}

SkinItem* SkinSurface::accessibleItem(int index) const {
    return index >= 0 && index < accessibleCount() ? accessibleItems_[size_t(index)] : nullptr;
}

int SkinSurface::accessibleIndexOf(const SkinItem* item) const {
    const auto it = std::find(accessibleItems_.begin(), accessibleItems_.end(), item);
    return it == accessibleItems_.end() ? -1 : int(it - accessibleItems_.begin());
}

QAccessibleInterface* SkinSurface::accessibleChild(int index) {
    SkinItem* item = accessibleItem(index);
    if (!item)
        return nullptr;
    // Interfaces are registered on first request and reused through their id afterwards.
    QAccessible::Id& id = accessibleIds_[size_t(index)];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new SkinItemAccessible(*this, *item));
    return QAccessible::accessibleInterface(id);
}

void SkinSurface::dropAccessibleChildren() {
    // The objects go with their form; so do the interfaces standing for them.
    for (QAccessible::Id id : accessibleIds_)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    accessibleIds_.clear();
    accessibleItems_.clear();
}

void SkinSurface::itemChanged(SkinItem& item) {
    const int index = accessibleIndexOf(&item);
    // Areas and the window have no accessible index, and nothing is sent while no accessibility
    // client is active.
    if (index < 0 || !QAccessible::isActive())
        return;
    // Sliders report their new position and labels a changed name; buttons send nothing here.
    if (item.kind() == SkinKind::Slider) {
        QAccessibleValueChangeEvent event(this, item.getPosition());
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    } else if (item.kind() == SkinKind::Label) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

void SkinSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!form_) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    form_->paintFace(p);
    for (const auto& item : form_->items()) {
        SkinState state = SkinState::Normal;
        // An object looks pressed only while the pointer stays on it, or while a slider drag
        // continues off it; hover shows only when no press is in progress, so other objects do not
        // light up during a press.
        if (item.get() == pressed_ && (hover_ == pressed_ || dragging_))
            state = SkinState::Pressed;
        else if (item.get() == hover_ && !pressed_)
            state = SkinState::Hover;
        item->paint(p, state);
    }
    // Drawn last so the mark lies over every object.
    paintFocusMark(p);
}

void SkinSurface::paintFocusMark(QPainter& painter) const {
    if (!focusItem_ || !hasFocus() || !showFocusMark_)
        return;
    // Two rings, dark outside and bright inside, so the mark shows on any
    // part of the skin.
    const QRectF r = QRectF(focusItem_->bounds()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(8, 14, 20, 220), 3.0));
    painter.drawRoundedRect(r, 4, 4);
    painter.setPen(QPen(QColor(0x7f, 0xe8, 0xff), 1.5, Qt::DashLine));
    painter.drawRoundedRect(r, 4, 4);
    painter.restore();
}

std::vector<SkinItem*> SkinSurface::focusableItems() const {
    std::vector<SkinItem*> items;
    if (!form_)
        return items;
    // Rebuilt on each call, in document order, so objects disabled since the last call drop out of
    // the tab order.
    for (const auto& item : form_->items())
        if ((item->kind() == SkinKind::Button || item->kind() == SkinKind::Slider) &&
            item->enabled())
            items.push_back(item.get());
    return items;
}

void SkinSurface::setFocusItem(SkinItem* item) {
    // The call is skipped only for no item or an unchanged item while focus is already here;
    // otherwise both bounds repaint and the surface takes focus.
    if (focusItem_ == item && (!item || hasFocus()))
        return;
    if (focusItem_)
        update(focusItem_->bounds());
    focusItem_ = item;
    if (!item)
        return;
    update(item->bounds());
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (QAccessible::isActive()) {
        if (const int index = accessibleIndexOf(item); index >= 0) {
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(index);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void SkinSurface::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The mark is shown only when focus came by keyboard; a mouse press turns showFocusMark_ back
    // off.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        showFocusMark_ = true;
    const std::vector<SkinItem*> items = focusableItems();
    if (items.empty())
        return;
    // Shift+Tab enters at the last object and Tab at the first; other focus reasons keep the
    // current object if it is still focusable, else start at the first.
    if (event->reason() == Qt::BacktabFocusReason)
        setFocusItem(items.back());
    else if (event->reason() == Qt::TabFocusReason ||
             std::find(items.begin(), items.end(), focusItem_) == items.end())
        setFocusItem(items.front());
    else
        setFocusItem(focusItem_);
}

void SkinSurface::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (focusItem_)
        update(focusItem_->bounds());
}

bool SkinSurface::focusNextPrevChild(bool next) {
    showFocusMark_ = true;
    const std::vector<SkinItem*> items = focusableItems();
    const auto at = std::find(items.begin(), items.end(), focusItem_);
    if (at != items.end()) {
        // For next the candidate is the object after at; for previous it is the one before at,
        // reached as step - 1.
        const auto step = next ? at + 1 : at;
        if (next && step != items.end()) {
            setFocusItem(*step);
            return true;
        }
        if (!next && step != items.begin()) {
            setFocusItem(*(step - 1));
            return true;
        }
    }
    // Past the last (or first) object: on to the window's other widgets, or
    // round again when there are none.
    const bool moved = QWidget::focusNextPrevChild(next);
    // When Qt found no other widget, or focus landed back here, the cycle wraps to the first or
    // last object. True is always returned, so Qt does not move focus again.
    if ((!moved || QApplication::focusWidget() == this) && !items.empty())
        setFocusItem(next ? items.front() : items.back());
    return true;
}

void SkinSurface::keyPressEvent(QKeyEvent* event) {
    if (!showFocusMark_ && focusItem_) {
        showFocusMark_ = true;
        update(focusItem_->bounds());
    }
    SkinItem* item = focusItem_;
    // Any modifier other than the keypad flag sends the key to the base class, as do keys with no
    // focused enabled object.
    if (!item || !item->enabled() || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (item->kind() == SkinKind::Button) {
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select:
            activate(*item);
            return;
        default:
            break;
        }
    } else if (item->kind() == SkinKind::Slider) {
        const int range = item->maximum() - item->minimum();
        // Arrows move by a fiftieth of the range and Page keys by a tenth, each at least 1: a
        // 0..980 range gives 19 and 98, a 0..20 range gives 1 and 2.
        const int step = std::max(1, range / 50);
        const int page = std::max(1, range / 10);
        int position = item->getPosition();
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            position -= step;
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            position += step;
            break;
        case Qt::Key_PageDown:
            position -= page;
            break;
        case Qt::Key_PageUp:
            position += page;
            break;
        case Qt::Key_Home:
            position = item->minimum();
            break;
        case Qt::Key_End:
            position = item->maximum();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
        // setPosition clamps, so stepping past either end stops there.
        moveSlider(*item, position);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SkinSurface::activate(SkinItem& item) {
    // A handler of clicked may destroy this surface, for example by closing its window; the guard
    // keeps runAction from running on a destroyed widget.
    const QPointer<SkinSurface> alive(this);
    if (skin_)
        emit skin_->clicked(&item);
    if (alive)
        runAction(item);
}

void SkinSurface::moveSlider(SkinItem& item, int position) {
    // A keyboard move reports a left-button release at the slider's centre, so the program handles
    // it as it handles a drag that ends.
    item.setPosition(position);
    // The program acts on a slider when the mouse lets go of it.
    const QPoint centre = item.bounds().center();
    if (skin_)
        emit skin_->released(&item, int(Qt::LeftButton), centre.x(), centre.y());
}

SkinItem* SkinSurface::itemAt(QPointF pos) const {
    return form_ ? form_->itemAt(pos.toPoint()) : nullptr;
}

void SkinSurface::setHover(SkinItem* item) {
    if (hover_ == item)
        return;
    if (hover_)
        update(hover_->bounds());
    hover_ = item;
    if (hover_)
        update(hover_->bounds());
}

void SkinSurface::forward(QMouseEvent* event) {
    QWidget* target = parentWidget();
    if (!target)
        return;
    // The parent receives the event in its own coordinates, with the global position, buttons and
    // modifiers kept.
    const QPointF local = mapTo(target, event->position());
    QMouseEvent mapped(event->type(), local, local, event->globalPosition(), event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(target, &mapped);
}

void SkinSurface::dragSlider(qreal x) {
    if (pressed_ && dragging_)
        pressed_->setPosition(pressed_->positionAt(x - grabOffset_));
}

void SkinSurface::dragWindow(QMouseEvent* event) {
    QWidget* target = parentWidget();
    if (!movingWindow_ || !target || !skin_ || !event->buttons().testFlag(Qt::LeftButton))
        return;
    // Measured against where the window is now, not where it was when the
    // event was made: the window moves under the pointer.
    const QPoint delta = target->mapFromGlobal(event->globalPosition()).toPoint() - moveAnchor_;
    if (delta.isNull())
        return;
    // Where the compositor moves the window, it holds the pointer until the
    // release: the first move is the only one.
    if (windowSystemPlacesWindows())
        movingWindow_ = false;
    // first is true only for the first move after a press, since movedWindow_ is cleared on every
    // press.
    const bool first = !movedWindow_;
    movedWindow_ = true;
    skin_->dragWindow(target, delta, first);
}

void SkinSurface::mousePressEvent(QMouseEvent* event) {
    const QPointer<SkinSurface> alive(this);
    // Mouse use hides the keyboard focus mark, repainting where it was.
    if (showFocusMark_ && focusItem_)
        update(focusItem_->bounds());
    showFocusMark_ = false;
    SkinItem* item = itemAt(event->position());
    pressed_ = item;
    pressedButton_ = event->button();
    dragging_ = false;
    // Only a left press on a Move object of a surface with a parent starts a window move; the
    // anchor is kept in parent coordinates.
    movingWindow_ = item && item->action() == SkinAction::Move &&
                    event->button() == Qt::LeftButton && parentWidget();
    movedWindow_ = false;
    if (movingWindow_)
        moveAnchor_ = mapTo(parentWidget(), event->position()).toPoint();
    setHover(item);
    if (item && item->enabled() && item->kind() == SkinKind::Slider &&
        event->button() == Qt::LeftButton) {
        // Grabbing the thumb keeps its offset; a press on the track brings
        // the thumb's centre under the pointer.
        const QRectF thumb = item->thumbRect();
        const qreal x = event->position().x();
        // A thumb centred at 35, pressed at 38, gives offset 3, so it does not jump; a press at 80
        // on the track gives 0 and moves the centre to 80 at once.
        grabOffset_ = thumb.contains(event->position()) ? x - item->thumbCentre() : 0;
        dragging_ = true;
        dragSlider(x);
    }
    if (item)
        update(item->bounds());
    const QPoint p = event->position().toPoint();
    // pressed is emitted for the object under the pointer with any button; presses on empty places
    // emit nothing but are still forwarded.
    if (item && skin_)
        emit skin_->pressed(item, int(event->button()), p.x(), p.y());
    // A signal handler may have destroyed the surface, so forwarding is skipped then.
    if (alive)
        forward(event);
    event->accept();
}

void SkinSurface::mouseMoveEvent(QMouseEvent* event) {
    const QPointer<SkinSurface> alive(this);
    if (dragging_)
        dragSlider(event->position().x());
    setHover(itemAt(event->position()));
    dragWindow(event);
    if (!alive)
        return;
    forward(event);
    event->accept();
}

void SkinSurface::mouseReleaseEvent(QMouseEvent* event) {
    const QPointer<SkinSurface> alive(this);
    if (dragging_)
        dragSlider(event->position().x());
    SkinItem* item = itemAt(event->position());
    SkinItem* pressed = pressed_;
    // Press state is cleared before any signal is emitted, so handlers see no press in progress.
    pressed_ = nullptr;
    dragging_ = false;
    movingWindow_ = false;
    if (pressed)
        update(pressed->bounds());
    setHover(item);
    const QPoint p = event->position().toPoint();
    // released goes to the object under the pointer at release, which may differ from the pressed
    // one.
    if (item && skin_)
        emit skin_->released(item, int(event->button()), p.x(), p.y());
    if (!alive)
        return;
    forward(event);
    if (!alive)
        return;
    // A click is a left press and release on the same enabled object.
    if (item && item == pressed && item->enabled() && event->button() == Qt::LeftButton &&
        pressedButton_ == Qt::LeftButton) {
        activate(*item);
    }
    event->accept();
}

void SkinSurface::runAction(SkinItem& item) {
    switch (item.action()) {
    case SkinAction::Minimize:
        // Minimises the top-level window, even when the surface sits inside another widget.
        window()->showMinimized();
        break;
    case SkinAction::Close:
        // The skinned window, also where it is a part of another window.
        if (QWidget* skinned = parentWidget())
            skinned->close();
        break;
    case SkinAction::Move: // the window moved with the pointer already
    case SkinAction::None:
        break;
    }
}

void SkinSurface::leaveEvent(QEvent* event) {
    setHover(nullptr);
    QWidget::leaveEvent(event);
}

bool SkinSurface::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        SkinItem* item = itemAt(help->pos());
        // Passing the object's bounds lets Qt hide the tip once the pointer leaves that object.
        // Returning true keeps the base class from handling the tooltip event again.
        if (item && !item->toolTip().isEmpty())
            QToolTip::showText(help->globalPos(), toolTipOf(*item), this, item->bounds());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace varnelo
