#include "app/WindowSystemChoice.h"

#include <QRegularExpression>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace varnelo {

namespace {
constexpr const char* kPlatformVariable = "QT_QPA_PLATFORM";

// Connects to a Unix socket (an abstract one when `name` starts with a NUL).
bool connects(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.data(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return connected;
}
} // namespace

SessionDisplays SessionDisplays::fromEnvironment(int argc, char** argv) {
    SessionDisplays session;
    session.qtPlatform = qEnvironmentVariable(kPlatformVariable);
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    session.x11Display = qEnvironmentVariable("DISPLAY");
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            break;
        if (std::strcmp(argument, "-platform") == 0 || std::strcmp(argument, "--platform") == 0)
            session.platformArgument = true;
    }
    return session;
}

std::optional<QByteArray>
chooseQtPlatform(const SessionDisplays& session,
                 const std::function<bool(const QString&)>& x11Reachable) {
    // The user's own choice wins, in the environment or on the command line.
    if (!session.qtPlatform.isEmpty() || session.platformArgument)
        return std::nullopt;
    // Not a Wayland session, or one without X11: Qt's default is right.
    if (session.waylandDisplay.isEmpty() || session.x11Display.isEmpty())
        return std::nullopt;
    if (!x11Reachable(session.x11Display))
        return std::nullopt;
    // Should the X server refuse after all (authorisation), Qt goes on to
    // Wayland instead of failing.
    return QByteArray("xcb;wayland");
}

bool x11DisplayReachable(const QString& display) {
    static const QRegularExpression kForm(QStringLiteral("^(.*):(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch match = kForm.match(display);
    if (!match.hasMatch())
        return false;
    const QString host = match.captured(1);
    if (!host.isEmpty() && host != QLatin1String("unix"))
        return true; // over the network: only a connection by Qt can tell
    const std::string path = "/tmp/.X11-unix/X" + match.captured(2).toStdString();
    // Linux X servers listen on an abstract socket and on the file.
    return connects(std::string(1, '\0') + path) || connects(path);
}

WindowSystemChoice::WindowSystemChoice(int argc, char** argv) {
    if (const auto chosen =
            chooseQtPlatform(SessionDisplays::fromEnvironment(argc, argv), x11DisplayReachable)) {
        chosen_ = *chosen;
        qputenv(kPlatformVariable, chosen_);
    }
}

void WindowSystemChoice::forget() {
    if (!chosen_.isEmpty())
        qunsetenv(kPlatformVariable);
}

} // namespace varnelo
