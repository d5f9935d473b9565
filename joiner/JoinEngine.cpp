/*
 * Runs a join on the GUI thread as a state machine. joinFiles checks what else runs, asks for the
 * output, sets up and opens the writer, then startSources starts a JoinSourceReader whose wakes
 * queue pump. pump calls advance, which takes the source's events (Opened, Block, Ended, Failed)
 * and encodes the held block in slices until kEventIntervalMs have passed, then books another turn
 * on the zero-interval timer. run_ grows at every start and end, so each step that calls out
 * compares its saved copy and stops once the join ended under it. endJoin tears down in a fixed
 * order and hands back only the first error, which callers rethrow once the engine is idle.
 */
#include "joiner/JoinEngine.h"

#include "audio/EncoderSetup.h"
#include "joiner/JoinList.h"
#include "joiner/JoinOutputPath.h"
#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"
#include "platform/core/ErrorReport.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace varnelo {

namespace {
// The texts of the list column while a join runs; the header goes back to kTimeHeader at the end.
const QString kConverting = QStringLiteral("Converting");
const QString kStatusHeader = QStringLiteral("Status");
const QString kTimeHeader = QStringLiteral("Time");

// Thrown when an event names another item or comes out of order; the message counts from one, so
// item_ 0 reads "item 1".
AppError lostPlace(int item) {
    return AppError(QStringLiteral("The join lost its place at item %1.").arg(item + 1));
}
} // namespace

JoinEngine::JoinEngine(const IEnginePhases& phases, SettingsFile& settings,
                       IAudioWriter& fileWriter, IAudioReader& fileReader, IJoinList& list,
                       ReaderFactory makeReader, SampleConverterFactory makeConverter,
                       OutputChooser chooseOutput, QWidget* boxParent, QObject* parent)
    : QObject(parent), phases_(phases), settings_(settings), writer_(fileWriter),
      reader_(fileReader), list_(list), makeReader_(std::move(makeReader)),
      makeConverter_(std::move(makeConverter)), chooseOutput_(std::move(chooseOutput)),
      boxParent_(boxParent) {
    // Repeats while the join runs, so a source that sends no events is still looked at and can be
    // declared silent.
    answerCheck_.setInterval(kAnswerCheckMs);
    connect(&answerCheck_, &QTimer::timeout, this, &JoinEngine::pump);
    // Single shot at zero delay: pump runs once more after the events already queued.
    next_.setSingleShot(true);
    next_.setInterval(0);
    connect(&next_, &QTimer::timeout, this, &JoinEngine::pump);
}

JoinEngine::~JoinEngine() {
    // Only reached when the program ends with a join running; nobody listens.
    const QSignalBlocker quiet(this);
    // The signal blocker keeps phaseChanged and joinEnded quiet here, and the error endJoin
    // returns is dropped.
    endJoin(false);
}

// ChoosingOutput does not count: no output exists yet, so recording or playback may still start
// during the dialog.
bool JoinEngine::joinRuns() const {
    switch (phase_) {
    case JoinPhase::OpeningSource:
    case JoinPhase::Decoding:
    case JoinPhase::WaitingForSource:
    case JoinPhase::Finishing:
        return true;
    case JoinPhase::Idle:
    case JoinPhase::ChoosingOutput:
        break;
    }
    return false;
}

bool JoinEngine::recordingRuns() const {
    return phases_.takeRuns();
}

// Emits only on a real change; a listener may end the join from here, hence the run_ checks after
// calls to setPhase.
void JoinEngine::setPhase(JoinPhase phase) {
    if (phase_ == phase)
        return;
    phase_ = phase;
    emit phaseChanged(phase);
}

void JoinEngine::joinFiles() {
    if (list_.count() == 0) {
        showInfoBox(boxParent_, QStringLiteral("Please add file!"));
        return;
    }
    if (phases_.playbackRuns()) {
        showInfoBox(boxParent_, QStringLiteral("Please stop playing first."));
        return;
    }
    // A second "join" while the dialog is open or a join runs is ignored without a message.
    if (phase_ != JoinPhase::Idle)
        return; // a join is already running or being started
    // The recording writes through the same writer.
    if (recordingRuns()) {
        showInfoBox(boxParent_, QStringLiteral("Please stop recording first."));
        return;
    }

    // From here every early return or throw ends in the scope guard, which goes back to Idle
    // unless OpeningSource has been set.
    setPhase(JoinPhase::ChoosingOutput);
    // Back to idle unless the join has begun: cancelled, refused or failed.
    const auto idleUnlessBegun = qScopeGuard([this] {
        if (phase_ == JoinPhase::ChoosingOutput)
            setPhase(JoinPhase::Idle);
    });
    // A failed mkpath is ignored; the chooser gets the setting unchanged.
    const QString initialDir = settings_.read(setting_keys::kOutputDir);
    // Only where the dialog starts: when it cannot be made, the dialog starts
    // elsewhere.
    if (!QFileInfo(initialDir).isDir())
        QDir().mkpath(initialDir);
    // An empty name is treated like a cancel.
    const std::optional<QString> chosen = chooseOutput_(initialDir);
    if (!chosen || chosen->isEmpty())
        return;
    // The dialog's own loop let other commands run: a playback or recording
    // started meanwhile keeps its components.
    if (phases_.playbackRuns()) {
        showInfoBox(boxParent_, QStringLiteral("Please stop playing first."));
        return;
    }
    if (recordingRuns()) {
        showInfoBox(boxParent_, QStringLiteral("Please stop recording first."));
        return;
    }

    // A set-up the writer refuses shows its refusal text, and no file is created.
    const EncoderSetup setup = readJoinEncoderSetup(settings_);
    if (!applyEncoderSetup(setup, writer_)) {
        showInfoBox(boxParent_, setup.refusal);
        return;
    }
    output_ = joinOutputPath(*chosen);
    // The shared writer may still hold another file; it is closed before the new one is made.
    if (writer_.isOpen())
        writer_.closeFile();
    // A failure here still leaves the phase ChoosingOutput, so the guard brings it back to Idle.
    try {
        writer_.createNewFile(output_);
    } catch (...) {
        // An encoder that refuses its set-up leaves nothing behind.
        if (QFileInfo(output_).exists() && QFileInfo(output_).size() == 0)
            QFile::remove(output_);
        throw;
    }

    // The join runs from here until endJoin.
    ++run_;
    // A joinStarted listener may end the join at once; endJoin then raises run_ and startSources
    // is skipped.
    const quint64 run = run_;
    item_ = -1;
    block_.reset();
    setPhase(JoinPhase::OpeningSource);
    try {
        emit joinStarted();
        if (run_ == run)
            startSources();
    } catch (...) {
        // The join ends before its error is shown: the box is modal, and one
        // failure shows one box.
        const std::exception_ptr error = std::current_exception();
        // endJoin's own error is dropped so only the first failure reaches the caller.
        endJoin(false);
        std::rethrow_exception(error);
    }
}

void JoinEngine::startSources() {
    // The items joined are those listed when writing begins; the list cannot
    // lose or reorder items while a join runs.
    count_ = list_.count();
    // count_ is read again because the list could change while the dialog ran; zero items ends the
    // join below.
    QStringList paths;
    for (int i = 0; i < count_; ++i)
        paths << list_.itemPath(i);
    // The engine's own reader is closed before the decoding thread opens the same files through
    // its own readers.
    if (reader_.isOpen())
        reader_.closeFile();
    // Decoding thread: only posts to the GUI thread; never runs after the
    // source's stop.
    auto wake = [this] {
        // Queued, so pump runs on the GUI thread later, never on the decoding thread.
        QMetaObject::invokeMethod(this, &JoinEngine::pump, Qt::QueuedConnection);
    };
    source_ =
        std::make_unique<JoinSourceReader>(paths, makeReader_, makeConverter_, writer_.sampleRate(),
                                           writer_.channels(), std::move(wake));
    source_->start();
    answerCheck_.start();
    // An empty list still gives a finished output and opens its folder; an error of the ending is
    // rethrown.
    if (count_ == 0) {
        if (const std::exception_ptr error = endJoin(true))
            std::rethrow_exception(error);
        return;
    }
    beginItem(0);
}

// Saves the item's own text before "Converting" replaces it, so restoreItem can put it back even
// when a listener ends the join between the steps.
void JoinEngine::beginItem(int item) {
    const quint64 run = run_;
    item_ = item;
    opened_ = false;
    length_ = 0;
    shownPercent_ = -1;
    savedStatus_ = list_.itemStatus(item);
    setPhase(JoinPhase::OpeningSource);
    if (run_ != run)
        return;
    // Each call into the list may end the join, so run_ is checked before the next one.
    list_.setStatusHeader(kStatusHeader);
    if (run_ != run)
        return;
    list_.setItemStatus(item, kConverting);
}

// Queued wakes that come after the join ended, or while it finishes, do nothing.
void JoinEngine::pump() {
    catchErrors([this] {
        if (!joinRuns() || phase_ == JoinPhase::Finishing)
            return;
        try {
            advance();
        } catch (...) {
            // The join ends before its error is shown: the box is modal, and
            // one failure shows one box.
            const std::exception_ptr error = std::current_exception();
            endJoin(false);
            std::rethrow_exception(error);
        }
    });
}

// Returns without booking a turn when no event is ready: the decoding thread's next wake or
// answerCheck_ calls pump again.
void JoinEngine::advance() {
    const quint64 run = run_;
    QElapsedTimer turn;
    turn.start();
    while (run_ == run) {
        // Checked before each step, so a long run of small events also gives the GUI its turn.
        if (turn.hasExpired(kEventIntervalMs)) {
            continueLater();
            return;
        }
        // A held block is finished before the next event is taken, which keeps the output in
        // source order.
        if (block_)
            encodeBlock(turn);
        else if (!takeEvent())
            return; // the decoding thread's word or the answer check comes back
    }
}

bool JoinEngine::takeEvent() {
    std::optional<JoinSourceEvent> event = source_->tryTake();
    if (!event) {
        // gaveNoAnswer turns a source that has hung for the answer limit into an error that ends
        // the join.
        if (source_->gaveNoAnswer())
            throw fileDoesNotAnswer(source_->reading());
        // Silence of one check interval or more (100 ms) is only shown as waiting; the join goes
        // on.
        if (source_->silence() >= std::chrono::milliseconds(kAnswerCheckMs))
            setPhase(JoinPhase::WaitingForSource);
        return false;
    }
    // The phase comes back from waiting to what it was: Decoding once the item has opened, else
    // OpeningSource.
    if (phase_ == JoinPhase::WaitingForSource)
        setPhase(opened_ ? JoinPhase::Decoding : JoinPhase::OpeningSource);
    handleEvent(*event);
    return true;
}

// Failed is checked first, whatever item it names; each item must then see Opened, then Blocks,
// then Ended, or lostPlace is thrown.
void JoinEngine::handleEvent(JoinSourceEvent& event) {
    if (event.kind == JoinSourceEvent::Kind::Failed)
        throw AppError(event.error);
    if (event.item != item_)
        throw lostPlace(item_);
    const bool opening = !opened_;
    switch (event.kind) {
    case JoinSourceEvent::Kind::Opened:
        if (!opening)
            throw lostPlace(item_);
        // The writer learns the item's rate and channels before its first block is written.
        writer_.setInputFormat(event.sampleRate, event.channels);
        opened_ = true;
        length_ = event.length;
        setPhase(JoinPhase::Decoding);
        // setPhase may reach a listener that ends the join; progress is drawn only if it still
        // decodes.
        if (phase_ == JoinPhase::Decoding) // not ended by a listener
            showProgress(0);
        break;
    case JoinSourceEvent::Kind::Block:
        if (opening)
            throw lostPlace(item_);
        block_ = std::move(event);
        blockDone_ = 0;
        break;
    case JoinSourceEvent::Kind::Ended:
        if (opening)
            throw lostPlace(item_);
        endItem();
        break;
    case JoinSourceEvent::Kind::Failed:
        break;
    }
}

// Encodes the held block in slices of a share of its rate: at 44100 Hz a slice is 5512 frames, so
// 11025 frames go as 5512, 5512 and 1; blockDone_ keeps the place across turns.
void JoinEngine::encodeBlock(const QElapsedTimer& turn) {
    const quint64 run = run_;
    const JoinSourceEvent& event = *block_;
    const SampleArray& block = event.block;
    // A zero channel count reads as one, so the division below cannot be by zero.
    const int channels = std::max(block.channels, 1);
    const int64_t frames = int64_t(block.samples.size()) / channels;
    const int64_t sliceFrames = std::max(block.sampleRate / kSlicesPerSecond, 1);
    while (blockDone_ < frames) {
        if (turn.hasExpired(kEventIntervalMs))
            return;
        const int64_t n = std::min(sliceFrames, frames - blockDone_);
        writer_.writeSamples(block.samples.data() + blockDone_ * channels, size_t(n * channels));
        blockDone_ += n;
        // Progress runs between the block's start and its end position in step with the frames
        // written: from start 0 to position 11025, 5512 frames shows 5512.
        showProgress(event.start + (event.position - event.start) * blockDone_ / frames);
        if (run_ != run)
            return;
    }
    // The block is handed back to the source only once all its frames are written.
    source_->giveBack(std::move(*block_));
    block_.reset();
}

void JoinEngine::endItem() {
    const quint64 run = run_;
    // The next index is taken before restoreItem sets item_ to -1.
    const int next = item_ + 1;
    restoreItem();
    if (run_ != run)
        return;
    if (next < count_) {
        beginItem(next);
        return;
    }
    if (const std::exception_ptr error = endJoin(true))
        std::rethrow_exception(error);
}

// The percent is clamped to 0..100, and 0 when the length is unknown; length 1000 at position 123
// gives 12.
void JoinEngine::showProgress(int64_t position) {
    const int percent =
        length_ > 0 ? int(std::clamp<int64_t>(position * 100 / length_, 0, 100)) : 0;
    if (percent == shownPercent_)
        return;
    // A new value shows if it is the item's first, at least 5 above the last shown, 100, or 250 ms
    // late: shown 10, then 12 waits unless 250 ms have passed.
    const bool due = shownPercent_ < 0 || percent >= shownPercent_ + kProgressStep ||
                     percent == 100 || sinceProgress_.hasExpired(kProgressIntervalMs);
    if (!due)
        return;
    sinceProgress_.start();
    shownPercent_ = percent;
    list_.setItemProgress(item_, percent);
}

void JoinEngine::restoreItem() {
    if (item_ < 0)
        return;
    // item_ is cleared first, so a call back into here from the list restores nothing twice.
    const int item = std::exchange(item_, -1);
    list_.setItemProgress(item, -1);
    list_.setItemStatus(item, savedStatus_);
}

void JoinEngine::continueLater() {
    next_.start();
}

// Calls on it while ending or idle return nothing, so an ending never runs twice.
std::exception_ptr JoinEngine::endJoin(bool showFolder) {
    if (!joinRuns() || phase_ == JoinPhase::Finishing)
        return nullptr;
    ++run_; // the steps still on the stack end there
    setPhase(JoinPhase::Finishing);
    std::exception_ptr first;
    // Runs one step, keeps the first exception only, and lets the later steps run.
    const auto step = [&first](auto&& action) {
        try {
            action();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    };
    // The timers stop and the held block goes first, so no pump turn or encoding runs while the
    // files close.
    answerCheck_.stop();
    next_.stop();
    block_.reset();
    if (source_)
        source_->stop(); // a thread that a file holds is left behind
    source_.reset();
    // The source is gone by now, so no block can reach the writer after its close.
    step([this] {
        if (writer_.isOpen())
            writer_.closeFile(); // finishes the OGG file
    });
    step([this] {
        if (reader_.isOpen())
            reader_.closeFile();
    });
    step([this] { restoreItem(); });
    // The folder opens only when asked and when every step before it succeeded.
    if (showFolder && !first)
        step([this] { openFolder(QFileInfo(output_).absolutePath()); });
    step([this] { list_.setStatusHeader(kTimeHeader); });
    // Idle and joinEnded come even when a step failed; the error is returned after them.
    setPhase(JoinPhase::Idle);
    emit joinEnded();
    return first;
}

// The error rises only after the join has fully ended.
void JoinEngine::stop() {
    if (const std::exception_ptr error = endJoin(true))
        std::rethrow_exception(error);
}

// Same ending as stop, but the folder is never opened.
void JoinEngine::finishAtClose() {
    if (const std::exception_ptr error = endJoin(false))
        std::rethrow_exception(error);
}

} // namespace varnelo
