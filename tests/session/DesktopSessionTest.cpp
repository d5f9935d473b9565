// The program (its windows on the simulated sound server) and the desktop's
// services on a private bus: the sleep and the logout held off for the work
// it has, with the reasons the desktop shows, and let go when the work ends;
// a power-off or the session's end finishes a take.
#include "DesktopBus.h"
#include "IndependentReader.h"
#include "ProgramRig.h"
#include "SaveDialogAnswer.h"
#include "joiner/JoinListWindow.h"
#include "schedule/Schedule.h"

#include <QFileInfo>
#include <csignal>

namespace varnelo::test {
namespace {

class DesktopSession : public ProgramRig {
protected:
    // The desktop's services run before the program starts.
    virtual QString services() const { return QStringLiteral("gnome,logind"); }
    void SetUp() override {
        const QString failure = bus_.start(services());
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        ASSERT_TRUE(onPrivateBus());
        ProgramRig::SetUp();
    }
    void TearDown() override {
        ProgramRig::TearDown();
        // The program's connections went with it, and its inhibitors with them.
    }
    bool onPrivateBus() const {
        const bool ok = qgetenv("DBUS_SESSION_BUS_ADDRESS") == bus_.address.toUtf8() &&
                        qgetenv("DBUS_SYSTEM_BUS_ADDRESS") == bus_.address.toUtf8();
        EXPECT_TRUE(ok) << "refusing to run against the real buses";
        return ok;
    }
    QString takeName() { return QFileInfo(prog().engine->takeFileName()).fileName(); }
    // The session manager's inhibitor with `flags` and `reason`: its cookie.
    QString expectGnome(uint flags, const QString& reason) {
        const QString line = bus_.waitFor("gnome Inhibit", 10000, " reason=" + reason + " ");
        EXPECT_TRUE(
            line.contains(QStringLiteral(" flags=%1 reason=%2 cookie=").arg(flags).arg(reason)))
            << line.toStdString() << " wanted flags " << flags << " for " << reason.toStdString();
        // The desktop finds the program by its entry: never an empty id.
        EXPECT_FALSE(line.contains("app= ")) << line.toStdString();
        return line.section("cookie=", 1);
    }

    testing::DesktopBus bus_;
};

TEST_F(DesktopSession, ARecordingTakeHoldsOffSleepAndLogoutButNotWhilePaused) {
    prog().commands->startRecording();
    ASSERT_TRUE(prog().engine->takeRuns()) << boxes_.join('\n').toStdString();
    const QString reason = "Recording to " + takeName();
    const QString sleepCookie = expectGnome(4, reason);
    const QString logoutCookie = expectGnome(1, reason);
    const QString delay = bus_.waitFor("logind Inhibit");
    EXPECT_TRUE(delay.startsWith("logind Inhibit what=sleep:shutdown who=Varnelo why="))
        << delay.toStdString();
    EXPECT_TRUE(delay.contains(" mode=delay ")) << delay.toStdString();

    // Paused, the take holds nothing of the desktop's but the delay.
    prog().commands->pauseResumeRecording();
    ASSERT_EQ(prog().engine->takePhase(), TakePhase::Paused);
    EXPECT_FALSE(bus_.waitFor("gnome Uninhibit cookie=" + sleepCookie).isEmpty());
    EXPECT_FALSE(bus_.waitFor("gnome Uninhibit cookie=" + logoutCookie, 2000).isEmpty());
    prog().commands->pauseResumeRecording();
    const QStringList held{expectGnome(4, reason), expectGnome(1, reason)};

    // The stop lets go of everything, in whatever order the answers come.
    prog().commands->stopRecording();
    const auto released = [&] {
        const QStringList lines = bus_.lines();
        return lines.contains("gnome Uninhibit cookie=" + held[0]) &&
               lines.contains("gnome Uninhibit cookie=" + held[1]) &&
               !lines.filter("logind released").isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(released(), 5000);
    // Nothing is asked that the work does not need: never the idle (8),
    // which would keep the screen from locking.
    for (const QString& line : bus_.lines())
        EXPECT_FALSE(line.contains(" flags=8 ") || line.contains(" flags=12 "))
            << line.toStdString();
    // Asked once for each hold, no more.
    QTest::qWait(300);
    EXPECT_EQ(bus_.lines().filter("Inhibit ").size(), 5)
        << bus_.lines().join(QChar(10)).toStdString();
}

TEST_F(DesktopSession, AScheduleWithAWindowAheadHoldsOffSleepUntilItIsSwitchedOff) {
    ScheduleModel edited = prog().schedule->live();
    edited.mode = ScheduleMode::EveryDay;
    const QTime begin = QTime::currentTime().addSecs(3 * 3600);
    edited.windows[1] = {
        true, {QTime(begin.hour(), begin.minute()), true}, {begin.addSecs(600), true}};
    prog().schedule->edit(edited);
    const QString cookie = expectGnome(4, "Recording scheduled at " + begin.toString("HH:mm"));
    edited.mode = ScheduleMode::None;
    prog().schedule->edit(edited);
    EXPECT_FALSE(bus_.waitFor("gnome Uninhibit cookie=" + cookie).isEmpty());
}

TEST_F(DesktopSession, AJoinHoldsOffSleepWhileItRuns) {
    for (int take = 0; take < 2; ++take) {
        recordBlocks(3);
        prog().commands->stopRecording();
        bus_.waitFor("logind released");
    }
    ASSERT_EQ(prog().listWindow->count(), 2);
    QSignalSpy ended(prog().listWindow->joinEngine(), &JoinEngine::joinEnded);
    {
        const testing::SaveDialogAnswer answer(prog().listWindow->saveDialog(),
                                               dir_.filePath("joined.ogg"), 20);
        prog().listWindow->joinFiles();
        if (prog().commands->joinRuns()) {
            ASSERT_TRUE(ended.wait(30000));
        }
    }
    ASSERT_TRUE(QFileInfo::exists(dir_.filePath("joined.ogg"))) << boxes_.join('\n').toStdString();
    const QString cookie = expectGnome(4, "Joining 2 files");
    EXPECT_FALSE(bus_.waitFor("gnome Uninhibit cookie=" + cookie).isEmpty());
}

struct EndCase {
    const char* label;
    std::function<void(DesktopSession&)> end;
};

class SessionEnds : public DesktopSession, public ::testing::WithParamInterface<EndCase> {
public:
    using DesktopSession::bus_;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.label;
}

// Every sample up to the end goes into a finished file: a take through each
// way the session ends, judged by ffprobe (tags written at the finish) and
// the join list (a finished take is listed).
TEST_P(SessionEnds, ATakeIsFinishedFirst) {
    recordBlocks(5);
    bus_.waitFor("logind Inhibit");
    const QString path = prog().engine->takeFileName();
    GetParam().end(*this);
    QTRY_VERIFY_WITH_TIMEOUT(!prog().engine->takeRuns(), 10000);
    EXPECT_EQ(prog().listWindow->count(), 1) << "the take was not finished and listed";
    QTRY_VERIFY_WITH_TIMEOUT(!bus_.lines().filter("logind released").isEmpty(), 5000);
    const QByteArray sound = decodedSound(path);
    // 5 blocks of 0.2 s at least, as ffmpeg decodes the finished file.
    EXPECT_GE(sound.size() / int(2 * sizeof(float)), 5 * 8820);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionEnds,
    ::testing::Values(EndCase{"PowerOffAnnounced",
                              [](DesktopSession& rig) {
                                  static_cast<SessionEnds&>(rig).bus_.announce("shutdown");
                                  EXPECT_FALSE(static_cast<SessionEnds&>(rig)
                                                   .bus_.waitFor("shutdown went on after")
                                                   .isEmpty());
                              }},
                      // GNOME's logout: its session manager tells its clients the session ends.
                      EndCase{"SessionManagersEnd",
                              [](DesktopSession& rig) {
                                  testing::DesktopBus& bus = static_cast<SessionEnds&>(rig).bus_;
                                  ASSERT_FALSE(bus.waitFor("gnome RegisterClient app=").isEmpty());
                                  bus.announce("endsession");
                                  // Answered once for the query, once the take is finished.
                                  EXPECT_FALSE(
                                      bus.waitFor("gnome EndSessionResponse is_ok=true").isEmpty());
                                  EXPECT_FALSE(
                                      bus.waitFor("gnome EndSessionResponse is_ok=true").isEmpty());
                              }},
                      EndCase{"TerminationSignal", [](DesktopSession&) { std::raise(SIGTERM); }},
                      EndCase{"HangUp", [](DesktopSession&) { std::raise(SIGHUP); }}),
    [](const ::testing::TestParamInfo<EndCase>& instance) { return instance.param.label; });

class PowerManagementDesktop : public DesktopSession {
protected:
    QString services() const override { return QStringLiteral("pm,logind"); }
};

// KDE Plasma and XFCE: PowerManagement holds off the sleep; nothing holds
// off the logout.
TEST_F(PowerManagementDesktop, HoldsOffSleepWhileATakeRecords) {
    prog().commands->startRecording();
    ASSERT_TRUE(prog().engine->takeRuns());
    const QString line = bus_.waitFor("pm Inhibit");
    EXPECT_TRUE(line.contains(" reason=Recording to " + takeName() + " cookie="))
        << line.toStdString();
    prog().commands->stopRecording();
    EXPECT_FALSE(bus_.waitFor("pm UnInhibit cookie=" + line.section("cookie=", 1)).isEmpty());
}

class SilentDesktop : public DesktopSession {
protected:
    QString services() const override { return QStringLiteral("logind"); }
};

// No service to ask: the take records as ever.
TEST_F(SilentDesktop, ATakeRecordsWithoutAnyone) {
    recordBlocks(2);
    prog().commands->stopRecording();
    EXPECT_EQ(prog().listWindow->count(), 1);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

} // namespace
} // namespace varnelo::test
