#pragma once

// The schedule dialog and the trigger on an injected clock, with a host that
// keeps the engine's recording and playback states as the engine does and
// writes every action into a log stamped with the clock's local time.

#include "audio/EngineState.h"
#include "platform/shell/PowerOff.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleHost.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QRadioButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace varnelo::testing {

struct ActionLog {
    qint64 nowMs = 0;
    QStringList entries;
    void Add(const QString& action) {
        entries << QDateTime::fromMSecsSinceEpoch(nowMs).toString("yyyy-MM-dd HH:mm:ss ") + action;
    }
};

class FakeScheduleHost : public IScheduleHost {
public:
    FakeScheduleHost(EngineState& state, ActionLog& log) : state_(state), log_(log) {}
    void StartRecording() override {
        if (joining || state_.RecordingActive)
            return;
        if (state_.PlaybackActive) {
            log_.Add("refused: playing");
            return;
        }
        state_.RecordingActive = true;
        log_.Add("start");
    }
    // "stop listed" when the engine would list and tag the file.
    void StopRecording() override {
        if (joining)
            return;
        const bool listed = state_.RecordingActive || !state_.RecordingNotPaused;
        state_.RecordingActive = false;
        state_.RecordingNotPaused = true;
        log_.Add(listed ? "stop listed" : "stop");
    }
    void StopPlayback() override {
        if (joining)
            return;
        state_.PlaybackActive = false;
        log_.Add("stop playback");
    }
    void FinishForPowerOff(std::function<void()> then) override {
        log_.Add("finish");
        then();
    }
    bool joinRuns() const override { return joining; }

    bool joining = false; // a join runs

private:
    EngineState& state_;
    ActionLog& log_;
};

class FakePowerOff : public IPowerOff {
public:
    explicit FakePowerOff(ActionLog& log) : log_(log) {}
    void PowerOff(Done done) override {
        log_.Add("power off");
        done(QString());
    }

private:
    ActionLog& log_;
};

class TriggerRig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        trigger.SetClock([this] { return log.nowMs; });
    }

    static qint64 At(const QDate& day, const QTime& time) {
        return QDateTime(day, time).toMSecsSinceEpoch();
    }
    void StartAt(qint64 ms) {
        log.nowMs = ms;
        trigger.Start();
    }
    // Moves the clock one second at a time up to `until` (exclusive), with
    // `messages` checks spread over each second.
    void RunUntil(qint64 until, int messages = 1) {
        while (log.nowMs + 1000 <= until) {
            const qint64 second = log.nowMs / 1000 * 1000 + 1000;
            for (int m = 0; m < messages; ++m) {
                log.nowMs = second + qint64{m} * (1000 / messages);
                trigger.Check();
            }
        }
    }
    void SetWindow(int n, QTime begin, QTime end) {
        scheduleDialog.WindowBox(n)->setChecked(true);
        scheduleDialog.BeginPicker(n)->setTime(begin);
        scheduleDialog.EndPicker(n)->setTime(end);
    }
    void SetMode(int mode) {
        QRadioButton* buttons[] = {scheduleDialog.noScheduleOption, scheduleDialog.everyDayOption,
                                   scheduleDialog.specialDayOption};
        buttons[mode]->setChecked(true);
        ASSERT_EQ(scheduleDialog.ScheduleMode, mode);
    }

    QTemporaryDir dir;
    SettingsFile settings{dir.filePath("Varn.ini")};
    ScheduleDialog scheduleDialog{settings};
    EngineState state;
    ActionLog log;
    FakeScheduleHost host{state, log};
    FakePowerOff powerOff{log};
    ComputerShutdown shutdown{host, powerOff};
    ScheduleTrigger trigger{scheduleDialog, settings, state, host, shutdown};
};

} // namespace varnelo::testing
