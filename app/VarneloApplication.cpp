#include "app/VarneloApplication.h"

#include "platform/core/AppError.h"
#include "platform/core/ErrorReport.h"

#include <exception>
#include <utility>

namespace varnelo {

VarneloApplication::VarneloApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("varnelo"));
    // No display name: the platform would add it to every window's caption.
    setApplicationVersion(QStringLiteral("1.02"));
    // The main window ends the program when it closes; the join list window
    // is a top-level window too and must not.
    setQuitOnLastWindowClosed(false);
}

// The last guard: every entry point of the program catches its own errors
// (catchErrors), so one that arrives here escaped a handler that does not.
bool VarneloApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportError(messageOf(error));
    }
    return false;
}

VarneloApplication::ErrorHandler VarneloApplication::setErrorHandler(ErrorHandler handler) {
    return installErrorPolicy(std::move(handler));
}

} // namespace varnelo
