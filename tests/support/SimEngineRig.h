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
        ASSERT_TRUE(dir.isValid());
        outDir = dir.filePath("out");
        settings.WriteString("output", "dir", outDir);
        // Takes named by the main name alone ("ZEV.OGG"), as the settings
        // dialog stores it when "Custom Name" is chosen.
        settings.WriteBool("output", "rb_cust", true);
        mixer.SelectLine(2); // the 1000 Hz line
        mixer.SetLineSelected(true);
        RouteErrorsToEngine(errorRoute, engine, errors);
    }

    // Moves the simulated clock on in steps, each an event of the application
    // as the real server's ticks are: the components' events reach the engine
    // inside it.
    void Run(int64_t ms, int64_t stepMs = 20) {
        for (int64_t done = 0; done < ms; done += stepMs)
            RunAsEvent([&] { server->advance(std::min(stepMs, ms - done) * 1000); });
    }
    // Runs an operation the way a command handler runs: inside an event.
    void Handle(const std::function<void()>& action) { RunAsEvent(action); }
    QString Out(const QString& name) const { return outDir + "/" + name; }
    QStringList OutFiles() const { return QDir(outDir).entryList(QDir::Files, QDir::Name); }
    bool RecordingIdle() const {
        return !TakeOpen(engine) && (engine.takePhase() != TakePhase::Paused);
    }
    // How many of this process's file descriptors are open on `path`.
    static int OpenDescriptors(const QString& path) {
        const QString target = QFileInfo(path).canonicalFilePath();
        int count = 0;
        for (const QFileInfo& fd :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
            if (fd.symLinkTarget() == target)
                ++count;
        return count;
    }

    QTemporaryDir dir;
    QString outDir;
    SettingsFile settings{dir.filePath("Varn.ini")};
    std::shared_ptr<SimulatedSoundServer> server =
        std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedLineMixer mixer{server};
    SimulatedRecorder recorder{server};
    SimulatedPlayer player{server};
    AudioWriter writer;
    AudioReader checker; // another instance for reading results
    SpectrumDisplay visual;
    // A playback's reading component, made for each playback.
    static std::unique_ptr<IAudioReader> MakeReader() { return std::make_unique<AudioReader>(); }
    AudioEngine engine{settings, recorder,        writer,   MakeReader, player,
                       visual,   display.objects, playlist, host};
};

} // namespace varnelo::testing
