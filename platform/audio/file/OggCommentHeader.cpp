#include "platform/audio/file/OggCommentHeader.h"

#include "platform/core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace varnelo::ogg_comments {

namespace {

constexpr int64_t kBlockBytes = 4096;
constexpr int64_t kSpareBytes = 1024;
constexpr int64_t kPageHeaderBytes = 27; // before the lacing values

// A field name of a comment header: printable ASCII without '='.
bool validName(const QString& name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() <= 0x7D && c != u'=';
    });
}

// The bytes of a page as they lie in the file.
QByteArray bytes(const ogg_page& page) {
    QByteArray bytes(reinterpret_cast<const char*>(page.header), page.header_len);
    bytes.append(reinterpret_cast<const char*>(page.body), page.body_len);
    return bytes;
}

// Bytes on one page for a packet of `size` bytes alone on it: header,
// lacing values (one per 255 bytes, and one more that ends the packet).
int64_t onePageBytes(int64_t size) {
    return kPageHeaderBytes + size / 255 + 1 + size;
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw AppError(QStringLiteral("Cannot write the comments of %1: %2").arg(path, reason));
}

// Copies the pages of `in` from its position to its end into `out`, their
// sequence numbers moved by `shift` and their checksums made anew.
void copyRenumbered(QFile& in, QFile& out, long shift, const QString& path) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    struct Clear {
        ogg_sync_state& sync;
        ~Clear() { ogg_sync_clear(&sync); }
    } clear{sync};
    constexpr qint64 kChunk = 1 << 16;
    for (;;) {
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            QByteArray header(reinterpret_cast<const char*>(page.header), page.header_len);
            const long number = ogg_page_pageno(&page) + shift;
            for (int i = 0; i < 4; ++i)
                header[18 + i] = char((number >> (8 * i)) & 0xFF);
            ogg_page renumbered = page;
            renumbered.header = reinterpret_cast<unsigned char*>(header.data());
            ogg_page_checksum_set(&renumbered);
            if (out.write(bytes(renumbered)) != header.size() + page.body_len)
                fail(path, out.errorString());
        }
        char* buffer = ogg_sync_buffer(&sync, kChunk);
        const qint64 got = in.read(buffer, kChunk);
        if (got < 0)
            fail(path, in.errorString());
        if (got == 0)
            return;
        ogg_sync_wrote(&sync, long(got));
    }
}

} // namespace

QByteArray packet(const FileComments& comments, int64_t size) {
    vorbis_comment header;
    vorbis_comment_init(&header);
    vorbis_comment_add_tag(&header, "ENCODER", "Varnelo");
    for (const FileComment& comment : comments) {
        if (!validName(comment.name)) {
            vorbis_comment_clear(&header);
            throw AppError(
                QStringLiteral("\"%1\" cannot name an OGG file's comment").arg(comment.name));
        }
        vorbis_comment_add_tag(&header, comment.name.toLatin1().constData(),
                               comment.value.toUtf8().constData());
    }
    ogg_packet packet;
    const int rc = vorbis_commentheader_out(&header, &packet);
    vorbis_comment_clear(&header);
    if (rc != 0)
        throw AppError(QStringLiteral("The comments do not make an OGG comment header."));
    QByteArray bytes(reinterpret_cast<const char*>(packet.packet), int(packet.bytes));
    ogg_packet_clear(&packet);
    if (size > bytes.size())
        bytes.append(QByteArray(qsizetype(size - bytes.size()), '\0'));
    return bytes;
}

int64_t reservedSize(const FileComments& comments, int64_t firstPageBytes) {
    const int64_t needed = packet(comments).size();
    // The largest packet whose page ends within the first block.
    int64_t fits = kBlockBytes - firstPageBytes - kPageHeaderBytes;
    while (fits > 0 && firstPageBytes + onePageBytes(fits) > kBlockBytes)
        --fits;
    return needed <= fits ? fits : needed + kSpareBytes;
}

QByteArray pages(int serial, const QByteArray& packet) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    // The identification header's page comes first; a stand-in takes its
    // place, so that the comment header's pages get the numbers they have
    // in the file.
    unsigned char standIn = 1;
    ogg_packet first{};
    first.packet = &standIn;
    first.bytes = 1;
    first.b_o_s = 1;
    ogg_stream_packetin(&stream, &first);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) {
    }
    ogg_packet comment{};
    comment.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packet.constData()));
    comment.bytes = packet.size();
    comment.packetno = 1;
    ogg_stream_packetin(&stream, &comment);
    QByteArray pages;
    while (ogg_stream_flush(&stream, &page))
        pages += bytes(page);
    ogg_stream_clear(&stream);
    return pages;
}

void replaceInCopy(const QString& path, int64_t from, int64_t to, const QByteArray& pages) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        fail(path, in.errorString());
    QTemporaryFile copy(QFileInfo(path).absolutePath() +
                        QStringLiteral("/.varnelo-comments-XXXXXX"));
    if (!copy.open())
        fail(path, copy.errorString());
    const QByteArray head = in.read(from);
    if (head.size() != from || copy.write(head) != from || copy.write(pages) != pages.size())
        fail(path, copy.errorString());
    // The pages that held the old comments, and those that hold the new.
    const auto pageCount = [](const QByteArray& bytes) {
        ogg_sync_state counter;
        ogg_sync_init(&counter);
        char* buffer = ogg_sync_buffer(&counter, bytes.size());
        std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
        ogg_sync_wrote(&counter, long(bytes.size()));
        long count = 0;
        ogg_page page;
        while (ogg_sync_pageout(&counter, &page) == 1)
            ++count;
        ogg_sync_clear(&counter);
        return count;
    };
    in.seek(from);
    const long shift = pageCount(pages) - pageCount(in.read(to - from));
    if (shift == 0) {
        // The pages after them keep their numbers: copied as they are.
        constexpr qint64 kChunk = 1 << 20;
        for (QByteArray chunk; !(chunk = in.read(kChunk)).isEmpty();)
            if (copy.write(chunk) != chunk.size())
                fail(path, copy.errorString());
        if (!in.atEnd())
            fail(path, in.errorString());
    } else {
        copyRenumbered(in, copy, shift, path);
    }
    if (!copy.flush())
        fail(path, copy.errorString());
    QFile::setPermissions(copy.fileName(), QFile::permissions(path));
    copy.close();
    if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        fail(path, QStringLiteral("the rewritten file could not replace it"));
    copy.setAutoRemove(false); // it is the file now
}

} // namespace varnelo::ogg_comments
