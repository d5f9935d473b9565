// The trigger on an injected clock: whole days simulated second by second
// with several checks in every second; every begin, end and shutdown acts
// once in its second. Stalls, a modal box, a running join, a paused take,
// the days the clocks change, and "default" in the dialog.
#include "TriggerRig.h"
#include "schedule/ScheduleDialog.h"

#include <QCheckBox>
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
    ScheduleMode mode;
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
    Edit([&](ScheduleModel& s) { s.specialDay = c.special; });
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
                ScheduleMode::EveryDay,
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
                ScheduleMode::EveryDay,
                {{T(8, 0), T(10, 0)}, {T(9, 0), T(11, 0)}},
                kDay,
                Daily({"08:00:00 start", "09:00:00 stop", "09:00:00 start", "10:00:00 stop"})},
        DayCase{"SameBeginTwice",
                ScheduleMode::EveryDay,
                {{T(8, 0), T(9, 0)}, {T(8, 0), T(8, 30)}},
                kDay,
                Daily({"08:00:00 start", "08:00:00 stop", "08:00:00 start", "08:30:00 stop"})},
        DayCase{"BeginEqualToEnd",
                ScheduleMode::EveryDay,
                {{T(8, 0), T(8, 0)}},
                kDay,
                Daily({"08:00:00 start", "08:00:00 stop"})},
        DayCase{"EndMeetsAnEarlierWindowsBegin",
                ScheduleMode::EveryDay,
                {{T(9, 0), T(10, 0)}, {T(8, 0), T(9, 0)}},
                kDay,
                Daily({"08:00:00 start", "09:00:00 stop", "09:00:00 start", "09:00:00 stop"})},
        DayCase{"SpecialDayOnly",
                ScheduleMode::SpecialDay,
                {{T(8, 0), T(9, 0)}},
                kDay,
                On(kDay, {"08:00:00 start", "09:00:00 stop"})},
        DayCase{"SpecialDayPassed",
                ScheduleMode::SpecialDay,
                {{T(8, 0), T(9, 0)}},
                kDay.addDays(-5),
                {}},
        DayCase{
            "SpecialDayAhead", ScheduleMode::SpecialDay, {{T(8, 0), T(9, 0)}}, kDay.addDays(5), {}},
        // A window ending before it begins ends on the next day.
        DayCase{"SpecialDayAcrossMidnight",
                ScheduleMode::SpecialDay,
                {{T(23, 0), T(1, 0)}},
                kDay,
                On(kDay, {"23:00:00 start"}) + On(kDay.addDays(1), {"01:00:00 stop"})},
        DayCase{"Disabled", ScheduleMode::None, {{T(8, 0), T(9, 0)}}, kDay, {}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(TriggerRig, AcrossMidnightEveryDayEndsAfterMidnight) {
    SetMode(ScheduleMode::EveryDay);
    SetWindow(0, T(23, 30), T(0, 30));
    StartAt(At(kDay, T(0, 0)));
    RunUntil(At(kDay.addDays(2), T(0, 0)), 2);
    EXPECT_EQ(log.entries, On(kDay, {"23:30:00 start"}) +
                               On(kDay.addDays(1), {"00:30:00 stop", "23:30:00 start"}));
}

TEST_F(TriggerRig, UncheckedWindowsAndTheShutdownSwitchOff) {
    SetMode(ScheduleMode::EveryDay);
    SetWindow(0, T(8, 0), T(9, 0));
    Edit([](ScheduleModel& s) { s.windows[0].on = false; });
    SetPowerOffTime(T(10, 0));
    settings.WriteBool("timeclose", "bclose", false);
    StartAt(At(kDay, T(7, 0)));
    RunUntil(At(kDay, T(11, 0)), 2);
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join('\n').toStdString();
}

TEST_F(TriggerRig, ShutdownOnceInItsSecondAfterFinishing) {
    settings.WriteBool("timeclose", "bclose", true);
    SetPowerOffTime(T(23, 15));
    StartAt(At(kDay, T(23, 0)));
    RunUntil(At(kDay, T(23, 30)), 5);
    EXPECT_EQ(log.entries, On(kDay, {"23:15:00 finish", "23:15:00 power off"}));
}

// The dialog shown and left with "Cancel" after its shutdown box was
// unchecked, or after "default": only what is stored counts.
class StoredSwitchTest : public TriggerRig, public ::testing::WithParamInterface<bool> {};

TEST_P(StoredSwitchTest, TheStoredSwitchIsSeenWithinTheSecondItChanges) {
    const bool pressDefault = GetParam();
    settings.WriteBool("timeclose", "bclose", true);
    settings.WriteTime("Time", "Time", T(12, 0, 5));
    StartAt(At(kDay, T(12, 0)));
    RunUntil(At(kDay, T(12, 0, 3)));
    ScheduleDialog scheduleDialog(schedule);
    scheduleDialog.show();
    ASSERT_TRUE(scheduleDialog.shutdownBox->isChecked());
    if (pressDefault)
        scheduleDialog.restoreDefaultsButton->click();
    else
        scheduleDialog.shutdownBox->click();
    scheduleDialog.cancelButton->click();
    RunUntil(At(kDay, T(12, 1)), 4);
    EXPECT_EQ(log.entries,
              pressDefault ? QStringList() : On(kDay, {"12:00:05 finish", "12:00:05 power off"}))
        << log.entries.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BoxOrDefault, StoredSwitchTest, ::testing::Bool(),
                         [](const auto& instance) {
                             return std::string(instance.param ? "Default" : "BoxUnchecked");
                         });

TEST_F(TriggerRig, BeginReplacesARunningRecordingAndStopsPlayback) {
    SetMode(ScheduleMode::EveryDay);
    SetWindow(0, T(8, 0), T(9, 0));
    SetWindow(1, T(10, 0), T(11, 0));
    StartAt(At(kDay, T(7, 30)));
    host.startRecording(); // by hand, not listed when the schedule replaces it
    RunUntil(At(kDay, T(9, 30)));
    host.playback = PlaybackPhase::Playing;
    RunUntil(At(kDay, T(10, 30)));
    // A paused recording that the schedule ends is listed.
    host.take = TakePhase::Paused;
    RunUntil(At(kDay, T(11, 30)));
    EXPECT_EQ(log.entries,
              On(kDay, {"07:30:00 start", "08:00:00 stop", "08:00:00 start", "09:00:00 stop",
                        "10:00:00 stop playback", "10:00:00 start", "11:00:00 stop listed"}));
}

TEST_F(TriggerRig, JoinRunningAtBeginAndEndStartsAndStopsNothing) {
    SetMode(ScheduleMode::EveryDay);
    SetWindow(0, T(8, 0), T(9, 0));
    StartAt(At(kDay, T(7, 59, 50)));
    host.join = true;
    RunUntil(At(kDay, T(8, 0, 10)), 3);
    EXPECT_EQ(host.take, TakePhase::Idle);
    // A take that runs stays as it is at the end second.
    host.take = TakePhase::Recording;
    RunUntil(At(kDay, T(9, 0, 10)), 3);
    EXPECT_EQ(host.take, TakePhase::Recording);
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join('\n').toStdString();
    // After the join the next window acts as usual.
    host.join = false;
    host.take = TakePhase::Idle;
    RunUntil(At(kDay.addDays(1), T(8, 0, 1)));
    EXPECT_EQ(log.entries, On(kDay.addDays(1), {"08:00:00 start"}));
}

TEST_F(TriggerRig, AStallReplaysEveryMissedSecondInOrder) {
    SetMode(ScheduleMode::EveryDay);
    SetWindow(0, T(8, 0), T(9, 0));
    SetWindow(1, T(8, 0, 5), T(8, 0, 10));
    settings.WriteBool("timeclose", "bclose", true);
    SetPowerOffTime(T(8, 0, 12));
    StartAt(At(kDay, T(7, 59, 50)));
    log.nowMs = At(kDay, T(8, 0, 20)) + 400; // the GUI thread was held for 30 s
    trigger.check();
    trigger.check();
    // Stamped with the time they were done; in the order of their seconds.
    EXPECT_EQ(log.entries, On(kDay, {"08:00:20 start", "08:00:20 stop", "08:00:20 start",
                                     "08:00:20 stop", "08:00:20 finish", "08:00:20 power off"}));
    log.entries.clear();
    RunUntil(At(kDay, T(9, 0, 5)), 2);
    EXPECT_EQ(log.entries, QStringList()) << "nothing acts twice, nothing runs at 09:00";
}

TEST_F(TriggerRig, AStallOverAMinuteReplaysItsLastMinute) {
    SetMode(ScheduleMode::EveryDay);
    SetWindow(0, T(8, 0), T(8, 0, 30));
    SetWindow(1, T(8, 2), T(8, 3));
    StartAt(At(kDay, T(7, 59)));
    log.nowMs = At(kDay, T(8, 2, 30)); // 8:00 and 8:00:30 lie more than a minute back
    trigger.check();
    EXPECT_EQ(log.entries, On(kDay, {"08:02:30 start"}));
}

TEST_F(TriggerRig, ActsWhileAModalBoxRunsItsOwnLoop) {
    SetMode(ScheduleMode::EveryDay);
    SetWindow(0, T(8, 0), T(8, 0, 2));
    StartAt(At(kDay, T(7, 59, 59)));
    // The program's message hook: every event, also those of a nested loop.
    struct Hook : QObject {
        ScheduleTrigger& trigger;
        explicit Hook(ScheduleTrigger& t) : trigger(t) {}
        bool eventFilter(QObject*, QEvent*) override {
            trigger.check();
            return false;
        }
    } hook(trigger);
    qApp->installEventFilter(&hook);
    QDialog box;
    bool startedWhileOpen = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &box, [&] {
        log.nowMs += 250;
        if (host.take != TakePhase::Idle && box.isVisible())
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
    SetMode(ScheduleMode::EveryDay);
    SetWindow(0, T(2, 30), T(2, 45));
    settings.WriteBool("timeclose", "bclose", true);
    SetPowerOffTime(T(2, 40));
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
    trigger.start();
    RunUntil(At(autumn, T(0, 0)) + qint64{6} * 3600 * 1000, 2);
    EXPECT_EQ(log.entries, On(autumn, {"02:30:00 start", "02:40:00 finish", "02:40:00 power off",
                                       "02:45:00 stop", "02:30:00 start", "02:40:00 finish",
                                       "02:40:00 power off", "02:45:00 stop"}));
}

} // namespace
} // namespace varnelo::testing
