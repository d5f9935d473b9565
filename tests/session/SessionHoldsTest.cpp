// What the desktop session is asked to hold for the program's work, and the
// schedule's next event that keeps the computer awake.
#include "app/SessionKeeper.h"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

// The fixed moment every case is judged from. Against it, 22:16:05 is 35 seconds ahead, 23:00 is
// later the same evening, 03:00 falls on the next day, and 2026-12-20 is a week on.
const QDateTime kNow(QDate(2026, 12, 13), QTime(22, 15, 30));

// One case of holdsFor: the input work, and the expected awake reason, logout reason and delay
// flag. The label is used both as the test's name and as its printed form.
struct HoldsCase {
    const char* label;
    SessionWork work;
    SessionHolds holds;
};

// Makes gtest print a failing parameter as its label instead of as raw bytes.
void PrintTo(const HoldsCase& c, std::ostream* os) {
    *os << c.label;
}

class Holds : public ::testing::TestWithParam<HoldsCase> {};

// The three fields are compared one by one, the QStrings as std::string, so a mismatch prints
// readable text.
TEST_P(Holds, FollowTheWork) {
    const SessionHolds holds = holdsFor(GetParam().work, kNow);
    EXPECT_EQ(holds.awake.toStdString(), GetParam().holds.awake.toStdString());
    EXPECT_EQ(holds.logout.toStdString(), GetParam().holds.logout.toStdString());
    EXPECT_EQ(holds.delay, GetParam().holds.delay);
}

// A recording window early the next morning. It shows that a running take outranks the schedule,
// and that a paused take leaves the schedule out of its reasons.
const ScheduledEvent kThreeAm{ScheduledEvent::Kind::Recording,
                              QDateTime(QDate(2026, 12, 14), QTime(3, 0))};

// Reading the expectations: a recording take names only the file, not its directory, in both
// reasons and delays sleep. A paused take keeps only the delay. A join holds only awakeness, with
// "file" singular for one. A scheduled time shows seconds only when they are not zero, and a date
// only for the event a week ahead, not for the next morning's.
INSTANTIATE_TEST_SUITE_P(
    Cases, Holds,
    ::testing::Values(
        HoldsCase{"Nothing", {}, {}},
        HoldsCase{
            "RecordingTake",
            {TakePhase::Recording, "/home/u/Ro Dezirevu/2026-12-13 03-00-00.ogg", 0, {}},
            {"Recording to 2026-12-13 03-00-00.ogg", "Recording to 2026-12-13 03-00-00.ogg", true}},
        // A paused take waits for its user: only a sleep that comes anyway
        // waits for its file.
        HoldsCase{"PausedTake", {TakePhase::Paused, "/tmp/a.ogg", 0, kThreeAm}, {"", "", true}},
        HoldsCase{"RecordingOutranksTheSchedule",
                  {TakePhase::Recording, "/tmp/a.ogg", 0, kThreeAm},
                  {"Recording to a.ogg", "Recording to a.ogg", true}},
        HoldsCase{"Join", {TakePhase::Idle, "", 12, kThreeAm}, {"Joining 12 files", "", false}},
        HoldsCase{"JoinOfOne", {TakePhase::Idle, "", 1, {}}, {"Joining 1 file", "", false}},
        HoldsCase{"ScheduleAhead",
                  {TakePhase::Idle, "", 0, kThreeAm},
                  {"Recording scheduled at 03:00", "", false}},
        HoldsCase{"PowerOffAhead",
                  {TakePhase::Idle, "", 0,
                   ScheduledEvent{ScheduledEvent::Kind::PowerOff,
                                  QDateTime(QDate(2026, 12, 13), QTime(23, 0))}},
                  {"Power-off scheduled at 23:00", "", false}},
        HoldsCase{"SetToTheSecond",
                  {TakePhase::Idle, "", 0,
                   ScheduledEvent{ScheduledEvent::Kind::Recording,
                                  QDateTime(QDate(2026, 12, 13), QTime(22, 16, 5))}},
                  {"Recording scheduled at 22:16:05", "", false}},
        HoldsCase{"SpecialDayNextWeek",
                  {TakePhase::Idle, "", 0,
                   ScheduledEvent{ScheduledEvent::Kind::Recording,
                                  QDateTime(QDate(2026, 12, 20), QTime(3, 0))}},
                  {"Recording scheduled at 03:00 on 2026-12-20", "", false}}),
    [](const ::testing::TestParamInfo<HoldsCase>& instance) { return instance.param.label; });

// The schedule lambda fills a default-built ScheduleModel; an empty next means no event is
// expected.
struct AheadCase {
    const char* label;
    std::function<void(ScheduleModel&)> schedule;
    std::optional<ScheduledEvent> next;
};

void PrintTo(const AheadCase& c, std::ostream* os) {
    *os << c.label;
}

class Ahead : public ::testing::TestWithParam<AheadCase> {};

// Builds a time marked as set. TimeNotSetIsNothing passes false here instead.
ScheduleTime at(int hour, int minute) {
    return {QTime(hour, minute), true};
}

// Presence is asserted first, so the fields are compared only when both sides hold an event.
TEST_P(Ahead, IsTheNextBeginOrPowerOff) {
    ScheduleModel schedule;
    GetParam().schedule(schedule);
    const std::optional<ScheduledEvent> next = nextScheduledEvent(schedule, kNow);
    ASSERT_EQ(next.has_value(), GetParam().next.has_value());
    if (next) {
        EXPECT_EQ(next->kind, GetParam().next->kind);
        EXPECT_EQ(next->at, GetParam().next->at) << next->at.toString().toStdString();
    }
}

using Kind = ScheduledEvent::Kind;

INSTANTIATE_TEST_SUITE_P(
    Cases, Ahead,
    ::testing::Values(
        AheadCase{"ModeNoneWithWindows",
                  [](ScheduleModel& s) {
                      // The mode is left at its default, so even a switched-on window gives no
                      // event.
                      s.windows[0] = {true, at(3, 0), at(4, 0)};
                  },
                  std::nullopt},
        AheadCase{"EveryDayTomorrowMorning",
                  [](ScheduleModel& s) {
                      // 03:00 has already passed at 22:15:30, so the event falls on the next day;
                      // the switched-off window at 22:30 is skipped.
                      s.mode = ScheduleMode::EveryDay;
                      s.windows[0] = {true, at(3, 0), at(4, 0)};
                      s.windows[1] = {false, at(22, 30), at(23, 0)}; // off
                  },
                  ScheduledEvent{Kind::Recording, QDateTime(QDate(2026, 12, 14), QTime(3, 0))}},
        AheadCase{"EveryDayLaterToday",
                  [](ScheduleModel& s) {
                      // 22:30 is still ahead today and comes before tomorrow's 03:00, so it wins.
                      s.mode = ScheduleMode::EveryDay;
                      s.windows[0] = {true, at(3, 0), at(4, 0)};
                      s.windows[2] = {true, at(22, 30), at(23, 0)};
                  },
                  ScheduledEvent{Kind::Recording, QDateTime(QDate(2026, 12, 13), QTime(22, 30))}},
        AheadCase{"TimeNotSetIsNothing",
                  [](ScheduleModel& s) {
                      // A window whose begin is not set counts as no window.
                      s.mode = ScheduleMode::EveryDay;
                      s.windows[0] = {true, {QTime(3, 0), false}, at(4, 0)};
                  },
                  std::nullopt},
        AheadCase{"SpecialDayPassed",
                  [](ScheduleModel& s) {
                      // The special day is today, but its 03:00 has passed, and the event is not
                      // moved to another day.
                      s.mode = ScheduleMode::SpecialDay;
                      s.specialDay = QDate(2026, 12, 13);
                      s.windows[0] = {true, at(3, 0), at(4, 0)};
                  },
                  std::nullopt},
        AheadCase{"SpecialDayAhead",
                  [](ScheduleModel& s) {
                      s.mode = ScheduleMode::SpecialDay;
                      s.specialDay = QDate(2026, 12, 24);
                      s.windows[1] = {true, at(18, 0), at(19, 0)};
                  },
                  ScheduledEvent{Kind::Recording, QDateTime(QDate(2026, 12, 24), QTime(18, 0))}},
        AheadCase{"PowerOffEveryDayInAnyMode",
                  [](ScheduleModel& s) {
                      // Power-off works in the default mode too. 22:00 has passed today, so it is
                      // tomorrow's 22:00.
                      s.powerOffOn = true;
                      s.powerOffTime = at(22, 0);
                  },
                  ScheduledEvent{Kind::PowerOff, QDateTime(QDate(2026, 12, 14), QTime(22, 0))}},
        AheadCase{"PowerOffSwitchedOff",
                  [](ScheduleModel& s) {
                      s.powerOffOn = false;
                      s.powerOffTime = at(23, 0);
                  },
                  std::nullopt}),
    [](const ::testing::TestParamInfo<AheadCase>& instance) { return instance.param.label; });

} // namespace
} // namespace varnelo
