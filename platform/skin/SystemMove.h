#pragma once

class QWidget;

namespace varnelo {

// Where the window system, not the program, places top-level windows
// (Wayland): a program cannot move its windows there, and a window learns
// nothing of its place on the screen. GUI thread only.
bool windowSystemPlacesWindows();

// Starts a move of `widget`'s top-level window by the window system (the
// compositor): the window follows the pointer until the button is let go.
// Returns false where the system cannot start one, e.g. without a pointer
// press for it to take over.
bool startSystemMove(QWidget& widget);

} // namespace varnelo
