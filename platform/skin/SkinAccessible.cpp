/*
 * Exposes skinned windows to Qt's accessibility layer. A factory installed once with QAccessible
 * turns each SkinSurface into a SkinSurfaceAccessible, whose children are per-object interfaces
 * that the surface itself hands out by index. Each SkinItemAccessible keeps a guarded pointer to
 * its surface and a raw pointer to its item, and treats itself as valid only while that surface
 * still lists the item. Buttons offer a press action, which runs later on the event loop. Sliders
 * offer a value interface that reads and moves the slider through the surface.
 */
#include "platform/skin/SkinAccessible.h"

#include "platform/skin/SkinItem.h"
#include "platform/skin/SkinSurface.h"

#include <QWidget>

namespace varnelo {

namespace {
// Any object that is not a SkinSurface gets nullptr, leaving it to Qt's other factories.
QAccessibleInterface* skinAccessibleFactory(const QString&, QObject* object) {
    if (auto* surface = qobject_cast<SkinSurface*>(object))
        return new SkinSurfaceAccessible(surface);
    return nullptr;
}
} // namespace

void installSkinAccessibility() {
    // A function-local static is initialised only once, so repeated calls install the factory a
    // single time.
    static const bool kInstalled = [] {
        QAccessible::installFactory(skinAccessibleFactory);
        return true;
    }();
    (void)kInstalled;
}

// --- the surface ---

SkinSurfaceAccessible::SkinSurfaceAccessible(SkinSurface* surface)
    : QAccessibleWidget(surface, QAccessible::Client) {}

SkinSurface* SkinSurfaceAccessible::surface() const {
    return static_cast<SkinSurface*>(widget());
}

int SkinSurfaceAccessible::childCount() const {
    return surface()->accessibleCount();
}

QAccessibleInterface* SkinSurfaceAccessible::child(int index) const {
    return surface()->accessibleChild(index);
}

int SkinSurfaceAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Matches by pointer, so a child is found only when accessibleChild hands back the same
    // interface object it gave before.
    for (int i = 0; i < childCount(); ++i)
        if (surface()->accessibleChild(i) == child)
            return i;
    return -1;
}

QAccessibleInterface* SkinSurfaceAccessible::childAt(int x, int y) const {
    // Screen readers pass screen coordinates; object bounds are in surface coordinates, as rect()
    // below also assumes.
    const QPoint local = surface()->mapFromGlobal(QPoint(x, y));
    // The topmost object wins, as for the mouse.
    for (int i = childCount() - 1; i >= 0; --i)
        if (surface()->accessibleItem(i)->bounds().contains(local))
            return child(i);
    return nullptr;
}

QAccessibleInterface* SkinSurfaceAccessible::focusChild() const {
    if (!surface()->hasFocus())
        return nullptr;
    // A focused item that the surface does not list gives -1, and then no focus child.
    const int index = surface()->accessibleIndexOf(surface()->focusItem());
    return index >= 0 ? child(index) : nullptr;
}

QString SkinSurfaceAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) // the skinned window's, also as a part of another window
        return surface()->parentWidget() ? surface()->parentWidget()->windowTitle()
                                         : surface()->window()->windowTitle();
    return QAccessibleWidget::text(t);
}

// --- one object ---

SkinItemAccessible::SkinItemAccessible(SkinSurface& surface, SkinItem& item)
    : surface_(&surface), item_(&item) {}

bool SkinItemAccessible::isValid() const {
    // The surface may have been destroyed (the guarded pointer is then null), or it may no longer
    // list the item, for example after another form was set. text, rect, state and the action and
    // value methods check this before they read the item.
    return surface_ && surface_->accessibleIndexOf(item_) >= 0;
}

QWindow* SkinItemAccessible::window() const {
    return surface_ ? surface_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* SkinItemAccessible::parent() const {
    return surface_ ? QAccessible::queryAccessibleInterface(surface_.data()) : nullptr;
}

QString SkinItemAccessible::text(QAccessible::Text t) const {
    if (!isValid())
        return {};
    switch (t) {
    case QAccessible::Name:
        // A label is named by what it shows; buttons, sliders and areas are named by their
        // tooltip.
        return item_->kind() == SkinKind::Label ? item_->text() : item_->toolTip();
    case QAccessible::Value:
        if (item_->kind() == SkinKind::Slider)
            return QString::number(item_->getPosition());
        return item_->kind() == SkinKind::Label ? item_->text() : QString();
    case QAccessible::Accelerator:
        return surface_->shortcutTextOf(*item_);
    case QAccessible::Help:
        return surface_->toolTipOf(*item_);
    default:
        return {};
    }
}

QRect SkinItemAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect bounds = item_->bounds();
    // Only the top-left corner is mapped to the screen; the size stays the same.
    return QRect(surface_->mapToGlobal(bounds.topLeft()), bounds.size());
}

QAccessible::Role SkinItemAccessible::role() const {
    switch (item_->kind()) {
    case SkinKind::Button:
        return QAccessible::PushButton;
    case SkinKind::Slider:
        return QAccessible::Slider;
    default:
        return QAccessible::StaticText;
    }
}

QAccessible::State SkinItemAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.invisible = !surface_->isVisible();
    state.disabled = !item_->enabled();
    // Labels are never focusable and are reported read-only. Other objects are focusable while
    // enabled, and focused only when the surface has keyboard focus on them.
    if (item_->kind() != SkinKind::Label) {
        state.focusable = item_->enabled();
        state.focused = surface_->hasFocus() && surface_->focusItem() == item_;
    } else {
        state.readOnly = true;
    }
    return state;
}

void* SkinItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Only buttons expose actions and only sliders expose a value, so a client asking for another
    // interface gets nullptr.
    if (type == QAccessible::ActionInterface && item_->kind() == SkinKind::Button)
        return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::ValueInterface && item_->kind() == SkinKind::Slider)
        return static_cast<QAccessibleValueInterface*>(this);
    return nullptr;
}

QStringList SkinItemAccessible::actionNames() const {
    if (!isValid() || item_->kind() != SkinKind::Button)
        return {};
    return {pressAction()};
}

void SkinItemAccessible::doAction(const QString& actionName) {
    // Other action names, a stale interface and a disabled item are ignored silently.
    if (actionName != pressAction() || !isValid() || !item_->enabled())
        return;
    // After the screen reader's request is answered: a command may open a
    // modal dialog, which must not hold the request.
    QPointer<SkinSurface> surface = surface_;
    // The surface and item are copied out because this interface may be gone when the queued call
    // runs. The lambda checks again that the surface still exists, still lists the item and that
    // the item is still enabled.
    SkinItem* item = item_;
    QMetaObject::invokeMethod(
        surface.data(),
        [surface, item] {
            if (surface && surface->accessibleIndexOf(item) >= 0 && item->enabled())
                surface->activate(*item);
        },
        Qt::QueuedConnection);
}

QStringList SkinItemAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName != pressAction() || !isValid())
        return {};
    const QString keys = surface_->shortcutTextOf(*item_);
    // A button with no shortcut reports no key bindings, rather than one empty binding.
    return keys.isEmpty() ? QStringList() : QStringList{keys};
}

QVariant SkinItemAccessible::currentValue() const {
    return isValid() ? QVariant(item_->getPosition()) : QVariant();
}

void SkinItemAccessible::setCurrentValue(const QVariant& value) {
    // A value that is not a number becomes 0 through toInt.
    if (isValid() && item_->enabled())
        surface_->moveSlider(*item_, value.toInt());
}

QVariant SkinItemAccessible::maximumValue() const {
    return isValid() ? QVariant(item_->maximum()) : QVariant();
}

QVariant SkinItemAccessible::minimumValue() const {
    return isValid() ? QVariant(item_->minimum()) : QVariant();
}

QVariant SkinItemAccessible::minimumStepSize() const {
    // The step is one unit of the slider's own range set by skin:min and skin:max.
    return 1;
}

} // namespace varnelo
