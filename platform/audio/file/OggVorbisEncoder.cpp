#include "platform/audio/file/OggVorbisEncoder.h"

#include "platform/audio/file/OggCommentHeader.h"
#include "platform/audio/file/VectorState.h"
#include "platform/core/AppError.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdlib>

namespace varnelo {

bool OggVorbisEncoder::accepts(int rate, int channels, int minKbps, int nominalKbps, int maxKbps) {
    vorbis_info info;
    vorbis_info_init(&info);
    const int rc = vorbis_encode_setup_managed(&info, channels, rate, long(maxKbps) * 1000,
                                               long(nominalKbps) * 1000, long(minKbps) * 1000);
    vorbis_info_clear(&info);
    return rc == 0;
}

OggVorbisEncoder::OggVorbisEncoder(const QString& path, const VorbisSettings& s,
                                   const FileComments& comments)
    : AudioEncoder(path), channels_(s.channels), maxPageFrames_(std::max(s.rate / 2, 1)),
      serial_(std::rand()) {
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
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, serial_);
    try {
        writeHeaders(comments);
    } catch (...) {
        // No destructor runs for a constructor that throws.
        release();
        throw;
    }
}

// The three headers, each ending its page: the identification header on the
// first, the comments with their room on the next (so that their pages can be
// written anew without touching another packet's), the codebooks after them.
void OggVorbisEncoder::writeHeaders(const FileComments& comments) {
    ogg_packet header, libraryComments, codeHeader;
    vorbis_analysis_headerout(&dsp_, &comment_, &header, &libraryComments, &codeHeader);
    ogg_page page;
    ogg_stream_packetin(&stream_, &header);
    while (ogg_stream_flush(&stream_, &page))
        putPage(page);

    commentsFrom_ = bytesWritten_;
    commentPacketSize_ = ogg_comments::reservedSize(comments, commentsFrom_);
    QByteArray packet = ogg_comments::packet(comments, commentPacketSize_);
    ogg_packet commentHeader = libraryComments;
    commentHeader.packet = reinterpret_cast<unsigned char*>(packet.data());
    commentHeader.bytes = packet.size();
    ogg_stream_packetin(&stream_, &commentHeader);
    while (ogg_stream_flush(&stream_, &page))
        putPage(page);
    commentsTo_ = bytesWritten_;
    written_ = wanted_ = comments;

    ogg_stream_packetin(&stream_, &codeHeader);
    while (ogg_stream_flush(&stream_, &page))
        putPage(page);
    flush();
}

void OggVorbisEncoder::putPage(const ogg_page& page) {
    put(page.header, size_t(page.header_len));
    put(page.body, size_t(page.body_len));
    bytesWritten_ += page.header_len + page.body_len;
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

void OggVorbisEncoder::write(const float* samples, int64_t frames) {
    // What ran before on this thread (painting, above all) may have left the
    // upper vector halves in use, which slows all of libvorbis down.
    clearUpperVectorState();
    while (frames > 0) {
        // The analysis moves what it holds down by each block it gives out:
        // small pieces keep that short.
        const int chunk = int(std::min<int64_t>(frames, 1024));
        float** buffer = vorbis_analysis_buffer(&dsp_, chunk);
        if (channels_ == 2) { // the common case, in a loop the compiler can widen
            float* left = buffer[0];
            float* right = buffer[1];
            for (int i = 0; i < chunk; ++i) {
                left[i] = samples[2 * size_t(i)];
                right[i] = samples[2 * size_t(i) + 1];
            }
        } else {
            for (int c = 0; c < channels_; ++c)
                for (int i = 0; i < chunk; ++i)
                    buffer[c][i] = samples[size_t(i) * size_t(channels_) + size_t(c)];
        }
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
                putPage(page);
                pageGranule_ = ogg_page_granulepos(&page);
                wrote = true;
            }
        }
    }
    while (flushAll && ogg_stream_flush(&stream_, &page)) {
        putPage(page);
        wrote = true;
    }
    if (wrote)
        flush();
}

void OggVorbisEncoder::setComments(const FileComments& comments) {
    wanted_ = comments;
}

void OggVorbisEncoder::finish() {
    if (finished_)
        return;
    finished_ = true;
    clearUpperVectorState();
    vorbis_analysis_wrote(&dsp_, 0);
    drain(true);
    // Comments that did not change leave the file as it was written.
    if (wanted_ != written_)
        rewriteComments();
    close();
}

// The comment header's pages written anew: in their place when the wanted
// comments fit into the room kept for them (the same packet size gives the
// same pages), else in a copy of the file.
void OggVorbisEncoder::rewriteComments() {
    const bool fits = ogg_comments::packet(wanted_).size() <= commentPacketSize_;
    const QByteArray packet = ogg_comments::packet(wanted_, fits ? commentPacketSize_ : 0);
    const QByteArray pages = ogg_comments::pages(serial_, packet);
    if (pages.size() == commentsTo_ - commentsFrom_) {
        flush();
        if (std::fseek(file_, long(commentsFrom_), SEEK_SET) != 0)
            throw AppError(QStringLiteral("Cannot write the comments of %1").arg(path_));
        put(pages.constData(), size_t(pages.size()));
        flush();
    } else {
        close();
        ogg_comments::replaceInCopy(path_, commentsFrom_, commentsTo_, pages);
    }
    written_ = wanted_;
}

} // namespace varnelo
