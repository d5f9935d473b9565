// The real program's windows on a private sound server of their own that is
// missing, stopped (SIGSTOP) or killed and started again: a refused start
// leaves no file, no wait on the server outlasts its time limit, and the
// recorder and the source window find a server that came back.
#include "../support/PrivateSoundServer.h"
#include "../support/ProgramRig.h"

#include "joiner/JoinListWindow.h"
#include "platform/audio/api/IPlayer.h"
#include "platform/core/AppError.h"
#include "settings/SourceDialog.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <csignal>
#include <gmock/gmock.h>
#include <unistd.h>

namespace varnelo::test {
namespace {

// Far above the server's answer limit, far below a hang.
constexpr qint64 kNoHangMs = 10000;

using testing::PrivateSoundServer;

class SoundServerFaults : public ProgramRig {
protected:
    void SetUp() override {
        qputenv("PULSE_SERVER", server_.address().toLocal8Bit());
        simulatedServer_ = false;
        if (serverRunsAtStart_) {
            ASSERT_TRUE(server_.start());
        }
        ProgramRig::SetUp();
    }

    // A click whose command fails: the error's message (empty when none).
    std::string clickError(const char* name) {
        try {
            click(name);
        } catch (const AppError& error) {
            return error.message().toStdString();
        }
        return {};
    }

    QStringList outFiles() const {
        return QDir(dir_.filePath("out")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    int listed() const { return program_->listWindow->count(); }

    // A recording that gets blocks from the server and ends up listed.
    void recordAndStop() {
        const int listedBefore = listed();
        recordBlocks(2);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(clickError("stop"), "");
        EXPECT_FALSE(prog().engine->takeRuns());
        EXPECT_EQ(listed(), listedBefore + 1);
    }

    QStringList sourceWindowLines() {
        SourceDialog& dev = *program_->sourceDialog;
        dev.show();
        QStringList lines;
        for (int i = 0; i < dev.lineBox->count(); ++i)
            lines << dev.lineBox->itemText(i);
        dev.hide();
        return lines;
    }

    bool serverRunsAtStart_ = true;
    PrivateSoundServer server_{PrivateSoundServer::StartNow::No};
};

class NoSoundServerAtStart : public SoundServerFaults {
protected:
    NoSoundServerAtStart() { serverRunsAtStart_ = false; }
};

TEST_F(NoSoundServerAtStart, ARefusedStartLeavesNoFileAndListsNothing) {
    for (int click = 0; click < 3; ++click) {
        EXPECT_THAT(clickError("vavudizu"), ::testing::StartsWith("No sound server is running"));
        EXPECT_FALSE(prog().engine->takeRuns());
    }
    EXPECT_EQ(outFiles(), QStringList{});
    EXPECT_EQ(listed(), 0);
}

TEST_F(NoSoundServerAtStart, AServerStartedLaterIsRecordedFromAndItsLinesListed) {
    EXPECT_NE(clickError("vavudizu"), "");
    EXPECT_EQ(sourceWindowLines(), QStringList{});
    ASSERT_TRUE(server_.start());
    recordAndStop();
    EXPECT_EQ(sourceWindowLines(), QStringList{"Monitor of Null_Output"});
}

TEST_F(SoundServerFaults, AServerKilledAndStartedAgainIsConnectedToAtTheNextRecording) {
    recordAndStop();
    server_.stop();
    ASSERT_TRUE(server_.start());
    ASSERT_FALSE(server_.addSink("varnelo_second", "Second_Output").isEmpty());
    recordAndStop();
    EXPECT_EQ(outFiles().size(), 2);
    // The player, connected to the first server at the start, finds the new one.
    QSignalSpy ended(prog().components.player.get(), &IPlayer::playEnded);
    EXPECT_EQ(clickError("play"), "");
    EXPECT_TRUE(prog().engine->playbackRuns());
    EXPECT_TRUE(ended.wait(10000));
    EXPECT_EQ(sourceWindowLines(),
              (QStringList{"Monitor of Null_Output", "Monitor of Second_Output"}));
}

TEST_F(SoundServerFaults, AStoppedServerMakesTheCommandsFailInTimeAndRecordingWorksOnceItGoesOn) {
    recordBlocks(2);
    ASSERT_FALSE(HasFatalFailure());
    server_.freeze();
    QElapsedTimer clock;
    clock.start();
    const std::string stopError = clickError("stop");
    EXPECT_LT(clock.elapsed(), kNoHangMs);
    EXPECT_TRUE(stopError.empty() || stopError == "The sound server does not answer.") << stopError;
    EXPECT_FALSE(prog().engine->takeRuns());
    EXPECT_EQ(listed(), 1); // what was recorded is kept

    clock.restart();
    EXPECT_EQ(clickError("vavudizu"), "The sound server does not answer.");
    EXPECT_LT(clock.elapsed(), kNoHangMs);
    EXPECT_FALSE(prog().engine->takeRuns());
    EXPECT_EQ(outFiles().size(), 1); // a refused start makes no file

    server_.thaw();
    recordAndStop();
    EXPECT_EQ(outFiles().size(), 2);
}

} // namespace
} // namespace varnelo::test
