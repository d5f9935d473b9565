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
    setMode(c.mode);
    edit([&](ScheduleModel& s) { s.specialDay = c.special; });
    for (size_t n = 0; n < c.windows.size(); ++n)
        setWindow(static_cast<int>(n), c.windows[n].begin, c.windows[n].end);
    startAt(at(kDay.addDays(-1), QTime(0, 0)));
    runUntil(at(kDay.addDays(2), QTime(0, 0)), 3);
    EXPECT_EQ(log_.entries, c.expected) << log_.entries.join('\n').toStdString();
}

QTime hms(int h, int m, int s = 0) {
    return QTime(h, m, s);
}
// The expected entries of one day.
QStringList on(const QDate& day, std::initializer_list<const char*> entries) {
    QStringList out;
    for (const char* e : entries)
        out << day.toString("yyyy-MM-dd ") + QLatin1String(e);
    return out;
}
QStringList daily(std::initializer_list<const char*> entries) {
    return on(kDay.addDays(-1), entries) + on(kDay, entries) + on(kDay.addDays(1), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleDayTest,
    ::testing::Values(
        DayCase{"BackToBackAndAcrossMidnight",
                ScheduleMode::EveryDay,
                {{hms(8, 0), hms(9, 0)}, {hms(9, 0), hms(10, 0)}, {hms(23, 30), hms(0, 30)}},
                kDay,
                // The first day's 00:30 finds nothing running.
                on(kDay.addDays(-1), {"08:00:00 start", "09:00:00 stop", "09:00:00 start",
                                      "10:00:00 stop", "23:30:00 start"}) +
                    on(kDay, {"00:30:00 stop", "08:00:00 start", "09:00:00 stop", "09:00:00 start",
                              "10:00:00 stop", "23:30:00 start"}) +
                    on(kDay.addDays(1), {"00:30:00 stop", "08:00:00 start", "09:00:00 stop",
                                         "09:00:00 start", "10:00:00 stop", "23:30:00 start"})},
        DayCase{"Overlapping",
                ScheduleMode::EveryDay,
                {{hms(8, 0), hms(10, 0)}, {hms(9, 0), hms(11, 0)}},
                kDay,
                daily({"08:00:00 start", "09:00:00 stop", "09:00:00 start", "10:00:00 stop"})},
        DayCase{"SameBeginTwice",
                ScheduleMode::EveryDay,
                {{hms(8, 0), hms(9, 0)}, {hms(8, 0), hms(8, 30)}},
                kDay,
                daily({"08:00:00 start", "08:00:00 stop", "08:00:00 start", "08:30:00 stop"})},
        DayCase{"BeginEqualToEnd",
                ScheduleMode::EveryDay,
                {{hms(8, 0), hms(8, 0)}},
                kDay,
                daily({"08:00:00 start", "08:00:00 stop"})},
        DayCase{"EndMeetsAnEarlierWindowsBegin",
                ScheduleMode::EveryDay,
                {{hms(9, 0), hms(10, 0)}, {hms(8, 0), hms(9, 0)}},
                kDay,
                daily({"08:00:00 start", "09:00:00 stop", "09:00:00 start", "09:00:00 stop"})},
        DayCase{"SpecialDayOnly",
                ScheduleMode::SpecialDay,
                {{hms(8, 0), hms(9, 0)}},
                kDay,
                on(kDay, {"08:00:00 start", "09:00:00 stop"})},
        DayCase{"SpecialDayPassed",
                ScheduleMode::SpecialDay,
                {{hms(8, 0), hms(9, 0)}},
                kDay.addDays(-5),
                {}},
        DayCase{"SpecialDayAhead",
                ScheduleMode::SpecialDay,
                {{hms(8, 0), hms(9, 0)}},
                kDay.addDays(5),
                {}},
        // A window ending before it begins ends on the next day.
        DayCase{"SpecialDayAcrossMidnight",
                ScheduleMode::SpecialDay,
                {{hms(23, 0), hms(1, 0)}},
                kDay,
                on(kDay, {"23:00:00 start"}) + on(kDay.addDays(1), {"01:00:00 stop"})},
        DayCase{"Disabled", ScheduleMode::None, {{hms(8, 0), hms(9, 0)}}, kDay, {}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(TriggerRig, AcrossMidnightEveryDayEndsAfterMidnight) {
    setMode(ScheduleMode::EveryDay);
    setWindow(0, hms(23, 30), hms(0, 30));
    startAt(at(kDay, hms(0, 0)));
    runUntil(at(kDay.addDays(2), hms(0, 0)), 2);
    EXPECT_EQ(log_.entries, on(kDay, {"23:30:00 start"}) +
                                on(kDay.addDays(1), {"00:30:00 stop", "23:30:00 start"}));
}

TEST_F(TriggerRig, UncheckedWindowsAndTheShutdownSwitchOff) {
    setMode(ScheduleMode::EveryDay);
    setWindow(0, hms(8, 0), hms(9, 0));
    edit([](ScheduleModel& s) { s.windows[0].on = false; });
    setPowerOffTime(hms(10, 0));
    settings_.writeBool("timeclose", "bclose", false);
    startAt(at(kDay, hms(7, 0)));
    runUntil(at(kDay, hms(11, 0)), 2);
    EXPECT_TRUE(log_.entries.isEmpty()) << log_.entries.join('\n').toStdString();
}

TEST_F(TriggerRig, ShutdownOnceInItsSecondAfterFinishing) {
    settings_.writeBool("timeclose", "bclose", true);
    setPowerOffTime(hms(23, 15));
    startAt(at(kDay, hms(23, 0)));
    runUntil(at(kDay, hms(23, 30)), 5);
    EXPECT_EQ(log_.entries, on(kDay, {"23:15:00 finish", "23:15:00 power off"}));
}

// The dialog shown and left with "Cancel" after its shutdown box was
// unchecked, or after "default": only what is stored counts.
class StoredSwitchTest : public TriggerRig, public ::testing::WithParamInterface<bool> {};

TEST_P(StoredSwitchTest, TheStoredSwitchIsSeenWithinTheSecondItChanges) {
    const bool pressDefault = GetParam();
    settings_.writeBool("timeclose", "bclose", true);
    settings_.writeTime("Time", "Time", hms(12, 0, 5));
    startAt(at(kDay, hms(12, 0)));
    runUntil(at(kDay, hms(12, 0, 3)));
    ScheduleDialog scheduleDialog(schedule_);
    scheduleDialog.show();
    ASSERT_TRUE(scheduleDialog.shutdownBox->isChecked());
    if (pressDefault)
        scheduleDialog.restoreDefaultsButton->click();
    else
        scheduleDialog.shutdownBox->click();
    scheduleDialog.cancelButton->click();
    runUntil(at(kDay, hms(12, 1)), 4);
    EXPECT_EQ(log_.entries,
              pressDefault ? QStringList() : on(kDay, {"12:00:05 finish", "12:00:05 power off"}))
        << log_.entries.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BoxOrDefault, StoredSwitchTest, ::testing::Bool(),
                         [](const auto& instance) {
                             return std::string(instance.param ? "Default" : "BoxUnchecked");
                         });

TEST_F(TriggerRig, BeginReplacesARunningRecordingAndStopsPlayback) {
    setMode(ScheduleMode::EveryDay);
    setWindow(0, hms(8, 0), hms(9, 0));
    setWindow(1, hms(10, 0), hms(11, 0));
    startAt(at(kDay, hms(7, 30)));
    host_.startRecording(); // by hand, not listed when the schedule replaces it
    runUntil(at(kDay, hms(9, 30)));
    host_.playback = PlaybackPhase::Playing;
    runUntil(at(kDay, hms(10, 30)));
    // A paused recording that the schedule ends is listed.
    host_.take = TakePhase::Paused;
    runUntil(at(kDay, hms(11, 30)));
    EXPECT_EQ(log_.entries,
              on(kDay, {"07:30:00 start", "08:00:00 stop", "08:00:00 start", "09:00:00 stop",
                        "10:00:00 stop playback", "10:00:00 start", "11:00:00 stop listed"}));
}

TEST_F(TriggerRig, JoinRunningAtBeginAndEndStartsAndStopsNothing) {
    setMode(ScheduleMode::EveryDay);
    setWindow(0, hms(8, 0), hms(9, 0));
    startAt(at(kDay, hms(7, 59, 50)));
    host_.join = true;
    runUntil(at(kDay, hms(8, 0, 10)), 3);
    EXPECT_EQ(host_.take, TakePhase::Idle);
    // A take that runs stays as it is at the end second.
    host_.take = TakePhase::Recording;
    runUntil(at(kDay, hms(9, 0, 10)), 3);
    EXPECT_EQ(host_.take, TakePhase::Recording);
    EXPECT_TRUE(log_.entries.isEmpty()) << log_.entries.join('\n').toStdString();
    // After the join the next window acts as usual.
    host_.join = false;
    host_.take = TakePhase::Idle;
    runUntil(at(kDay.addDays(1), hms(8, 0, 1)));
    EXPECT_EQ(log_.entries, on(kDay.addDays(1), {"08:00:00 start"}));
}

TEST_F(TriggerRig, AStallReplaysEveryMissedSecondInOrder) {
    setMode(ScheduleMode::EveryDay);
    setWindow(0, hms(8, 0), hms(9, 0));
    setWindow(1, hms(8, 0, 5), hms(8, 0, 10));
    settings_.writeBool("timeclose", "bclose", true);
    setPowerOffTime(hms(8, 0, 12));
    startAt(at(kDay, hms(7, 59, 50)));
    log_.nowMs = at(kDay, hms(8, 0, 20)) + 400; // the GUI thread was held for 30 s
    trigger_.check();
    trigger_.check();
    // Stamped with the time they were done; in the order of their seconds.
    EXPECT_EQ(log_.entries, on(kDay, {"08:00:20 start", "08:00:20 stop", "08:00:20 start",
                                      "08:00:20 stop", "08:00:20 finish", "08:00:20 power off"}));
    log_.entries.clear();
    runUntil(at(kDay, hms(9, 0, 5)), 2);
    EXPECT_EQ(log_.entries, QStringList()) << "nothing acts twice, nothing runs at 09:00";
}

// However long the GUI thread was held: the monotonic clock ran alike, so
// nothing is skipped (a sleeping computer is a jump: ClockJumpTest).
TEST_F(TriggerRig, AStallOverAMinuteReplaysEveryMissedSecond) {
    setMode(ScheduleMode::EveryDay);
    setWindow(0, hms(8, 0), hms(8, 0, 30));
    setWindow(1, hms(8, 2), hms(8, 3));
    startAt(at(kDay, hms(7, 59)));
    log_.nowMs = at(kDay, hms(8, 2, 30));
    trigger_.check();
    EXPECT_EQ(log_.entries, on(kDay, {"08:02:30 start", "08:02:30 stop", "08:02:30 start"}));
}

TEST_F(TriggerRig, ActsWhileAModalBoxRunsItsOwnLoop) {
    setMode(ScheduleMode::EveryDay);
    setWindow(0, hms(8, 0), hms(8, 0, 2));
    startAt(at(kDay, hms(7, 59, 59)));
    // The program's message hook: every event, also those of a nested loop.
    struct Hook : QObject {
        ScheduleTrigger& trigger;
        explicit Hook(ScheduleTrigger& t) : trigger(t) {}
        bool eventFilter(QObject*, QEvent*) override {
            trigger.check();
            return false;
        }
    } hook(trigger_);
    qApp->installEventFilter(&hook);
    QDialog box;
    bool startedWhileOpen = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &box, [&] {
        log_.nowMs += 250;
        if (host_.take != TakePhase::Idle && box.isVisible())
            startedWhileOpen = true;
        if (log_.nowMs >= at(kDay, hms(8, 0, 3)))
            box.accept();
    });
    tick.start(1);
    box.exec();
    qApp->removeEventFilter(&hook);
    EXPECT_TRUE(startedWhileOpen);
    EXPECT_EQ(log_.entries, on(kDay, {"08:00:00 start", "08:00:02 stop"}));
}

// The skipped hour is jumped over: a window wholly inside it begins nothing,
// the power-off in it is reported; the repeated hour acts once.
TEST_F(TriggerRig, DaylightSavingSkippedHourIsJumpedRepeatedHourActsOnce) {
    ZoneGuard berlin("Europe/Berlin");
    setMode(ScheduleMode::EveryDay);
    setWindow(0, hms(2, 30), hms(2, 45));
    settings_.writeBool("timeclose", "bclose", true);
    setPowerOffTime(hms(2, 40));
    // Spring: 02:00 local jumps to 03:00.
    const QDate spring(2026, 3, 29);
    startAt(at(spring, hms(0, 0)));
    ASSERT_EQ(QDateTime::fromMSecsSinceEpoch(at(spring, hms(4, 0))).offsetFromUtc(), 7200)
        << "the zone did not take effect";
    runUntil(at(spring, hms(6, 0)), 2);
    EXPECT_EQ(log_.entries, on(spring, {"03:00:00 notice: The automatic power-off at 02:40 was "
                                        "not carried out: the computer's clock jumped past it "
                                        "(the computer was asleep or its clock was set)."}));
    // Autumn: 03:00 summer time goes back to 02:00 winter time.
    const QDate autumn(2026, 10, 25);
    log_.entries.clear();
    log_.nowMs = at(autumn, hms(0, 0));
    trigger_.start();
    runUntil(at(autumn, hms(0, 0)) + qint64{6} * 3600 * 1000, 2);
    EXPECT_EQ(log_.entries, on(autumn, {"02:30:00 start", "02:40:00 finish", "02:40:00 power off",
                                        "02:45:00 stop"}));
}

} // namespace
} // namespace varnelo::testing
