#pragma once

// The trigger on injected clocks and the live schedule, with a host that
// keeps a take's and a playback's phase as the engine does and writes every
// action into a log stamped with the clock's local time. The monotonic clock
// follows the wall clock except where a test jumps the wall clock.

#include "platform/shell/PowerOff.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleHost.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsFile.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>

namespace varnelo::testing {

struct ActionLog {
    qint64 nowMs = 0;    // the wall clock
    qint64 jumpedMs = 0; // how far the wall clock was moved without the monotonic one
    qint64 monotonicMs() const { return nowMs - jumpedMs; }
    QStringList entries;
    void add(const QString& action) {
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
            log_.add("refused: playing");
            return;
        }
        take = TakePhase::Recording;
        log_.add("start");
    }
    // "stop listed" when the engine would list and tag the file.
    void stopRecording(TakeListing listing) override {
        if (join)
            return;
        const bool listed = take == TakePhase::Paused ||
                            (take == TakePhase::Recording && listing == TakeListing::Listed);
        take = TakePhase::Idle;
        log_.add(listed ? "stop listed" : "stop");
    }
    void stopPlayback() override {
        if (join)
            return;
        playback = PlaybackPhase::Idle;
        log_.add("stop playback");
    }
    void finishForPowerOff(std::function<void()> then) override {
        log_.add("finish");
        then();
    }
    void showPowerOffNotice(const QString& text) override { log_.add("notice: " + text); }

    bool join = false;
    TakePhase take = TakePhase::Idle;
    PlaybackPhase playback = PlaybackPhase::Idle;

private:
    ActionLog& log_;
};

class FakePowerOff : public IPowerOff {
public:
    explicit FakePowerOff(ActionLog& log) : log_(log) {}
    void powerOff(Done done) override {
        log_.add("power off");
        done(QString());
    }

private:
    ActionLog& log_;
};

// The local time is that of a zone with summer time, while it lives.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
        : previous_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard() {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray previous_;
    bool had_;
};

class TriggerRig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        trigger_.setClock([this] { return log_.nowMs; }, [this] { return log_.monotonicMs(); });
    }

    static qint64 at(const QDate& day, const QTime& time) {
        return QDateTime(day, time).toMSecsSinceEpoch();
    }
    void startAt(qint64 ms) {
        log_.nowMs = ms;
        trigger_.start();
    }
    // Moves the clock one second at a time up to `until` (exclusive), with
    // `messages` checks spread over each second.
    void runUntil(qint64 until, int messages = 1) {
        while (log_.nowMs + 1000 <= until) {
            const qint64 second = log_.nowMs / 1000 * 1000 + 1000;
            for (int m = 0; m < messages; ++m) {
                log_.nowMs = second + qint64{m} * (1000 / messages);
                trigger_.check();
            }
        }
    }
    // The wall clock is set to `ms` (the computer slept, or its clock was
    // set); the next message comes at once.
    void jumpTo(qint64 ms) {
        log_.jumpedMs += ms - log_.nowMs;
        log_.nowMs = ms;
        trigger_.check();
    }
    // An edit of the live schedule, as the dialog makes it.
    void edit(const std::function<void(ScheduleModel&)>& change) {
        ScheduleModel edited = schedule_.live();
        change(edited);
        schedule_.edit(edited);
    }
    void setWindow(int n, QTime begin, QTime end) {
        edit([&](ScheduleModel& s) {
            s.windows[n].on = true;
            s.windows[n].begin = {begin, true};
            s.windows[n].end = {end, true};
        });
    }
    void setMode(ScheduleMode mode) {
        edit([&](ScheduleModel& s) { s.mode = mode; });
    }
    void setPowerOffTime(QTime time) {
        edit([&](ScheduleModel& s) { s.powerOffTime = {time, true}; });
    }

    QTemporaryDir dir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
    Schedule schedule_{settings_};
    ActionLog log_;
    FakeScheduleHost host_{log_};
    FakePowerOff powerOff_{log_};
    ComputerShutdown shutdown_{host_, powerOff_};
    ScheduleTrigger trigger_{schedule_, host_, shutdown_};
};

} // namespace varnelo::testing
