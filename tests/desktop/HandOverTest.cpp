// Files handed from a later start to the running instance over the
// single-instance guard's socket, and the command line that names them.
#include "app/CommandLine.h"
#include "platform/shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

// Points XDG_RUNTIME_DIR at a fresh temporary directory for each test, so every guard's socket is
// created there and no test sees another's; SetUp must finish before any guard is built.
class HandOver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        // The earlier value is kept so that TearDown can put it back once the test ends.
        previous_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", previous_); }

    QTemporaryDir runtime_;
    QByteArray previous_;
};

// The paths hold a space, a newline and non-ASCII characters, and the received list must equal
// them exactly, so any quoting, splitting or encoding on the way would fail the comparison.
TEST_F(HandOver, TheRunningInstanceReceivesTheLaterStartsPathsUnchanged) {
    SingleInstanceGuard running(QStringLiteral("Varnelo test"));
    ASSERT_TRUE(running.tryAcquire());
    running.listen();
    QSignalSpy received(&running, &SingleInstanceGuard::pathsReceived);

    SingleInstanceGuard later(QStringLiteral("Varnelo test"));
    // The second guard with the same name cannot take the lock while `running` holds it, which
    // leaves it only the hand-over path.
    ASSERT_FALSE(later.tryAcquire());
    const QStringList paths = {QStringLiteral("/music/a b.ogg"),
                               QStringLiteral("/music/line\nbreak.wav"),
                               QStringLiteral("/music/Grüße – 日本.mp3")};
    ASSERT_TRUE(later.handOver(paths, 5000));
    ASSERT_TRUE(received.wait(5000));
    // The first `first()` is the first emission's argument list, and the second is its single
    // QStringList argument.
    EXPECT_EQ(received.first().first().toStringList(), paths);

    // A second hand-over is a message of its own.
    ASSERT_TRUE(later.handOver({QStringLiteral("/music/c.ogg")}, 5000));
    // `at(1)` is the second emission; it holds only the new path, so the two messages were not
    // merged.
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.at(1).first().toStringList(), QStringList{"/music/c.ogg"});
}

// The inner scope ends the first guard's life, and then a plain file is put where the socket goes;
// a new guard must still acquire the lock and listen without throwing.
TEST_F(HandOver, ASocketLeftByAProgramThatDiedIsReplaced) {
    {
        SingleInstanceGuard died(QStringLiteral("Varnelo test"));
        ASSERT_TRUE(died.tryAcquire());
        died.listen();
    }
    // A plain file in the socket's place, as a crash could leave one.
    QFile stale(QDir(runtime_.path()).filePath("Varnelo test.socket"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstanceGuard running(QStringLiteral("Varnelo test"));
    ASSERT_TRUE(running.tryAcquire());
    EXPECT_NO_THROW(running.listen());
}

// With the lock held but no listener, a hand-over must report failure within its 300 ms timeout
// rather than claim the files were delivered.
TEST_F(HandOver, NobodyListeningMeansTheFilesWereNotTaken) {
    SingleInstanceGuard holder(QStringLiteral("Varnelo test"));
    ASSERT_TRUE(holder.tryAcquire()); // holds the lock but never listens
    SingleInstanceGuard later(QStringLiteral("Varnelo test"));
    ASSERT_FALSE(later.tryAcquire());
    EXPECT_FALSE(later.handOver({QStringLiteral("/music/a.ogg")}, 300));
}

TEST_F(HandOver, AGarbledMessageIsDropped) {
    SingleInstanceGuard running(QStringLiteral("Varnelo test"));
    ASSERT_TRUE(running.tryAcquire());
    running.listen();
    QSignalSpy received(&running, &SingleInstanceGuard::pathsReceived);
    // A raw socket sends bytes that do not form a valid message, then disconnects.
    QLocalSocket socket;
    socket.connectToServer(running.socketPath());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("\xff\xff\xff\x7fnot a list");
    socket.disconnectFromServer();
    // A good message after it still arrives, alone.
    SingleInstanceGuard later(QStringLiteral("Varnelo test"));
    ASSERT_TRUE(later.handOver({QStringLiteral("/music/a.ogg")}, 5000));
    ASSERT_TRUE(received.wait(5000));
    ASSERT_TRUE(later.handOver({QStringLiteral("/music/b.ogg")}, 5000));
    ASSERT_TRUE(received.wait(5000));
    // Exactly two emissions, and in order, prove that the garbled bytes produced no signal and did
    // not swallow or join the good messages that followed.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0).first().toStringList(), QStringList{"/music/a.ogg"});
    EXPECT_EQ(received.at(1).first().toStringList(), QStringList{"/music/b.ogg"});
}

// One parsing case: the raw arguments and the expected results of parsing them.
struct LineCase {
    const char* name;
    QStringList arguments;
    QStringList files; // relative to the current directory when not absolute
    bool help;
    bool version;
    // The expected unknownOption text; cases that expect none use "".
    const char* unknown;
};

class CommandLines : public ::testing::TestWithParam<LineCase> {};

// The expected list is built by resolving each file against the current directory and cleaning it,
// so "b.ogg" becomes "<cwd>/b.ogg" and "/x/../a.wav" becomes "/a.wav", with the order kept.
TEST_P(CommandLines, NameTheFilesAsAbsolutePaths) {
    const LineCase& c = GetParam();
    const CommandLine line = CommandLine::parse(c.arguments);
    QStringList expected;
    for (const QString& file : c.files)
        expected << QDir::cleanPath(QDir::current().absoluteFilePath(file));
    EXPECT_EQ(line.files, expected);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.unknownOption, QLatin1String(c.unknown));
}

// "--help" still lets files through, a "--" makes every later argument a file even if it looks
// like an option, and a lone "-" is a file. With two unknown options only the first, "--loud", is
// reported, and the plain file between them is still collected. The lambda turns each case's name
// into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLines,
    ::testing::Values(
        LineCase{"Nothing", {}, {}, false, false, ""},
        LineCase{"FilesInOrder", {"b.ogg", "/x/../a.wav"}, {"b.ogg", "/a.wav"}, false, false, ""},
        LineCase{"Help", {"--help", "a.ogg"}, {"a.ogg"}, true, false, ""},
        LineCase{"Version", {"--version"}, {}, false, true, ""},
        LineCase{"DashDashEndsOptions", {"--", "--help", "-"}, {"--help", "-"}, false, false, ""},
        LineCase{"LoneDashIsAFile", {"-"}, {"-"}, false, false, ""},
        LineCase{
            "UnknownOption", {"--loud", "a.ogg", "--quiet"}, {"a.ogg"}, false, false, "--loud"}),
    [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace varnelo::test
