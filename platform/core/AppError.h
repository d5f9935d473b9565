#pragma once

#include <QString>
#include <exception>
#include <stdexcept>
#include <string>

namespace varnelo {

// The one error type of the program. Components, the skin, the settings file
// and program code throw it; the application-wide handler shows message() to
// the user unchanged, so the text must be complete and readable on its own.
// An error may also carry its cause alone (for example "the file is cut off"),
// for callers that show a message of their own and add the cause to it.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit AppError(const std::string& message) : std::runtime_error(message) {}
    explicit AppError(const char* message) : std::runtime_error(message) {}
    AppError(const QString& message, const QString& reason)
        : std::runtime_error(message.toStdString()), reason_(reason) {}

    QString message() const { return QString::fromStdString(what()); }
    // The cause without the rest of the message; empty when not given.
    QString reason() const { return reason_; }

private:
    QString reason_;
};

// The text to show for any error: an AppError's message, or what() of
// another exception (the standard library's and Qt's are plain text).
inline QString messageOf(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace varnelo
