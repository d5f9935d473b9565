#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <vector>

class QShortcut;

namespace varnelo {

class Skin;
class SkinForm;
class SkinItem;

// The child widget that draws a form over a window's whole client area,
// tracks the pointer over its objects, raises the skin's events and hands
// every mouse event on to the window itself (in the window's coordinates),
// so the window can drag itself.
//
// Keyboard: Tab and Backtab walk the form's enabled buttons and sliders (then
// on to the window's other widgets), Space or Enter clicks the focused
// button, the arrow, page and Home/End keys move a focused slider; the
// focused object wears a focus mark. The skin's shortcuts click their
// objects from anywhere in the program. Screen readers see every button,
// label and slider of the form. GUI thread only.
class SkinSurface : public QWidget {
    Q_OBJECT
public:
    SkinSurface(Skin& skin, QWidget* window);
    ~SkinSurface() override;

    void setForm(SkinForm* form);
    SkinForm* form() const { return form_; }
    // The object that has the keyboard focus mark, or nullptr.
    SkinItem* focusItem() const { return focusItem_; }
    // Moves the focus mark (the surface takes the keyboard focus).
    void setFocusItem(SkinItem* item);

    // A click made without the mouse (keyboard, shortcut, screen reader):
    // the skin's Click, then the object's window action.
    void activate(SkinItem& item);
    // Moves a slider as a release of the mouse over it would leave it.
    void moveSlider(SkinItem& item, int position);
    // The tooltip shown for an object: its tip and its shortcut.
    QString toolTipOf(const SkinItem& item) const;
    QString shortcutTextOf(const SkinItem& item) const;

    // What screen readers see: the form's buttons, labels and sliders.
    int accessibleCount() const { return int(accessibleItems_.size()); }
    SkinItem* accessibleItem(int index) const;
    int accessibleIndexOf(const SkinItem* item) const;
    QAccessibleInterface* accessibleChild(int index);
    // Called by the form when an object changed.
    void itemChanged(SkinItem& item);
    // The skin's shortcuts changed.
    void refreshShortcuts();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    SkinItem* itemAt(QPointF pos) const;
    void setHover(SkinItem* item);
    void forward(QMouseEvent* event);
    void dragSlider(qreal x);
    void dragWindow(QMouseEvent* event);
    void runAction(SkinItem& item);
    std::vector<SkinItem*> focusableItems() const;
    void paintFocusMark(QPainter& painter) const;
    void dropAccessibleChildren();

    QPointer<Skin> skin_;
    SkinForm* form_ = nullptr;
    SkinItem* hover_ = nullptr;
    SkinItem* pressed_ = nullptr;
    SkinItem* focusItem_ = nullptr;
    Qt::MouseButton pressedButton_ = Qt::NoButton;
    bool dragging_ = false;
    qreal grabOffset_ = 0; // pointer x minus thumb centre while dragging
    // A drag of the window by its title bar: the press position in the
    // window's client coordinates; whether a move has been reported yet.
    bool movingWindow_ = false;
    bool movedWindow_ = false;
    QPoint moveAnchor_;
    // The focus mark shows once the keyboard is used, not after a click.
    bool showFocusMark_ = false;
    std::vector<SkinItem*> accessibleItems_;
    std::vector<QAccessible::Id> accessibleIds_; // 0: not made yet
    std::vector<QShortcut*> shortcuts_;
};

} // namespace varnelo
