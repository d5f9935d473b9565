#pragma once

// The engine on the real file components and level display and the simulated
// sound server with a hand-driven clock; the other windows are stand-ins.

#include "EngineFixture.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/audio/sim/SimulatedLineMixer.h"
#include "platform/audio/sim/SimulatedPlayer.h"
#include "platform/audio/sim/SimulatedRecorder.h"
#include "platform/audio/sim/SimulatedSoundServer.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace varnelo::testing {

class SimEngineRig : public ::testing::Test, protected EngineStandIns {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        outDir_ = dir_.filePath("out");
        settings_.writeString("output", "dir", outDir_);
        // Takes named by the main name alone ("ZEV.OGG"), as the settings
        // dialog stores it when "Custom Name" is chosen.
        settings_.writeBool("output", "rb_cust", true);
        mixer_.selectLine(2); // the 1000 Hz line
        mixer_.setLineSelected(true);
        routeErrorsToEngine(errorRoute, engine_, errors);
    }

    // Moves the simulated clock on in steps, each an event of the application
    // as the real server's ticks are: the components' events reach the engine
    // inside it.
    void Run(int64_t ms, int64_t stepMs = 20) {
        for (int64_t done = 0; done < ms; done += stepMs)
            runAsEvent([&] { server_->advance(std::min(stepMs, ms - done) * 1000); });
    }
    // Runs an operation the way a command handler runs: inside an event.
    void handle(const std::function<void()>& action) { runAsEvent(action); }
    QString out(const QString& name) const { return outDir_ + "/" + name; }
    QStringList outFiles() const { return QDir(outDir_).entryList(QDir::Files, QDir::Name); }
    bool recordingIdle() const {
        return !takeOpen(engine_) && (engine_.takePhase() != TakePhase::Paused);
    }
    // How many of this process's file descriptors are open on `path`.
    static int openDescriptors(const QString& path) {
        const QString target = QFileInfo(path).canonicalFilePath();
        int count = 0;
        for (const QFileInfo& fd :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
            if (fd.symLinkTarget() == target)
                ++count;
        return count;
    }

    QTemporaryDir dir_;
    QString outDir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
    std::shared_ptr<SimulatedSoundServer> server_ =
        std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedLineMixer mixer_{server_};
    SimulatedRecorder recorder_{server_};
    SimulatedPlayer player_{server_};
    AudioWriter writer_;
    AudioReader checker_; // another instance for reading results
    SpectrumDisplay visual_;
    // A playback's reading component, made for each playback.
    static std::unique_ptr<IAudioReader> makeReader() { return std::make_unique<AudioReader>(); }
    AudioEngine engine_{settings_, recorder_,       writer_,  makeReader, player_,
                        visual_,   display.objects, playlist, host};
};

} // namespace varnelo::testing
