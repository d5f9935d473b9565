/*
 * Implements the tag functions that the loadable module exports. Each read or write opens the file
 * with the TagLib class for its Format and rejects it unless it carries an audio stream. It then
 * reads the stream details and the generic tag, or fills the format's tag sets and saves them.
 * commentsOf builds an in-memory Xiph comment without any file. varneloTaglibFunctions returns one
 * static table of these functions to the program that loaded the module.
 */
#include "platform/audio/tags/TagLibModule.h"

#include "platform/core/AppError.h"

#include <QFile>

#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace varnelo::taglib_access {
namespace {

using Tags = AudioInfo::Tags;
using Stream = AudioInfo::Stream;

// WAVE format codes that name each codec in the stream information.
constexpr int64_t kTagPcm = 0x0001;
// MPEG layers 1 and 2 get kTagMpeg, layer 3 kTagMp3.
constexpr int64_t kTagMpeg = 0x0050;
constexpr int64_t kTagMp3 = 0x0055;
// ASF codecs map one to one; an unrecognized codec is reported as kTagWma2.
constexpr int64_t kTagWma1 = 0x0160;
constexpr int64_t kTagWma2 = 0x0161;
constexpr int64_t kTagWmaPro = 0x0162;
constexpr int64_t kTagWmaLossless = 0x0163;
constexpr int64_t kTagVorbis = 0x674F;
constexpr int64_t kTagFlac = 0xF1AC;

// Text crosses between Qt and TagLib as UTF-8 in both directions.
TagLib::String toTag(const QString& text) {
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

QString fromTag(const TagLib::String& text) {
    return QString::fromUtf8(text.toCString(true));
}

// Both callers ask for audio properties, which hasSound needs; a Format outside the enum yields
// nullptr, which hasSound rejects.
std::unique_ptr<TagLib::File> open(const QString& path, Format format, bool readProperties) {
    const QByteArray name = QFile::encodeName(path);
    const auto style = TagLib::AudioProperties::Average;
    switch (format) {
    case Format::Mp3:
        return std::make_unique<TagLib::MPEG::File>(name.constData(), readProperties, style);
    case Format::Ogg:
        return std::make_unique<TagLib::Ogg::Vorbis::File>(name.constData(), readProperties, style);
    case Format::Wma:
        return std::make_unique<TagLib::ASF::File>(name.constData(), readProperties, style);
    case Format::Wav:
        return std::make_unique<TagLib::RIFF::WAV::File>(name.constData(), readProperties, style);
    case Format::Flac:
        return std::make_unique<TagLib::FLAC::File>(name.constData(), readProperties, style);
    }
    return nullptr;
}

QString formatName(Format format) {
    switch (format) {
    case Format::Mp3:
        return QStringLiteral("MP3");
    case Format::Ogg:
        return QStringLiteral("OGG Vorbis");
    case Format::Wma:
        return QStringLiteral("WMA");
    case Format::Wav:
        return QStringLiteral("WAV");
    case Format::Flac:
        return QStringLiteral("FLAC");
    }
    return {};
}

// Used when hasSound fails; the message names the format through formatName.
[[noreturn]] void notValid(const char* verb, const QString& shownName, Format format) {
    throw AppError(QStringLiteral("Cannot %1 the tags of \"%2\": it is not a valid %3 file.")
                       .arg(QLatin1String(verb), shownName, formatName(format)));
}

// TagLib opens some foreign files (a text named .mp3) as valid but finds no
// stream in them; a file is audio only when it has a rate and channels.
bool hasSound(TagLib::File* file) {
    if (!file || !file->isValid())
        return false;
    const TagLib::AudioProperties* props = file->audioProperties();
    return props && props->sampleRate() > 0 && props->channels() > 0;
}

// Each path here runs only after hasSound has confirmed audioProperties() is non-null; a missing
// MP3 property block would count as layer 3.
int64_t formatTagOf(TagLib::File& file, Format format) {
    switch (format) {
    case Format::Mp3: {
        auto* props = static_cast<TagLib::MPEG::File&>(file).audioProperties();
        return props && props->layer() != 3 ? kTagMpeg : kTagMp3;
    }
    case Format::Ogg:
        return kTagVorbis;
    case Format::Wma:
        switch (static_cast<TagLib::ASF::File&>(file).audioProperties()->codec()) {
        case TagLib::ASF::Properties::WMA1:
            return kTagWma1;
        case TagLib::ASF::Properties::WMA9Pro:
            return kTagWmaPro;
        case TagLib::ASF::Properties::WMA9Lossless:
            return kTagWmaLossless;
        default:
            return kTagWma2;
        }
    case Format::Wav: {
        const int tag = static_cast<TagLib::RIFF::WAV::File&>(file).audioProperties()->format();
        // A WAV format field of 0 is reported as PCM.
        return tag > 0 ? tag : kTagPcm;
    }
    case Format::Flac:
        return kTagFlac;
    }
    return 0;
}

void readStream(TagLib::File& file, Format format, Stream& stream) {
    const TagLib::AudioProperties* props = file.audioProperties();
    stream.frequency = props->sampleRate();
    // TagLib gives kbit/s: 128 becomes 128000.
    stream.bitrate = int64_t{props->bitrate()} * 1000;
    stream.duration = props->lengthInMilliseconds();
    stream.channels = props->channels();
    // An estimate: 2500 ms at 44100 Hz gives 110250 frames; WAV and FLAC replace it with their
    // exact frame counts below.
    stream.samples = stream.duration * stream.frequency / 1000;
    stream.bitsPerSample = 0; // lossy streams have no sample size
    stream.formatTag = formatTagOf(file, format);
    if (format == Format::Wav) {
        auto* wav = static_cast<TagLib::RIFF::WAV::File&>(file).audioProperties();
        stream.samples = wav->sampleFrames();
        stream.bitsPerSample = wav->bitsPerSample();
    } else if (format == Format::Flac) {
        auto* flac = static_cast<TagLib::FLAC::File&>(file).audioProperties();
        stream.samples = static_cast<int64_t>(flac->sampleFrames());
        stream.bitsPerSample = flac->bitsPerSample();
    } else if (format == Format::Wma) {
        stream.bitsPerSample =
            static_cast<TagLib::ASF::File&>(file).audioProperties()->bitsPerSample();
    }
}

void readTags(const TagLib::Tag& tag, Tags& tags, std::optional<QString>& genre) {
    tags.title = fromTag(tag.title());
    tags.artist = fromTag(tag.artist());
    tags.album = fromTag(tag.album());
    tags.comments = fromTag(tag.comment());
    // Set whenever a tag exists, even to an empty text, which genreIndexOf maps to -1.
    genre = fromTag(tag.genre());
    // Both are unsigned in TagLib; the year is capped to fit an int and the track to kMaxTrack, so
    // it fits AudioInfo's int16 track_.
    tags.year = static_cast<int>(std::min<unsigned>(tag.year(), INT32_MAX));
    tags.track = static_cast<int>(std::min<unsigned>(tag.track(), AudioInfo::kMaxTrack));
}

void apply(TagLib::Tag* tag, const Tags& tags) {
    tag->setTitle(toTag(tags.title));
    tag->setArtist(toTag(tags.artist));
    tag->setAlbum(toTag(tags.album));
    tag->setComment(toTag(tags.comments));
    // Index -1 writes an empty genre; any other index is written as its ID3v1 name, not as a
    // number.
    tag->setGenre(tags.genre >= 0 ? TagLib::ID3v1::genre(tags.genre) : TagLib::String());
    tag->setYear(static_cast<unsigned>(tags.year));
    tag->setTrack(static_cast<unsigned>(tags.track));
}

bool save(TagLib::File& file, Format format, const Tags& tags) {
    switch (format) {
    case Format::Mp3: {
        // Both tags: ID3v2.3 for today's players, ID3v1 for old ones.
        auto& mp3 = static_cast<TagLib::MPEG::File&>(file);
        // Passing true creates a tag that is not there yet, so both are always written.
        apply(mp3.ID3v2Tag(true), tags);
        apply(mp3.ID3v1Tag(true), tags);
        // StripNone leaves other tags in the file untouched; ID3v2 is saved as version 2.3.
        return mp3.save(TagLib::MPEG::File::ID3v1 | TagLib::MPEG::File::ID3v2,
                        TagLib::File::StripNone, TagLib::ID3v2::v3);
    }
    case Format::Wav: {
        // The RIFF INFO list for Windows tools, ID3v2 for media players.
        auto& wav = static_cast<TagLib::RIFF::WAV::File&>(file);
        apply(wav.InfoTag(), tags);
        apply(wav.ID3v2Tag(), tags);
        return wav.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone,
                        TagLib::ID3v2::v3);
    }
    case Format::Flac: {
        auto& flac = static_cast<TagLib::FLAC::File&>(file);
        // FLAC gets only its Xiph comment, created when absent.
        apply(flac.xiphComment(true), tags);
        return flac.save();
    }
    case Format::Ogg:
    case Format::Wma:
        // For OGG Vorbis and ASF the generic tag is the format's only tag.
        apply(file.tag(), tags);
        return file.save();
    }
    // A Format outside the enum counts as a failed save, which writeFile reports.
    return false;
}

void readFile(const QString& path, Format format, const QString& shownName, Tags& tags,
              Stream& stream, std::optional<QString>& genre) {
    // If the file has no tag, tags and genre keep what the caller passed in.
    auto file = open(path, format, true);
    if (!hasSound(file.get()))
        notValid("read", shownName, format);
    readStream(*file, format, stream);
    if (const TagLib::Tag* tag = file->tag())
        readTags(*tag, tags, genre);
}

void writeFile(const QString& path, Format format, const QString& shownName, const Tags& tags) {
    auto file = open(path, format, true);
    if (!hasSound(file.get()))
        notValid("write", shownName, format);
    // readOnly is checked first, so a file TagLib could only open for reading is reported as a
    // failed save without an attempt.
    if (file->readOnly() || !save(*file, format, tags)) {
        throw AppError(QStringLiteral("Cannot write the tags of \"%1\": saving the %2 tags failed.")
                           .arg(shownName, formatName(format)));
    }
}

FileComments commentsOf(const Tags& tags) {
    TagLib::Ogg::XiphComment comment;
    apply(&comment, tags);
    FileComments comments;
    // One comment per value, so a field with several values yields several entries.
    for (const auto& [name, values] : comment.fieldListMap())
        for (const TagLib::String& value : values)
            comments.push_back({fromTag(name), fromTag(value)});
    return comments;
}

QString genre(int index) {
    return fromTag(TagLib::ID3v1::genre(index));
}

} // namespace
} // namespace varnelo::taglib_access

// extern "C" keeps the name unmangled so dlsym finds it by the plain string; the table is static,
// so the pointer outlives each call.
extern "C" const varnelo::taglib_access::ModuleFunctions* varneloTaglibFunctions() {
    using namespace varnelo::taglib_access;
    // Positional: the functions must follow the order of ModuleFunctions's members.
    static const ModuleFunctions kFunctions{readFile, writeFile, commentsOf, genre};
    return &kFunctions;
}
