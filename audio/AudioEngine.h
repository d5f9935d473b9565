#pragma once

#include "audio/DisplayObjects.h"
#include "audio/EngineHost.h"
#include "audio/EnginePhases.h"
#include "audio/OutputNaming.h"
#include "audio/PartBoundary.h"
#include "audio/Playlist.h"
#include "audio/SoundGaps.h"
#include "platform/audio/api/IRecorder.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace varnelo {

class SettingsFile;
class IAudioReader;
class IAudioWriter;
class IPlayer;
class ISpectrumDisplay;
class PlaybackSource;

// The main window's recording and playback operations. Connects itself to
// the recorder's and player's signals. Errors propagate as AppError to the
// application-wide handler. GUI thread only.
//
// A playback reads its file through a reading component of its own, made by
// `makeReader` and opened for each playback, on a thread of its own
// (PlaybackSource): a file that stops answering mid-read never holds the GUI
// thread, and after the answer limit without an answer the playback ends
// with one message naming the file.
class AudioEngine : public QObject, public IEnginePhases {
    Q_OBJECT
public:
    using ReaderFactory = std::function<std::unique_ptr<IAudioReader>()>;
    // How long feeding the player waits for a block the reading thread has
    // not read yet; past it the block is fed when it comes.
    static constexpr std::chrono::milliseconds kBlockWait{250};

    AudioEngine(SettingsFile& settings, IRecorder& recorder, IAudioWriter& fileWriter,
                ReaderFactory makeReader, IPlayer& player, ISpectrumDisplay& visualization,
                DisplayObjects& display, IPlaylist& playlist, IEngineHost& host,
                QObject* parent = nullptr);
    ~AudioEngine() override;

    // The take's and the playback's phase: this class alone changes them.
    TakePhase takePhase() const override { return takePhase_; }
    PlaybackPhase playbackPhase() const override { return playbackPhase_; }
    // The file the current (or last) take records into.
    const QString& takeFileName() const { return takeFileName_; }
    // The sample position the shown time stands for; where the current run
    // of it began (a part's start, a seek's target, a pause); the block size
    // the components run with.
    int64_t shownPosition() const { return sampleTotal_; }
    int64_t runStart() const { return sampleBase_; }
    int blockSamples() const { return blockSamples_; }
    bool playBarFollows() const { return playBarFollows_; }

    void startRecording();
    // Stops a take; `listing` says whether its file goes into the join list.
    void stopRecording(TakeListing listing = TakeListing::Listed);
    void pauseResumeRecording();

    void startPlayback();
    void stopPlayback();
    void pauseResumePlayback();
    void seekPlayback();
    void feedPlayerBlock();
    // A press on the play bar: it stops following the playback until the
    // seek its release makes.
    void holdPlayBar() { playBarFollows_ = false; }

    // Finishes a running or paused recording (its file is closed and listed)
    // and stops a playback; for the closing main window. A running
    // join must have been ended first.
    void finishAtClose();

    // The computer is about to sleep: a recording take hands on every sample
    // it captured and stops capturing until wakeUp(); the file, a paused
    // take's too, is on the disk when this returns.
    void prepareForSleep();
    // The take goes on in the same file from the first sample after the wake;
    // the slept span is marked there, and no silence is written for it.
    void wakeUp();

    // What the program does with an error an event handler let escape: a
    // running join, recording and playback end first (their files finished,
    // each step whatever the one before it threw), so the sound server's
    // events cannot fail again behind the box; then the message is shown,
    // followed by the message of each step that failed.
    void handleError(const QString& message);

signals:
    void takePhaseChanged(varnelo::TakePhase phase);
    void playbackPhaseChanged(varnelo::PlaybackPhase phase);

public slots:
    void onBlockRecorded(int blockIndex);
    void onRecorderTick(qint64 currentSamples, int levelLeft, int levelRight);
    void onPlayerWantsBlock();
    void onBlockPlayed();
    void onPlayerTick(qint64 currentSamples, int levelLeft, int levelRight);
    void onPlaybackEnded();
    // The sound server ended capture or output on its own.
    void onRecorderError(const QString& message);
    // The sound server or the recorded line went away, or came back, while
    // a take runs: the take goes on into its file, silent meanwhile.
    void onSoundLost(IRecorder::SoundLoss loss);
    void onSoundBack();
    void onPlayerError(const QString& message);

private:
    void resetDisplay();
    void setTakePhase(TakePhase phase);
    void setPlaybackPhase(PlaybackPhase phase);
    SettingsFile& settings_;
    IRecorder& recorder_;
    IAudioWriter& writer_;
    ReaderFactory makeReader_;
    IPlayer& player_;
    ISpectrumDisplay& spectrum_;
    DisplayObjects& display_;
    IPlaylist& playlist_;
    IEngineHost& host_;

    // Gives the writer the stored tags as the comments of the next file (an
    // OGG take; a RAW take has none).
    void tagNewTake(bool takesTags);
    // At a take's stop: stored tags changed during the take replace those it
    // got at its start. Returns why the stored tags cannot be written, empty
    // when they can.
    QString retagTake();
    void applyLengthLimit(int64_t seconds);
    void rollOver();
    void endAbandonedCapture();
    // Stop a recording or playback that is running or paused.
    void endRunningRecording();
    void endRunningPlayback();
    void feedPlayingBlock();
    // The playback's file; throws AppError when none is open.
    PlaybackSource& source();
    // The reading thread read a block: the player gets those it asked for
    // and did not get yet.
    void feedOwedBlocks();
    // To the player and the level display.
    void playBlock(const SampleArray& block);
    // Ends a playback whose file has not answered for the answer limit.
    void checkPlaybackAnswers();
    // Starts the recorder; after a sleep through startRecordAfterSleep.
    enum class RecorderStart { Normal, AfterSleep };
    void startRecorder(RecorderStart how = RecorderStart::Normal);
    // Starts a new capture; throws, with nothing left running, when refused.
    void startCapture(int sampleRate, int channels);
    void stopRecorder();
    // Stops capture as a pause does: the shown time stays where it stopped.
    void holdCapture();
    void startPlayer();
    void resumePlayer();
    void stopPlayer();
    void showFileSize(const QString& path);
    // The file info text: the format, or what the take is waiting for.
    void showFileInfo();
    // Hands the current part's gap marks to the writer, before its file is closed.
    void markGapsInFile();
    void showFileSizeText(qint64 bytes);

    TakePhase takePhase_ = TakePhase::Idle;
    PlaybackPhase playbackPhase_ = PlaybackPhase::Idle;
    QString takeFileName_;
    // Samples per block of the running capture or playback.
    int blockSamples_ = 0;
    // The shown time: where the current part or the playback's run began,
    // and the sample position reached.
    int64_t sampleBase_ = 0;
    int64_t sampleTotal_ = 0;
    bool playBarFollows_ = true;

    // Names already given to parts of the current recording (roll-overs),
    // and to every time-stamped take of this run.
    OutputNameRun nameRun_;
    bool rollingOver_ = false;
    // The parts of the current recording in the captured stream.
    PartBoundary parts_;
    // Where the current recording went without sound.
    SoundGaps gaps_;
    // What the take waits for (empty: it has sound); the format's text.
    QString waitingText_;
    QString formatText_;
    // A take's file is open and takes the captured blocks: from its creation
    // to its close, whoever ends the take and whatever it cleared before.
    bool fileTakesBlocks_ = false;
    // Whether the current take carries the stored tags, and which.
    bool takeTagged_ = false;
    FileComments takeTags_;
    int captureRate_ = 0;
    int captureChannels_ = 0;
    // Whether the components currently run: timer events that arrive after a
    // stop or pause (queued before it) are stale and ignored.
    bool recorderRunning_ = false;
    // The take's capture stopped for the computer's sleep.
    bool asleep_ = false;
    bool playerRunning_ = false;

    // The playback's file, read ahead; its length in sample positions.
    std::unique_ptr<PlaybackSource> source_;
    int64_t playLength_ = 0;
    // Blocks the player asked for while none was read yet.
    int owedBlocks_ = 0;
    QTimer answerCheck_;
};

} // namespace varnelo
