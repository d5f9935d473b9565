#pragma once

// The engine on the simulated sound server, whose one line plays the counting
// signal, on a hand-driven clock; the schedule's trigger, the power-off and
// the window's close reach the engine as in the program.

#include "SimEngineRig.h"
#include "TestSignals.h"
#include "audio/EngineState.h"
#include "platform/shell/PowerOff.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleHost.h"
#include "schedule/ScheduleTrigger.h"

#include <QCheckBox>
#include <QDateTime>
#include <QRadioButton>
#include <QTimeEdit>

namespace varnelo::testing {

inline qint64 ScheduleDayAt(QTime time) {
    return QDateTime(QDate(2026, 5, 4), time).toMSecsSinceEpoch();
}

// The main window's part of the schedule: the engine's operations, and the
// power-off's finish as the window runs it (the close's finish, then on).
class EngineScheduleHost : public IScheduleHost {
public:
    explicit EngineScheduleHost(AudioEngine& engine) : engine_(engine) {}
    void StartRecording() override { engine_.StartRecording(); }
    // The schedule's stops: the take is listed only when paused.
    void StopRecording() override { engine_.StopRecording(TakeListing::ListedIfPaused); }
    void StopPlayback() override { engine_.StopPlayback(); }
    void FinishForPowerOff(std::function<void()> then) override {
        engine_.FinishAtClose();
        then();
    }
    bool joinRuns() const override { return false; } // no join here

private:
    AudioEngine& engine_;
};

class CountedPowerOff : public IPowerOff {
public:
    void PowerOff(Done done) override {
        ++asked;
        done(QString());
    }
    int asked = 0;
};

class UnattendedRig : public SimEngineRig {
public:
    void SetUp() override {
        SimEngineRig::SetUp();
        server->lines() = {{QStringLiteral("Counting"), 0.0, 65536,
                            [](int64_t first, int64_t frames, int, int channels, float* out) {
                                RenderCounting(first, frames, channels, out);
                            }}};
        server->setActiveLine(1);
        // The trigger reads the engine's phases as the main window mirrors them.
        const auto mirror = [this] {
            state.RecordingActive = TakeOpen(engine);
            state.PlaybackActive = PlaybackOpen(engine);
        };
        QObject::connect(&engine, &AudioEngine::takePhaseChanged, mirror);
        QObject::connect(&engine, &AudioEngine::playbackPhaseChanged, mirror);
        trigger.SetClock([this] { return clockMs; });
        clockMs = ScheduleDayAt(QTime(7, 0, 0));
        trigger.Start();
    }

    // For the table cases' functions.
    using SimEngineRig::display;
    using SimEngineRig::engine;
    using SimEngineRig::RecordingIdle;
    using SimEngineRig::server;
    using SimEngineRig::settings;

    // Moves the sound server's clock on in steps of 10 ms.
    void RunServer(int64_t ms) {
        for (int64_t done = 0; done < ms; done += 10)
            server->advance(10000);
    }
    // The schedule's clock reaches `time`; the trigger looks at once.
    void MoveClockTo(QTime time) {
        clockMs = ScheduleDayAt(time);
        trigger.Check();
    }
    // Window 1 every day, from `begin` to `end`.
    void ScheduleWindow(QTime begin, QTime end) {
        scheduleDialog.everyDayOption->setChecked(true);
        scheduleDialog.WindowBox(0)->setChecked(true);
        scheduleDialog.BeginPicker(0)->setTime(begin);
        scheduleDialog.EndPicker(0)->setTime(end);
    }

    EngineState state;
    ScheduleDialog scheduleDialog{settings};
    EngineScheduleHost scheduleHost{engine};
    CountedPowerOff powerOff;
    ComputerShutdown shutdown{scheduleHost, powerOff};
    ScheduleTrigger trigger{scheduleDialog, settings, state, scheduleHost, shutdown};
    qint64 clockMs = 0;
};

} // namespace varnelo::testing
