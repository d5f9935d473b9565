/*
 * Reparents the main and list windows into one frameless, translucent window and watches their
 * show, hide, move and resize events to size and mask it to the union of the shown parts. On
 * destruction the parts are hidden and made top-level windows again. A close of the joined window
 * goes to the main window, which can refuse it.
 */
#include "app/JoinedWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QRegion>

namespace varnelo {

JoinedWindow::JoinedWindow(QWidget& mainWindow, QWidget& listWindow)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), main_(&mainWindow),
      list_(&listWindow) {
    setObjectName(QStringLiteral("joinedWindow"));
    setWindowTitle(mainWindow.windowTitle());
    // Beside the narrower main window, over the list's width, the desktop
    // shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    for (QWidget* part : {main_.data(), list_.data()}) {
        // Clearing the window-type bits turns each part into a child widget; the destructor sets
        // Qt::Window again.
        part->setParent(this, part->windowFlags() & ~Qt::WindowType_Mask);
        part->installEventFilter(this);
    }
    main_->move(0, 0);
    main_->show();
    list_->hide(); // the main window's show sequence shows it
    fitParts();
}

JoinedWindow::~JoinedWindow() {
    for (QWidget* part : {main_.data(), list_.data()})
        if (part) {
            part->removeEventFilter(this);
            part->hide();
            part->setParent(nullptr, part->windowFlags() | Qt::Window);
        }
}

bool JoinedWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == main_ || watched == list_)
            fitParts();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void JoinedWindow::fitParts() {
    QRegion shown;
    for (QWidget* part : {main_.data(), list_.data()})
        if (part && !part->isHidden())
            shown += part->geometry();
    const QRect bounds = shown.boundingRect();
    if (bounds.isEmpty())
        return;
    // Sized from the origin, not from the bounds' width: main 300x100 at (0,0) and list 400x200 at
    // (0,100) give right 399 and bottom 299, so the window is 400x300.
    setFixedSize(bounds.right() + 1, bounds.bottom() + 1);
    setMask(shown);
}

void JoinedWindow::closeEvent(QCloseEvent* event) {
    // The window system's close (a window menu, a key) is the main window's.
    if (main_ && !main_->isHidden() && !main_->close()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace varnelo
