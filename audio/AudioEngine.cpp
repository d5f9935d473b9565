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
template <typename Step> void guarded(std::exception_ptr& firstError, Step&& step) {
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
template <typename Body, typename End> void endOnError(Body&& body, End&& end) {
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
QString extension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString channelText(int channels) {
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
      makeReader_(std::move(makeReader)), player_(player), spectrum_(visualization),
      display_(display), playlist_(playlist), host_(host) {
    answerCheck_.setInterval(100);
    // The components' events are entry points from Qt: what fails in them
    // goes to the error policy there, never back through the emit.
    connect(&answerCheck_, &QTimer::timeout, this, guarded([this] { checkPlaybackAnswers(); }));
    connect(&recorder_, &IRecorder::blockRecorded, this,
            guarded([this](int block) { onBlockRecorded(block); }));
    connect(&recorder_, &IRecorder::progressed, this,
            guarded([this](qint64 samples, int left, int right) {
                onRecorderTick(samples, left, right);
            }));
    connect(&recorder_, &IRecorder::failed, this,
            guarded([this](const QString& message) { onRecorderError(message); }));
    connect(&recorder_, &IRecorder::soundLost, this,
            guarded([this](IRecorder::SoundLoss loss) { onSoundLost(loss); }));
    connect(&recorder_, &IRecorder::soundBack, this, guarded([this] { onSoundBack(); }));
    connect(&player_, &IPlayer::blockWanted, this, guarded([this] { onPlayerWantsBlock(); }));
    connect(&player_, &IPlayer::blockPlayed, this, guarded([this] { onBlockPlayed(); }));
    connect(&player_, &IPlayer::progressed, this,
            guarded([this](qint64 samples, int left, int right) {
                onPlayerTick(samples, left, right);
            }));
    connect(&player_, &IPlayer::playEnded, this, guarded([this] { onPlaybackEnded(); }));
    connect(&player_, &IPlayer::failed, this,
            guarded([this](const QString& message) { onPlayerError(message); }));
}

AudioEngine::~AudioEngine() = default;

void AudioEngine::startRecorder(RecorderStart how) {
    recorderRunning_ = true;
    try {
        if (how == RecorderStart::AfterSleep)
            recorder_.startRecordAfterSleep();
        else
            recorder_.startRecord();
    } catch (...) {
        recorderRunning_ = false; // refused: nothing runs
        throw;
    }
}

void AudioEngine::stopRecorder() {
    recorderRunning_ = false;
    recorder_.stopRecord();
}

void AudioEngine::holdCapture() {
    // Counted once the recorder handed on every sample up to the hold.
    stopRecorder();
    sampleBase_ = parts_.capturedFrames();
    sampleTotal_ = sampleBase_;
}

void AudioEngine::startPlayer() {
    playerRunning_ = true;
    player_.startPlay();
}

// Resuming after a pause: the player dropped what it had queued, so the
// reader goes back to where the shown time stopped and two blocks are queued
// again; nothing of the file is skipped. When the output already runs (after a
// seek while paused) this only leaves it running.
void AudioEngine::resumePlayer() {
    if (playerRunning_)
        return;
    source().seek(sampleBase_);
    startPlayer();
    feedPlayerBlock();
    feedPlayerBlock();
}

// The player drops what it queued, and with it what it asked for.
void AudioEngine::stopPlayer() {
    playerRunning_ = false;
    owedBlocks_ = 0;
    player_.stopPlay();
}

// The size of the file as it stands on disk, in whole KB.
namespace {

// Any thread.
qint64 fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("Cannot open the file \"%1\": %2").arg(path, file.errorString()));
    return file.size();
}

} // namespace

void AudioEngine::showFileSize(const QString& path) {
    showFileSizeText(fileBytes(path));
}

void AudioEngine::showFileSizeText(qint64 bytes) {
    DisplayObjects::setText(display_.fileSizeText,
                            QStringLiteral("File Size: %1 KB").arg(bytes / 1024));
}

// ---------------------------------------------------------------- recording

void AudioEngine::startRecording() {
    if (host_.joinRuns())
        return;
    if (takePhase_ == TakePhase::Idle) {
        // The settings dialog's current values are stored first; whatever that
        // shows or fails, the start goes on.
        try {
            host_.saveSettingsDialog();
        } catch (const AppError& error) {
            host_.showMessage(error.message());
        }
    }
    if (takePhase_ == TakePhase::Paused) {
        // Resume into the same file.
        startRecorder();
        setTakePhase(TakePhase::Recording);
        return;
    }
    if (takePhase_ == TakePhase::Recording)
        return;
    if (playbackPhase_ != PlaybackPhase::Idle) {
        host_.showMessage(QStringLiteral("Please stop playing first."));
        return;
    }

    const OutputNameSettings names = readOutputNameSettings(settings_);
    ensureOutputDirectory(names.dir);
    const EncoderSetup setup = readEncoderSetup(settings_, names.format, names.custom);
    if (!applyEncoderSetup(setup, writer_)) {
        host_.showMessage(QStringLiteral("This OGG format is not supported."));
        return;
    }
    // Parts of one recording never share a name, nor do time-stamped takes
    // started within one second (the second would overwrite the first). A
    // fixed name is the user's choice to have each take replace the last.
    if (!rollingOver_ && names.custom)
        nameRun_.begin();
    takeFileName_ = nameRun_.claim(buildOutputPath(names, QDateTime::currentDateTime()));

    if (writer_.isOpen())
        writer_.closeFile();
    // The take carries the stored tags from its first page on, so that its
    // stop has nothing more to write.
    tagNewTake(setup.format != kOutputFormatRaw);
    const int sampleRate = writer_.sampleRate();
    const int channels = writer_.channels();
    writer_.setInputFormat(sampleRate, channels);

    // A roll-over keeps the capture running, so the parts join sample by
    // sample; only a new capture format restarts it.
    const bool captureGoesOn = rollingOver_ && recorderRunning_ && sampleRate == captureRate_ &&
                               channels == captureChannels_;
    if (!captureGoesOn) {
        if (recorderRunning_)
            stopRecorder(); // not recording now: what it hands on is not taken
        parts_.reset();
        gaps_.reset();
        waitingText_.clear();
        // The capture starts before the file is made, so a refused start
        // leaves no empty file behind. What it captures meanwhile waits in
        // the queued signals until this returns.
        startCapture(sampleRate, channels);
    }
    try {
        writer_.createNewFile(takeFileName_);
    } catch (...) {
        writer_.setComments({}); // not for the writer's next file (a join's)
        if (!captureGoesOn)
            stopRecorder();
        throw;
    }
    fileTakesBlocks_ = true;

    formatText_ = setup.infoText;
    showFileInfo();
    sampleTotal_ = 0;
    setTakePhase(TakePhase::Recording);
    spectrum_.setShown(true);
    DisplayObjects::setText(display_.fileNameText, QStringLiteral("File Name: ") +
                                                       shownName(takeFileName_, names.mainName));

    if (captureGoesOn) {
        // The new part begins with the sample after the last part's cut.
        sampleBase_ -= parts_.partFrames();
        for (const SampleArray& block : parts_.beginNextPart())
            writer_.writeArray(block);
        sampleTotal_ = parts_.capturedFrames();
    }
}

void AudioEngine::startCapture(int sampleRate, int channels) {
    recorder_.setRecordFormat(sampleRate, channels);
    captureRate_ = sampleRate;
    captureChannels_ = channels;
    blockSamples_ = static_cast<int>(recorder_.msToSamples(200));
    recorder_.setBlockSize(blockSamples_);
    // A refusal throws, saying why; nothing runs then.
    startRecorder();
}

void AudioEngine::stopRecording(TakeListing listing) {
    if (host_.joinRuns())
        return;
    std::exception_ptr firstError;
    if (!rollingOver_) {
        // The recorder hands on what it captured up to now before it stops.
        sampleBase_ = 0;
        asleep_ = false;
        guarded(firstError, [this] { stopRecorder(); });
    }
    const bool listed = takePhase_ == TakePhase::Paused ||
                        (takePhase_ == TakePhase::Recording && listing == TakeListing::Listed);
    QString tagRefusal;
    if (listed && takeTagged_ && writer_.isOpen())
        guarded(firstError, [&] { tagRefusal = retagTake(); });
    bool closed = true;
    guarded(firstError, [&] {
        closed = false;
        if (writer_.isOpen()) {
            markGapsInFile();
            writer_.closeFile();
        }
        closed = true;
    });
    fileTakesBlocks_ = false;
    // A file that could not be closed is not complete; it is not listed.
    if (closed && listed) {
        guarded(firstError, [&] {
            host_.addRecordingToJoinList(takeFileName_);
            if (!tagRefusal.isEmpty())
                host_.showMessage(tagRefusal);
        });
    }
    setTakePhase(TakePhase::Idle);
    guarded(firstError, [this] { resetDisplay(); });
    if (firstError)
        std::rethrow_exception(firstError);
}

void AudioEngine::tagNewTake(bool takesTags) {
    takeTagged_ = takesTags;
    takeTags_.clear();
    if (takesTags) {
        // Stored tags that cannot be written leave the take untagged; the
        // stop says why (retagTake), as it says it for every take.
        try {
            QString refusal;
            takeTags_ = host_.storedTagComments(refusal).value_or(FileComments());
        } catch (const std::exception&) {
        }
    }
    writer_.setComments(takeTags_);
}

QString AudioEngine::retagTake() {
    QString refusal;
    const std::optional<FileComments> tags = host_.storedTagComments(refusal);
    // Refused now: the take keeps what it got at its start.
    if (tags && *tags != takeTags_) {
        takeTags_ = *tags;
        writer_.setComments(takeTags_);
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

void AudioEngine::resetDisplay() {
    display_.clearTexts();
    spectrum_.setShown(false);
    DisplayObjects::setEnabled(display_.playBar, false);
}

void AudioEngine::pauseResumeRecording() {
    if (takePhase_ == TakePhase::Recording) {
        holdCapture();
        setTakePhase(TakePhase::Paused);
    } else if (takePhase_ == TakePhase::Paused) {
        startRecorder();
        setTakePhase(TakePhase::Recording);
    }
}

void AudioEngine::onBlockRecorded(int /*blockIndex*/) {
    // Not the take's phase: the blocks the stop hands on after it belong in
    // the file all the same.
    if (!fileTakesBlocks_)
        return; // a block queued before the stop
    endOnError(
        [this] {
            const SampleArray block = recorder_.getRecordArray();
            if (block.upperBound() < 1)
                return;
            if (const SampleArray part = parts_.admit(block); !part.empty())
                writer_.writeArray(part);
            spectrum_.showArray(block);
            if (!host_.mainWindowDragged())
                showFileSize(takeFileName_);
        },
        [this] { endRunningRecording(); });
}

void AudioEngine::onRecorderTick(qint64 currentSamples, int /*LevelLeft*/, int /*LevelRight*/) {
    if (takePhase_ == TakePhase::Idle || !recorderRunning_)
        return; // stale: queued before a stop or pause
    sampleTotal_ = sampleBase_ + currentSamples;
    const int64_t ms = recorder_.samplesToMs(sampleTotal_);
    if (!host_.mainWindowDragged())
        DisplayObjects::setText(display_.timeText, QStringLiteral("Time: ") + timeText(ms));
    endOnError([&] { applyLengthLimit(wholeSeconds(ms)); }, [this] { endRunningRecording(); });
}

void AudioEngine::endRunningRecording() {
    if (takePhase_ != TakePhase::Idle)
        stopRecording();
}

void AudioEngine::applyLengthLimit(int64_t seconds) {
    const auto limit = readLengthLimit(settings_);
    parts_.setCut(limit ? std::optional<int64_t>(recorder_.msToSamples(limit->seconds * 1000))
                        : std::nullopt);
    for (const SampleArray& block : parts_.release())
        writer_.writeArray(block);
    if (!limit || seconds < limit->seconds)
        return;
    // Stopping and going on in a new file is a roll-over: the recording goes on.
    if (limit->newFile && limit->seconds > 0) {
        rollOver();
    } else if (limit->stop || limit->newFile) {
        // A limit of 0 would cut every new part at its first timer event, an
        // endless stream of empty files: the recording ends instead.
        stopRecording();
    }
}

void AudioEngine::rollOver() {
    // The part takes every sample up to its cut; the rest waits for the next.
    recorder_.flushRecord();
    // The take goes on: its phase is announced only if the next part fails.
    const auto announce = [this, before = takePhase_] {
        rollingOver_ = false;
        endAbandonedCapture();
        if (takePhase_ != before)
            emit takePhaseChanged(takePhase_);
    };
    rollingOver_ = true;
    try {
        stopRecording();
        startRecording();
    } catch (...) {
        announce();
        throw;
    }
    announce();
}

// A roll-over whose next part did not start leaves no capture running.
void AudioEngine::endAbandonedCapture() {
    if (takePhase_ != TakePhase::Idle || !recorderRunning_)
        return;
    parts_.reset();
    stopRecorder();
}

// The sound server ended the capture (lost connection, vanished source): the
// recording is finished with what it has, then the reason is shown. Handled
// here rather than thrown, so the error does not unwind through the
// component that reported it.
void AudioEngine::onRecorderError(const QString& message) {
    if (takePhase_ == TakePhase::Idle)
        return;
    stopRecording();
    host_.showMessage(message);
}

void AudioEngine::onSoundLost(IRecorder::SoundLoss loss) {
    if (!fileTakesBlocks_)
        return;
    const bool server = loss == IRecorder::SoundLoss::Server;
    gaps_.begin(parts_.capturedFrames(),
                server ? QStringLiteral("No sound: the sound server was away")
                       : QStringLiteral("No sound: the recording line was away"));
    waitingText_ = server ? QStringLiteral("Waiting for the sound server...")
                          : QStringLiteral("Waiting for the recording line...");
    showFileInfo();
}

void AudioEngine::onSoundBack() {
    if (!fileTakesBlocks_)
        return;
    gaps_.end(parts_.capturedFrames());
    waitingText_.clear();
    showFileInfo();
}

void AudioEngine::prepareForSleep() {
    if (takePhase_ == TakePhase::Recording && !asleep_) {
        // As a pause: every block captured up to now goes into the file.
        holdCapture();
        asleep_ = true;
    }
    if (fileTakesBlocks_ && writer_.isOpen())
        writer_.syncToDisk();
}

void AudioEngine::wakeUp() {
    if (!asleep_)
        return;
    asleep_ = false;
    if (takePhase_ != TakePhase::Recording)
        return;
    gaps_.markUnrecorded(parts_.capturedFrames(), QStringLiteral("The computer was asleep"));
    startRecorder(RecorderStart::AfterSleep);
}

void AudioEngine::showFileInfo() {
    DisplayObjects::setText(display_.formatText,
                            waitingText_.isEmpty() ? formatText_ : waitingText_);
}

void AudioEngine::markGapsInFile() {
    for (const SoundGaps::Mark& mark : gaps_.finishPart(parts_.partFrames()))
        writer_.addChapter(mark.position, mark.name);
}

// ----------------------------------------------------------------- playback

void AudioEngine::startPlayback() {
    if (host_.joinRuns())
        return;
    if (playbackPhase_ == PlaybackPhase::Paused) {
        resumePlayer();
        setPlaybackPhase(PlaybackPhase::Playing);
        return;
    }
    if (playbackPhase_ == PlaybackPhase::Playing)
        return;
    if (takePhase_ != TakePhase::Idle) {
        host_.showMessage(QStringLiteral("Please stop recording first."));
        return;
    }
    if (playlist_.count() <= 0)
        return;
    if (playlist_.firstSelectedIndex() < 0)
        playlist_.selectItem(playlist_.count() - 1);
    const QString path = playlist_.itemPath(playlist_.firstSelectedIndex());

    sampleTotal_ = 0;
    setPlaybackPhase(PlaybackPhase::Playing);
    // A file to play may lie on a drive that no longer answers.
    showFileSizeText(runBoundedFileWork(path, [path] { return fileBytes(path); }));
    source_.reset();
    std::unique_ptr<IAudioReader> file = makeReader_();
    file->openFile(path);
    DisplayObjects::setText(display_.timeText, QStringLiteral("Time: ") + extension(path));
    DisplayObjects::setText(display_.formatText, QStringLiteral("File Info: %1 %2K %3HZ")
                                                     .arg(channelText(file->fileChannels()))
                                                     .arg(file->bitrate() / 1000)
                                                     .arg(file->fileSampleRate()));
    blockSamples_ = 4100;
    playLength_ = file->length();
    player_.setPlayFormat(file->sampleRate(), file->channels());
    // From here on the file is read on the source's thread, from its start.
    source_ = std::make_unique<PlaybackSource>(std::move(file), path, blockSamples_, [this] {
        QMetaObject::invokeMethod(
            this, [this] { catchErrors([this] { feedOwedBlocks(); }); }, Qt::QueuedConnection);
    });
    answerCheck_.start();
    spectrum_.setShown(true);
    startPlayer();
    DisplayObjects::setText(display_.fileNameText,
                            QStringLiteral("File Name: ") + QFileInfo(path).fileName());
    DisplayObjects::setEnabled(display_.playBar, true);
    feedPlayerBlock();
    feedPlayerBlock();
}

// A block the reading thread has not read yet is owed to the player and fed
// when it comes, so that a slow or hung file never holds the GUI thread.
void AudioEngine::feedPlayerBlock() {
    const std::optional<SampleArray> block = source().take(kBlockWait);
    if (!block) {
        owedBlocks_ = std::min(owedBlocks_ + 1, PlaybackSource::kBlocksAhead);
        return;
    }
    playBlock(*block);
}

void AudioEngine::playBlock(const SampleArray& block) {
    player_.playArray(block);
    spectrum_.showArray(block);
}

PlaybackSource& AudioEngine::source() {
    if (!source_)
        throw AppError(QStringLiteral("No audio file is open."));
    return *source_;
}

void AudioEngine::feedOwedBlocks() {
    if (playbackPhase_ == PlaybackPhase::Idle || !playerRunning_ || !source_)
        return; // the word of a block read before a stop, pause or seek
    endOnError(
        [this] {
            while (owedBlocks_ > 0) {
                const std::optional<SampleArray> block = source_->take({});
                if (!block)
                    return;
                --owedBlocks_;
                playBlock(*block);
            }
        },
        [this] { endRunningPlayback(); });
}

void AudioEngine::checkPlaybackAnswers() {
    if (playbackPhase_ == PlaybackPhase::Idle || !source_ || !source_->gaveNoAnswer())
        return;
    const QString path = source_->path();
    endOnError([&] { throw fileDoesNotAnswer(path); }, [this] { endRunningPlayback(); });
}

void AudioEngine::stopPlayback() {
    if (host_.joinRuns())
        return;
    std::exception_ptr firstError;
    sampleBase_ = 0;
    setPlaybackPhase(PlaybackPhase::Idle);
    guarded(firstError, [this] { stopPlayer(); });
    // The reading thread closes the file; one that the file holds is left behind.
    answerCheck_.stop();
    source_.reset();
    guarded(firstError, [this] { resetDisplay(); });
    if (firstError)
        std::rethrow_exception(firstError);
}

void AudioEngine::pauseResumePlayback() {
    if (playbackPhase_ == PlaybackPhase::Playing) {
        sampleBase_ = sampleTotal_;
        stopPlayer();
        setPlaybackPhase(PlaybackPhase::Paused);
    } else if (playbackPhase_ == PlaybackPhase::Paused) {
        resumePlayer();
        setPlaybackPhase(PlaybackPhase::Playing);
    }
}

void AudioEngine::seekPlayback() {
    playBarFollows_ = true;
    stopPlayer();
    const int p = display_.playBar.slider ? display_.playBar.slider->getPosition() : 0;
    if (p >= kPlayBarEnd) {
        stopPlayback();
        return;
    }
    const int64_t target = seekTarget(p, playLength_);
    source().seek(target);
    sampleBase_ = target;
    startPlayer();
    // The player dropped its queue when it stopped: queue two blocks again, so
    // the output goes on from the target without a gap.
    feedPlayerBlock();
    feedPlayerBlock();
}

void AudioEngine::onPlayerWantsBlock() {
    feedPlayingBlock();
}

void AudioEngine::onBlockPlayed() {
    feedPlayingBlock();
}

// The player asks for more while it plays; a block that cannot be read ends
// the playback before the error is shown.
void AudioEngine::feedPlayingBlock() {
    if (playbackPhase_ == PlaybackPhase::Idle)
        return;
    endOnError([this] { feedPlayerBlock(); }, [this] { endRunningPlayback(); });
}

void AudioEngine::onPlayerTick(qint64 currentSamples, int /*LevelLeft*/, int /*LevelRight*/) {
    if (playbackPhase_ == PlaybackPhase::Idle || !playerRunning_)
        return; // stale: queued before a stop, pause or seek
    sampleTotal_ = sampleBase_ + currentSamples;
    if (!!host_.mainWindowDragged())
        return;
    const int64_t ms = player_.samplesToMs(sampleTotal_);
    DisplayObjects::setText(display_.timeText, QStringLiteral("Time: ") + timeText(ms));
    if (playBarFollows_)
        DisplayObjects::setPosition(display_.playBar, playBarPosition(sampleTotal_, playLength_));
}

void AudioEngine::onPlaybackEnded() {
    if (playbackPhase_ != PlaybackPhase::Idle)
        stopPlayback();
}

void AudioEngine::onPlayerError(const QString& message) {
    if (playbackPhase_ == PlaybackPhase::Idle)
        return;
    stopPlayback();
    host_.showMessage(message);
}

void AudioEngine::endRunningPlayback() {
    if (playbackPhase_ != PlaybackPhase::Idle)
        stopPlayback();
}

void AudioEngine::finishAtClose() {
    endRunningRecording();
    endRunningPlayback();
}

void AudioEngine::handleError(const QString& message) {
    QStringList messages{message};
    const auto end = [&messages](auto&& step) {
        try {
            step();
        } catch (const std::exception& error) {
            messages << messageOf(error);
        }
    };
    // The join first: recording and playback commands do nothing while it runs.
    end([this] { host_.finishJoin(); });
    end([this] { endRunningRecording(); });
    end([this] { endRunningPlayback(); });
    for (const QString& text : messages)
        host_.showMessage(text);
}

} // namespace varnelo
