#pragma once

// A private D-Bus daemon standing in for the system bus, and the stand-in
// logind on it. The fixture points DBUS_SYSTEM_BUS_ADDRESS at the private
// bus; a test refuses to go on unless the address is the private one, so no
// request can ever reach the real logind.
#include "platform/shell/PowerOff.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace varnelo::testing {

class PrivateSystemBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString config = dir_.filePath("bus.conf");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>system</type><listen>unix:path=%1</listen>"
                "<auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n")
                .arg(dir_.filePath("system_bus_socket"))
                .toUtf8());
        file.close();
        daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForStarted(10000)) << "dbus-daemon is not installed";
        QTRY_VERIFY_WITH_TIMEOUT(daemon_.canReadLine(), 10000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_TRUE(address_.startsWith("unix:path=" + dir_.path())) << address_.toStdString();
        previous_ = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
    }
    void TearDown() override {
        for (QProcess* p : {&standin_, &daemon_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(5000);
            }
        }
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", previous_);
    }

    // Fails the test unless a request would go to the private bus.
    bool onPrivateBus() const {
        const bool ok = !address_.isEmpty() && systemBusAddress() == address_ &&
                        address_.startsWith("unix:path=" + dir_.path());
        EXPECT_TRUE(ok) << "refusing to run against " << systemBusAddress().toStdString();
        return ok;
    }

    void startLogind(const char* mode) {
        standin_.start(VARNELO_BIN_DIR "/login1_standin", {address_, mode});
        ASSERT_TRUE(standin_.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(standin_.canReadLine(), 10000);
        ASSERT_EQ(standin_.readLine().trimmed(), "ready");
    }
    // The calls the stand-in received so far, one line each.
    QStringList calls() {
        received_ += QString::fromUtf8(standin_.readAllStandardOutput());
        return received_.split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir_;
    QProcess daemon_;
    QProcess standin_;
    QString address_;
    QString received_;

private:
    QByteArray previous_;
};

} // namespace varnelo::testing
