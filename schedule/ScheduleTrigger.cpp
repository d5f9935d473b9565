#include "schedule/ScheduleTrigger.h"

#include "audio/EngineState.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleHost.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLocale>
#include <QTimeEdit>
#include <algorithm>

namespace varnelo {

namespace {
// The heartbeat fires this long after a second starts, so the clock it reads
// is surely in the new second.
constexpr int kHeartbeatLagMs = 2;

// Whole seconds: a picker holding the moment it was loaded has milliseconds.
int SecondOfDay(const QTime& time) {
    return time.msecsSinceStartOfDay() / 1000;
}
} // namespace

ScheduleTrigger::ScheduleTrigger(ScheduleDialog& scheduleDialog, SettingsFile& settings,
                                 EngineState& state, IScheduleHost& host,
                                 ComputerShutdown& shutdown, QObject* parent)
    : QObject(parent), scheduleDialog_(&scheduleDialog), settings_(settings), state_(state),
      host_(host), shutdown_(shutdown), clock_([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    heartbeat_.setSingleShot(true);
    heartbeat_.setTimerType(Qt::PreciseTimer);
    connect(&heartbeat_, &QTimer::timeout, this, [this] {
        ArmHeartbeat();
        Check();
    });
    // The dialog goes before the main window at the program's end.
    connect(&scheduleDialog, &ScheduleDialog::Destroying, this, [this] {
        scheduleDialog_ = nullptr;
        heartbeat_.stop();
    });
}

void ScheduleTrigger::Start() {
    started_ = true;
    next_ = clock_() / 1000;
    ArmHeartbeat();
    Check();
}

void ScheduleTrigger::ArmHeartbeat() {
    if (!scheduleDialog_)
        return;
    const qint64 ms = clock_();
    heartbeat_.start(static_cast<int>(1000 - ms % 1000) + kHeartbeatLagMs);
}

void ScheduleTrigger::Check() {
    if (!started_ || !scheduleDialog_)
        return;
    const qint64 now = clock_() / 1000;
    if (now < next_ - 1) {
        // The clock was set back: the new time line is followed from here
        // on; its current second is not taken as one already evaluated.
        next_ = now;
    }
    // Longer stalls (a suspended machine) replay only their last minute.
    next_ = std::max(next_, now - kMaxReplaySeconds + 1);
    // next_ is read anew each time: a nested loop inside an action may
    // have evaluated seconds meanwhile.
    while (next_ <= now && scheduleDialog_) {
        const qint64 second = next_++;
        EvaluateSecond(second);
    }
}

void ScheduleTrigger::EvaluateSecond(qint64 second) {
    ScheduleDialog& sche = *scheduleDialog_;
    const QLocale locale = QLocale::system();
    const QString timeFormat = SettingsFile::LongTimeFormat();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(second);
    const QString nowText = locale.toString(now.time(), timeFormat);
    auto matches = [&](const QTimeEdit* picker) {
        return sche.TimeIsSet(picker) && locale.toString(picker->time(), timeFormat) == nowText;
    };

    // 1. The shutdown switch is the stored one, read once a second.
    if (settings_.Read(setting_keys::kPowerOffAfterSchedule, false) && matches(sche.shutdownPicker))
        shutdown_.ShutDownComputer();

    // 2. The recording windows. A running join goes on: nothing starts or
    //    stops, and the recording state is left as it is.
    const int mode = sche.ScheduleMode;
    if (mode != 1 && mode != 2)
        return;
    const QString dateFormat = SettingsFile::ShortDateFormat();
    const QString today = locale.toString(now.date(), dateFormat);
    const QDate special = sche.specialDayPicker->date();
    auto onDay = [&](const QDate& day) {
        return mode == 1 || locale.toString(day, dateFormat) == today;
    };
    for (int n = 0; n < 3 && scheduleDialog_; ++n) {
        if (!sche.WindowBox(n)->isChecked())
            continue;
        const QTimeEdit* begin = sche.BeginPicker(n);
        const QTimeEdit* end = sche.EndPicker(n);
        if (!host_.joinRuns() && onDay(special) && matches(begin))
            Begin();
        // On the special day, a window that ends before it begins ends on
        // the next day.
        const QDate endDay =
            SecondOfDay(end->time()) < SecondOfDay(begin->time()) ? special.addDays(1) : special;
        if (!host_.joinRuns() && state_.RecordingActive && onDay(endDay) && matches(end))
            End();
    }
}

// A recording ended or replaced by the schedule is not listed, unless it was
// paused; it keeps the stored tags it got at its start.
void ScheduleTrigger::Begin() {
    if (state_.RecordingActive) {
        state_.RecordingActive = false;
        host_.StopRecording();
    }
    if (state_.PlaybackActive)
        host_.StopPlayback();
    host_.StartRecording();
}

void ScheduleTrigger::End() {
    state_.RecordingActive = false;
    host_.StopRecording();
}

} // namespace varnelo
