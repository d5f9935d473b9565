#include "platform/audio/file/OggVorbisEncoder.h"

#include "platform/audio/file/OggCommentRewrite.h"
#include "platform/core/AppError.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdlib>

namespace varnelo {

bool OggVorbisEncoder::Accepts(int rate, int channels, int minKbps, int nominalKbps, int maxKbps) {
    vorbis_info info;
    vorbis_info_init(&info);
    const int rc = vorbis_encode_setup_managed(&info, channels, rate, long(maxKbps) * 1000,
                                               long(nominalKbps) * 1000, long(minKbps) * 1000);
    vorbis_info_clear(&info);
    return rc == 0;
}

OggVorbisEncoder::OggVorbisEncoder(const QString& path, const VorbisSettings& s)
    : AudioEncoder(path), channels_(s.channels), maxPageFrames_(std::max(s.rate / 2, 1)) {
    vorbis_info_init(&info_);
    const int rc =
        s.quality > 0
            ? vorbis_encode_init_vbr(&info_, s.channels, s.rate, float(s.quality) / 1000.f)
            : vorbis_encode_init(&info_, s.channels, s.rate, long(s.maxKbps) * 1000,
                                 long(s.nominalKbps) * 1000, long(s.minKbps) * 1000);
    if (rc != 0) {
        vorbis_info_clear(&info_);
        close();
        throw AppError(QStringLiteral("Cannot create %1: the OGG encoder does not support %2 Hz, "
                                      "%3 channel(s) at these bitrates")
                           .arg(path)
                           .arg(s.rate)
                           .arg(s.channels));
    }
    vorbis_comment_init(&comment_);
    vorbis_comment_add_tag(&comment_, "ENCODER", "Varnelo");
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, std::rand());

    try {
        ogg_packet header, commentHeader, codeHeader;
        vorbis_analysis_headerout(&dsp_, &comment_, &header, &commentHeader, &codeHeader);
        // Readers stop at the comments' framing bit: zeros after it are room
        // that the finish can fill without moving the rest of the file.
        std::vector<unsigned char> roomy(commentHeader.packet,
                                         commentHeader.packet + commentHeader.bytes);
        roomy.resize(roomy.size() + kClosingCommentRoom, 0);
        commentHeader.packet = roomy.data();
        commentHeader.bytes = long(roomy.size());
        commentBytes_ = commentHeader.bytes;
        ogg_stream_packetin(&stream_, &header);
        ogg_stream_packetin(&stream_, &commentHeader);
        ogg_stream_packetin(&stream_, &codeHeader);
        ogg_page page;
        // The first page holds the identification header alone; the comment
        // header opens the second.
        long offset = 0;
        for (int index = 0; ogg_stream_flush(&stream_, &page); ++index) {
            if (index == 1) {
                commentPage_.assign(page.header, page.header + page.header_len);
                commentPage_.insert(commentPage_.end(), page.body, page.body + page.body_len);
                commentPageHeader_ = page.header_len;
                commentPageOffset_ = offset;
            }
            put(page.header, size_t(page.header_len));
            put(page.body, size_t(page.body_len));
            offset += page.header_len + page.body_len;
        }
        flush();
    } catch (...) {
        // No destructor runs for a constructor that throws.
        release();
        throw;
    }
}

OggVorbisEncoder::~OggVorbisEncoder() {
    release();
}

void OggVorbisEncoder::release() {
    ogg_stream_clear(&stream_);
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
}

void OggVorbisEncoder::Write(const float* samples, int64_t frames) {
    while (frames > 0) {
        // The analysis moves what it holds down by each block it gives out:
        // small pieces keep that short.
        const int chunk = int(std::min<int64_t>(frames, 1024));
        float** buffer = vorbis_analysis_buffer(&dsp_, chunk);
        for (int i = 0; i < chunk; ++i)
            for (int c = 0; c < channels_; ++c)
                buffer[c][i] = samples[size_t(i) * size_t(channels_) + size_t(c)];
        vorbis_analysis_wrote(&dsp_, chunk);
        samples += size_t(chunk) * size_t(channels_);
        frames -= chunk;
        drain(false);
    }
    // Whatever the encoder gave out goes to the disk with this array: a
    // program killed while recording leaves every block written before but
    // the last few milliseconds the encoder still holds.
    drain(true);
}

// Encodes what the analysis holds; every page that completes (4 KB or half a
// second of audio, whichever comes first) goes to the disk at once. `flushAll` also ends the
// last, partial page.
void OggVorbisEncoder::drain(bool flushAll) {
    bool wrote = false;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
        vorbis_analysis(&block_, nullptr);
        vorbis_bitrate_addblock(&block_);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp_, &packet)) {
            ogg_stream_packetin(&stream_, &packet);
            // Quiet audio fills pages slowly: a page never holds more than
            // half a second, so a crash loses little.
            const bool due = packet.granulepos - pageGranule_ >= maxPageFrames_;
            while (due ? ogg_stream_flush(&stream_, &page) : ogg_stream_pageout(&stream_, &page)) {
                put(page.header, size_t(page.header_len));
                put(page.body, size_t(page.body_len));
                pageGranule_ = ogg_page_granulepos(&page);
                wrote = true;
            }
        }
    }
    while (flushAll && ogg_stream_flush(&stream_, &page)) {
        put(page.header, size_t(page.header_len));
        put(page.body, size_t(page.body_len));
        wrote = true;
    }
    if (wrote)
        flush();
}

void OggVorbisEncoder::SetClosingComments(const std::vector<QByteArray>& fields) {
    closingComments_ = fields;
}

void OggVorbisEncoder::Finish() {
    if (finished_)
        return;
    finished_ = true;
    vorbis_analysis_wrote(&dsp_, 0);
    drain(true);
    const bool rewrite = !closingComments_.empty() && !fillCommentRoom();
    close();
    // More than the room holds: the header grows and the file is rewritten
    // behind it (rare: some dozen gaps in one take).
    if (rewrite)
        AddOggComments(path_, closingComments_);
}

bool OggVorbisEncoder::fillCommentRoom() {
    // The comment header must open the page and end on it: its lacing
    // values run up to the first one below 255.
    if (commentPage_.size() < 27)
        return false;
    const int segments = commentPage_[26];
    long packetBytes = 0;
    bool ends = false;
    for (int i = 0; i < segments && !ends; ++i) {
        packetBytes += commentPage_[27 + size_t(i)];
        ends = commentPage_[27 + size_t(i)] < 255;
    }
    if (!ends || packetBytes != commentBytes_ || (commentPage_[5] & 0x01) != 0)
        return false;

    vorbis_comment all;
    vorbis_comment_init(&all);
    for (int i = 0; i < comment_.comments; ++i)
        vorbis_comment_add(&all, comment_.user_comments[i]);
    for (const QByteArray& field : closingComments_)
        vorbis_comment_add(&all, field.constData());
    ogg_packet packet;
    vorbis_commentheader_out(&all, &packet);
    const bool fits = packet.bytes <= commentBytes_;
    if (fits) {
        unsigned char* body = commentPage_.data() + commentPageHeader_;
        std::fill(std::copy(packet.packet, packet.packet + packet.bytes, body),
                  body + commentBytes_, 0);
        ogg_page page{commentPage_.data(), commentPageHeader_, body,
                      long(commentPage_.size()) - commentPageHeader_};
        ogg_page_checksum_set(&page);
    }
    ogg_packet_clear(&packet);
    vorbis_comment_clear(&all);
    if (!fits)
        return false;
    if (std::fseek(file_, commentPageOffset_, SEEK_SET) != 0)
        return false;
    put(commentPage_.data(), commentPage_.size());
    flush();
    return true;
}

} // namespace varnelo
