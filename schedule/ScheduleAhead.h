#pragma once

#include "schedule/ScheduleModel.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace varnelo {

// The schedule's next begin of a recording window or power-off after `now`
// (in `now`'s time zone), which the computer must be awake for.
struct ScheduledEvent {
    enum class Kind { Recording, PowerOff };
    Kind kind = Kind::Recording;
    QDateTime at;
};
std::optional<ScheduledEvent> nextScheduledEvent(const ScheduleModel& schedule,
                                                 const QDateTime& now);

// How the desktop is told why it stays awake: "Recording scheduled at 03:00",
// "Power-off scheduled at 23:00" (with the seconds when they are not 0); the
// date too when the event is more than a day ahead.
QString scheduledEventText(const ScheduledEvent& event, const QDateTime& now);

} // namespace varnelo
