#include "joiner/JoinSourceReader.h"

#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace varnelo {

JoinSourceReader::JoinSourceReader(QStringList paths, ReaderFactory makeReader,
                                   SampleConverterFactory makeConverter, int outRate,
                                   int outChannels, std::function<void()> wake)
    : work_{std::move(paths), std::move(makeReader), std::move(makeConverter), outRate,
            outChannels},
      shared_(std::make_shared<Shared>()) {
    shared_->wake = std::move(wake);
}

JoinSourceReader::~JoinSourceReader() {
    stop();
}

// GUI thread.
void JoinSourceReader::start() {
    started_ = true;
    std::thread([shared = shared_, work = work_] { run(*shared, work); }).detach();
}

// GUI thread.
std::optional<JoinSourceEvent> JoinSourceReader::tryTake() {
    Shared& shared = *shared_;
    std::lock_guard lock(shared.mutex);
    if (shared.events.empty())
        return std::nullopt;
    JoinSourceEvent event = std::move(shared.events.front());
    shared.events.pop_front();
    if (event.kind == JoinSourceEvent::Kind::Block) {
        --shared.queuedBlocks;
        shared.space.notify_one();
    }
    return event;
}

// GUI thread.
void JoinSourceReader::giveBack(JoinSourceEvent&& spent) {
    if (spent.kind != JoinSourceEvent::Kind::Block || spent.block.samples.capacity() == 0)
        return;
    std::lock_guard lock(shared_->mutex);
    if (!shared_->stopping && shared_->spares.size() < kSpareBlocks)
        shared_->spares.push_back(std::move(spent.block.samples));
}

// Decoding thread: storage for the next block, empty when none came back yet.
std::vector<float> JoinSourceReader::takeSpare(Shared& shared) {
    std::lock_guard lock(shared.mutex);
    if (shared.spares.empty())
        return {};
    std::vector<float> spare = std::move(shared.spares.back());
    shared.spares.pop_back();
    return spare;
}

// GUI thread.
bool JoinSourceReader::gaveNoAnswer() const {
    return shared_->watch.gaveNoAnswer();
}

// GUI thread.
std::chrono::milliseconds JoinSourceReader::silence() const {
    return shared_->watch.silence();
}

// GUI thread.
QString JoinSourceReader::reading() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->reading;
}

// GUI thread.
void JoinSourceReader::stop() {
    std::unique_lock lock(shared_->mutex);
    if (shared_->stopping)
        return;
    shared_->stopping = true;
    shared_->events.clear();
    shared_->queuedBlocks = 0;
    shared_->wake = nullptr;
    if (!started_ || shared_->done)
        return;
    shared_->space.notify_all();
    // The thread ends at its next step, unless a file holds it in the kernel.
    shared_->ended.wait_for(lock, kStopWait, [&] { return shared_->done; });
}

// Decoding thread: waits while the queue is full; false once decoding stops.
bool JoinSourceReader::push(Shared& shared, JoinSourceEvent event) {
    std::unique_lock lock(shared.mutex);
    const bool block = event.kind == JoinSourceEvent::Kind::Block;
    shared.space.wait(
        lock, [&] { return shared.stopping || !block || shared.queuedBlocks < kQueuedBlocks; });
    if (shared.stopping)
        return false;
    if (block)
        ++shared.queuedBlocks;
    shared.events.push_back(std::move(event));
    // Under the lock: once stop() has run, the GUI side may be gone.
    if (shared.wake)
        shared.wake();
    return true;
}

// Decoding thread.
void JoinSourceReader::run(Shared& shared, const Work& work) {
    try {
        const std::unique_ptr<IAudioReader> reader = work.makeReader();
        KeptConverter kept;
        for (int item = 0; item < work.paths.size(); ++item) {
            {
                std::lock_guard lock(shared.mutex);
                if (shared.stopping)
                    break;
                shared.reading = work.paths[item];
            }
            decodeSource(shared, work, item, *reader, kept);
        }
    } catch (const std::exception& error) {
        JoinSourceEvent failed;
        failed.kind = JoinSourceEvent::Kind::Failed;
        failed.error = messageOf(error);
        push(shared, std::move(failed));
    }
    std::lock_guard lock(shared.mutex);
    shared.done = true;
    shared.ended.notify_all();
}

// Decoding thread: a converter from (rate, channels) to the output format,
// the last source's when it had the same format (a new one builds its
// filters first, which costs as much as decoding a short file).
ISampleConverter& JoinSourceReader::converterFor(const Work& work, int rate, int channels,
                                                 KeptConverter& kept) {
    if (kept.converter && kept.rate == rate && kept.channels == channels) {
        kept.converter->restart();
    } else {
        kept.converter = work.makeConverter(rate, channels, work.outRate, work.outChannels);
        kept.rate = rate;
        kept.channels = channels;
    }
    return *kept.converter;
}

// Decoding thread: one source from its opening to its end mark.
void JoinSourceReader::decodeSource(Shared& shared, const Work& work, int item,
                                    IAudioReader& reader, KeptConverter& kept) {
    const QString& path = work.paths[item];
    {
        // The open reads the file as well, watched as the reads are.
        FileAnswerWatch::Read reading(shared.watch);
        reader.openFile(path);
    }
    struct CloseAtEnd {
        IAudioReader& reader;
        ~CloseAtEnd() {
            try {
                if (reader.isOpen())
                    reader.closeFile();
            } catch (const std::exception&) {
                // A reader's close has nothing to finish; its error changes nothing.
            }
        }
    } closeAtEnd{reader};

    // Positions advance by elements / channels: a file that claims no
    // channels cannot be read at all.
    const int fileChannels = reader.fileChannels();
    if (fileChannels <= 0)
        throw AppError(QStringLiteral("Cannot read %1: it has no channels").arg(path));
    JoinSourceEvent opened;
    opened.kind = JoinSourceEvent::Kind::Opened;
    opened.item = item;
    opened.length = reader.length();
    opened.sampleRate = reader.sampleRate();
    opened.channels = reader.channels();
    if (opened.sampleRate <= 0 || opened.channels <= 0)
        throw AppError(
            QStringLiteral("Cannot read %1: it has no channels or no sample rate").arg(path));
    const int64_t length = opened.length;
    int64_t request = int64_t(opened.channels) * opened.sampleRate * 4;
    const int arrayChannels = opened.channels;
    ISampleConverter* converter = nullptr;
    if (work.makeConverter &&
        (opened.sampleRate != work.outRate || opened.channels != work.outChannels)) {
        converter = &converterFor(work, opened.sampleRate, opened.channels, kept);
        opened.sampleRate = work.outRate;
        opened.channels = work.outChannels;
    }
    const auto blockEvent = [item](int64_t start, int64_t end) {
        JoinSourceEvent block;
        block.kind = JoinSourceEvent::Kind::Block;
        block.item = item;
        block.start = start;
        block.position = end;
        return block;
    };
    // The converter writes straight into the storage of a spent block.
    const auto outputArray = [&] {
        SampleArray array;
        array.samples = takeSpare(shared);
        array.sampleRate = work.outRate;
        array.channels = work.outChannels;
        return array;
    };
    if (!push(shared, std::move(opened)))
        return;

    int64_t position = 0;
    while (position < length) {
        // The last request is cut to what is left, and stays cut.
        request = std::min(request, length - position);
        // Unconverted arrays go out as read: the reader fills spent ones.
        if (!converter)
            reader.recycleArray(takeSpare(shared));
        SampleArray read;
        {
            FileAnswerWatch::Read reading(shared.watch);
            read = reader.readArray(int(request));
        }
        const int64_t frames = (int64_t(read.upperBound()) + 1) / fileChannels;
        if (frames == 0)
            break;
        JoinSourceEvent block = blockEvent(position, position + frames);
        position += frames;
        if (converter) {
            block.block = outputArray();
            converter->convert(read.samples.data(), int64_t(read.samples.size()) / arrayChannels,
                               block.block.samples);
            reader.recycleArray(std::move(read.samples));
        } else {
            block.block = std::move(read);
        }
        if (!push(shared, std::move(block)))
            return;
    }
    if (converter) {
        // What the resampler still holds belongs to this source's end.
        JoinSourceEvent rest = blockEvent(position, position);
        rest.block = outputArray();
        converter->drain(rest.block.samples);
        if (!push(shared, std::move(rest)))
            return;
    }
    JoinSourceEvent ended;
    ended.kind = JoinSourceEvent::Kind::Ended;
    ended.item = item;
    push(shared, std::move(ended));
}

} // namespace varnelo
