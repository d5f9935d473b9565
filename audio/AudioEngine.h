#pragma once

#include "audio/DisplayObjects.h"
#include "audio/EngineHost.h"
#include "audio/EngineState.h"
#include "audio/OutputNaming.h"
#include "audio/PartBoundary.h"
#include "audio/Playlist.h"

#include <QObject>

namespace varnelo {

class SettingsFile;
class IRecorder;
class IAudioFile;
class IPlayer;
class ISpectrumDisplay;

// The main window's recording and playback operations. Connects itself to
// the recorder's and player's signals. Errors propagate as AppError to the
// application-wide handler. GUI thread only.
class AudioEngine : public QObject {
    Q_OBJECT
public:
    AudioEngine(EngineState& state, SettingsFile& settings, IRecorder& recorder,
                IAudioFile& fileWriter, IAudioFile& fileReader, IPlayer& player,
                ISpectrumDisplay& visualization, DisplayObjects& display, IPlaylist& playlist,
                IEngineHost& host, QObject* parent = nullptr);
    ~AudioEngine() override;

    void StartRecording();
    void StopRecording();
    void PauseResumeRecording();

    void StartPlayback();
    void StopPlayback();
    void PauseResumePlayback();
    void SeekPlayback();
    void FeedPlayerBlock();

    // Finishes a running or paused recording (its file is closed and listed)
    // and stops a playback; for the closing main window. A running
    // join must have been ended first.
    void FinishAtClose();

    // What the program does with an error an event handler let escape: a
    // running join, recording and playback end first (their files finished,
    // each step whatever the one before it threw), so the sound server's
    // events cannot fail again behind the box; then the message is shown,
    // followed by the message of each step that failed.
    void HandleError(const QString& message);

public slots:
    void OnBlockRecorded(int nBlock);
    void OnRecorderTick(qint64 CurrentSamples, int LevelLeft, int LevelRight);
    void OnPlayerWantsBlock();
    void OnBlockPlayed();
    void OnPlayerTick(qint64 CurrentSamples, int LevelLeft, int LevelRight);
    void OnPlaybackEnded();
    // The sound server ended capture or output on its own.
    void OnRecorderError(const QString& message);
    void OnPlayerError(const QString& message);

private:
    void ResetDisplay();
    EngineState& state_;
    SettingsFile& settings_;
    IRecorder& recorder_;
    IAudioFile& writer_;
    IAudioFile& reader_;
    IPlayer& player_;
    ISpectrumDisplay& spectrum;
    DisplayObjects& display_;
    IPlaylist& playlist_;
    IEngineHost& host_;

    // Gives the writer the stored tags as the comments of the next file (an
    // OGG take; a RAW take has none).
    void TagNewTake(bool takesTags);
    // At a take's stop: stored tags changed during the take replace those it
    // got at its start. Returns why the stored tags cannot be written, empty
    // when they can.
    QString RetagTake();
    void ApplyLengthLimit(int64_t seconds);
    void RollOver();
    void EndAbandonedCapture();
    // Stop a recording or playback that is running or paused.
    void EndRunningRecording();
    void EndRunningPlayback();
    void FeedPlayingBlock();
    void StartRecorder();
    // Starts a new capture; throws, with nothing left running, when refused.
    void StartCapture(int sampleRate, int channels);
    void StopRecorder();
    void StartPlayer();
    void ResumePlayer();
    void StopPlayer();
    void ShowFileSize(const QString& path);
    void ShowFileSizeText(qint64 bytes);

    // Names already given to parts of the current recording (roll-overs),
    // and to every time-stamped take of this run.
    OutputNameRun nameRun_;
    bool rollingOver_ = false;
    // The parts of the current recording in the captured stream.
    PartBoundary parts_;
    // Whether the current take carries the stored tags, and which.
    bool takeTagged_ = false;
    FileComments takeTags_;
    int captureRate_ = 0;
    int captureChannels_ = 0;
    // Whether the components currently run: timer events that arrive after a
    // stop or pause (queued before it) are stale and ignored.
    bool recorderRunning_ = false;
    bool playerRunning_ = false;
};

} // namespace varnelo
