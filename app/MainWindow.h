#pragma once

#include "audio/DisplayObjects.h"
#include "platform/skin/Skin.h"
#include "settings/SourceDialog.h"

#include <QPoint>
#include <QWidget>
#include <functional>

class QDialog;

namespace varnelo {

class CommandRouter;
class ILineMixer;
class JoinListWindow;
class SettingsFile;
class SpectrumDisplay;

// The skinned main window "Varnelo": holds the skin control, the display
// objects and the spectrum display, runs the show sequence when first shown,
// hands skin clicks to the program's commands (CommandRouter), and drags and
// docks itself and the join list window. GUI thread only.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeft = 326;
    static constexpr int kTop = 227;
    static constexpr int kClientWidth = 383;
    static constexpr int kClientHeight = 207;

    // `skinPath`: the skin file; the program passes du3vor.dll beside the
    // executable. `lineMixer`: read by the show sequence.
    MainWindow(SettingsFile& settings, ILineMixer& lineMixer, const QString& skinPath,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Wires the objects made after this window; the show sequence and the
    // skin's commands need them. `showSources` hands what the show sequence
    // read from the line mixer to the recording source window.
    void setParts(JoinListWindow& listWindow, CommandRouter& commands,
                  std::function<void(const SourceList&)> showSources);

    // The show sequence; an error stops it at the failing step and propagates.
    void runShowSequence();
    void bindSkinObjects();
    // Refuses a skin lacking an object of requiredSkinObjects(), naming them all.
    void requireSkinObjects();

    // Skin events.
    void onSkinClick(ISkinObject* object);
    void onSkinMouseDown(ISkinObject* object, int button, int x, int y);
    void onSkinMouseUp(ISkinObject* object, int button, int x, int y);

    // The main window's own mouse events (client coordinates).
    void onWindowMouseDown(int x, int y);
    void onWindowMouseMove(int x, int y);
    void onWindowMouseUp(int x, int y);
    // The join list window's mouse events (its client coordinates).
    void onListWindowMouseDown(int x, int y);
    void onListWindowMouseMove(int x, int y);
    void onListWindowMouseUp(int x, int y);

    // Places a dialog at the offset from this window and shows it modally.
    void showModalAt(QDialog& dialog, int dx);

    // No drag of the main or the list window is armed; the last press was on
    // a command object of the skin.
    bool mainDragIdle() const { return mainDragIdle_; }
    bool listDragIdle() const { return listDragIdle_; }
    bool skinControlPressed() const { return skinControlPressed_; }
    DisplayObjects& display() { return display_; }
    // What the show sequence read from the line mixer for the recording
    // source window (what came before an error, when one stopped it).
    const SourceList& sources() const { return sources_; }
    bool showSequenceRan() const { return showSequenceRan_; }

    Skin skin;
    SpectrumDisplay* spectrum = nullptr;

signals:
    // The show sequence ran to its end (true) or an error stopped it (false,
    // after the error handler).
    void showSequenceEnded(bool completed);
    // The main window is closing: what runs is finished before it closes.
    void closing();
    // The main window closed; the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void completeFirstShow();
    void moveWindowTo(QWidget& window, QPoint topLeft);
    // The move rules shared by background and title bar drags. `delta`: the
    // pointer's position in the window's client coordinates less the press
    // position. `dragging`: a drag is armed and the left button is down.
    void moveMainWindow(QPoint delta, bool dragging);
    // Returns whether the list window is held docked after the move.
    bool moveListWindow(QPoint delta, bool heldDocked);
    static bool leftButtonDown();
    // Starts a compositor move of `window`'s top-level window and ends the
    // press (Wayland).
    void handDragToWindowSystem(QWidget& window);

    SettingsFile& settings_;
    ILineMixer& lineMixer_;
    QString skinPath_;
    DisplayObjects display_;
    SourceList sources_;
    JoinListWindow* listWindow_ = nullptr;
    CommandRouter* commands_ = nullptr;
    std::function<void(const SourceList&)> showSources_;
    bool showSequenceRan_ = false;
    // The drags of the two skinned windows: none armed, and whether the
    // press that began one was on a command object.
    bool mainDragIdle_ = true; // so a scheduled recording shows its time
    bool listDragIdle_ = false;
    bool skinControlPressed_ = false;
    QPoint mainDragAnchor_;
    QPoint listDragAnchor_;
    // A title bar drag of the list window that started docked stays docked
    // (it slides) until it tears away, as one that snapped on during a drag.
    bool listBarHeldDocked_ = false;
};

} // namespace varnelo
