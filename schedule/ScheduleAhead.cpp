/*
 * Finds the nearest power-off or recording-window begin after a moment and words it for the
 * desktop. Each candidate is built as a date and time in now's zone, and the earliest one strictly
 * after now is kept.
 */
#include "schedule/ScheduleAhead.h"

namespace varnelo {

std::optional<ScheduledEvent> nextScheduledEvent(const ScheduleModel& schedule,
                                                 const QDateTime& now) {
    std::optional<ScheduledEvent> next;
    const auto consider = [&](ScheduledEvent::Kind kind, const QDate& day, const QTime& time) {
        QDateTime at = now;
        at.setDate(day);
        // Milliseconds are dropped, so a picker's time compares at whole seconds; copying now
        // keeps its zone.
        at.setTime(QTime(time.hour(), time.minute(), time.second()));
        // Strictly later: with now at 23:00:00.4 and power-off at 23:00:00, today's is not ahead,
        // so tomorrow's 23:00 is kept.
        if (at > now && (!next || at < next->at))
            next = ScheduledEvent{kind, at};
    };
    // Today's and tomorrow's: a daily time is at most a day ahead.
    const auto daily = [&](ScheduledEvent::Kind kind, const QTime& time) {
        consider(kind, now.date(), time);
        consider(kind, now.date().addDays(1), time);
    };
    if (schedule.powerOffOn && schedule.powerOffTime.usable())
        daily(ScheduledEvent::Kind::PowerOff, schedule.powerOffTime.time);
    for (const RecordingWindow& window : schedule.windows) {
        if (!window.on || !window.begin.usable())
            continue;
        if (schedule.mode == ScheduleMode::EveryDay)
            daily(ScheduledEvent::Kind::Recording, window.begin.time);
        else if (schedule.mode == ScheduleMode::SpecialDay && schedule.specialDay.isValid())
            consider(ScheduledEvent::Kind::Recording, schedule.specialDay, window.begin.time);
    }
    return next;
}

QString scheduledEventText(const ScheduledEvent& event, const QDateTime& now) {
    // Seconds only where the time has them: a window set to the second.
    QString when = event.at.toString(event.at.time().second() == 0 ? QStringLiteral("HH:mm")
                                                                   : QStringLiteral("HH:mm:ss"));
    // Over 24 hours ahead, for example a special day three days off, ' on yyyy-MM-dd' is appended.
    if (event.at > now.addDays(1))
        when += event.at.toString(QStringLiteral(" 'on' yyyy-MM-dd"));
    return event.kind == ScheduledEvent::Kind::PowerOff
               ? QStringLiteral("Power-off scheduled at %1").arg(when)
               : QStringLiteral("Recording scheduled at %1").arg(when);
}

} // namespace varnelo
