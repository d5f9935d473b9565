// What the schedule asks for, second by second, as a function of the
// schedule, the memory of the last second evaluated and the two clocks: no
// widgets, no trigger.
// The binary runs in Berlin's time zone (summer time) and under a locale
// whose time texts share no character with the C locale's digits, so no
// decision can depend on a formatted text.
#include "schedule/ScheduleDecision.h"

#include <QLocale>
#include <QTimeZone>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {
// Before the application reads them (the test's main runs after this).
[[maybe_unused]] const int kZone = setenv("TZ", "Europe/Berlin", 1);
[[maybe_unused]] const int kLocale = setenv("LC_ALL", "ar_EG.UTF-8", 1);
} // namespace

namespace varnelo::testing {
namespace {

using Kind = ScheduleAction::Kind;

const QDate kDay(2026, 3, 10); // winter time, +01:00
const QDate kSpecial(2026, 3, 12);
const QDate kSpring(2026, 3, 29);  // 02:00 +01:00 becomes 03:00 +02:00
const QDate kAutumn(2026, 10, 25); // 03:00 +02:00 becomes 02:00 +01:00

QTime hms(int h, int m, int s = 0, int ms = 0) {
    return QTime(h, m, s, ms);
}

// The local time (Berlin) at `offsetHours` from UTC: unambiguous in the
// repeated hour.
QDateTime local(const QDate& day, const QTime& time, int offsetHours = 1) {
    return QDateTime(day, time, Qt::OffsetFromUTC, offsetHours * 3600).toLocalTime();
}

// "yyyy-MM-dd HH:mm:ss what", in local time, without any locale.
QString describe(const ScheduleAction& action) {
    const QDateTime at = localDateTimeOf(action.second);
    const QDate d = at.date();
    const QTime t = at.time();
    QString what;
    switch (action.kind) {
    case Kind::PowerOff:
        what = QStringLiteral("power off");
        break;
    case Kind::BeginWindow:
        what = QStringLiteral("begin %1").arg(action.window + 1);
        break;
    case Kind::EndWindow:
        what = QStringLiteral("end %1").arg(action.window + 1);
        break;
    case Kind::PowerOffPassed:
        what = QStringLiteral("power off passed");
        break;
    }
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d ", d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second()) +
           what;
}

struct Window {
    ScheduleTime begin, end;
    bool on = true;
};

// Every window listed is window 1, 2, 3 in turn.
ScheduleModel model(ScheduleMode mode, std::vector<Window> windows,
                    std::optional<ScheduleTime> powerOff = std::nullopt,
                    const QDate& special = kSpecial) {
    ScheduleModel schedule;
    schedule.mode = mode;
    schedule.specialDay = special;
    for (size_t n = 0; n < windows.size(); ++n) {
        RecordingWindow& window = schedule.windows[n];
        window.on = windows[n].on;
        window.begin = windows[n].begin;
        window.end = windows[n].end;
    }
    schedule.powerOffOn = powerOff.has_value();
    schedule.powerOffTime = powerOff.value_or(ScheduleTime{hms(12, 0), true});
    return schedule;
}
ScheduleTime setAt(const QTime& time) {
    return {time, true};
}
ScheduleTime notSetAt(const QTime& time) {
    return {time, false};
}

struct DecisionCase {
    const char* name;
    ScheduleModel schedule;
    QDateTime lastEvaluated;
    QDateTime now;
    QStringList expected;
    // How far the wall clock moved without the monotonic clock; 0: both
    // advanced alike (a stall).
    qint64 jumpedMs = 0;
};

// The memory of a trigger that evaluated `lastEvaluated` last.
ScheduleMemory memoryAt(const QDateTime& lastEvaluated) {
    ScheduleMemory memory;
    startMemory(memory, {lastEvaluated, 0});
    memory.lastEvaluated = localSecondOf(lastEvaluated);
    return memory;
}

void PrintTo(const DecisionCase& c, std::ostream* os) {
    *os << c.name;
}

class ScheduleDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ScheduleDecision, AsksForWhatItsSecondsMatch) {
    const DecisionCase& c = GetParam();
    QStringList got;
    ScheduleMemory memory = memoryAt(c.lastEvaluated);
    const qint64 monotonic = c.lastEvaluated.msecsTo(c.now) - c.jumpedMs;
    for (const ScheduleAction& action : decideSchedule(c.schedule, memory, {c.now, monotonic}))
        got << describe(action);
    EXPECT_EQ(got, c.expected) << got.join('\n').toStdString();
}

const ScheduleMode kEveryDay = ScheduleMode::EveryDay;
const ScheduleMode kSpecialDay = ScheduleMode::SpecialDay;

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleDecision,
    ::testing::Values(
        DecisionCase{"BeginAndEndInTheirSecondsOnly",
                     model(kEveryDay, {{setAt(hms(8, 0)), setAt(hms(8, 0, 2))}}),
                     local(kDay, hms(7, 59, 58)),
                     local(kDay, hms(8, 0, 3)),
                     {"2026-03-10 08:00:00 begin 1", "2026-03-10 08:00:02 end 1"}},
        DecisionCase{"MillisecondsOfATimeDoNotCount",
                     model(kEveryDay, {{setAt(hms(8, 0, 0, 750)), setAt(hms(8, 0, 1, 999))}}),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0, 1)).addMSecs(400),
                     {"2026-03-10 08:00:00 begin 1", "2026-03-10 08:00:01 end 1"}},
        DecisionCase{"PowerOffFirstThenEachWindowsBeginThenItsEnd",
                     model(kEveryDay,
                           {{setAt(hms(8, 0)), setAt(hms(9, 0))},
                            {setAt(hms(7, 0)), setAt(hms(8, 0))},
                            {setAt(hms(8, 0)), setAt(hms(8, 0))}},
                           setAt(hms(8, 0))),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0)),
                     {"2026-03-10 08:00:00 power off", "2026-03-10 08:00:00 begin 1",
                      "2026-03-10 08:00:00 end 2", "2026-03-10 08:00:00 begin 3",
                      "2026-03-10 08:00:00 end 3"}},
        DecisionCase{"TimesNotSetNeverMatch",
                     model(kEveryDay, {{notSetAt(hms(8, 0)), setAt(hms(8, 0, 1))}}, notSetAt(hms(8, 0))),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0, 5)),
                     {"2026-03-10 08:00:01 end 1"}},
        DecisionCase{"UncheckedWindowNothing",
                     model(kEveryDay, {{setAt(hms(8, 0)), setAt(hms(8, 0, 1)), false}}),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0, 5)),
                     {}},
        DecisionCase{"NoScheduleStillPowersOff",
                     model(ScheduleMode::None, {{setAt(hms(8, 0)), setAt(hms(8, 0, 1))}}, setAt(hms(8, 0, 2))),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0, 5)),
                     {"2026-03-10 08:00:02 power off"}},
        DecisionCase{"PowerOffSwitchOff",
                     [] {
                         ScheduleModel s = model(kEveryDay, {}, setAt(hms(8, 0)));
                         s.powerOffOn = false;
                         return s;
                     }(),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0, 5)),
                     {}},
        DecisionCase{"SpecialDayOnItsDay",
                     model(kSpecialDay, {{setAt(hms(8, 0)), setAt(hms(8, 0, 1))}}),
                     local(kSpecial, hms(7, 59, 59)),
                     local(kSpecial, hms(8, 0, 5)),
                     {"2026-03-12 08:00:00 begin 1", "2026-03-12 08:00:01 end 1"}},
        DecisionCase{"SpecialDayOnAnotherDay",
                     model(kSpecialDay, {{setAt(hms(8, 0)), setAt(hms(8, 0, 1))}}),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0, 5)),
                     {}},
        // A window ending before it begins ends on the next day.
        DecisionCase{"SpecialDayAcrossMidnightEndsTheNextDay",
                     model(kSpecialDay, {{setAt(hms(23, 59, 55)), setAt(hms(0, 0, 10))}}),
                     local(kSpecial, hms(23, 59, 50)),
                     local(kSpecial.addDays(1), hms(0, 0, 20)),
                     {"2026-03-12 23:59:55 begin 1", "2026-03-13 00:00:10 end 1"}},
        DecisionCase{"SpecialDayAcrossMidnightNotTheNightBefore",
                     model(kSpecialDay, {{setAt(hms(23, 59, 55)), setAt(hms(0, 0, 10))}}),
                     local(kSpecial.addDays(-1), hms(23, 59, 50)),
                     local(kSpecial, hms(0, 0, 20)),
                     {}},
        DecisionCase{"EveryDayAcrossMidnight",
                     model(kEveryDay, {{setAt(hms(23, 59, 55)), setAt(hms(0, 0, 10))}}),
                     local(kDay, hms(23, 59, 50)),
                     local(kDay.addDays(1), hms(0, 0, 20)),
                     {"2026-03-10 23:59:55 begin 1", "2026-03-11 00:00:10 end 1"}},
        DecisionCase{"TheSameSecondAgainIsNotEvaluated",
                     model(kEveryDay, {{setAt(hms(8, 0)), setAt(hms(9, 0))}}),
                     local(kDay, hms(8, 0)),
                     local(kDay, hms(8, 0)).addMSecs(900),
                     {}},
        DecisionCase{"AStallReplaysEveryMissedSecondInOrder",
                     model(kEveryDay,
                           {{setAt(hms(8, 0, 20)), setAt(hms(9, 0))}, {setAt(hms(8, 0, 5)), setAt(hms(8, 0, 30))}}),
                     local(kDay, hms(8, 0)),
                     local(kDay, hms(8, 0, 30)),
                     {"2026-03-10 08:00:05 begin 2", "2026-03-10 08:00:20 begin 1",
                      "2026-03-10 08:00:30 end 2"}},
        // However long: the monotonic clock ran alike, the GUI thread was
        // held up (a sleeping computer is a jump, below).
        DecisionCase{"ALongerStallReplaysEverySecond",
                     model(kEveryDay,
                           {{setAt(hms(8, 0, 30)), setAt(hms(9, 0))}, {setAt(hms(8, 0, 31)), setAt(hms(9, 0))}}),
                     local(kDay, hms(7, 0)),
                     local(kDay, hms(8, 1, 30)),
                     {"2026-03-10 08:00:30 begin 1", "2026-03-10 08:00:31 begin 2"}},
        // After the clock was set back, its current second counts, the
        // seconds behind it do not.
        DecisionCase{"ClockSetBack",
                     model(kEveryDay,
                           {{setAt(hms(7, 59, 59)), setAt(hms(9, 0))}, {setAt(hms(8, 0)), setAt(hms(9, 0))}}),
                     local(kDay, hms(9, 0)),
                     local(kDay, hms(8, 0)),
                     {"2026-03-10 08:00:00 begin 2"},
                     qint64{-3600} * 1000},
        // Set back by less than a jump: the seconds seen are not seen again.
        DecisionCase{"ClockSlewedBackASecond",
                     model(kEveryDay, {{setAt(hms(8, 0)), setAt(hms(9, 0))}}),
                     local(kDay, hms(8, 0)),
                     local(kDay, hms(7, 59, 59)).addMSecs(500),
                     {},
                     -1500},
        // Asleep for three days: nothing of them is carried out; the power-off
        // is reported, the window it woke in begins.
        DecisionCase{"AsleepForDaysWokenInAWindow",
                     model(kEveryDay, {{setAt(hms(8, 0)), setAt(hms(9, 0))}}, setAt(hms(23, 0))),
                     local(kDay, hms(7, 0)),
                     local(kDay.addDays(3), hms(8, 30)),
                     {"2026-03-12 23:00:00 power off passed", "2026-03-13 08:00:00 begin 1"},
                     (3 * 86400 + 5400 - 2) * qint64{1000}},
        DecisionCase{"AsleepOverAnEnd",
                     model(kEveryDay, {{setAt(hms(8, 0)), setAt(hms(9, 0))}}),
                     local(kDay, hms(8, 30)),
                     local(kDay, hms(10, 0)),
                     {"2026-03-10 09:00:00 end 1"},
                     qint64{5400} * 1000},
        // A window that ends in the second the clock lands on begins nothing.
        DecisionCase{"AsleepUntilAWindowsEnd",
                     model(kEveryDay, {{setAt(hms(8, 0)), setAt(hms(9, 0))}}),
                     local(kDay, hms(7, 30)),
                     local(kDay, hms(9, 0)),
                     {"2026-03-10 09:00:00 end 1"},
                     qint64{5400} * 1000},
        // 02:00 to 02:59:59 do not exist that night: over them the local
        // clock jumps.
        DecisionCase{"SkippedHourNeverMatches",
                     model(kEveryDay,
                           {{setAt(hms(1, 59, 59)), setAt(hms(2, 0))}, {setAt(hms(2, 30)), setAt(hms(3, 0))}}),
                     local(kSpring, hms(1, 59, 50), 1),
                     local(kSpring, hms(3, 0, 10), 2),
                     {"2026-03-29 01:59:59 begin 1", "2026-03-29 03:00:00 end 2"}},
        DecisionCase{"SkippedHourBeginsTheWindowForItsRest",
                     model(kEveryDay, {{setAt(hms(2, 30)), setAt(hms(4, 0))}}, setAt(hms(2, 40))),
                     local(kSpring, hms(1, 59, 50), 1),
                     local(kSpring, hms(3, 0, 10), 2),
                     {"2026-03-29 02:40:00 power off passed", "2026-03-29 02:30:00 begin 1"}},
        DecisionCase{"RepeatedHourFirstTime",
                     model(kEveryDay, {{setAt(hms(2, 0)), setAt(hms(2, 59, 59))}}),
                     local(kAutumn, hms(1, 59, 50), 2),
                     local(kAutumn, hms(2, 0, 10), 2),
                     {"2026-10-25 02:00:00 begin 1"}},
        DecisionCase{"RepeatedHourBeginsNothingAgain",
                     model(kEveryDay, {{setAt(hms(2, 0)), setAt(hms(2, 59, 59))}}, setAt(hms(2, 30))),
                     local(kAutumn, hms(1, 59, 50), 2),
                     local(kAutumn, hms(3, 0, 10), 1),
                     {"2026-10-25 02:00:00 begin 1", "2026-10-25 02:30:00 power off",
                      "2026-10-25 02:59:59 end 1"}},
        // Local times are those of the clock's time zone: on a clock in
        // UTC the window begins at 08:00 UTC, 09:00 here; its end at 09:00
        // here does not come.
        DecisionCase{"TheClocksTimeZoneCounts",
                     model(kEveryDay, {{setAt(hms(8, 0)), setAt(hms(9, 0))}}),
                     QDateTime(kDay, hms(7, 59, 50), Qt::UTC),
                     QDateTime(kDay, hms(8, 0, 10), Qt::UTC),
                     {"2026-03-10 08:00:00 begin 1"}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(ScheduleDecisionSetting, TheLocaleAndTheZoneOfThisBinaryAreInForce) {
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    const QString text = QLocale::system().toString(hms(20, 0, 5), format);
    EXPECT_EQ(QLocale::system().name(), "ar_EG");
    for (const QChar c : QStringLiteral("0123456789"))
        EXPECT_FALSE(text.contains(c)) << text.toStdString();
    EXPECT_NE(text, QLocale::c().toString(hms(20, 0, 5), format));
    EXPECT_EQ(local(kSpring, hms(12, 0), 2).time(), hms(12, 0)) << "Berlin keeps summer time";
    EXPECT_EQ(QDateTime(kDay, hms(12, 0)).offsetFromUtc(), 3600);
}

// How a reading of the clocks is gone through: a run of seconds when both
// clocks advanced alike (give or take kClockJumpMs), a jump when not, and a
// jump of the local time line inside a run where daylight saving changed it.
struct ReadingCase {
    const char* name;
    QDateTime from, to;
    qint64 monotonicMs; // how far the monotonic clock advanced
    QStringList moves;  // "run"/"jump" and the local time they go to
};

TEST(ScheduleClockReading, RunsAndJumps) {
    const QDateTime nine = local(kDay, hms(9, 0));
    const qint64 tolerance = kClockJumpMs;
    const ReadingCase cases[] = {
        {"next second", nine, nine.addSecs(1), 1000, {"run 09:00:01"}},
        {"a stall", nine, nine.addSecs(600), 600'000, {"run 09:10:00"}},
        {"slewed", nine, nine.addMSecs(tolerance), 0, {"run 09:00:02"}},
        {"set on", nine, nine.addMSecs(tolerance + 1), 0, {"jump 09:00:02", "run 09:00:02"}},
        {"set back", nine, nine.addSecs(-60), 1000, {"jump 08:59:00", "run 08:59:00"}},
        {"asleep", nine, nine.addDays(2), 5000, {"jump 09:00:00", "run 09:00:00"}},
        {"spring",
         local(kSpring, hms(1, 59, 58), 1),
         local(kSpring, hms(3, 0, 1), 2),
         3000,
         {"run 01:59:59", "jump 03:00:00", "run 03:00:01"}},
        {"autumn",
         local(kAutumn, hms(2, 59, 58), 2),
         local(kAutumn, hms(2, 0, 1), 1),
         3000,
         {"run 02:59:59", "jump 02:00:00", "run 02:00:01"}},
    };
    for (const ReadingCase& c : cases) {
        ScheduleMemory memory = memoryAt(c.from);
        readClocks(memory, {c.to, c.monotonicMs});
        QStringList got;
        for (const ScheduleMemory::Move& move : memory.moves)
            got << (move.kind == ScheduleMemory::Move::Kind::Run ? QStringLiteral("run ")
                                                                 : QStringLiteral("jump ")) +
                       localDateTimeOf(move.to).time().toString(QStringLiteral("HH:mm:ss"));
        EXPECT_EQ(got, c.moves) << c.name;
    }
}

// Three windows every day and the power-off, over a year asleep: the
// events of the span are computed, not its seconds gone through.
TEST(ScheduleClockReading, AYearAsleepIsOneStep) {
    const ScheduleModel schedule = model(kEveryDay,
                                         {{setAt(hms(8, 0)), setAt(hms(9, 0))},
                                          {setAt(hms(12, 0)), setAt(hms(13, 0))},
                                          {setAt(hms(20, 0)), setAt(hms(21, 0))}},
                                         setAt(hms(23, 0)));
    const QDateTime from = local(kDay, hms(10, 0));
    ScheduleMemory memory = memoryAt(from);
    readClocks(memory, {from.addDays(365).addSecs(qint64{3} * 3600), 1000}); // 13:00 a year on
    QStringList got;
    int steps = 0;
    while (const auto step = nextScheduleStep(schedule, memory)) {
        ++steps;
        for (const ScheduleAction& action : step->actions)
            got << describe(action);
    }
    // Window 2 began at 12:00 and ends in the second landed on: it begins
    // nothing, its end ends any take.
    EXPECT_EQ(got,
              QStringList({"2027-03-09 23:00:00 power off passed", "2027-03-10 13:00:00 end 2"}));
    EXPECT_EQ(steps, 2) << "the jump, then the second landed on";
}
} // namespace
} // namespace varnelo::testing
