#pragma once

#include "schedule/ScheduleModel.h"

#include <QDateTime>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace varnelo {

// The schedule's time line: a local date and time as the clock shows it,
// counted in seconds without a zone (the seconds since the epoch of that
// date and time taken as UTC). Daylight saving moves it an hour on or back
// while the epoch runs on.
qint64 localSecondOf(const QDateTime& at);
// The date and time of day of a local second (a QDateTime in UTC).
QDateTime localDateTimeOf(qint64 localSecond);

// What the schedule asks for in one second. Whether a begin or an end acts
// depends on what runs when it comes to it (ScheduleTrigger): a join stops
// both, an end finds no take, a begin replaces a take and stops a playback.
struct ScheduleAction {
    enum class Kind {
        PowerOff,
        BeginWindow,
        EndWindow,
        // A power-off second the clock jumped over: not carried out, the
        // user is told.
        PowerOffPassed,
    };
    Kind kind = Kind::PowerOff;
    int window = -1;   // 0, 1, 2 for a begin or an end
    qint64 second = 0; // the local second it belongs to (localSecondOf)

    friend bool operator==(const ScheduleAction&, const ScheduleAction&) = default;
};

// What the schedule asks for in the local second `second`, in order: the
// power-off, then for window 1, 2, 3 its begin, then its end. Times compare
// at whole seconds, dates as dates; a time not set (ScheduleTime::isSet)
// matches nothing.
std::vector<ScheduleAction> actionsInSecond(const ScheduleModel& schedule, qint64 second);
// The same for the local date and time of `at` (in its own time zone).
std::vector<ScheduleAction> actionsInSecond(const ScheduleModel& schedule, const QDateTime& at);

// The first local second after `after`, up to `until`, in which the schedule
// asks for something; none when there is none.
std::optional<qint64> nextActionSecond(const ScheduleModel& schedule, qint64 after, qint64 until);

// Both clocks, read together.
struct ClockReading {
    QDateTime wall;         // the wall clock, in the zone whose local time counts
    qint64 monotonicMs = 0; // runs evenly; stands still while the computer sleeps
};

// Wall and monotonic clock apart by more than this between two readings:
// the wall clock jumped (the computer slept, or the clock was set). Less is a
// stall of the GUI thread, or time synchronisation slewing the clock.
inline constexpr qint64 kClockJumpMs = 2000;

// Begins and power-offs done are remembered this long (local time), so that
// a clock set back by up to this much repeats none of them.
inline constexpr int kRememberedDays = 7;

// What the trigger remembers between its checks; only the functions below
// change it, except takeWindow, which the trigger keeps.
struct ScheduleMemory {
    // A stretch of the local time line still to go through: Run evaluates
    // every second up to `to`; Jump passes over the seconds before `to`
    // (a Run after it evaluates `to`), or goes back to it.
    struct Move {
        enum class Kind { Run, Jump };
        Kind kind = Kind::Run;
        qint64 to = 0;
    };
    // A window's begin (window 0..2) or the power-off (window -1) done at a
    // local second.
    struct Done {
        int window = -1;
        qint64 second = 0;
    };

    qint64 lastWallMs = 0; // the last reading
    qint64 lastMonotonicMs = 0;
    int lastOffset = 0;       // the wall clock's offset from UTC then, seconds
    qint64 lastLocal = 0;     // its local second
    qint64 lastEvaluated = 0; // local second
    std::deque<Move> moves;
    // After the clock went back: the latest local second evaluated before.
    // Up to it, a take is ended only by the end of the window that began it.
    qint64 repeatedUntil = std::numeric_limits<qint64>::min();
    std::vector<Done> done;
    // The window whose begin started the running take; -1 for none or a take
    // started by hand.
    int takeWindow = -1;
};

// From `now` on: its second is the first to be evaluated.
void startMemory(ScheduleMemory& memory, const ClockReading& now);

// Takes a reading of the clocks: the stretch since the last one is queued
// as a run of seconds when both clocks advanced alike (a stall: every second
// is evaluated), as a jump when they did not. A change of the zone's offset
// between them (daylight saving) is a jump of the local time line at the
// second it happened.
void readClocks(ScheduleMemory& memory, const ClockReading& now);

// Whether a reading of the clocks in milliseconds can be taken as it stands,
// without its local time (which costs a look at the time zone): it falls in
// the second of the last reading, already evaluated, and is no jump. Then
// it is taken.
bool tookSameSecond(ScheduleMemory& memory, qint64 wallMs, qint64 monotonicMs);

// One step through the queued stretches: the actions of the next second in
// which the schedule asks for something, or of a jump. None when everything
// up to the last reading was gone through.
//
// In a run, a window's begin and the power-off are not done a second time
// for the same local second (the same time on the same date), and up to
// repeatedUntil an end acts only for the window of the running take.
//
// Over a jump forward nothing is carried out second by second: a power-off
// passed is reported (PowerOffPassed); of the begins and ends passed, the
// last one decides: an end ends the running take (up to repeatedUntil, only
// its own window's end does); a begin whose window ends after the second
// landed on begins its window at once, for the rest of it. A window wholly
// passed begins nothing. A jump back begins nothing and ends nothing.
// Whether a step is left to go: drops the runs that reach no second not yet
// evaluated (most readings fall in the second already evaluated).
bool hasScheduleStep(ScheduleMemory& memory);

struct ScheduleStep {
    std::vector<ScheduleAction> actions;
    // A jump gone over: the last second evaluated before it and the second
    // it landed on (local seconds).
    std::optional<std::pair<qint64, qint64>> jump;
};
std::optional<ScheduleStep> nextScheduleStep(const ScheduleModel& schedule, ScheduleMemory& memory);

// readClocks() and every step after it, with the take's window kept as if
// every begin started a take and every end stopped it.
std::vector<ScheduleAction> decideSchedule(const ScheduleModel& schedule, ScheduleMemory& memory,
                                           const ClockReading& now);

} // namespace varnelo
