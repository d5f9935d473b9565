// The trigger on an injected clock: whole days simulated second by second
// with several checks in every second; every begin, end and shutdown acts
// once in its second. Stalls, a modal box, a running join, the days the
// clocks change, and start-up with a stored schedule.
#include "TriggerRig.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <ctime>

namespace varnelo::testing {
namespace {

const QDate kDay(2026, 3, 10);

struct Window {
    QTime begin, end;
};

struct DayCase {
    const char* name;
    int mode;
    std::vector<Window> windows; // windows 1.. in order, all checked
    QDate special;               // the special day (mode 2)
    QStringList expected;        // actions over kDay-1 00:00 .. kDay+1 23:59:59
};

void PrintTo(const DayCase& c, std::ostream* os) {
    *os << c.name;
}

class ScheduleDayTest : public TriggerRig, public ::testing::WithParamInterface<DayCase> {};

TEST_P(ScheduleDayTest, EveryActionOnceInItsSecond) {
    const DayCase& c = GetParam();
    SetMode(c.mode);
    scheduleDialog.specialDayPicker->setDate(c.special);
    for (size_t n = 0; n < c.windows.size(); ++n)
        SetWindow(static_cast<int>(n), c.windows[n].begin, c.windows[n].end);
    StartAt(At(kDay.addDays(-1), QTime(0, 0)));
    RunUntil(At(kDay.addDays(2), QTime(0, 0)), 3);
    EXPECT_EQ(log.entries, c.expected) << log.entries.join('\n').toStdString();
}

QTime T(int h, int m, int s = 0) {
    return QTime(h, m, s);
}
// The expected entries of one day.
QStringList On(const QDate& day, std::initializer_list<const char*> entries) {
    QStringList out;
    for (const char* e : entries)
        out << day.toString("yyyy-MM-dd ") + QLatin1String(e);
    return out;
}
QStringList Daily(std::initializer_list<const char*> entries) {
    return On(kDay.addDays(-1), entries) + On(kDay, entries) + On(kDay.addDays(1), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleDayTest,
    ::testing::Values(
        DayCase{"BackToBackAndAcrossMidnight",
                1,
                {{T(8, 0), T(9, 0)}, {T(9, 0), T(10, 0)}, {T(23, 30), T(0, 30)}},
                kDay,
                // The first day's 00:30 finds nothing running.
                On(kDay.addDays(-1), {"08:00:00 start", "09:00:00 stop", "09:00:00 start",
                                      "10:00:00 stop", "23:30:00 start"}) +
                    On(kDay, {"00:30:00 stop", "08:00:00 start", "09:00:00 stop", "09:00:00 start",
                              "10:00:00 stop", "23:30:00 start"}) +
                    On(kDay.addDays(1), {"00:30:00 stop", "08:00:00 start", "09:00:00 stop",
                                         "09:00:00 start", "10:00:00 stop", "23:30:00 start"})},
        DayCase{"Overlapping",
                1,
                {{T(8, 0), T(10, 0)}, {T(9, 0), T(11, 0)}},
                kDay,
                Daily({"08:00:00 start", "09:00:00 stop", "09:00:00 start", "10:00:00 stop"})},
        DayCase{"SameBeginTwice",
                1,
                {{T(8, 0), T(9, 0)}, {T(8, 0), T(8, 30)}},
                kDay,
                Daily({"08:00:00 start", "08:00:00 stop", "08:00:00 start", "08:30:00 stop"})},
        DayCase{"BeginEqualToEnd",
                1,
                {{T(8, 0), T(8, 0)}},
                kDay,
                Daily({"08:00:00 start", "08:00:00 stop"})},
        DayCase{"EndMeetsAnEarlierWindowsBegin",
                1,
                {{T(9, 0), T(10, 0)}, {T(8, 0), T(9, 0)}},
                kDay,
                Daily({"08:00:00 start", "09:00:00 stop", "09:00:00 start", "09:00:00 stop"})},
        DayCase{"SpecialDayOnly",
                2,
                {{T(8, 0), T(9, 0)}},
                kDay,
                On(kDay, {"08:00:00 start", "09:00:00 stop"})},
        DayCase{"SpecialDayPassed", 2, {{T(8, 0), T(9, 0)}}, kDay.addDays(-5), {}},
        DayCase{"SpecialDayAhead", 2, {{T(8, 0), T(9, 0)}}, kDay.addDays(5), {}},
        // A window ending before it begins ends on the next day.
        DayCase{"SpecialDayAcrossMidnight",
                2,
                {{T(23, 0), T(1, 0)}},
                kDay,
                On(kDay, {"23:00:00 start"}) + On(kDay.addDays(1), {"01:00:00 stop"})},
        DayCase{"Disabled", 0, {{T(8, 0), T(9, 0)}}, kDay, {}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(TriggerRig, AcrossMidnightEveryDayEndsAfterMidnight) {
    SetMode(1);
    SetWindow(0, T(23, 30), T(0, 30));
    StartAt(At(kDay, T(0, 0)));
    RunUntil(At(kDay.addDays(2), T(0, 0)), 2);
    EXPECT_EQ(log.entries, On(kDay, {"23:30:00 start"}) +
                               On(kDay.addDays(1), {"00:30:00 stop", "23:30:00 start"}));
}

TEST_F(TriggerRig, UncheckedWindowsAndTheShutdownSwitchOff) {
    SetMode(1);
    SetWindow(0, T(8, 0), T(9, 0));
    scheduleDialog.WindowBox(0)->setChecked(false);
    scheduleDialog.shutdownPicker->setTime(T(10, 0));
    settings.WriteBool("timeclose", "bclose", false);
    StartAt(At(kDay, T(7, 0)));
    RunUntil(At(kDay, T(11, 0)), 2);
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join('\n').toStdString();
}

TEST_F(TriggerRig, ShutdownOnceInItsSecondAfterFinishing) {
    settings.WriteBool("timeclose", "bclose", true);
    scheduleDialog.shutdownPicker->setTime(T(23, 15));
    StartAt(At(kDay, T(23, 0)));
    RunUntil(At(kDay, T(23, 30)), 5);
    EXPECT_EQ(log.entries, On(kDay, {"23:15:00 finish", "23:15:00 power off"}));
}

TEST_F(TriggerRig, TheStoredSwitchIsSeenWithinTheSecondItChanges) {
    settings.WriteBool("timeclose", "bclose", true);
    scheduleDialog.shutdownPicker->setTime(T(12, 0, 5));
    StartAt(At(kDay, T(12, 0)));
    RunUntil(At(kDay, T(12, 0, 3)));
    // "default" stores the switch off: the shutdown second does nothing.
    scheduleDialog.show();
    scheduleDialog.restoreDefaultsButton->click();
    scheduleDialog.cancelButton->click();
    RunUntil(At(kDay, T(12, 1)), 4);
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join('\n').toStdString();
}

TEST_F(TriggerRig, BeginReplacesARunningRecordingAndStopsPlayback) {
    SetMode(1);
    SetWindow(0, T(8, 0), T(9, 0));
    SetWindow(1, T(10, 0), T(11, 0));
    StartAt(At(kDay, T(7, 30)));
    host.StartRecording(); // by hand, not listed when the schedule replaces it
    state.RecordingNotPaused = true;
    RunUntil(At(kDay, T(9, 30)));
    state.PlaybackActive = true;
    RunUntil(At(kDay, T(10, 30)));
    // A paused recording that the schedule ends is listed.
    state.RecordingNotPaused = false;
    RunUntil(At(kDay, T(11, 30)));
    EXPECT_EQ(log.entries,
              On(kDay, {"07:30:00 start", "08:00:00 stop", "08:00:00 start", "09:00:00 stop",
                        "10:00:00 stop playback", "10:00:00 start", "11:00:00 stop listed"}));
}

TEST_F(TriggerRig, JoinRunningAtBeginAndEndStartsAndStopsNothing) {
    SetMode(1);
    SetWindow(0, T(8, 0), T(9, 0));
    StartAt(At(kDay, T(7, 59, 50)));
    host.joining = true;
    RunUntil(At(kDay, T(8, 0, 10)), 3);
    EXPECT_FALSE(state.RecordingActive);
    // A recording state left set stays as it is at the end second.
    state.RecordingActive = true;
    RunUntil(At(kDay, T(9, 0, 10)), 3);
    EXPECT_TRUE(state.RecordingActive);
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join('\n').toStdString();
    // After the join the next window acts as usual.
    host.joining = false;
    state.RecordingActive = false;
    RunUntil(At(kDay.addDays(1), T(8, 0, 1)));
    EXPECT_EQ(log.entries, On(kDay.addDays(1), {"08:00:00 start"}));
}

TEST_F(TriggerRig, AStallReplaysEveryMissedSecondInOrder) {
    SetMode(1);
    SetWindow(0, T(8, 0), T(9, 0));
    SetWindow(1, T(8, 0, 5), T(8, 0, 10));
    settings.WriteBool("timeclose", "bclose", true);
    scheduleDialog.shutdownPicker->setTime(T(8, 0, 12));
    StartAt(At(kDay, T(7, 59, 50)));
    log.nowMs = At(kDay, T(8, 0, 20)) + 400; // the GUI thread was held for 30 s
    trigger.Check();
    trigger.Check();
    // Stamped with the time they were done; in the order of their seconds.
    EXPECT_EQ(log.entries, On(kDay, {"08:00:20 start", "08:00:20 stop", "08:00:20 start",
                                     "08:00:20 stop", "08:00:20 finish", "08:00:20 power off"}));
    log.entries.clear();
    RunUntil(At(kDay, T(9, 0, 5)), 2);
    EXPECT_EQ(log.entries, QStringList()) << "nothing acts twice, nothing runs at 09:00";
}

TEST_F(TriggerRig, AStallOverAMinuteReplaysItsLastMinute) {
    SetMode(1);
    SetWindow(0, T(8, 0), T(8, 0, 30));
    SetWindow(1, T(8, 2), T(8, 3));
    StartAt(At(kDay, T(7, 59)));
    log.nowMs = At(kDay, T(8, 2, 30)); // 8:00 and 8:00:30 lie more than a minute back
    trigger.Check();
    EXPECT_EQ(log.entries, On(kDay, {"08:02:30 start"}));
}

TEST_F(TriggerRig, ActsWhileAModalBoxRunsItsOwnLoop) {
    SetMode(1);
    SetWindow(0, T(8, 0), T(8, 0, 2));
    StartAt(At(kDay, T(7, 59, 59)));
    // The program's message hook: every event, also those of a nested loop.
    struct Hook : QObject {
        ScheduleTrigger& trigger;
        explicit Hook(ScheduleTrigger& t) : trigger(t) {}
        bool eventFilter(QObject*, QEvent*) override {
            trigger.Check();
            return false;
        }
    } hook(trigger);
    qApp->installEventFilter(&hook);
    QDialog box;
    bool startedWhileOpen = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &box, [&] {
        log.nowMs += 250;
        if (state.RecordingActive && box.isVisible())
            startedWhileOpen = true;
        if (log.nowMs >= At(kDay, T(8, 0, 3)))
            box.accept();
    });
    tick.start(1);
    box.exec();
    qApp->removeEventFilter(&hook);
    EXPECT_TRUE(startedWhileOpen);
    EXPECT_EQ(log.entries, On(kDay, {"08:00:00 start", "08:00:02 stop"}));
}

// The local time is that of a zone with summer time, for one test.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
        : previous_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard() {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray previous_;
    bool had_;
};

TEST_F(TriggerRig, DaylightSavingSkippedHourNeverMatchesRepeatedHourTwice) {
    ZoneGuard berlin("Europe/Berlin");
    SetMode(1);
    SetWindow(0, T(2, 30), T(2, 45));
    settings.WriteBool("timeclose", "bclose", true);
    scheduleDialog.shutdownPicker->setTime(T(2, 40));
    // Spring: 02:00 local jumps to 03:00.
    const QDate spring(2026, 3, 29);
    StartAt(At(spring, T(0, 0)));
    ASSERT_EQ(QDateTime::fromMSecsSinceEpoch(At(spring, T(4, 0))).offsetFromUtc(), 7200)
        << "the zone did not take effect";
    RunUntil(At(spring, T(6, 0)), 2);
    EXPECT_EQ(log.entries, QStringList());
    // Autumn: 03:00 summer time goes back to 02:00 winter time.
    const QDate autumn(2026, 10, 25);
    log.entries.clear();
    log.nowMs = At(autumn, T(0, 0));
    trigger.Start();
    RunUntil(At(autumn, T(0, 0)) + 6 * 3600 * 1000, 2);
    EXPECT_EQ(log.entries, On(autumn, {"02:30:00 start", "02:40:00 finish", "02:40:00 power off",
                                       "02:45:00 stop", "02:30:00 start", "02:40:00 finish",
                                       "02:40:00 power off", "02:45:00 stop"}));
}

} // namespace
} // namespace varnelo::testing
