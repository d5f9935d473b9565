#pragma once

#include "platform/audio/file/AudioEncoder.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

namespace varnelo {

struct VorbisSettings {
    int rate = 44100;
    int channels = 2;
    int quality = 300; // > 0: quality mode (quality / 1000); otherwise managed bitrate
    int minKbps = 128;
    int nominalKbps = 128;
    int maxKbps = 128;
};

// OGG Vorbis through libvorbisenc; every completed Ogg page is written and
// flushed at once, and a page holds at most half a second of audio.
// The comment header has a page of its own and keeps room to spare (see
// ogg_comments::reservedSize), so that comments changed while the file is
// written are put into its place when the file is finished.
class OggVorbisEncoder : public AudioEncoder {
public:
    OggVorbisEncoder(const QString& path, const VorbisSettings& settings,
                     const FileComments& comments);
    ~OggVorbisEncoder() override;

    // The encoder's own answer for managed bitrate mode.
    static bool accepts(int rate, int channels, int minKbps, int nominalKbps, int maxKbps);

    void write(const float* samples, int64_t frames) override;
    void setComments(const FileComments& comments) override;
    void finish() override;

private:
    void drain(bool flushAll);
    void release();
    void writeHeaders(const FileComments& comments);
    void putPage(const ogg_page& page);
    // Puts the wanted comments into the header of the finished file.
    void rewriteComments();

    int channels_;
    int64_t maxPageFrames_;   // a page is ended once it holds this much audio
    int64_t pageGranule_ = 0; // end position of the last page written
    vorbis_info info_;
    vorbis_comment comment_;
    vorbis_dsp_state dsp_;
    vorbis_block block_;
    ogg_stream_state stream_;
    bool finished_ = false;
    int serial_;
    FileComments written_;          // what the comment header holds
    FileComments wanted_;           // what it is to hold when the file is finished
    int64_t commentsFrom_ = 0;      // the comment header's pages in the file
    int64_t commentsTo_ = 0;        //   (from, to)
    int64_t commentPacketSize_ = 0; // with the room it keeps
    int64_t bytesWritten_ = 0;
};

} // namespace varnelo
