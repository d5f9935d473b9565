#pragma once

#include <QApplication>
#include <functional>

namespace varnelo {

// The application object. An error that an event handler lets escape is
// caught here and handed to the error handler (the main window's
// handleError, wired by Program) instead of ending the
// program. GUI thread only.
class VarneloApplication : public QApplication {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Varnelo V1.02";

    VarneloApplication(int& argc, char** argv);

    using ErrorHandler = std::function<void(const QString& message)>;
    // The program's error policy (see ErrorReport.h); returns the one it
    // replaces. Without one, errors go to stderr.
    ErrorHandler setErrorHandler(ErrorHandler handler);
    // The running application when it is a VarneloApplication, else null.
    static VarneloApplication* current() { return qobject_cast<VarneloApplication*>(qApp); }

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace varnelo
