#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace varnelo {

// Which window system the program runs on. Its skinned windows place
// themselves (the start position, the list window docked under the main
// window, the pair dragged as one, snapping): X11 lets a program do that,
// Wayland does not. So on a Wayland session that also offers X11
// (XWayland, which GNOME starts when a client connects), the program runs
// on X11; where only Wayland is there, or the user chose a platform, Qt's
// own choice stands.

// What the environment and the command line say, read before the
// application object exists.
struct SessionDisplays {
    QString qtPlatform;            // QT_QPA_PLATFORM: the user's own choice
    bool platformArgument = false; // Qt's "-platform" option was given
    QString waylandDisplay;        // WAYLAND_DISPLAY
    QString x11Display;            // DISPLAY

    static SessionDisplays fromEnvironment(int argc, char** argv);
};

// The Qt platform list to ask for, or nothing to leave Qt's choice alone.
// `x11Reachable` tells whether an X server answers on a display.
std::optional<QByteArray> chooseQtPlatform(const SessionDisplays& session,
                                           const std::function<bool(const QString&)>& x11Reachable);

// Whether an X server takes a connection on the local display `display`
// (":0", "unix:1.0"); a display on another host counts as reachable (Qt
// falls back to Wayland when it is not).
bool x11DisplayReachable(const QString& display);

// Sets QT_QPA_PLATFORM to the choice for the application object about to be
// made, and takes it away again once that object has read it, so that
// programs started from here (the file manager, the help viewer) make their
// own choice. GUI thread, before and right after the application object is
// made.
class WindowSystemChoice {
public:
    WindowSystemChoice(int argc, char** argv);
    // Call once the application object exists.
    void forget();

private:
    QByteArray chosen_;
};

} // namespace varnelo
