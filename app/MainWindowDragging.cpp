#include "app/MainWindow.h"

#include "app/Docking.h"
#include "joiner/JoinListWindow.h"
#include "platform/skin/SystemMove.h"

#include <QApplication>
#include <QMouseEvent>

// How the skinned windows move: there is no system title bar, so the main
// window is dragged by its background or the skin's title bar, takes a list
// window docked under it along, and the list window slides along its bottom
// edge, tears away and snaps back on. Where the window system places the
// windows (Wayland) a drag is handed to the compositor, which moves the
// window the drag started on (the two are one window there, JoinedWindow).

namespace varnelo {

bool MainWindow::leftButtonDown() {
    // Asked of the window system at this moment, not taken from the event.
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

void MainWindow::moveWindowTo(QWidget& window, QPoint topLeft) {
    // Skinned windows have no frame: their client area is the window.
    window.setGeometry(QRect(topLeft, window.geometry().size()));
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    onWindowMouseDown(p.x(), p.y());
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    onWindowMouseMove(p.x(), p.y());
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    onWindowMouseUp(p.x(), p.y());
}

void MainWindow::onWindowMouseDown(int x, int y) {
    if (skinControlPressed_) {
        mainDragIdle_ = true;
        return;
    }
    mainDragIdle_ = false;
    mainDragAnchor_ = QPoint(x, y);
}

void MainWindow::onWindowMouseMove(int x, int y) {
    moveMainWindow(QPoint(x, y) - mainDragAnchor_, !mainDragIdle_ && leftButtonDown());
}

void MainWindow::handDragToWindowSystem(QWidget& window) {
    // The compositor holds the pointer until the release and may not pass
    // the release on: the press ends here, so the next one starts afresh.
    startSystemMove(window);
    mainDragIdle_ = true;
    listDragIdle_ = true;
    skinControlPressed_ = false;
}

void MainWindow::moveMainWindow(QPoint delta, bool dragging) {
    if (windowSystemPlacesWindows()) {
        if (dragging && !delta.isNull())
            handDragToWindowSystem(*this);
        return;
    }
    if (!listWindow_) {
        if (dragging)
            moveWindowTo(*this, pos() + delta);
        return;
    }
    JoinListWindow& list = *listWindow_;
    const PairPosition at{geometry().topLeft(), height(), list.geometry().topLeft()};
    const PairPosition to = mainWindowMouseMove(at, delta, QPoint(0, 0), dragging);
    if (to.main != at.main)
        moveWindowTo(*this, to.main);
    if (to.list != at.list)
        moveWindowTo(list, to.list);
}

void MainWindow::onWindowMouseUp(int, int) {
    mainDragIdle_ = true;
    skinControlPressed_ = false;
}

void MainWindow::onListWindowMouseDown(int x, int y) {
    if (skinControlPressed_) {
        listDragIdle_ = true;
        return;
    }
    listDragIdle_ = false;
    listDragAnchor_ = QPoint(x, y);
}

void MainWindow::onListWindowMouseMove(int x, int y) {
    if (listDragIdle_ || !leftButtonDown() || !listWindow_)
        return;
    skinControlPressed_ = moveListWindow(QPoint(x, y) - listDragAnchor_, skinControlPressed_);
}

bool MainWindow::moveListWindow(QPoint delta, bool heldDocked) {
    JoinListWindow& list = *listWindow_;
    if (windowSystemPlacesWindows()) {
        if (!delta.isNull())
            handDragToWindowSystem(list);
        return false;
    }
    const int mainBottom = geometry().top() + height();
    const ListDrag at{list.geometry().topLeft(), heldDocked};
    const ListDrag to = listWindowMouseMove(at, mainBottom, delta, QPoint(0, 0));
    if (to.list != at.list)
        moveWindowTo(list, to.list);
    return to.heldDocked;
}

void MainWindow::onListWindowMouseUp(int, int) {
    listDragIdle_ = true;
    skinControlPressed_ = false;
    mainDragIdle_ = true;
}

} // namespace varnelo
