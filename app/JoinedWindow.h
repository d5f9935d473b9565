#pragma once

#include <QPointer>
#include <QWidget>

namespace varnelo {

// Where the window system places windows itself (Wayland), a program cannot
// put its join list window under its main window, nor move the two as one.
// There the two skinned windows become parts of this one frameless window:
// the main window at the top, the join list (while shown) docked under it,
// left edges aligned. The compositor moves the pair as one; hiding the list
// shrinks the window to the main window. Closing this window closes the
// main window (the program ends). The two windows stay owned by whoever
// made them: they are handed back when this window goes. GUI thread only.
class JoinedWindow : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` and `listWindow` must not have been shown yet; the list
    // stays hidden until it is shown.
    JoinedWindow(QWidget& mainWindow, QWidget& listWindow);
    ~JoinedWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Sizes the window to the shown parts; only they take the pointer.
    void fitParts();

    QPointer<QWidget> main_;
    QPointer<QWidget> list_;
};

} // namespace varnelo
