#pragma once

// Collects the texts of the message boxes the program would show, instead of
// showing them, while it lives; the previous handler comes back after it.

#include "platform/shell/InfoBox.h"

#include <QString>
#include <QStringList>

namespace varnelo::testing {

class MessageBoxCapture {
public:
    MessageBoxCapture()
        : previous_(setInfoBoxHandler([this](QWidget*, const QString& text) { texts << text; })) {}
    ~MessageBoxCapture() { setInfoBoxHandler(previous_); }
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    QStringList texts; // in the order shown

private:
    InfoBoxHandler previous_;
};

} // namespace varnelo::testing
