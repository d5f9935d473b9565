#pragma once

// The trigger on an injected clock and the live schedule, with a host that
// keeps a take's and a playback's phase as the engine does and writes every
// action into a log stamped with the clock's local time.

#include "platform/shell/PowerOff.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleHost.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsFile.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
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
    explicit FakeScheduleHost(ActionLog& log) : log_(log) {}
    bool joinRuns() const override { return join; }
    TakePhase takePhase() const override { return take; }
    PlaybackPhase playbackPhase() const override { return playback; }
    void startRecording() override {
        if (join || take != TakePhase::Idle)
            return;
        if (playback != PlaybackPhase::Idle) {
            log_.Add("refused: playing");
            return;
        }
        take = TakePhase::Recording;
        log_.Add("start");
    }
    // "stop listed" when the engine would list and tag the file.
    void stopRecording(TakeListing listing) override {
        if (join)
            return;
        const bool listed = take == TakePhase::Paused ||
                            (take == TakePhase::Recording && listing == TakeListing::Listed);
        take = TakePhase::Idle;
        log_.Add(listed ? "stop listed" : "stop");
    }
    void stopPlayback() override {
        if (join)
            return;
        playback = PlaybackPhase::Idle;
        log_.Add("stop playback");
    }
    void finishForPowerOff(std::function<void()> then) override {
        log_.Add("finish");
        then();
    }

    bool join = false;
    TakePhase take = TakePhase::Idle;
    PlaybackPhase playback = PlaybackPhase::Idle;

private:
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
        trigger.setClock([this] { return log.nowMs; });
    }

    static qint64 At(const QDate& day, const QTime& time) {
        return QDateTime(day, time).toMSecsSinceEpoch();
    }
    void StartAt(qint64 ms) {
        log.nowMs = ms;
        trigger.start();
    }
    // Moves the clock one second at a time up to `until` (exclusive), with
    // `messages` checks spread over each second.
    void RunUntil(qint64 until, int messages = 1) {
        while (log.nowMs + 1000 <= until) {
            const qint64 second = log.nowMs / 1000 * 1000 + 1000;
            for (int m = 0; m < messages; ++m) {
                log.nowMs = second + qint64{m} * (1000 / messages);
                trigger.check();
            }
        }
    }
    // An edit of the live schedule, as the dialog makes it.
    void Edit(const std::function<void(ScheduleModel&)>& change) {
        ScheduleModel edited = schedule.live();
        change(edited);
        schedule.edit(edited);
    }
    void SetWindow(int n, QTime begin, QTime end) {
        Edit([&](ScheduleModel& s) {
            s.windows[n].on = true;
            s.windows[n].begin = {begin, true};
            s.windows[n].end = {end, true};
        });
    }
    void SetMode(ScheduleMode mode) {
        Edit([&](ScheduleModel& s) { s.mode = mode; });
    }
    void SetPowerOffTime(QTime time) {
        Edit([&](ScheduleModel& s) { s.powerOffTime = {time, true}; });
    }

    QTemporaryDir dir;
    SettingsFile settings{dir.filePath("Varn.ini")};
    Schedule schedule{settings};
    ActionLog log;
    FakeScheduleHost host{log};
    FakePowerOff powerOff{log};
    ComputerShutdown shutdown{host, powerOff};
    ScheduleTrigger trigger{schedule, host, shutdown};
};

} // namespace varnelo::testing
