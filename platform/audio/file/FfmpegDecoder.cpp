#include "platform/audio/file/FfmpegDecoder.h"

#include "platform/audio/ffmpeg/FfmpegLibraries.h"
#include "platform/audio/file/FileCheck.h"
#include "platform/audio/file/SwrAppend.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>

namespace varnelo {

namespace {

QString avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The reason shown for a file FFmpeg cannot open.
QString openFailure(int code) {
    if (code == AVERROR_INVALIDDATA)
        return QStringLiteral("it is not an audio file");
    if (code == AVERROR(EACCES) || code == AVERROR(EPERM))
        return QStringLiteral("you have no permission to read it");
    if (code == AVERROR_EXIT)
        return QStringLiteral("reading it takes too long (a slow or hung drive?)");
    return avError(code);
}

// How long opening a file and reading its stream headers may take: past it,
// the open gives up instead of holding the program.
constexpr int64_t kOpenTimeLimitUs = 10'000'000;

// FFmpeg asks before each read: every read is an answer of the file.
int openTimedOut(void* deadline) {
    noteFileProgress();
    return ffmpeg().av_gettime_relative() > *static_cast<int64_t*>(deadline) ? 1 : 0;
}

int noteAnswer(void*) {
    noteFileProgress();
    return 0;
}

// What a file's first bytes and chunk list say, read once before FFmpeg
// opens it.
struct WavHead {
    bool isWav = false;  // it begins as a WAV file does
    bool cutOff = false; // its data chunk claims more bytes than the file holds
};

WavHead readWavHead(const QString& path) {
    WavHead wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray head = file.read(12);
    wav.isWav = head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
    if (!wav.isWav)
        return wav;
    qint64 at = 12;
    while (at + 8 <= file.size()) {
        file.seek(at);
        const QByteArray chunk = file.read(8);
        const quint32 size = quint32(uchar(chunk[4])) | quint32(uchar(chunk[5])) << 8 |
                             quint32(uchar(chunk[6])) << 16 | quint32(uchar(chunk[7])) << 24;
        if (chunk.startsWith("data")) {
            wav.cutOff = size != 0xFFFFFFFFu && at + 8 + qint64(size) > file.size();
            break;
        }
        at += 8 + qint64(size) + (size & 1);
    }
    return wav;
}

// Frames an MP3 stream decodes to, counted from the frame headers: the
// packets' durations less the encoder delay and padding FFmpeg announces.
// Reads headers only, never decodes.
int64_t scanMp3Frames(AVFormatContext* format, int stream, AVPacket* packet, int rate) {
    const FfmpegFunctions& ff = ffmpeg();
    const AVRational timeBase = format->streams[stream]->time_base;
    int64_t total = 0;
    while (ff.av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            total += ff.av_rescale_q(packet->duration, timeBase, AVRational{1, rate});
            size_t size = 0;
            const uint8_t* skip =
                ff.av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
            if (skip && size >= 8)
                total -= int64_t(AV_RL32(skip)) + int64_t(AV_RL32(skip + 4));
        }
        ff.av_packet_unref(packet);
    }
    return std::max<int64_t>(total, 0);
}

// The exact length an MP3 file's Xing/Info header states: its frame count,
// less the encoder delay and padding of a LAME tag (which FFmpeg drops when
// decoding). -1 when the first frame carries no such header. Reads a few KB.
int64_t mp3HeaderFrames(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray head = file.read(10);
    if (head.size() == 10 && head.startsWith("ID3")) {
        const auto b = [&](int i) { return qint64(uchar(head[i]) & 0x7f); };
        const qint64 tagSize =
            10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9)) + ((uchar(head[5]) & 0x10) ? 10 : 0);
        file.seek(tagSize);
    } else {
        file.seek(0);
    }
    const QByteArray frame = file.read(4096);
    const auto u8 = [&](int i) { return i < frame.size() ? int(uchar(frame[i])) : 0; };
    const auto be32 = [&](int i) {
        return int64_t(u8(i)) << 24 | int64_t(u8(i + 1)) << 16 | int64_t(u8(i + 2)) << 8 |
               int64_t(u8(i + 3));
    };
    if (frame.size() < 200 || u8(0) != 0xff || (u8(1) & 0xe0) != 0xe0)
        return -1;
    const int version = (u8(1) >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (u8(1) >> 1) & 3;   // 1: layer III
    if (version == 1 || layer != 1)
        return -1;
    const bool mono = ((u8(3) >> 6) & 3) == 3;
    const int sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    int at = 4 + sideInfo;
    const QByteArray tag = frame.mid(at, 4);
    if (tag != "Xing" && tag != "Info")
        return -1;
    const int64_t flags = be32(at + 4);
    at += 8;
    if (!(flags & 1))
        return -1;
    const int64_t frames = be32(at);
    at += 4;
    at += (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    const int64_t samplesPerFrame = version == 3 ? 1152 : 576;
    int64_t total = frames * samplesPerFrame;
    const QByteArray encoder = frame.mid(at, 4);
    if (encoder == "LAME" || encoder == "Lavf" || encoder == "Lavc") {
        const int64_t delay = int64_t(u8(at + 21)) << 4 | u8(at + 22) >> 4;
        const int64_t padding = int64_t(u8(at + 22) & 0x0f) << 8 | u8(at + 23);
        total -= delay + padding;
    }
    return total > 0 ? total : -1;
}

// Containers that state these codecs' length to the sample, decoder delay
// and padding already taken off.
bool containerLengthIsExact(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_VORBIS:
    case AV_CODEC_ID_OPUS:
    case AV_CODEC_ID_FLAC:
        return true;
    default: {
        // PCM in WAV and the like: one packet holds whole samples.
        const AVCodecDescriptor* d = ffmpeg().avcodec_descriptor_get(codec);
        return d && d->type == AVMEDIA_TYPE_AUDIO && (d->props & AV_CODEC_PROP_LOSSLESS) &&
               (d->props & AV_CODEC_PROP_INTRA_ONLY);
    }
    }
}

// Samples per frame of WMA versions 1 and 2 (0 for other codecs).
int64_t wmaFrameLength(AVCodecID codec, int rate) {
    if (codec != AV_CODEC_ID_WMAV1 && codec != AV_CODEC_ID_WMAV2)
        return 0;
    if (rate <= 16000)
        return 512;
    if (rate <= 22050 || (rate <= 32000 && codec == AV_CODEC_ID_WMAV1))
        return 1024;
    return 2048;
}

// A Vorbis header without a nominal bitrate (quality mode at low rates)
// holds -1, which FFmpeg reports as 4294967295. No listed format comes near
// 20 Mbit/s, so anything above it is unknown and the file's average (its size
// over its play time) is taken instead.
bool plausibleBitrate(int64_t bitsPerSecond) {
    return bitsPerSecond > 0 && bitsPerSecond <= 20'000'000;
}

// FFmpeg probes the first packets of a 16-bit PCM WAV for another codec
// declared as PCM (MP3 in a WAV), with all its formats' probes, again at
// every doubling of what it read, up to 32 packets of 4 KB: twenty times the
// cost of the rest of the open, and as much again while the first packets
// are read. Such a file shows within its first kilobytes: two packets (8 KB)
// hold seven frames of an MP3 at its highest bit rate, and are probed.
constexpr int kWavProbePackets = 2;

// Decoder slack at the end of a stream that is padded or cut silently;
// anything shorter than this means the file is cut off.
constexpr int64_t kEndSlackFrames = 8192;

// Frames a decoded frame may run past a read's request (MP3 1152, WMA 2048,
// Vorbis 2048, WAV packets 4096 or fewer).
constexpr int64_t kOverrunFrames = 8192;

} // namespace

FfmpegDecoder::FfmpegDecoder(const QString& path) : path_(path), ff_(ffmpeg()) {
    // Damaged frames are handled here; FFmpeg's own chatter would only reach stderr.
    static const bool kQuiet = (ff_.av_log_set_level(AV_LOG_FATAL), true);
    (void)kQuiet;
    const QFileInfo info(path);
    if (info.exists() && info.isFile() && info.size() == 0)
        fail(QStringLiteral("the file is empty"));
    // Only the local file itself: a name like "pipe:0" or "concat:..." must
    // not reach another of FFmpeg's protocols, nor a playlist format open
    // further files.
    const QByteArray name = "file:" + path.toLocal8Bit();
    format_ = ff_.avformat_alloc_context();
    if (!format_)
        fail(QStringLiteral("out of memory"));
    openDeadline_ = ff_.av_gettime_relative() + kOpenTimeLimitUs;
    format_->interrupt_callback.callback = &openTimedOut;
    format_->interrupt_callback.opaque = &openDeadline_;
    const WavHead wav = readWavHead(path);
    if (wav.isWav)
        format_->max_probe_packets = kWavProbePackets;
    AVDictionary* options = nullptr;
    ff_.av_dict_set(&options, "protocol_whitelist", "file", 0);
    int rc = ff_.avformat_open_input(&format_, name.constData(), nullptr, &options);
    ff_.av_dict_free(&options);
    if (rc < 0) {
        format_ = nullptr; // freed by the failed open
        fail(openFailure(rc));
    }
    try {
        if ((rc = ff_.avformat_find_stream_info(format_, nullptr)) < 0)
            fail(openFailure(rc));
        // Later reads (a length scan, playback, a join) run on their own pace.
        // The file's I/O context keeps its own copy of the callback, with the
        // same deadline: that deadline is lifted, not only the callback.
        openDeadline_ = std::numeric_limits<int64_t>::max();
        format_->interrupt_callback.callback = &noteAnswer;
        stream_ = ff_.av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        for (unsigned i = 0; stream_ < 0 && i < format_->nb_streams; ++i)
            if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
                format_->streams[i]->codecpar->ch_layout.nb_channels <= 0)
                fail(QStringLiteral("it has no channels"));
        if (stream_ < 0)
            fail(QStringLiteral("it holds no audio this program can decode"));
        openCodec();

        const AVStream* st = format_->streams[stream_];
        bitrate_ = int(plausibleBitrate(codec_->bit_rate)    ? codec_->bit_rate
                       : plausibleBitrate(format_->bit_rate) ? format_->bit_rate
                                                             : 0);
        const bool estimated = format_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
        if (std::strcmp(format_->iformat->name, "wav") == 0 && wav.cutOff)
            fail(QStringLiteral("the file is cut off or damaged"));
        const int64_t containerLength =
            st->duration != AV_NOPTS_VALUE && st->duration > 0 && !estimated
                ? ff_.av_rescale_q(st->duration, st->time_base, AVRational{1, rate_})
                : -1;
        if (codec_->codec_id == AV_CODEC_ID_MP3) {
            // The Xing/LAME header when there is one; otherwise the frame
            // headers are counted (exact to the frame, without decoding).
            length_ = mp3HeaderFrames(path);
            if (length_ < 0) {
                length_ = scanMp3Frames(format_, stream_, packet_, rate_);
                rewind(0);
            }
        } else if (containerLengthIsExact(codec_->codec_id) && containerLength >= 0) {
            length_ = containerLength;
            // Opus announces priming samples the decoder drops.
            if (codec_->codec_id == AV_CODEC_ID_OPUS && st->codecpar->initial_padding > 0)
                length_ = std::max<int64_t>(
                    0, length_ - ff_.av_rescale(st->codecpar->initial_padding, rate_, 48000));
        } else if (containerLength >= 0) {
            // The container states the play time (ASF's WMA to the millisecond):
            // that is the length, and reading pads or cuts the decoder's few
            // frames of slack at the very end to match it. A WMA decoder
            // completes its first frame only with the second packet, so it
            // delivers one frame less than the play time.
            length_ =
                std::max<int64_t>(0, containerLength - wmaFrameLength(codec_->codec_id, rate_));
        } else {
            length_ = countFrames();
            // A header that promised much more than the file holds: cut off.
            if (estimated && st->duration != AV_NOPTS_VALUE) {
                const int64_t promised =
                    ff_.av_rescale_q(st->duration, st->time_base, AVRational{1, rate_});
                if (length_ < promised * 9 / 10 && length_ + rate_ < promised)
                    fail(QStringLiteral("the file is cut off or damaged"));
            }
        }
    } catch (...) {
        release();
        throw;
    }
}

FfmpegDecoder::~FfmpegDecoder() {
    release();
}

void FfmpegDecoder::release() {
    ff_.swr_free(&swr_);
    ff_.av_frame_free(&frame_);
    ff_.av_packet_free(&packet_);
    ff_.avcodec_free_context(&codec_);
    ff_.avformat_close_input(&format_);
}

void FfmpegDecoder::fail(const QString& reason) const {
    failToRead(path_, reason);
}

void FfmpegDecoder::openCodec() {
    const AVCodecParameters* par = format_->streams[stream_]->codecpar;
    const AVCodec* decoder = ff_.avcodec_find_decoder(par->codec_id);
    if (!decoder)
        fail(QStringLiteral("no decoder for its audio format"));
    codec_ = ff_.avcodec_alloc_context3(decoder);
    if (!codec_ || ff_.avcodec_parameters_to_context(codec_, par) < 0)
        fail(QStringLiteral("out of memory"));
    int rc = ff_.avcodec_open2(codec_, decoder, nullptr);
    if (rc < 0)
        fail(avError(rc));
    rate_ = codec_->sample_rate;
    channels_ = codec_->ch_layout.nb_channels;
    if (rate_ <= 0 || channels_ <= 0)
        fail(QStringLiteral("it has no channels or no sample rate"));
    packet_ = ff_.av_packet_alloc();
    frame_ = ff_.av_frame_alloc();
    if (!packet_ || !frame_)
        fail(QStringLiteral("out of memory"));
}

void FfmpegDecoder::appendFrame(AVFrame* frame, std::vector<float>& into) {
    if (!swr_) {
        AVChannelLayout layout;
        ff_.av_channel_layout_default(&layout, channels_);
        int rc =
            ff_.swr_alloc_set_opts2(&swr_, &layout, AV_SAMPLE_FMT_FLT, rate_, &frame->ch_layout,
                                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        ff_.av_channel_layout_uninit(&layout);
        if (rc < 0 || ff_.swr_init(swr_) < 0)
            fail(QStringLiteral("its samples cannot be converted"));
    }
    const size_t at = into.size();
    const int got = swrAppend(swr_, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples, channels_, into);
    if (got < 0)
        fail(avError(got));

    if (decodedEnd_ < 0) {
        // After a seek the frame's own timestamp says where we are.
        const AVStream* st = format_->streams[stream_];
        const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        const int64_t pts = frame->best_effort_timestamp;
        decodedEnd_ = pts == AV_NOPTS_VALUE
                          ? skipUntil_
                          : std::max<int64_t>(0, ff_.av_rescale_q(pts - start, st->time_base,
                                                                  AVRational{1, rate_}));
    }
    // Frames before the seek target are dropped.
    const int64_t first = decodedEnd_;
    const int64_t drop = std::clamp<int64_t>(skipUntil_ - first, 0, got);
    decodedEnd_ += got;
    if (drop > 0)
        into.erase(into.begin() + std::ptrdiff_t(at),
                   into.begin() + std::ptrdiff_t(at + size_t(drop) * size_t(channels_)));
}

bool FfmpegDecoder::decodeMore(std::vector<float>& into) {
    while (true) {
        int rc = ff_.avcodec_receive_frame(codec_, frame_);
        if (rc == 0) {
            if (frame_->ch_layout.nb_channels != channels_)
                fail(QStringLiteral("its channel count changes inside the file"));
            appendFrame(frame_, into);
            ff_.av_frame_unref(frame_);
            return true;
        }
        if (rc == AVERROR_EOF) {
            streamEnded_ = true;
            return false;
        }
        if (rc == AVERROR_INVALIDDATA)
            continue; // a damaged frame is skipped
        if (rc != AVERROR(EAGAIN))
            fail(avError(rc));

        rc = ff_.av_read_frame(format_, packet_);
        if (rc < 0) {
            ff_.avcodec_send_packet(codec_, nullptr); // drain
            continue;
        }
        if (packet_->stream_index == stream_) {
            const int sent = ff_.avcodec_send_packet(codec_, packet_);
            // A damaged packet is skipped; the decoder resynchronises.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA &&
                sent != AVERROR(EINVAL))
                fail(avError(sent));
        }
        ff_.av_packet_unref(packet_);
    }
}

int64_t FfmpegDecoder::countFrames() {
    while (decodeMore(fifo_))
        fifo_.clear();
    const int64_t total = decodedEnd_;
    rewind(0);
    return total;
}

void FfmpegDecoder::rewind(int64_t targetFrame) {
    const AVStream* st = format_->streams[stream_];
    int64_t startTs = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    int64_t ts = startTs + ff_.av_rescale_q(targetFrame, AVRational{1, rate_}, st->time_base);
    int rc = ff_.av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0 && targetFrame > 0) {
        ts = startTs;
        targetFrame = 0;
        rc = ff_.av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD);
    }
    if (rc < 0)
        rc = ff_.avformat_seek_file(format_, stream_, INT64_MIN, startTs, startTs, 0);
    ff_.avcodec_flush_buffers(codec_);
    ff_.swr_free(&swr_);
    fifo_.clear();
    fifoRead_ = 0;
    streamEnded_ = false;
    skipUntil_ = targetFrame;
    // From the start the count is exact; elsewhere the first frame's
    // timestamp tells where decoding resumed.
    decodedEnd_ = targetFrame == 0 ? 0 : -1;
}

void FfmpegDecoder::seek(int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, length_);
    // MP3 and WMA timestamps after a jump are estimates (tens of frames off),
    // so those streams are decoded from the start up to the target instead;
    // the frames before it are dropped as they come.
    const AVCodecID codec = codec_->codec_id;
    if (codec == AV_CODEC_ID_MP3 || wmaFrameLength(codec, rate_) > 0) {
        rewind(0);
        skipUntil_ = frame;
    } else {
        rewind(frame);
    }
    position_ = frame;
}

SampleArray FfmpegDecoder::read(int frames, std::vector<float> storage) {
    SampleArray out;
    out.channels = channels_;
    out.sampleRate = rate_;
    const int64_t want = std::clamp<int64_t>(frames, 0, length_ - position_);
    const size_t needed = size_t(want) * size_t(channels_);
    // Room for the request and the rest of the last frame decoded for it, so
    // that the array never moves while it fills.
    out.samples = std::move(storage);
    out.samples.clear();
    out.samples.reserve(needed + size_t(kOverrunFrames) * size_t(channels_));
    // What the last read decoded beyond its request comes first.
    const size_t carried = std::min(needed, fifo_.size() - fifoRead_);
    out.samples.insert(out.samples.end(), fifo_.begin() + std::ptrdiff_t(fifoRead_),
                       fifo_.begin() + std::ptrdiff_t(fifoRead_ + carried));
    fifoRead_ += carried;
    if (fifoRead_ == fifo_.size()) {
        fifo_.clear();
        fifoRead_ = 0;
    }
    // The rest is decoded into the array itself.
    while (out.samples.size() < needed && !streamEnded_) {
        if (!decodeMore(out.samples))
            break;
    }
    if (out.samples.size() > needed) {
        fifo_.insert(fifo_.end(), out.samples.begin() + std::ptrdiff_t(needed), out.samples.end());
        out.samples.resize(needed);
    }
    const size_t available = out.samples.size();
    if (available < needed &&
        length_ - position_ - int64_t(available / channels_) > kEndSlackFrames)
        fail(QStringLiteral("the file is cut off or damaged"));
    out.samples.resize(needed, 0.0f); // decoder slack at the very end
    position_ += want;
    return out;
}

} // namespace varnelo
