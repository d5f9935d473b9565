// The real executable's single-instance lock: only a running Varnelo makes a
// later start leave silently; a lock that can be neither taken nor found held
// makes the start say why and fail.
#include "FullFileSystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kExecutable = QStringLiteral(VARNELO_BIN_DIR "/varnelo");
const QString kLockName = QStringLiteral("Varnelo V1.02.lock");

class InstanceLock : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QTemporaryDir* dir : {&runtime_, &config_, &home_})
            ASSERT_TRUE(dir->isValid());
    }

    void start(QProcess& process, const QString& runtimeDir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VARNELO_SOUND_SERVER", "simulated");
        env.insert("VARNELO_STARTUP_PROBE", "print");
        env.insert("XDG_RUNTIME_DIR", runtimeDir);
        env.insert("XDG_CONFIG_HOME", config_.path());
        env.insert("HOME", home_.path());
        process.setProcessEnvironment(env);
        process.start(kExecutable, {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Runs a start that must end by itself; returns its standard error.
    QByteArray runToEnd(const QString& runtimeDir, int& exitCode) {
        QProcess program;
        start(program, runtimeDir);
        const bool ended = program.waitForFinished(30000);
        if (!ended) {
            program.kill();
            program.waitForFinished(10000);
        }
        EXPECT_TRUE(ended) << "still running: " << program.readAllStandardOutput().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        exitCode = program.exitCode();
        return program.readAllStandardError();
    }

    void expectRefusedStart(const QString& runtimeDir, const QString& reason) {
        int exitCode = 0;
        const QByteArray error = runToEnd(runtimeDir, exitCode);
        EXPECT_NE(exitCode, 0) << error.toStdString();
        EXPECT_TRUE(error.contains(QDir(runtimeDir).filePath(kLockName).toUtf8()))
            << error.toStdString();
        EXPECT_TRUE(error.contains(reason.toUtf8())) << error.toStdString();
    }

    QTemporaryDir runtime_, config_, home_;
};

TEST_F(InstanceLock, ALaterStartLeavesSilentlyWhileVarneloRuns) {
    QProcess first;
    start(first, runtime_.path());
    QByteArray out;
    while (!out.contains('\n') && first.waitForReadyRead(30000))
        out += first.readAllStandardOutput();
    ASSERT_EQ(out, "ready\n");

    int exitCode = -1;
    const QByteArray error = runToEnd(runtime_.path(), exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(10000);
}

TEST_F(InstanceLock, AFolderUnderTheLocksNameIsReported) {
    ASSERT_TRUE(QDir(runtime_.path()).mkdir(kLockName));
    expectRefusedStart(runtime_.path(), QStringLiteral("not a lock file"));
}

TEST_F(InstanceLock, AFullRuntimeFolderIsReported) {
    varnelo::testing::SmallTmpfs disk;
    if (disk.mounted()) {
        // The runtime folder must be private, or it is replaced by another.
        ASSERT_EQ(::chmod(disk.path().toLocal8Bit().constData(), 0700), 0);
        ASSERT_TRUE(disk.fill());
        expectRefusedStart(disk.path(), QStringLiteral("full"));
        return;
    }
    // Without the right to mount: the kernel refuses the lock's contents
    // just as a full disk would.
    varnelo::testing::FileSizeLimit noRoom(0);
    ASSERT_TRUE(noRoom.active());
    expectRefusedStart(runtime_.path(), QStringLiteral("full"));
}

} // namespace
