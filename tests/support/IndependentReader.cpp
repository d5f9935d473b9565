/*
 * Asks ffprobe and ffmpeg, in separate processes, what they read from a file: tags, chapters and
 * decoded samples. It also reads two byte-level markers directly: the Ogg end-of-stream flag and
 * the ID3v1 tag. When a tool fails, the current test is marked as failed and the caller gets empty
 * output, so the parsing below sees empty results rather than an error.
 */
#include "IndependentReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace varnelo::test {

namespace {
QByteArray run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    // A timeout, a crash or a nonzero exit all count as failure. ADD_FAILURE lets the test go on
    // running.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

void addTags(QMap<QString, QString>& tags, const QJsonObject& object) {
    const QJsonObject found = object.value(QStringLiteral("tags")).toObject();
    // Keys are lower-cased, so "TITLE" and "title" from different sources land on one entry, and
    // the later insert wins.
    for (auto it = found.begin(); it != found.end(); ++it)
        tags.insert(it.key().toLower(), it.value().toString());
}
} // namespace

QMap<QString, QString> probedTags(const QString& path) {
    const QByteArray json =
        run(QStringLiteral("ffprobe"),
            {"-v", "error", "-of", "json", "-show_entries", "format_tags:stream_tags", path});
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    QMap<QString, QString> tags;
    addTags(tags, root.value(QStringLiteral("format")).toObject());
    // Stream tags are added after the container tags, so a stream's value replaces a container
    // value with the same key.
    for (const QJsonValue stream : root.value(QStringLiteral("streams")).toArray())
        addTags(tags, stream.toObject());
    return tags;
}

std::string describe(const QMap<QString, QString>& tags) {
    std::string text;
    // QMap iterates in key order, which keeps failure messages stable from run to run.
    for (auto it = tags.begin(); it != tags.end(); ++it)
        text += it.key().toStdString() + '=' + it.value().toStdString() + '\n';
    return text;
}

bool oggStreamEnded(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const qsizetype last = bytes.lastIndexOf("OggS");
    // In an Ogg page header, "OggS" is followed by the version byte and then the header-type byte,
    // whose 0x04 bit marks the end of the stream; the size check keeps that byte inside the file.
    return last >= 0 && last + 5 < bytes.size() && (bytes[last + 5] & 0x04) != 0;
}

QStringList probedChapters(const QString& path) {
    const QString listed = QString::fromUtf8(run(
        QStringLiteral("ffprobe"), {"-v", "error", "-show_chapters", "-of", "compact=p=0", path}));
    QStringList chapters;
    // Only lines with a start value and a title tag match; the captured start is written
    // unchanged, followed by a space and the title.
    const QRegularExpression line(R"(start=(\d+)\|.*\|tag:title=(.*)$)");
    for (const QString& text : listed.split('\n'))
        if (const auto m = line.match(text.trimmed()); m.hasMatch())
            chapters << m.captured(1) + ' ' + m.captured(2);
    return chapters;
}

QByteArray decodedSound(const QString& path) {
    // Mapping only the audio streams keeps other streams, such as cover images, out of the output.
    return run(QStringLiteral("ffmpeg"),
               {"-v", "error", "-i", path, "-map", "0:a", "-f", "f32le", "-"});
}

QMap<QString, QString> id3v1Fields(const QString& path) {
    QFile file(path);
    // An ID3v1 tag is the last 128 bytes of the file and begins with "TAG". A shorter file, or one
    // without the marker, gives an empty map.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 128 || !file.seek(file.size() - 128))
        return {};
    const QByteArray tag = file.read(128);
    if (!tag.startsWith("TAG"))
        return {};
    const auto text = [&](int from, int size) {
        const QByteArray field = tag.mid(from, size);
        const qsizetype end = field.indexOf('\0');
        // Fields are padded with zero bytes or spaces, so the text is cut at the first zero byte
        // and trimmed.
        return QString::fromLatin1(end < 0 ? field : field.left(end)).trimmed();
    };
    // The offsets follow the fixed ID3v1 layout: title at 3, artist at 33, album at 63 (each 30
    // bytes), year at 93 (4 bytes), and the genre byte at 127, read unsigned.
    QMap<QString, QString> fields{{"title", text(3, 30)},
                                  {"artist", text(33, 30)},
                                  {"album", text(63, 30)},
                                  {"year", text(93, 4)},
                                  {"genre", QString::number(quint8(tag[127]))}};
    // ID3v1.1: a zero byte before the last comment byte marks a track number.
    if (tag[125] == '\0') {
        fields.insert("comment", text(97, 28));
        fields.insert("track", QString::number(quint8(tag[126])));
    } else {
        fields.insert("comment", text(97, 30));
    }
    return fields;
}

} // namespace varnelo::test
