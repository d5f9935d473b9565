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
        qputenv("PULSE_SERVER", server_.Address().toLocal8Bit());
        simulatedServer_ = false;
        if (serverRunsAtStart_) {
            ASSERT_TRUE(server_.Start());
        }
        ProgramRig::SetUp();
    }

    // A click whose command fails: the error's message (empty when none).
    std::string ClickError(const char* name) {
        try {
            Click(name);
        } catch (const AppError& error) {
            return error.message().toStdString();
        }
        return {};
    }

    QStringList OutFiles() const {
        return QDir(dir_.filePath("out")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    int Listed() const { return program_->listWindow->Count(); }

    // A recording that gets blocks from the server and ends up listed.
    void RecordAndStop() {
        const int listedBefore = Listed();
        RecordBlocks(2);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(ClickError("stop"), "");
        EXPECT_FALSE(Prog().engine->takeRuns());
        EXPECT_EQ(Listed(), listedBefore + 1);
    }

    QStringList SourceWindowLines() {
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
        EXPECT_THAT(ClickError("vavudizu"), ::testing::StartsWith("No sound server is running"));
        EXPECT_FALSE(Prog().engine->takeRuns());
    }
    EXPECT_EQ(OutFiles(), QStringList{});
    EXPECT_EQ(Listed(), 0);
}

TEST_F(NoSoundServerAtStart, AServerStartedLaterIsRecordedFromAndItsLinesListed) {
    EXPECT_NE(ClickError("vavudizu"), "");
    EXPECT_EQ(SourceWindowLines(), QStringList{});
    ASSERT_TRUE(server_.Start());
    RecordAndStop();
    EXPECT_EQ(SourceWindowLines(), QStringList{"Monitor of Null_Output"});
}

TEST_F(SoundServerFaults, AServerKilledAndStartedAgainIsConnectedToAtTheNextRecording) {
    RecordAndStop();
    server_.Stop();
    ASSERT_TRUE(server_.Start());
    ASSERT_FALSE(server_.AddSink("varnelo_second", "Second_Output").isEmpty());
    RecordAndStop();
    EXPECT_EQ(OutFiles().size(), 2);
    // The player, connected to the first server at the start, finds the new one.
    QSignalSpy ended(Prog().components.player.get(), &IPlayer::OnEndPlay);
    EXPECT_EQ(ClickError("play"), "");
    EXPECT_TRUE(Prog().engine->playbackRuns());
    EXPECT_TRUE(ended.wait(10000));
    EXPECT_EQ(SourceWindowLines(),
              (QStringList{"Monitor of Null_Output", "Monitor of Second_Output"}));
}

TEST_F(SoundServerFaults, AStoppedServerMakesTheCommandsFailInTimeAndRecordingWorksOnceItGoesOn) {
    RecordBlocks(2);
    ASSERT_FALSE(HasFatalFailure());
    server_.Freeze();
    QElapsedTimer clock;
    clock.start();
    const std::string stopError = ClickError("stop");
    EXPECT_LT(clock.elapsed(), kNoHangMs);
    EXPECT_TRUE(stopError.empty() || stopError == "The sound server does not answer.") << stopError;
    EXPECT_FALSE(Prog().engine->takeRuns());
    EXPECT_EQ(Listed(), 1); // what was recorded is kept

    clock.restart();
    EXPECT_EQ(ClickError("vavudizu"), "The sound server does not answer.");
    EXPECT_LT(clock.elapsed(), kNoHangMs);
    EXPECT_FALSE(Prog().engine->takeRuns());
    EXPECT_EQ(OutFiles().size(), 1); // a refused start makes no file

    server_.Thaw();
    RecordAndStop();
    EXPECT_EQ(OutFiles().size(), 2);
}

} // namespace
} // namespace varnelo::test
