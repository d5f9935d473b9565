#pragma once

#include "platform/audio/api/FileComments.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace varnelo::ogg_comments {

// The comment header (second packet) of the Vorbis streams the writer makes:
// the encoder's own ENCODER comment, then `comments`, then the framing bit,
// padded with zero bytes after it to `size` bytes when `size` is larger
// (decoders read nothing after the framing bit). Throws AppError for a name
// a comment header cannot hold.
QByteArray packet(const FileComments& comments, int64_t size = 0);

// How large the comment packet is made for `comments` so that it can be
// rewritten in its place later: to the end of the file's first 4 KiB block
// when it fits there (after the `firstPageBytes` of the identification page;
// a rewrite then touches one block), else with 1 KiB to spare.
int64_t reservedSize(const FileComments& comments, int64_t firstPageBytes);

// The pages that carry `packet` as the comment header of the stream
// `serial`, numbered from 1 (the identification header's page is page 0),
// the last one ended after it: the bytes of the file after the first page.
QByteArray pages(int serial, const QByteArray& packet);

// Puts `pages` in place of the bytes [`from`, `to`) of the Ogg file at
// `path` by writing a new file beside it and renaming it over the file: the
// pages after them are copied, renumbered when the count of pages changed.
// A failure throws AppError and leaves the file as it was.
void replaceInCopy(const QString& path, int64_t from, int64_t to, const QByteArray& pages);

} // namespace varnelo::ogg_comments
