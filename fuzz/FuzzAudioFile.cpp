// The file component's reading side: any bytes as a WAV, RAW, MP3 or OGG
// file (the first byte picks the name's extension). A refused file throws
// AppError; a file that opens delivers exactly length() frames.
#include "FuzzScratchFile.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/core/AppError.h"

#include <algorithm>
#include <cstdlib>

using varnelo::AppError;
using varnelo::AudioReader;

namespace {

// Reads from `from` up to the end (or `blocks` arrays) and checks each
// array's size against what is left.
void readChecked(AudioReader& reader, int64_t from, int blocks) {
    constexpr int kBlock = 4100;
    const int64_t length = reader.length();
    const int channels = reader.channels();
    int64_t position = from;
    for (int i = 0; i < blocks; ++i) {
        const varnelo::SampleArray array = reader.readArray(kBlock);
        const int64_t expected = std::min<int64_t>(kBlock, length - position);
        if (int64_t(array.samples.size()) != expected * channels)
            std::abort(); // more or fewer frames than the length promises
        if (expected == 0)
            return;
        position += expected;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1)
        return 0;
    static const char* const kExtensions[] = {"wav", "raw", "mp3", "ogg"};
    static varnelo::fuzz::ScratchFile scratch(QStringLiteral("input.wav"));
    scratch.setName(QStringLiteral("input.%1").arg(QLatin1String(kExtensions[bytes[0] % 4])));
    scratch.write(QByteArray(reinterpret_cast<const char*>(bytes + 1), qsizetype(size - 1)));

    AudioReader reader;
    try {
        reader.openFile(scratch.path());
        if (reader.length() < 0 || reader.duration() < 0 || reader.fileChannels() <= 0 ||
            reader.fileSampleRate() <= 0)
            std::abort(); // an open file must describe itself
        (void)reader.bitrate();
        readChecked(reader, 0, 64);
        const int64_t middle = reader.length() / 2;
        reader.seek(middle);
        readChecked(reader, middle, 4);
        reader.closeFile();
    } catch (const AppError&) {
        // refused or damaged: reported, nothing more to check
    }
    return 0;
}
