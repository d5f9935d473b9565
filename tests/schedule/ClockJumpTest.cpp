// The trigger on its injected wall and monotonic clocks when the wall clock
// jumps (a computer asleep, a clock set by hand or by time synchronisation)
// and when daylight saving moves the local clock, beside a plain stall of
// the GUI thread, which still carries out every second. Every case runs in
// Berlin's time zone.
#include "TriggerRig.h"

#include <optional>
#include <vector>

namespace varnelo::testing {
namespace {

const QDate kDay(2026, 3, 10);     // winter time
const QDate kSpring(2026, 3, 29);  // 02:00 +01:00 becomes 03:00 +02:00
const QDate kAutumn(2026, 10, 25); // 03:00 +02:00 becomes 02:00 +01:00

QTime hms(int h, int m, int s = 0) {
    return QTime(h, m, s);
}

// A moment as the clock shows it; in the repeated hour with its offset from
// UTC.
struct Moment {
    Moment() = default;
    Moment(const QDate& d, const QTime& t) : date(d), time(t) {}
    Moment(const QDate& d, const QTime& t, int hours) : date(d), time(t), offsetHours(hours) {}

    qint64 ms() const {
        return offsetHours ? QDateTime(date, time, Qt::OffsetFromUTC, *offsetHours * 3600)
                                 .toMSecsSinceEpoch()
                           : QDateTime(date, time).toMSecsSinceEpoch();
    }

    QDate date;
    QTime time;
    std::optional<int> offsetHours;
};

struct Step {
    enum class Kind {
        Run,   // second by second, two messages in each
        Stall, // the GUI thread held up until then: one message
        Jump,  // the wall clock set to it, the monotonic clock running on
        Edit,  // window `window` gets the times `begin` and `end`
    };
    Kind kind = Kind::Run;
    Moment to;
    int window = 0;
    QTime begin, end;
};
Step runTo(Moment to) {
    Step step;
    step.to = to;
    return step;
}
Step stallTo(Moment to) {
    Step step;
    step.kind = Step::Kind::Stall;
    step.to = to;
    return step;
}
Step jumpTo(Moment to) {
    Step step;
    step.kind = Step::Kind::Jump;
    step.to = to;
    return step;
}
Step editWindow(int window, QTime begin, QTime end) {
    Step step;
    step.kind = Step::Kind::Edit;
    step.window = window;
    step.begin = begin;
    step.end = end;
    return step;
}

struct Window {
    QTime begin, end;
};

struct JumpCase {
    const char* name;
    std::vector<Window> windows; // windows 1.. every day, all checked
    std::optional<QTime> powerOff;
    Moment start;
    std::vector<Step> steps;
    QStringList expected; // stamped with the wall clock's local time
};

void PrintTo(const JumpCase& c, std::ostream* os) {
    *os << c.name;
}

QStringList on(const QDate& day, std::initializer_list<QString> entries) {
    QStringList out;
    for (const QString& e : entries)
        out << day.toString("yyyy-MM-dd ") + e;
    return out;
}

QString passedNotice(const char* time) {
    return QStringLiteral("notice: The automatic power-off at %1 was not carried out: the "
                          "computer's clock jumped past it (the computer was asleep or its clock "
                          "was set).")
        .arg(QLatin1String(time));
}

class ClockJumpTest : public TriggerRig, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(ClockJumpTest, ActsAsTheJumpAsks) {
    const ZoneGuard berlin("Europe/Berlin");
    const JumpCase& c = GetParam();
    setMode(ScheduleMode::EveryDay);
    for (size_t n = 0; n < c.windows.size(); ++n)
        setWindow(static_cast<int>(n), c.windows[n].begin, c.windows[n].end);
    if (c.powerOff) {
        settings_.writeBool("timeclose", "bclose", true);
        setPowerOffTime(*c.powerOff);
    }
    startAt(c.start.ms());
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::Kind::Run:
            runUntil(step.to.ms() + 1000, 2);
            break;
        case Step::Kind::Stall:
            log_.nowMs = step.to.ms();
            trigger_.check();
            break;
        case Step::Kind::Jump:
            jumpTo(step.to.ms());
            break;
        case Step::Kind::Edit:
            setWindow(step.window, step.begin, step.end);
            break;
        }
    }
    EXPECT_EQ(log_.entries, c.expected) << log_.entries.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockJumpTest,
    ::testing::Values(
        // The take whose end was passed ends in the second the clock lands on.
        JumpCase{
            "ForwardPastAnEnd",
            {{hms(8, 0), hms(9, 0)}},
            std::nullopt,
            {kDay, hms(7, 59, 58)},
            {runTo({kDay, hms(8, 30)}), jumpTo({kDay, hms(10, 0)}), runTo({kDay, hms(10, 0, 5)})},
            on(kDay, {"08:00:00 start", "10:00:00 stop"})},
        // The window begins at once for the rest of it, and ends at its end.
        JumpCase{"ForwardIntoAWindow",
                 {{hms(8, 0), hms(9, 0)}},
                 std::nullopt,
                 {kDay, hms(7, 0)},
                 {jumpTo({kDay, hms(8, 30)}), runTo({kDay, hms(9, 0, 5)})},
                 on(kDay, {"08:30:00 start", "09:00:00 stop"})},
        JumpCase{"ForwardOverAWholeWindow",
                 {{hms(8, 0), hms(9, 0)}},
                 std::nullopt,
                 {kDay, hms(7, 0)},
                 {jumpTo({kDay, hms(10, 0)}), runTo({kDay, hms(10, 0, 5)})},
                 {}},
        // Asleep over night: the power-off is not carried out on waking, the
        // user is told; the next day's window goes on as usual.
        JumpCase{"ForwardOverAPowerOff",
                 {{hms(8, 0), hms(9, 0)}},
                 hms(23, 0),
                 {kDay, hms(22, 0)},
                 {jumpTo({kDay.addDays(1), hms(7, 0)}), runTo({kDay.addDays(1), hms(8, 0, 5)})},
                 on(kDay.addDays(1), {"07:00:00 " + passedNotice("23:00"), "08:00:00 start"})},
        // Set back to before the begin of the window that runs: it does not
        // begin again, its take goes on to its end.
        JumpCase{
            "BackBeforeABegunWindowsBegin",
            {{hms(8, 0), hms(10, 0)}},
            std::nullopt,
            {kDay, hms(7, 59, 58)},
            {runTo({kDay, hms(9, 0)}), jumpTo({kDay, hms(7, 0)}), runTo({kDay, hms(10, 0, 5)})},
            on(kDay, {"08:00:00 start", "10:00:00 stop"})},
        // Window 1 ended before the jump; its end comes again while window 2
        // records and leaves window 2's take alone.
        JumpCase{
            "BackWithAnotherWindowsEndInTheRepeatedSpan",
            {{hms(6, 0), hms(7, 30)}, {hms(8, 0), hms(10, 0)}},
            std::nullopt,
            {kDay, hms(5, 59, 58)},
            {runTo({kDay, hms(9, 0)}), jumpTo({kDay, hms(7, 0)}), runTo({kDay, hms(10, 0, 5)})},
            on(kDay, {"06:00:00 start", "07:30:00 stop", "08:00:00 start", "10:00:00 stop"})},
        // A begin edited to a later time is another begin: it may act.
        JumpCase{"BackThenABeginEditedLater",
                 {{hms(8, 0), hms(8, 30)}},
                 std::nullopt,
                 {kDay, hms(7, 59, 58)},
                 {runTo({kDay, hms(9, 0)}), jumpTo({kDay, hms(7, 0)}),
                  editWindow(0, hms(8, 10), hms(8, 30)), runTo({kDay, hms(8, 40)})},
                 on(kDay, {"08:00:00 start", "08:30:00 stop", "08:10:00 start", "08:30:00 stop"})},
        // 02:30 does not exist that night: the window begins at 03:00 for
        // the rest of it.
        JumpCase{"SpringForwardIntoAWindow",
                 {{hms(2, 30), hms(4, 0)}},
                 std::nullopt,
                 {kSpring, hms(1, 59, 50)},
                 {runTo({kSpring, hms(4, 0, 5)})},
                 on(kSpring, {"03:00:00 start", "04:00:00 stop"})},
        // 02:30 comes twice: the window begins the first time only and ends
        // at its end, two hours after its begin.
        JumpCase{"AutumnBackWithABeginInTheRepeatedHour",
                 {{hms(2, 30), hms(3, 30)}},
                 std::nullopt,
                 {kAutumn, hms(1, 59, 50), 2},
                 {runTo({kAutumn, hms(3, 30, 5), 1})},
                 on(kAutumn, {"02:30:00 start", "03:30:00 stop"})},
        // Both clocks ran on alike: the GUI thread was held up. Every second
        // is carried out late, the power-off too.
        JumpCase{"AStallCarriesOutEverything",
                 {{hms(8, 0), hms(8, 0, 10)}},
                 hms(8, 0, 20),
                 {kDay, hms(7, 59, 50)},
                 {stallTo({kDay, hms(8, 0, 30)})},
                 on(kDay,
                    {"08:00:30 start", "08:00:30 stop", "08:00:30 finish", "08:00:30 power off"})}),
    [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace varnelo::testing
