#include "platform/audio/tags/AudioInfo.h"

#include "platform/audio/tags/TagLibAccess.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <atomic>
#include <cstdio>

namespace varnelo {
namespace {

// Why `path` cannot be opened as wanted, or an empty text when it can.
QString unusable(const QString& path, bool forWriting) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (!info.isFile())
        return QStringLiteral("it is not a file");
    if (!info.isReadable())
        return QStringLiteral("the file cannot be read (no permission)");
    if (forWriting) {
        // The owner's write bit is the file's read-only mark, which also
        // binds users (root) whom the system would let write anyway.
        if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))
            return QStringLiteral("the file is read-only");
        if (!QFileInfo(info.absolutePath()).isWritable())
            return QStringLiteral("its folder is read-only");
    }
    return {};
}

// Copies `source` into the open `target` (a new file beside it); false when
// it was asked to stop first.
bool copyContent(const QString& source, QFile& target, const QString& shownName,
                 const std::atomic<bool>& cancelled) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot write the tags of \"%1\": %2.")
                           .arg(shownName, in.errorString()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (cancelled)
            return false;
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0 || (got > 0 && target.write(buffer.constData(), got) != got))
            throw AppError(QStringLiteral("Cannot write the tags of \"%1\": copying the file "
                                          "failed (%2).")
                               .arg(shownName, got < 0 ? in.errorString() : target.errorString()));
        if (got == 0)
            break;
    }
    if (!target.flush())
        throw AppError(QStringLiteral("Cannot write the tags of \"%1\": %2.")
                           .arg(shownName, target.errorString()));
    return true;
}

} // namespace

AudioInfo::Tags AudioInfo::heldTags() const {
    Tags tags;
    tags.title = title_;
    tags.artist = artist_;
    tags.album = album_;
    tags.comments = comments_;
    tags.genre = genreOrNone(genre_);
    tags.year = year_;
    tags.track = track_;
    return tags;
}

int AudioInfo::genreIndexOf(const QString& text) {
    static const QRegularExpression kNumber(QStringLiteral(R"(^\(?\s*(\d{1,9})\s*\)?$)"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return -1;
    if (const auto match = kNumber.match(trimmed); match.hasMatch()) {
        const int index = match.captured(1).toInt();
        return genreOrNone(index);
    }
    for (int i = 0; i < kGenreCount; ++i) {
        if (taglib_access::genreName(i).compare(trimmed, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void AudioInfo::readFromFile(const QString& path) {
    // A file that stops answering (a hung network drive) must not hold the
    // caller: the file is looked at and read on a thread of its own.
    const auto [tags, stream] = runBoundedFileWork(path, [path] {
        if (const QString why = unusable(path, false); !why.isEmpty())
            throw AppError(QStringLiteral("Cannot read the tags of \"%1\": %2.").arg(path, why));
        const auto format = taglib_access::formatOf(path);
        std::pair<Tags, Stream> read;
        taglib_access::read(path, format, path, read.first, read.second);
        read.second.size = QFileInfo(path).size();
        return read;
    });

    title_ = tags.title;
    artist_ = tags.artist;
    album_ = tags.album;
    comments_ = tags.comments;
    genre_ = static_cast<int16_t>(tags.genre);
    year_ = tags.year;
    track_ = static_cast<int16_t>(tags.track);
    stream_ = stream;
}

void AudioInfo::writeToFile(const QString& path) {
    const std::atomic<bool> goOn{false};
    writeToFileWork(path)(goOn);
}

// Any thread: it works on its own copies.
FileWork AudioInfo::writeToFileWork(const QString& path) const {
    return [path, tags = heldTags()](const std::atomic<bool>& cancelled) {
        if (const QString why = unusable(path, true); !why.isEmpty())
            throw AppError(QStringLiteral("Cannot write the tags of \"%1\": %2.").arg(path, why));
        const auto format = taglib_access::formatOf(path);
        // Work on the file a link points at, so the link stays a link.
        const QString target = QFileInfo(path).canonicalFilePath();

        // TagLib rewrites files in place; on a full disk or a bad file that
        // would leave a cut file. Tag a copy and put it in place in one rename.
        QTemporaryFile copy(QFileInfo(target).absolutePath() +
                            QStringLiteral("/.varnelo-tags-XXXXXX"));
        if (!copy.open())
            throw AppError(QStringLiteral("Cannot write the tags of \"%1\": %2.")
                               .arg(path, copy.errorString()));
        if (!copyContent(target, copy, path, cancelled))
            return; // the copy is removed; the file stays as it was
        copy.close();
        taglib_access::write(copy.fileName(), format, path, tags);

        QFile::setPermissions(copy.fileName(), QFile::permissions(target));
        if (cancelled)
            return;
        if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                        QFile::encodeName(target).constData()) != 0) {
            throw AppError(QStringLiteral("Cannot write the tags of \"%1\": the tagged file "
                                          "could not replace it.")
                               .arg(path));
        }
        copy.setAutoRemove(false); // it is the file now
    };
}

FileComments AudioInfo::oggComments() const {
    return taglib_access::oggComments(heldTags());
}

QString AudioInfo::genreName(int index) {
    return genreOrNone(index) >= 0 ? taglib_access::genreName(index) : QString();
}

void AudioInfo::setInfoGenreIndex(int32_t value) {
    genre_ = static_cast<int16_t>(genreOrNone(value));
}

void AudioInfo::setInfoGenreS(const QString& value) {
    genre_ = static_cast<int16_t>(genreIndexOf(value));
}

void AudioInfo::setInfoYear(int32_t value) {
    if (value < 0 || value > kMaxYear)
        throw AppError(
            QStringLiteral("The year %1 is not a year from 0 to %2.").arg(value).arg(kMaxYear));
    year_ = value;
}

void AudioInfo::setInfoTrack(int32_t value) {
    if (value < 0 || value > kMaxTrack)
        throw AppError(QStringLiteral("The track number %1 is not a number from 0 to %2.")
                           .arg(value)
                           .arg(kMaxTrack));
    track_ = static_cast<int16_t>(value);
}

} // namespace varnelo
