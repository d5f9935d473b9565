/*
 * Checks for the gzip magic bytes and inflates gzip data with zlib into one buffer, chunk by
 * chunk. The size limit is checked after each chunk, so the work stops as soon as the output
 * passes it. Several gzip members joined end to end inflate as one output; any other data after a
 * member, or input that ends inside a stream, is refused.
 */
#include "platform/skin/Gunzip.h"

#include "platform/core/AppError.h"

#include <zlib.h>

namespace varnelo {

// Data shorter than two bytes is never taken for gzip.
bool isGzip(const QByteArray& data) {
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

QByteArray gunzip(const QByteArray& data, const QString& what, qsizetype maxSize) {
    z_stream zs{};
    // 16 + MAX_WBITS: expect a gzip header and trailer, not a raw zlib stream.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        throw AppError(QStringLiteral("%1: cannot start decompression").arg(what));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());

    QByteArray out;
    char chunk[16384];
    int rc = Z_OK;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        // Only the bytes inflate wrote are kept: the chunk size less what is still free in it.
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - zs.avail_out));
        if (out.size() > maxSize) {
            inflateEnd(&zs);
            throw AppError(QStringLiteral("%1: the compressed skin is too large").arg(what));
        }
        if (rc == Z_STREAM_END) {
            // Concatenated members are legal gzip; anything else after the end is not.
            if (zs.avail_in == 0)
                break;
            // Another member starts here; inflateReset keeps the gzip mode set by inflateInit2, so
            // the next header is read as such.
            if (zs.avail_in >= 2 && zs.next_in[0] == 0x1f && zs.next_in[1] == 0x8b) {
                inflateReset(&zs);
                continue;
            }
            rc = Z_DATA_ERROR;
            break;
        }
        // Inflate used all the input but left room in the chunk, so nothing more is coming: the
        // stream was cut short. A full chunk instead loops again, as more output may be pending.
        if (zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_BUF_ERROR; // input ended before the stream did
            break;
        }
    }
    // Reached on success and on every error break alike, so the stream is always released before
    // the result is checked.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw AppError(QStringLiteral("%1: damaged compressed data").arg(what));
    return out;
}

} // namespace varnelo
