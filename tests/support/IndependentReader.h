#pragma once

#include "QStringPrinting.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <string>

// What other programs see of a file, asked in their own processes: ffprobe
// for the tags, ffmpeg for the decoded sound. Not the program's own code.
namespace varnelo::test {

// The tags ffprobe reports (container and stream tags), keys in lower case.
// Fails the current test when ffprobe cannot read the file.
QMap<QString, QString> probedTags(const QString& path);

// "key=value" lines, for failure messages.
std::string describe(const QMap<QString, QString>& tags);

// Whether the last Ogg page of the file ends its stream (its header's
// end-of-stream flag, read from the bytes): the file was finished, not cut
// off.
bool oggStreamEnded(const QString& path);

// The file's chapters as ffprobe reads them: "start-ms title" each.
QStringList probedChapters(const QString& path);

// Every decoded sample (32-bit float, interleaved) as ffmpeg decodes the
// file's audio; empty when ffmpeg fails.
QByteArray decodedSound(const QString& path);

// The ID3v1 tag at the end of an MP3 file, read from the bytes: title,
// artist, album, year, comment, track and genre (decimal), Latin-1.
// Empty when the file has none.
QMap<QString, QString> id3v1Fields(const QString& path);

} // namespace varnelo::test
