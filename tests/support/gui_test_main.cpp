// One application for all tests of a binary, the program's own (its notify
// hands every error an event handler lets escape to one handler), on the
// offscreen platform, with a private configuration directory so no test
// touches the user's settings.
#include "app/VarneloApplication.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    varnelo::VarneloApplication app(argc, argv);
    // A test that expects errors sets a handler of its own (the program's
    // windows do); any other error reaching the application is a failure.
    app.setErrorHandler([](const QString& message) {
        ADD_FAILURE() << "an error reached the application's handler: " << message.toStdString();
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
