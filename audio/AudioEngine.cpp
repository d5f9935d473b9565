#include "audio/AudioEngine.h"

#include "audio/EncoderSetup.h"
#include "audio/LengthLimit.h"
#include "audio/PlayBarMapping.h"
#include "audio/PlaybackSource.h"
#include "audio/TimeText.h"
#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/audio/api/IPlayer.h"
#include "platform/audio/api/IRecorder.h"
#include "platform/audio/api/ISpectrumDisplay.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"
#include "platform/core/ErrorReport.h"
#include "settings/SettingsFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <exception>

namespace varnelo {

namespace {
// Runs `step`, keeping the first error for later, so that the steps after it
// still run (the state and display must be reset whatever fails).
template <typename Step> void Guarded(std::exception_ptr& firstError, Step&& step) {
    try {
        step();
    } catch (...) {
        if (!firstError)
            firstError = std::current_exception();
    }
}

// Runs `body`; when it fails, `end` finishes the activity before the error
// leaves for the application's handler. The handler's box is modal and the
// components' events go on while it is open: a recording or playback left
// running would fail again at every block and stack box upon box. The first
// error is the one shown; a second one from `end` adds nothing for the user.
template <typename Body, typename End> void EndOnError(Body&& body, End&& end) {
    try {
        body();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            end();
        } catch (...) {
        }
        std::rethrow_exception(error);
    }
}

// The extension with its dot, "" when the file name has none.
QString Extension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString ChannelText(int channels) {
    if (channels == 1)
        return QStringLiteral("Mono");
    if (channels == 2)
        return QStringLiteral("Stereo");
    return QStringLiteral("%1 Channels").arg(channels);
}
} // namespace

AudioEngine::AudioEngine(SettingsFile& settings, IRecorder& recorder, IAudioWriter& fileWriter,
                         ReaderFactory makeReader, IPlayer& player, ISpectrumDisplay& visualization,
                         DisplayObjects& display, IPlaylist& playlist, IEngineHost& host,
                         QObject* parent)
    : QObject(parent), settings_(settings), recorder_(recorder), writer_(fileWriter),
      makeReader_(std::move(makeReader)), player_(player), spectrum(visualization),
      display_(display), playlist_(playlist), host_(host) {
    answerCheck_.setInterval(100);
    // The components' events are entry points from Qt: what fails in them
    // goes to the error policy there, never back through the emit.
    connect(&answerCheck_, &QTimer::timeout, this, guarded([this] { CheckPlaybackAnswers(); }));
    connect(&recorder_, &IRecorder::OnEndArrayRecord, this,
            guarded([this](int block) { OnBlockRecorded(block); }));
    connect(&recorder_, &IRecorder::OnTimer, this,
            guarded([this](qint64 samples, int left, int right) {
                OnRecorderTick(samples, left, right);
            }));
    connect(&recorder_, &IRecorder::OnError, this,
            guarded([this](const QString& message) { OnRecorderError(message); }));
    connect(&recorder_, &IRecorder::OnSoundLost, this,
            guarded([this](IRecorder::SoundLoss loss) { OnSoundLost(loss); }));
    connect(&recorder_, &IRecorder::OnSoundBack, this, guarded([this] { OnSoundBack(); }));
    connect(&player_, &IPlayer::OnRequestOnLoadArray, this,
            guarded([this] { OnPlayerWantsBlock(); }));
    connect(&player_, &IPlayer::OnEndArrayPlay, this, guarded([this] { OnBlockPlayed(); }));
    connect(&player_, &IPlayer::OnTimer, this, guarded([this](qint64 samples, int left, int right) {
        OnPlayerTick(samples, left, right);
    }));
    connect(&player_, &IPlayer::OnEndPlay, this, guarded([this] { OnPlaybackEnded(); }));
    connect(&player_, &IPlayer::OnError, this,
            guarded([this](const QString& message) { OnPlayerError(message); }));
}

AudioEngine::~AudioEngine() = default;

void AudioEngine::StartRecorder() {
    recorderRunning_ = true;
    try {
        recorder_.StartRecord();
    } catch (...) {
        recorderRunning_ = false; // refused: nothing runs
        throw;
    }
}

void AudioEngine::StopRecorder() {
    recorderRunning_ = false;
    recorder_.StopRecord();
}

void AudioEngine::StartPlayer() {
    playerRunning_ = true;
    player_.StartPlay();
}

// Resuming after a pause: the player dropped what it had queued, so the
// reader goes back to where the shown time stopped and two blocks are queued
// again; nothing of the file is skipped. When the output already runs (after a
// seek while paused) this only leaves it running.
void AudioEngine::ResumePlayer() {
    if (playerRunning_)
        return;
    Source().Seek(sampleBase_);
    StartPlayer();
    FeedPlayerBlock();
    FeedPlayerBlock();
}

// The player drops what it queued, and with it what it asked for.
void AudioEngine::StopPlayer() {
    playerRunning_ = false;
    owedBlocks_ = 0;
    player_.StopPlay();
}

// The size of the file as it stands on disk, in whole KB.
namespace {

// Any thread.
qint64 FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("Cannot open the file \"%1\": %2").arg(path, file.errorString()));
    return file.size();
}

} // namespace

void AudioEngine::ShowFileSize(const QString& path) {
    ShowFileSizeText(FileBytes(path));
}

void AudioEngine::ShowFileSizeText(qint64 bytes) {
    DisplayObjects::SetText(display_.fileSizeText,
                            QStringLiteral("File Size: %1 KB").arg(bytes / 1024));
}

// ---------------------------------------------------------------- recording

void AudioEngine::StartRecording() {
    if (host_.joinRuns())
        return;
    if (takePhase_ == TakePhase::Idle) {
        // The settings dialog's current values are stored first; whatever that
        // shows or fails, the start goes on.
        try {
            host_.SaveSettingsDialog();
        } catch (const AppError& error) {
            host_.ShowMessage(error.message());
        }
    }
    if (takePhase_ == TakePhase::Paused) {
        // Resume into the same file.
        StartRecorder();
        setTakePhase(TakePhase::Recording);
        return;
    }
    if (takePhase_ == TakePhase::Recording)
        return;
    if (playbackPhase_ != PlaybackPhase::Idle) {
        host_.ShowMessage(QStringLiteral("Please stop playing first."));
        return;
    }

    const OutputNameSettings names = ReadOutputNameSettings(settings_);
    EnsureOutputDirectory(names.dir);
    const EncoderSetup setup = ReadEncoderSetup(settings_, names.format, names.custom);
    if (!ApplyEncoderSetup(setup, writer_)) {
        host_.ShowMessage(QStringLiteral("This OGG format is not supported."));
        return;
    }
    // Parts of one recording never share a name, nor do time-stamped takes
    // started within one second (the second would overwrite the first). A
    // fixed name is the user's choice to have each take replace the last.
    if (!rollingOver_ && names.custom)
        nameRun_.Begin();
    takeFileName_ = nameRun_.Claim(BuildOutputPath(names, QDateTime::currentDateTime()));

    if (writer_.IsOpen())
        writer_.CloseFile();
    // The take carries the stored tags from its first page on, so that its
    // stop has nothing more to write.
    TagNewTake(setup.format != OutputFormatRaw);
    const int sampleRate = writer_.SampleRate();
    const int channels = writer_.Channels();
    writer_.SetInputFormat(sampleRate, channels);

    // A roll-over keeps the capture running, so the parts join sample by
    // sample; only a new capture format restarts it.
    const bool captureGoesOn = rollingOver_ && recorderRunning_ && sampleRate == captureRate_ &&
                               channels == captureChannels_;
    if (!captureGoesOn) {
        if (recorderRunning_)
            StopRecorder(); // not recording now: what it hands on is not taken
        parts_.Reset();
        gaps_.Reset();
        waitingText_.clear();
        // The capture starts before the file is made, so a refused start
        // leaves no empty file behind. What it captures meanwhile waits in
        // the queued signals until this returns.
        StartCapture(sampleRate, channels);
    }
    try {
        writer_.CreateNewFile(takeFileName_);
    } catch (...) {
        writer_.SetComments({}); // not for the writer's next file (a join's)
        if (!captureGoesOn)
            StopRecorder();
        throw;
    }
    fileTakesBlocks_ = true;

    formatText_ = setup.infoText;
    ShowFileInfo();
    sampleTotal_ = 0;
    setTakePhase(TakePhase::Recording);
    spectrum.SetVisible(true);
    DisplayObjects::SetText(display_.fileNameText, QStringLiteral("File Name: ") +
                                                       ShownName(takeFileName_, names.mainName));

    if (captureGoesOn) {
        // The new part begins with the sample after the last part's cut.
        sampleBase_ -= parts_.PartFrames();
        for (const SampleArray& block : parts_.BeginNextPart())
            writer_.WriteArray(block);
        sampleTotal_ = parts_.CapturedFrames();
    }
}

void AudioEngine::StartCapture(int sampleRate, int channels) {
    recorder_.SetRecordFormat(sampleRate, channels);
    captureRate_ = sampleRate;
    captureChannels_ = channels;
    blockSamples_ = static_cast<int>(recorder_.MsToSamples(200));
    recorder_.SetBlockSize(blockSamples_);
    // A refusal throws, saying why; nothing runs then.
    StartRecorder();
}

void AudioEngine::StopRecording(TakeListing listing) {
    if (host_.joinRuns())
        return;
    std::exception_ptr firstError;
    if (!rollingOver_) {
        // The recorder hands on what it captured up to now before it stops.
        sampleBase_ = 0;
        Guarded(firstError, [this] { StopRecorder(); });
    }
    const bool listed = takePhase_ == TakePhase::Paused ||
                        (takePhase_ == TakePhase::Recording && listing == TakeListing::Listed);
    QString tagRefusal;
    if (listed && takeTagged_ && writer_.IsOpen())
        Guarded(firstError, [&] { tagRefusal = RetagTake(); });
    bool closed = true;
    Guarded(firstError, [&] {
        closed = false;
        if (writer_.IsOpen()) {
            MarkGapsInFile();
            writer_.CloseFile();
        }
        closed = true;
    });
    fileTakesBlocks_ = false;
    // A file that could not be closed is not complete; it is not listed.
    if (closed && listed) {
        Guarded(firstError, [&] {
            host_.addRecordingToJoinList(takeFileName_);
            if (!tagRefusal.isEmpty())
                host_.ShowMessage(tagRefusal);
        });
    }
    setTakePhase(TakePhase::Idle);
    Guarded(firstError, [this] { ResetDisplay(); });
    if (firstError)
        std::rethrow_exception(firstError);
}

void AudioEngine::TagNewTake(bool takesTags) {
    takeTagged_ = takesTags;
    takeTags_.clear();
    if (takesTags) {
        // Stored tags that cannot be written leave the take untagged; the
        // stop says why (RetagTake), as it says it for every take.
        try {
            QString refusal;
            takeTags_ = host_.StoredTagComments(refusal).value_or(FileComments());
        } catch (const std::exception&) {
        }
    }
    writer_.SetComments(takeTags_);
}

QString AudioEngine::RetagTake() {
    QString refusal;
    const std::optional<FileComments> tags = host_.StoredTagComments(refusal);
    // Refused now: the take keeps what it got at its start.
    if (tags && *tags != takeTags_) {
        takeTags_ = *tags;
        writer_.SetComments(takeTags_);
    }
    return refusal;
}

// The display after a recording or playback: no texts, no level display, an
// inactive play bar that keeps its position.
void AudioEngine::setTakePhase(TakePhase phase) {
    if (phase == takePhase_)
        return;
    takePhase_ = phase;
    if (!rollingOver_)
        emit takePhaseChanged(phase);
}

void AudioEngine::setPlaybackPhase(PlaybackPhase phase) {
    if (phase == playbackPhase_)
        return;
    playbackPhase_ = phase;
    emit playbackPhaseChanged(phase);
}

void AudioEngine::ResetDisplay() {
    display_.ClearTexts();
    spectrum.SetVisible(false);
    DisplayObjects::SetEnabled(display_.playBar, false);
}

void AudioEngine::PauseResumeRecording() {
    if (takePhase_ == TakePhase::Recording) {
        // Counted once the recorder handed on every sample up to the pause.
        StopRecorder();
        sampleBase_ = parts_.CapturedFrames();
        sampleTotal_ = sampleBase_;
        setTakePhase(TakePhase::Paused);
    } else if (takePhase_ == TakePhase::Paused) {
        StartRecorder();
        setTakePhase(TakePhase::Recording);
    }
}

void AudioEngine::OnBlockRecorded(int /*nBlock*/) {
    // Not the take's phase: the blocks the stop hands on after it belong in
    // the file all the same.
    if (!fileTakesBlocks_)
        return; // a block queued before the stop
    EndOnError(
        [this] {
            const SampleArray block = recorder_.GetRecordArray();
            if (block.UpperBound() < 1)
                return;
            if (const SampleArray part = parts_.Admit(block); !part.empty())
                writer_.WriteArray(part);
            spectrum.ShowArray(block);
            if (!host_.mainWindowDragged())
                ShowFileSize(takeFileName_);
        },
        [this] { EndRunningRecording(); });
}

void AudioEngine::OnRecorderTick(qint64 CurrentSamples, int /*LevelLeft*/, int /*LevelRight*/) {
    if (takePhase_ == TakePhase::Idle || !recorderRunning_)
        return; // stale: queued before a stop or pause
    sampleTotal_ = sampleBase_ + CurrentSamples;
    const int64_t ms = recorder_.SamplesToMs(sampleTotal_);
    if (!host_.mainWindowDragged())
        DisplayObjects::SetText(display_.timeText, QStringLiteral("Time: ") + TimeText(ms));
    EndOnError([&] { ApplyLengthLimit(WholeSeconds(ms)); }, [this] { EndRunningRecording(); });
}

void AudioEngine::EndRunningRecording() {
    if (takePhase_ != TakePhase::Idle)
        StopRecording();
}

void AudioEngine::ApplyLengthLimit(int64_t seconds) {
    const auto limit = ReadLengthLimit(settings_);
    parts_.SetCut(limit ? std::optional<int64_t>(recorder_.MsToSamples(limit->seconds * 1000))
                        : std::nullopt);
    for (const SampleArray& block : parts_.Release())
        writer_.WriteArray(block);
    if (!limit || seconds < limit->seconds)
        return;
    // Stopping and going on in a new file is a roll-over: the recording goes on.
    if (limit->newFile && limit->seconds > 0) {
        RollOver();
    } else if (limit->stop || limit->newFile) {
        // A limit of 0 would cut every new part at its first timer event, an
        // endless stream of empty files: the recording ends instead.
        StopRecording();
    }
}

void AudioEngine::RollOver() {
    // The part takes every sample up to its cut; the rest waits for the next.
    recorder_.FlushRecord();
    // The take goes on: its phase is announced only if the next part fails.
    const auto announce = [this, before = takePhase_] {
        rollingOver_ = false;
        EndAbandonedCapture();
        if (takePhase_ != before)
            emit takePhaseChanged(takePhase_);
    };
    rollingOver_ = true;
    try {
        StopRecording();
        StartRecording();
    } catch (...) {
        announce();
        throw;
    }
    announce();
}

// A roll-over whose next part did not start leaves no capture running.
void AudioEngine::EndAbandonedCapture() {
    if (takePhase_ != TakePhase::Idle || !recorderRunning_)
        return;
    parts_.Reset();
    StopRecorder();
}

// The sound server ended the capture (lost connection, vanished source): the
// recording is finished with what it has, then the reason is shown. Handled
// here rather than thrown, so the error does not unwind through the
// component that reported it.
void AudioEngine::OnRecorderError(const QString& message) {
    if (takePhase_ == TakePhase::Idle)
        return;
    StopRecording();
    host_.ShowMessage(message);
}

void AudioEngine::OnSoundLost(IRecorder::SoundLoss loss) {
    if (!fileTakesBlocks_)
        return;
    const bool server = loss == IRecorder::SoundLoss::Server;
    gaps_.Begin(parts_.CapturedFrames(),
                server ? QStringLiteral("No sound: the sound server was away")
                       : QStringLiteral("No sound: the recording line was away"));
    waitingText_ = server ? QStringLiteral("Waiting for the sound server...")
                          : QStringLiteral("Waiting for the recording line...");
    ShowFileInfo();
}

void AudioEngine::OnSoundBack() {
    if (!fileTakesBlocks_)
        return;
    gaps_.End(parts_.CapturedFrames());
    waitingText_.clear();
    ShowFileInfo();
}

void AudioEngine::ShowFileInfo() {
    DisplayObjects::SetText(display_.formatText,
                            waitingText_.isEmpty() ? formatText_ : waitingText_);
}

void AudioEngine::MarkGapsInFile() {
    for (const SoundGaps::Mark& mark : gaps_.FinishPart(parts_.PartFrames()))
        writer_.AddChapter(mark.position, mark.name);
}

// ----------------------------------------------------------------- playback

void AudioEngine::StartPlayback() {
    if (host_.joinRuns())
        return;
    if (playbackPhase_ == PlaybackPhase::Paused) {
        ResumePlayer();
        setPlaybackPhase(PlaybackPhase::Playing);
        return;
    }
    if (playbackPhase_ == PlaybackPhase::Playing)
        return;
    if (takePhase_ != TakePhase::Idle) {
        host_.ShowMessage(QStringLiteral("Please stop recording first."));
        return;
    }
    if (playlist_.Count() <= 0)
        return;
    if (playlist_.FirstSelectedIndex() < 0)
        playlist_.SelectItem(playlist_.Count() - 1);
    const QString path = playlist_.ItemPath(playlist_.FirstSelectedIndex());

    sampleTotal_ = 0;
    setPlaybackPhase(PlaybackPhase::Playing);
    // A file to play may lie on a drive that no longer answers.
    ShowFileSizeText(RunBoundedFileWork(path, [path] { return FileBytes(path); }));
    source_.reset();
    std::unique_ptr<IAudioReader> file = makeReader_();
    file->OpenFile(path);
    DisplayObjects::SetText(display_.timeText, QStringLiteral("Time: ") + Extension(path));
    DisplayObjects::SetText(display_.formatText, QStringLiteral("File Info: %1 %2K %3HZ")
                                                     .arg(ChannelText(file->FileChannels()))
                                                     .arg(file->Bitrate() / 1000)
                                                     .arg(file->FileSampleRate()));
    blockSamples_ = 4100;
    playLength_ = file->Length();
    player_.SetPlayFormat(file->SampleRate(), file->Channels());
    // From here on the file is read on the source's thread, from its start.
    source_ = std::make_unique<PlaybackSource>(std::move(file), path, blockSamples_, [this] {
        QMetaObject::invokeMethod(
            this, [this] { catchErrors([this] { FeedOwedBlocks(); }); }, Qt::QueuedConnection);
    });
    answerCheck_.start();
    spectrum.SetVisible(true);
    StartPlayer();
    DisplayObjects::SetText(display_.fileNameText,
                            QStringLiteral("File Name: ") + QFileInfo(path).fileName());
    DisplayObjects::SetEnabled(display_.playBar, true);
    FeedPlayerBlock();
    FeedPlayerBlock();
}

// A block the reading thread has not read yet is owed to the player and fed
// when it comes, so that a slow or hung file never holds the GUI thread.
void AudioEngine::FeedPlayerBlock() {
    const std::optional<SampleArray> block = Source().Take(kBlockWait);
    if (!block) {
        owedBlocks_ = std::min(owedBlocks_ + 1, PlaybackSource::kBlocksAhead);
        return;
    }
    PlayBlock(*block);
}

void AudioEngine::PlayBlock(const SampleArray& block) {
    player_.PlayArray(block);
    spectrum.ShowArray(block);
}

PlaybackSource& AudioEngine::Source() {
    if (!source_)
        throw AppError(QStringLiteral("No audio file is open."));
    return *source_;
}

void AudioEngine::FeedOwedBlocks() {
    if (playbackPhase_ == PlaybackPhase::Idle || !playerRunning_ || !source_)
        return; // the word of a block read before a stop, pause or seek
    EndOnError(
        [this] {
            while (owedBlocks_ > 0) {
                const std::optional<SampleArray> block = source_->Take({});
                if (!block)
                    return;
                --owedBlocks_;
                PlayBlock(*block);
            }
        },
        [this] { EndRunningPlayback(); });
}

void AudioEngine::CheckPlaybackAnswers() {
    if (playbackPhase_ == PlaybackPhase::Idle || !source_ || !source_->GaveNoAnswer())
        return;
    const QString path = source_->Path();
    EndOnError([&] { throw FileDoesNotAnswer(path); }, [this] { EndRunningPlayback(); });
}

void AudioEngine::StopPlayback() {
    if (host_.joinRuns())
        return;
    std::exception_ptr firstError;
    sampleBase_ = 0;
    setPlaybackPhase(PlaybackPhase::Idle);
    Guarded(firstError, [this] { StopPlayer(); });
    // The reading thread closes the file; one that the file holds is left behind.
    answerCheck_.stop();
    source_.reset();
    Guarded(firstError, [this] { ResetDisplay(); });
    if (firstError)
        std::rethrow_exception(firstError);
}

void AudioEngine::PauseResumePlayback() {
    if (playbackPhase_ == PlaybackPhase::Playing) {
        sampleBase_ = sampleTotal_;
        StopPlayer();
        setPlaybackPhase(PlaybackPhase::Paused);
    } else if (playbackPhase_ == PlaybackPhase::Paused) {
        ResumePlayer();
        setPlaybackPhase(PlaybackPhase::Playing);
    }
}

void AudioEngine::SeekPlayback() {
    playBarFollows_ = true;
    StopPlayer();
    const int p = display_.playBar.slider ? display_.playBar.slider->GetPosition() : 0;
    if (p >= PlayBarEnd) {
        StopPlayback();
        return;
    }
    const int64_t target = SeekTarget(p, playLength_);
    Source().Seek(target);
    sampleBase_ = target;
    StartPlayer();
    // The player dropped its queue when it stopped: queue two blocks again, so
    // the output goes on from the target without a gap.
    FeedPlayerBlock();
    FeedPlayerBlock();
}

void AudioEngine::OnPlayerWantsBlock() {
    FeedPlayingBlock();
}

void AudioEngine::OnBlockPlayed() {
    FeedPlayingBlock();
}

// The player asks for more while it plays; a block that cannot be read ends
// the playback before the error is shown.
void AudioEngine::FeedPlayingBlock() {
    if (playbackPhase_ == PlaybackPhase::Idle)
        return;
    EndOnError([this] { FeedPlayerBlock(); }, [this] { EndRunningPlayback(); });
}

void AudioEngine::OnPlayerTick(qint64 CurrentSamples, int /*LevelLeft*/, int /*LevelRight*/) {
    if (playbackPhase_ == PlaybackPhase::Idle || !playerRunning_)
        return; // stale: queued before a stop, pause or seek
    sampleTotal_ = sampleBase_ + CurrentSamples;
    if (!!host_.mainWindowDragged())
        return;
    const int64_t ms = player_.SamplesToMs(sampleTotal_);
    DisplayObjects::SetText(display_.timeText, QStringLiteral("Time: ") + TimeText(ms));
    if (playBarFollows_)
        DisplayObjects::SetPosition(display_.playBar, PlayBarPosition(sampleTotal_, playLength_));
}

void AudioEngine::OnPlaybackEnded() {
    if (playbackPhase_ != PlaybackPhase::Idle)
        StopPlayback();
}

void AudioEngine::OnPlayerError(const QString& message) {
    if (playbackPhase_ == PlaybackPhase::Idle)
        return;
    StopPlayback();
    host_.ShowMessage(message);
}

void AudioEngine::EndRunningPlayback() {
    if (playbackPhase_ != PlaybackPhase::Idle)
        StopPlayback();
}

void AudioEngine::FinishAtClose() {
    EndRunningRecording();
    EndRunningPlayback();
}

void AudioEngine::HandleError(const QString& message) {
    QStringList messages{message};
    const auto end = [&messages](auto&& step) {
        try {
            step();
        } catch (const std::exception& error) {
            messages << MessageOf(error);
        }
    };
    // The join first: recording and playback commands do nothing while it runs.
    end([this] { host_.FinishJoin(); });
    end([this] { EndRunningRecording(); });
    end([this] { EndRunningPlayback(); });
    for (const QString& text : messages)
        host_.ShowMessage(text);
}

} // namespace varnelo
