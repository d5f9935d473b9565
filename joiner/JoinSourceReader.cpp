#include "joiner/JoinSourceReader.h"

#include "platform/audio/api/IAudioFile2.h"
#include "platform/core/AppError.h"

#include <algorithm>
#include <exception>

namespace varnelo {

JoinSourceReader::JoinSourceReader(QStringList paths, ReaderFactory makeReader,
                                   SampleConverterFactory makeConverter, int outRate,
                                   int outChannels, std::function<void()> wake)
    : paths_(std::move(paths)), makeReader_(std::move(makeReader)),
      makeConverter_(std::move(makeConverter)), outRate_(outRate), outChannels_(outChannels),
      wake_(std::move(wake)) {}

JoinSourceReader::~JoinSourceReader() {
    Stop();
}

// GUI thread.
void JoinSourceReader::Start() {
    thread_ = std::thread([this] { Run(); });
}

// GUI thread.
std::optional<JoinSourceEvent> JoinSourceReader::TryTake() {
    std::lock_guard lock(mutex_);
    if (events_.empty())
        return std::nullopt;
    JoinSourceEvent event = std::move(events_.front());
    events_.pop_front();
    if (event.kind == JoinSourceEvent::Kind::Block) {
        --queuedBlocks_;
        space_.notify_one();
    }
    return event;
}

// GUI thread.
void JoinSourceReader::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        events_.clear();
        queuedBlocks_ = 0;
    }
    space_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// Decoding thread: waits while the queue is full; false once decoding stops.
bool JoinSourceReader::Push(JoinSourceEvent event) {
    {
        std::unique_lock lock(mutex_);
        const bool block = event.kind == JoinSourceEvent::Kind::Block;
        space_.wait(lock, [&] { return stopping_ || !block || queuedBlocks_ < kQueuedBlocks; });
        if (stopping_)
            return false;
        if (block)
            ++queuedBlocks_;
        events_.push_back(std::move(event));
    }
    wake_();
    return true;
}

// Decoding thread.
void JoinSourceReader::Run() {
    try {
        const std::unique_ptr<IAudioFile2> reader = makeReader_();
        for (int item = 0; item < paths_.size(); ++item) {
            DecodeSource(item, *reader);
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return;
            }
        }
    } catch (const std::exception& error) {
        JoinSourceEvent failed;
        failed.kind = JoinSourceEvent::Kind::Failed;
        failed.error = MessageOf(error);
        Push(std::move(failed));
    }
}

// Decoding thread: one source from its opening to its end mark.
void JoinSourceReader::DecodeSource(int item, IAudioFile2& reader) {
    const QString& path = paths_[item];
    if (reader.IsOpen())
        reader.CloseFile();
    reader.OpenFile(path, 0, 1);
    struct CloseAtEnd {
        IAudioFile2& reader;
        ~CloseAtEnd() {
            try {
                if (reader.IsOpen())
                    reader.CloseFile();
            } catch (const std::exception&) {
                // A reader's close has nothing to finish; its error changes nothing.
            }
        }
    } closeAtEnd{reader};

    // Positions advance by elements / channels: a file that claims no
    // channels cannot be read at all.
    const int fileChannels = reader.FileChannels();
    if (fileChannels <= 0)
        throw AppError(QStringLiteral("Cannot read %1: it has no channels").arg(path));
    JoinSourceEvent opened;
    opened.kind = JoinSourceEvent::Kind::Opened;
    opened.item = item;
    opened.length = reader.Length();
    opened.sampleRate = reader.SampleRate();
    opened.channels = reader.Channels();
    if (opened.sampleRate <= 0 || opened.channels <= 0)
        throw AppError(
            QStringLiteral("Cannot read %1: it has no channels or no sample rate").arg(path));
    const int64_t length = opened.length;
    int64_t request = int64_t(opened.channels) * opened.sampleRate * 4;
    const int arrayChannels = opened.channels;
    std::unique_ptr<ISampleConverter> converter;
    if (makeConverter_ && (opened.sampleRate != outRate_ || opened.channels != outChannels_)) {
        converter = makeConverter_(opened.sampleRate, opened.channels, outRate_, outChannels_);
        opened.sampleRate = outRate_;
        opened.channels = outChannels_;
    }
    const auto pushConverted = [&](JoinSourceEvent block, const std::vector<float>& samples) {
        block.block.samples.assign(samples.begin(), samples.end());
        block.block.sampleRate = outRate_;
        block.block.channels = outChannels_;
        return Push(std::move(block));
    };
    if (!Push(std::move(opened)))
        return;

    int64_t position = 0;
    while (position < length) {
        // The last request is cut to what is left, and stays cut.
        request = std::min(request, length - position);
        JoinSourceEvent block;
        block.kind = JoinSourceEvent::Kind::Block;
        block.item = item;
        block.block = reader.ReadArray(int(request));
        const int64_t frames = (int64_t(block.block.UpperBound()) + 1) / fileChannels;
        if (frames == 0)
            break;
        block.start = position;
        position += frames;
        block.position = position;
        if (converter) {
            const std::vector<float>& out = converter->Convert(
                block.block.samples.data(), int64_t(block.block.samples.size()) / arrayChannels);
            if (!pushConverted(std::move(block), out))
                return;
        } else if (!Push(std::move(block))) {
            return;
        }
    }
    if (converter) {
        // What the resampler still holds belongs to this source's end.
        JoinSourceEvent rest;
        rest.kind = JoinSourceEvent::Kind::Block;
        rest.item = item;
        rest.start = rest.position = position;
        if (!pushConverted(std::move(rest), converter->Drain()))
            return;
    }
    JoinSourceEvent ended;
    ended.kind = JoinSourceEvent::Kind::Ended;
    ended.item = item;
    Push(std::move(ended));
}

} // namespace varnelo
