// What the schedule asks for, second by second, as a function of the
// schedule, the last second evaluated and the clock: no widgets, no trigger.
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

// "yyyy-MM-dd HH:mm:ss+hh what", in local time, without any locale.
QString describe(const ScheduleAction& action) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(action.second);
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
    }
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d+%02d ", d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second(), at.offsetFromUtc() / 3600) +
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
};

void PrintTo(const DecisionCase& c, std::ostream* os) {
    *os << c.name;
}

class ScheduleDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ScheduleDecision, AsksForWhatItsSecondsMatch) {
    const DecisionCase& c = GetParam();
    QStringList got;
    for (const ScheduleAction& action :
         decideSchedule(c.schedule, c.lastEvaluated.toSecsSinceEpoch(), c.now))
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
                     {"2026-03-10 08:00:00+01 begin 1", "2026-03-10 08:00:02+01 end 1"}},
        DecisionCase{"MillisecondsOfATimeDoNotCount",
                     model(kEveryDay, {{setAt(hms(8, 0, 0, 750)), setAt(hms(8, 0, 1, 999))}}),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0, 1)).addMSecs(400),
                     {"2026-03-10 08:00:00+01 begin 1", "2026-03-10 08:00:01+01 end 1"}},
        DecisionCase{"PowerOffFirstThenEachWindowsBeginThenItsEnd",
                     model(kEveryDay,
                           {{setAt(hms(8, 0)), setAt(hms(9, 0))},
                            {setAt(hms(7, 0)), setAt(hms(8, 0))},
                            {setAt(hms(8, 0)), setAt(hms(8, 0))}},
                           setAt(hms(8, 0))),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0)),
                     {"2026-03-10 08:00:00+01 power off", "2026-03-10 08:00:00+01 begin 1",
                      "2026-03-10 08:00:00+01 end 2", "2026-03-10 08:00:00+01 begin 3",
                      "2026-03-10 08:00:00+01 end 3"}},
        DecisionCase{"TimesNotSetNeverMatch",
                     model(kEveryDay, {{notSetAt(hms(8, 0)), setAt(hms(8, 0, 1))}}, notSetAt(hms(8, 0))),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0, 5)),
                     {"2026-03-10 08:00:01+01 end 1"}},
        DecisionCase{"UncheckedWindowNothing",
                     model(kEveryDay, {{setAt(hms(8, 0)), setAt(hms(8, 0, 1)), false}}),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0, 5)),
                     {}},
        DecisionCase{"NoScheduleStillPowersOff",
                     model(ScheduleMode::None, {{setAt(hms(8, 0)), setAt(hms(8, 0, 1))}}, setAt(hms(8, 0, 2))),
                     local(kDay, hms(7, 59, 59)),
                     local(kDay, hms(8, 0, 5)),
                     {"2026-03-10 08:00:02+01 power off"}},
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
                     {"2026-03-12 08:00:00+01 begin 1", "2026-03-12 08:00:01+01 end 1"}},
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
                     {"2026-03-12 23:59:55+01 begin 1", "2026-03-13 00:00:10+01 end 1"}},
        DecisionCase{"SpecialDayAcrossMidnightNotTheNightBefore",
                     model(kSpecialDay, {{setAt(hms(23, 59, 55)), setAt(hms(0, 0, 10))}}),
                     local(kSpecial.addDays(-1), hms(23, 59, 50)),
                     local(kSpecial, hms(0, 0, 20)),
                     {}},
        DecisionCase{"EveryDayAcrossMidnight",
                     model(kEveryDay, {{setAt(hms(23, 59, 55)), setAt(hms(0, 0, 10))}}),
                     local(kDay, hms(23, 59, 50)),
                     local(kDay.addDays(1), hms(0, 0, 20)),
                     {"2026-03-10 23:59:55+01 begin 1", "2026-03-11 00:00:10+01 end 1"}},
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
                     {"2026-03-10 08:00:05+01 begin 2", "2026-03-10 08:00:20+01 begin 1",
                      "2026-03-10 08:00:30+01 end 2"}},
        // The last 60 seconds: 08:00:31 is in them, 08:00:30 is not.
        DecisionCase{"ALongerStallReplaysItsLastMinute",
                     model(kEveryDay,
                           {{setAt(hms(8, 0, 30)), setAt(hms(9, 0))}, {setAt(hms(8, 0, 31)), setAt(hms(9, 0))}}),
                     local(kDay, hms(7, 0)),
                     local(kDay, hms(8, 1, 30)),
                     {"2026-03-10 08:00:31+01 begin 2"}},
        // After the clock was set back, its current second counts, the
        // seconds behind it do not.
        DecisionCase{"ClockSetBack",
                     model(kEveryDay,
                           {{setAt(hms(7, 59, 59)), setAt(hms(9, 0))}, {setAt(hms(8, 0)), setAt(hms(9, 0))}}),
                     local(kDay, hms(9, 0)),
                     local(kDay, hms(8, 0)),
                     {"2026-03-10 08:00:00+01 begin 2"}},
        // 02:00 to 02:59:59 do not exist that night.
        DecisionCase{"SkippedHourNeverMatches",
                     model(kEveryDay,
                           {{setAt(hms(1, 59, 59)), setAt(hms(2, 0))}, {setAt(hms(2, 30)), setAt(hms(3, 0))}}),
                     local(kSpring, hms(1, 59, 50), 1),
                     local(kSpring, hms(3, 0, 10), 2),
                     {"2026-03-29 01:59:59+01 begin 1", "2026-03-29 03:00:00+02 end 2"}},
        DecisionCase{"RepeatedHourFirstTime",
                     model(kEveryDay, {{setAt(hms(2, 0)), setAt(hms(2, 59, 59))}}),
                     local(kAutumn, hms(1, 59, 50), 2),
                     local(kAutumn, hms(2, 0, 10), 2),
                     {"2026-10-25 02:00:00+02 begin 1"}},
        DecisionCase{"RepeatedHourSecondTime",
                     model(kEveryDay, {{setAt(hms(2, 0)), setAt(hms(2, 59, 59))}}),
                     local(kAutumn, hms(2, 59, 50), 2),
                     local(kAutumn, hms(2, 0, 10), 1),
                     {"2026-10-25 02:59:59+02 end 1", "2026-10-25 02:00:00+01 begin 1"}},
        // Local times are those of the clock's time zone: 08:00 in UTC is
        // 09:00 here.
        DecisionCase{"TheClocksTimeZoneCounts",
                     model(kEveryDay, {{setAt(hms(8, 0)), setAt(hms(9, 0))}}),
                     local(kDay, hms(8, 59, 50)),
                     QDateTime(kDay, hms(8, 0, 10), Qt::UTC),
                     {"2026-03-10 09:00:00+01 begin 1"}}),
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

// The seconds evaluated, from the last one evaluated and the clock.
struct SpanCase {
    qint64 lastEvaluated, now, first, last;
};

TEST(ScheduleSeconds, EachOnceInOrderAtMostTheLastMinuteAndNothingBehindASetBack) {
    const qint64 t = 1'800'000'000;
    const SpanCase cases[] = {
        {t - 1, t, t, t},         // the next second
        {t, t, t + 1, t},         // the same second: none
        {t - 10, t, t - 9, t},    // a stall: every missed second
        {t - 61, t, t - 59, t},   // a longer one: its last 60 seconds
        {t - 3600, t, t - 59, t}, // a suspended machine
        {t + 3600, t, t, t},      // set back an hour: from now on
        {t + 1, t, t, t},         // set back a second
    };
    for (const SpanCase& c : cases) {
        const SecondSpan span = secondsToEvaluate(c.lastEvaluated, c.now);
        EXPECT_EQ(span.first, c.first) << c.lastEvaluated - t;
        EXPECT_EQ(span.last, c.last) << c.lastEvaluated - t;
    }
}

} // namespace
} // namespace varnelo::testing
