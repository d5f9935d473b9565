#include "joiner/JoinEngine.h"

#include "audio/EncoderSetup.h"
#include "audio/EngineState.h"
#include "joiner/JoinList.h"
#include "joiner/JoinOutputPath.h"
#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <exception>

namespace varnelo {

namespace {
const QString kConverting = QStringLiteral("Converting");
const QString kStatusHeader = QStringLiteral("Status");
const QString kTimeHeader = QStringLiteral("Time");
} // namespace

JoinEngine::JoinEngine(EngineState& state, SettingsFile& settings, IAudioWriter& fileWriter,
                       IAudioReader& fileReader, IJoinList& list, ReaderFactory makeReader,
                       SampleConverterFactory makeConverter, OutputChooser chooseOutput,
                       QWidget* boxParent, QObject* parent)
    : QObject(parent), state_(state), settings_(settings), writer(fileWriter), reader(fileReader),
      list_(list), makeReader_(std::move(makeReader)), makeConverter_(std::move(makeConverter)),
      chooseOutput_(std::move(chooseOutput)), boxParent_(boxParent) {
    answerCheck_.setInterval(100);
}

JoinEngine::~JoinEngine() {
    // Only reached when the program ends with a join still on the stack.
    EndJoin(false);
}

bool JoinEngine::RecordingRuns() const {
    return state_.RecordingActive || !state_.RecordingNotPaused;
}

bool JoinEngine::Running() const {
    return running_ && state_.JoinActive;
}

void JoinEngine::ProcessEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceEvents_.start();
}

void JoinEngine::ProcessDueEvents() {
    if (!sinceEvents_.isValid() || sinceEvents_.hasExpired(kEventIntervalMs))
        ProcessEvents();
}

void JoinEngine::JoinFiles() {
    if (list_.Count() == 0) {
        ShowInfoBox(boxParent_, QStringLiteral("Please add file!"));
        return;
    }
    if (state_.PlaybackActive) {
        ShowInfoBox(boxParent_, QStringLiteral("Please stop playing first."));
        return;
    }
    if (state_.JoinActive || starting_ || running_)
        return; // a join is already running
    // The recording writes through the same writer.
    if (RecordingRuns()) {
        ShowInfoBox(boxParent_, QStringLiteral("Please stop recording first."));
        return;
    }

    starting_ = true;
    std::optional<QString> chosen;
    try {
        const QString initialDir =
            settings_.Read(setting_keys::kOutputDir, DefaultOutputDirectory());
        // Only where the dialog starts: when it cannot be made, the dialog
        // starts elsewhere.
        if (!QFileInfo(initialDir).isDir())
            QDir().mkpath(initialDir);
        chosen = chooseOutput_(initialDir);
    } catch (...) {
        starting_ = false;
        throw;
    }
    starting_ = false;
    if (!chosen || chosen->isEmpty())
        return;
    // The dialog's own loop let other commands run: a playback or recording
    // started meanwhile keeps its components.
    if (state_.PlaybackActive) {
        ShowInfoBox(boxParent_, QStringLiteral("Please stop playing first."));
        return;
    }
    if (RecordingRuns()) {
        ShowInfoBox(boxParent_, QStringLiteral("Please stop recording first."));
        return;
    }

    state_.JoinActive = true;
    const EncoderSetup setup = ReadJoinEncoderSetup(settings_);
    bool accepted = false;
    try {
        accepted = ApplyEncoderSetup(setup, writer);
    } catch (...) {
        state_.JoinActive = false;
        throw;
    }
    if (!accepted) {
        state_.JoinActive = false;
        ShowInfoBox(boxParent_, setup.refusal);
        return;
    }

    output_ = JoinOutputPath(*chosen);
    running_ = true;
    item_ = -1;
    try {
        if (writer.IsOpen())
            writer.CloseFile();
        try {
            writer.CreateNewFile(output_);
        } catch (...) {
            // An encoder that refuses its set-up leaves nothing behind.
            if (QFileInfo(output_).exists() && QFileInfo(output_).size() == 0)
                QFile::remove(output_);
            throw;
        }
        JoinItems();
    } catch (...) {
        // The join ends before its error is shown: the box is modal, and one
        // failure shows one box.
        const std::exception_ptr error = std::current_exception();
        EndJoin(false);
        std::rethrow_exception(error);
    }
    if (const std::exception_ptr error = EndJoin(true))
        std::rethrow_exception(error);
}

void JoinEngine::JoinItems() {
    // The items joined are those listed when writing begins; the list cannot
    // lose or reorder items while a join runs.
    const int count = list_.Count();
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << list_.ItemPath(i);
    if (reader.IsOpen())
        reader.CloseFile();
    // Decoding thread: only wakes the GUI thread's wait for events.
    auto wake = [this] {
        QMetaObject::invokeMethod(
            this, [] {}, Qt::QueuedConnection);
    };
    source_ =
        std::make_unique<JoinSourceReader>(paths, makeReader_, makeConverter_, writer.SampleRate(),
                                           writer.Channels(), std::move(wake));
    source_->Start();
    answerCheck_.start();

    for (int i = 0; i < count && Running(); ++i) {
        ProcessEvents();
        if (!Running())
            return;
        item_ = i;
        savedStatus_ = list_.ItemStatus(i);
        list_.SetStatusHeader(kStatusHeader);
        list_.SetItemStatus(i, kConverting);
        shownPercent_ = -1;
        JoinItem(i);
        if (!running_)
            return; // ended while its events were processed
        RestoreItem();
    }
}

void JoinEngine::JoinItem(int item) {
    std::optional<JoinSourceEvent> event = NextEvent();
    if (!event)
        return;
    if (event->kind == JoinSourceEvent::Kind::Failed)
        throw AppError(event->error);
    if (event->kind != JoinSourceEvent::Kind::Opened || event->item != item)
        throw AppError(QStringLiteral("The join lost its place at item %1.").arg(item + 1));
    writer.SetInputFormat(event->sampleRate, event->channels);
    const int64_t length = event->length;
    ShowProgress(0, length);
    while ((event = NextEvent())) {
        switch (event->kind) {
        case JoinSourceEvent::Kind::Failed:
            throw AppError(event->error);
        case JoinSourceEvent::Kind::Ended:
            return;
        case JoinSourceEvent::Kind::Block:
            if (!WriteBlock(*event, length))
                return;
            if (source_)
                source_->GiveBack(std::move(*event));
            break;
        case JoinSourceEvent::Kind::Opened:
            throw AppError(QStringLiteral("The join lost its place at item %1.").arg(item + 1));
        }
    }
}

bool JoinEngine::WriteBlock(const JoinSourceEvent& event, int64_t length) {
    const SampleArray& block = event.block;
    const int channels = std::max(block.channels, 1);
    const int64_t frames = int64_t(block.samples.size()) / channels;
    const int64_t sliceFrames = std::max(block.sampleRate / kSlicesPerSecond, 1);
    for (int64_t at = 0; at < frames; at += sliceFrames) {
        if (!Running())
            return false;
        const int64_t n = std::min(sliceFrames, frames - at);
        writer.WriteSamples(block.samples.data() + at * channels, size_t(n * channels));
        ShowProgress(event.start + (event.position - event.start) * (at + n) / frames, length);
        ProcessDueEvents();
    }
    return running_;
}

void JoinEngine::ShowProgress(int64_t position, int64_t length) {
    const int percent = length > 0 ? int(std::clamp<int64_t>(position * 100 / length, 0, 100)) : 0;
    if (percent == shownPercent_)
        return;
    const bool due = shownPercent_ < 0 || percent >= shownPercent_ + kProgressStep ||
                     percent == 100 || sinceProgress_.hasExpired(kProgressIntervalMs);
    if (!due)
        return;
    sinceProgress_.start();
    shownPercent_ = percent;
    list_.SetItemProgress(item_, percent);
}

std::optional<JoinSourceEvent> JoinEngine::NextEvent() {
    while (Running()) {
        if (std::optional<JoinSourceEvent> event = source_->TryTake())
            return event;
        if (source_->GaveNoAnswer())
            throw FileDoesNotAnswer(source_->Reading());
        // Sleeps until an event arrives: a click, a repaint, the decoding
        // thread's word that it has more, or the answer check's tick.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        sinceEvents_.start();
    }
    return std::nullopt;
}

void JoinEngine::RestoreItem() {
    if (item_ < 0)
        return;
    list_.SetItemProgress(item_, -1);
    list_.SetItemStatus(item_, savedStatus_);
    item_ = -1;
}

std::exception_ptr JoinEngine::EndJoin(bool openFolder) {
    if (!running_)
        return nullptr;
    running_ = false;
    std::exception_ptr first;
    const auto step = [&first](auto&& action) {
        try {
            action();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    };
    answerCheck_.stop();
    if (source_)
        source_->Stop(); // a thread that a file holds is left behind
    source_.reset();
    step([this] {
        if (writer.IsOpen())
            writer.CloseFile(); // finishes the OGG file
    });
    step([this] {
        if (reader.IsOpen())
            reader.CloseFile();
    });
    step([this] { RestoreItem(); });
    state_.JoinActive = false;
    if (openFolder && !first)
        step([this] { OpenFolder(QFileInfo(output_).absolutePath()); });
    step([this] { list_.SetStatusHeader(kTimeHeader); });
    return first;
}

void JoinEngine::FinishAtClose() {
    if (const std::exception_ptr error = EndJoin(false))
        std::rethrow_exception(error);
}

} // namespace varnelo
