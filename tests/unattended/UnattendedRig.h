#pragma once

// The engine on the simulated sound server, whose one line plays the counting
// signal, on a hand-driven clock; the schedule's trigger, the power-off and
// the window's close reach the engine as in the program.

#include "CountingLine.h"
#include "SimEngineRig.h"
#include "TestSignals.h"
#include "platform/shell/PowerOff.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleHost.h"
#include "schedule/ScheduleTrigger.h"

#include <QDateTime>
#include <QStringList>

namespace varnelo::testing {

inline qint64 scheduleDayAt(QTime time) {
    return QDateTime(QDate(2026, 5, 4), time).toMSecsSinceEpoch();
}

// The main window's part of the schedule: the engine's operations, and the
// power-off's finish as the window runs it (the close's finish, then on).
class EngineScheduleHost : public IScheduleHost {
public:
    explicit EngineScheduleHost(AudioEngine& engine) : engine_(engine) {}
    bool joinRuns() const override { return false; }
    TakePhase takePhase() const override { return engine_.takePhase(); }
    PlaybackPhase playbackPhase() const override { return engine_.playbackPhase(); }
    void startRecording() override { engine_.startRecording(); }
    void stopRecording(TakeListing listing) override { engine_.stopRecording(listing); }
    void stopPlayback() override { engine_.stopPlayback(); }
    void finishForPowerOff(std::function<void()> then) override {
        engine_.finishAtClose();
        then();
    }
    void showPowerOffNotice(const QString& text) override { notices << text; }
    QStringList notices;

private:
    AudioEngine& engine_;
};

class CountedPowerOff : public IPowerOff {
public:
    void powerOff(Done done) override {
        ++asked;
        done(QString());
    }
    int asked = 0;
};

class UnattendedRig : public SimEngineRig {
public:
    void SetUp() override {
        SimEngineRig::SetUp();
        playCountingLine(*server_);
        trigger.setClock([this] { return clockMs; });
        clockMs = scheduleDayAt(QTime(7, 0, 0));
        trigger.start();
    }

    // For the table cases' functions.
    using SimEngineRig::display;
    using SimEngineRig::engine_;
    using SimEngineRig::recordingIdle;
    using SimEngineRig::server_;
    using SimEngineRig::settings_;

    // Moves the sound server's clock on in steps of 10 ms.
    void runServer(int64_t ms) {
        for (int64_t done = 0; done < ms; done += 10)
            server_->advance(10000);
    }
    // The schedule's clock reaches `time`; the trigger looks at once.
    void moveClockTo(QTime time) {
        clockMs = scheduleDayAt(time);
        trigger.check();
    }
    // Window 1 every day, from `begin` to `end`, as the dialog edits it.
    void scheduleWindow(QTime begin, QTime end) {
        ScheduleModel edited = schedule.live();
        edited.mode = ScheduleMode::EveryDay;
        edited.windows[0].on = true;
        edited.windows[0].begin = {begin, true};
        edited.windows[0].end = {end, true};
        schedule.edit(edited);
    }
    void setPowerOffTime(QTime time) {
        ScheduleModel edited = schedule.live();
        edited.powerOffTime = {time, true};
        schedule.edit(edited);
    }

    Schedule schedule{settings_};
    EngineScheduleHost scheduleHost{engine_};
    CountedPowerOff powerOff;
    ComputerShutdown shutdown{scheduleHost, powerOff};
    ScheduleTrigger trigger{schedule, scheduleHost, shutdown};
    qint64 clockMs = 0;
};

} // namespace varnelo::testing
