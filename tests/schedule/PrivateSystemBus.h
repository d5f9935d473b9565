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
        ASSERT_TRUE(dir.isValid());
        const QString config = dir.filePath("bus.conf");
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
                .arg(dir.filePath("system_bus_socket"))
                .toUtf8());
        file.close();
        daemon.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForStarted(10000)) << "dbus-daemon is not installed";
        QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 10000);
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_TRUE(address.startsWith("unix:path=" + dir.path())) << address.toStdString();
        previous_ = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    }
    void TearDown() override {
        for (QProcess* p : {&standin, &daemon}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(5000);
            }
        }
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", previous_);
    }

    // Fails the test unless a request would go to the private bus.
    bool OnPrivateBus() const {
        const bool ok = !address.isEmpty() && SystemBusAddress() == address &&
                        address.startsWith("unix:path=" + dir.path());
        EXPECT_TRUE(ok) << "refusing to run against " << SystemBusAddress().toStdString();
        return ok;
    }

    void StartLogind(const char* mode) {
        standin.start(VARNELO_BIN_DIR "/login1_standin", {address, mode});
        ASSERT_TRUE(standin.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(standin.canReadLine(), 10000);
        ASSERT_EQ(standin.readLine().trimmed(), "ready");
    }
    // The calls the stand-in received so far, one line each.
    QStringList Calls() {
        received += QString::fromUtf8(standin.readAllStandardOutput());
        return received.split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QProcess daemon;
    QProcess standin;
    QString address;
    QString received;

private:
    QByteArray previous_;
};

} // namespace varnelo::testing
