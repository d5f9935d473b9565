// The real executable on the offscreen platform and the simulated sound
// server: it comes up, a second start leaves at once, a missing skin stops
// the program with a message, and FFmpeg is loaded only once a file is read.
#include "ProgramProcess.h"
#include "TestAudioFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(VARNELO_BIN_DIR "/varnelo");

class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }

    // probe: "print" keeps running after the show sequence, "exit" quits.
    void start(QProcess& process, const char* probe, const QString& program = kProgram) {
        ASSERT_TRUE(home_.start(process, program, probe)) << program.toStdString();
    }

    // Standard output up to and including the line `line`.
    static QByteArray readUntil(QProcess& process, const QByteArray& line) {
        QByteArray out;
        while (!out.contains(line + '\n')) {
            if (!process.waitForReadyRead(20000))
                break;
            out += process.readAllStandardOutput();
        }
        return out;
    }

    // Whether the running process has one of FFmpeg's libraries mapped.
    static bool mapsFfmpeg(const QProcess& process) {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libavcodec.so");
    }

    varnelo::testing::ProgramHome home_;
};

TEST_F(ProgramProcess, ComesUpWithAnEmptyConfigurationAndWritesNothing) {
    QProcess program;
    start(program, "exit");
    const QByteArray out = readUntil(program, "ready");
    EXPECT_EQ(out, "ready\n");
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Reading the settings creates nothing; nothing is saved at the end.
    EXPECT_FALSE(QDir(home_.config.path()).exists("varnelo"));
}

TEST_F(ProgramProcess, ASecondStartLeavesAtOnceWhileTheFirstRuns) {
    QProcess first;
    start(first, "print");
    ASSERT_EQ(readUntil(first, "ready"), "ready\n");

    QProcess second;
    start(second, "exit");
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty()); // no window, no show sequence
    EXPECT_EQ(first.state(), QProcess::Running);

    // A lock left behind by a process that died does not block the next start.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(20000));
    QProcess third;
    start(third, "exit");
    EXPECT_EQ(readUntil(third, "ready"), "ready\n");
    ASSERT_TRUE(third.waitForFinished(20000));
    EXPECT_EQ(third.exitCode(), 0);
}

// FFmpeg's libraries (and their hundred dependencies) cost a start much of
// its time and memory: they come with the first file the program reads.
TEST_F(ProgramProcess, FfmpegIsLoadedByTheFirstFileReadNotByTheStart) {
    QProcess first;
    start(first, "print");
    ASSERT_EQ(readUntil(first, "ready"), "ready\n");
    EXPECT_FALSE(mapsFfmpeg(first));

    // A later start hands a file over; the list measures it through FFmpeg.
    const QString wav = QDir(home_.home.path()).filePath("tone.wav");
    varnelo::testing::makeWav(wav, 44100, 2, 44100);
    QProcess second;
    ASSERT_TRUE(home_.start(second, kProgram, "exit", {wav}));
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    const QByteArray listed = "listed: " + wav.toUtf8();
    EXPECT_TRUE(readUntil(first, listed).contains(listed));
    EXPECT_TRUE(mapsFfmpeg(first));
    first.kill();
    first.waitForFinished(20000);
}

TEST_F(ProgramProcess, AMissingSkinStopsTheProgramWithItsMessage) {
    // The executable alone, without du3vor.dll beside it.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString copy = bin.filePath("varnelo");
    ASSERT_TRUE(QFile::copy(kProgram, copy));
    QProcess program;
    start(program, "exit", copy);
    const QByteArray out = readUntil(program, "stopped");
    EXPECT_TRUE(out.startsWith("info: ")) << out.toStdString();
    EXPECT_TRUE(out.contains(QDir(bin.path()).filePath("du3vor.dll").toUtf8()))
        << out.toStdString();
    EXPECT_TRUE(out.endsWith("stopped\n")) << out.toStdString();
    // No half program is left running: it ends, with a failure status.
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
}

} // namespace
