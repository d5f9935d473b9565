#pragma once

#include "platform/skin/SkinObjects.h"

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace varnelo {

class SkinDocument;
class SkinForm;

// The skin control. One instance serves every skinned window. Failures
// (missing or broken skin file, unknown form) throw AppError with a message
// naming the file or form. GUI thread only.
//
// Mouse contract: a press anywhere on a skinned window first emits mouseDown
// (when over an object), then reaches the window's own mousePressEvent with
// the position in the window's client coordinates; moves and releases reach
// the window's own mouseMoveEvent/mouseReleaseEvent as well. mouseUp is
// emitted for the object under the release, then the window gets its release;
// Click is emitted (after mouseUp) when the release is over the object that
// was pressed.
class Skin : public QObject {
    Q_OBJECT
public:
    explicit Skin(QObject* parent = nullptr);
    ~Skin() override;

    void loadSkin(const QString& path);
    void applySkin(QWidget* window);
    void applySkinForm(QWidget* window, const QString& formName);
    // Which of `names` the loaded skin's form `formName` lacks, in the order
    // given. Throws AppError when no skin is loaded or it has no such form.
    QStringList missingObjects(const QString& formName, const QStringList& names) const;
    // The object standing for the whole skinned window (named after the form).
    ISkinObject* getSkinObject(QWidget* window);

    // Dragging a window by its title bar (an object with skin:action="move",
    // the "bar" area by default). While the left button is held after a press
    // there, every move reports `delta`: the pointer's position in the
    // window's client coordinates less the press position, as a window's own
    // background drag measures it; `first` marks the first move of a drag.
    // A window with a handler is moved by the handler (so a window that
    // docks can apply its own rule); any other one the skin moves by delta.
    // Where the window system places windows (Wayland) only the first move
    // is reported: the handler (or the skin) hands the drag to the
    // compositor (startSystemMove), which holds the pointer from then on.
    using WindowDragHandler = std::function<void(QPoint delta, bool first)>;
    void setWindowDragHandler(QWidget* window, WindowDragHandler handler);

    // A key that clicks the button `objectName` on whichever skinned window
    // it sits, from anywhere in the program; shown in the button's tooltip.
    // An empty sequence removes it.
    void setShortcut(const QString& objectName, const QKeySequence& keys);
    QKeySequence shortcutOf(const QString& objectName) const;

signals:
    void clicked(varnelo::ISkinObject* source);
    void pressed(varnelo::ISkinObject* source, int button, int x, int y);
    void released(varnelo::ISkinObject* source, int button, int x, int y);

private:
    friend class SkinSurface;
    SkinForm& loadedForm(const QString& formName) const;
    // Called by the window's surface for each move of a title bar drag.
    void dragWindow(QWidget* window, QPoint delta, bool first);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace varnelo
