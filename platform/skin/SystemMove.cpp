/*
 * Detects a Wayland platform and hands a window drag to the compositor.
 */
#include "platform/skin/SystemMove.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace varnelo {

bool windowSystemPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool startSystemMove(QWidget& widget) {
    QWindow* window = widget.window()->windowHandle();
    // False when the top-level window has no native handle.
    return window && window->startSystemMove();
}

} // namespace varnelo
