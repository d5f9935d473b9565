/*
 * Reads and edits an INI file while keeping its bytes. refresh() splits the file into lines, each
 * with its own line break, and keeps them until the file's existence, time or size changes.
 * locate() finds a section and key in those lines. read() decodes the value after '='. write()
 * edits a copy, writes the whole file through replaceFileContents, and only then adopts the copy
 * with the new file's time and size, so a failed write leaves the cache as it was.
 */
#include "platform/profile/PrivateProfile.h"

#include "platform/core/AppError.h"
#include "platform/profile/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace varnelo {

namespace {

// The UTF-8 byte order mark; refresh() sets it aside and serialized() writes it back first.
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// UTF-8 when the bytes are valid UTF-8, otherwise Latin-1 (older files).
QString decoded(const QByteArray& bytes) {
    // The whole buffer is decoded in one call; any invalid byte sets hasError, so a lone 0xE9 from
    // an older file reads as Latin-1 'é'.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool isSectionLine(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    // Needs a ']' after the opening '['; text after it is allowed, so "[Audio] ; x" counts.
    return t.startsWith('[') && t.indexOf(']') > 0;
}

QString sectionName(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    // The text between '[' and the first ']', trimmed: "[ Audio ]" gives "Audio".
    return decoded(t.mid(1, t.indexOf(']') - 1)).trimmed();
}

// Key of a "key=value" line; empty for comments and other lines.
QString keyName(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#'))
        return {};
    const qsizetype eq = t.indexOf('=');
    // eq > 0 rejects a line starting with '=', such as "=x"; a line without '=' also gives an
    // empty key.
    return eq > 0 ? decoded(t.left(eq)).trimmed() : QString();
}

QString unquoted(const QByteArray& stored) {
    QByteArray value = stored.trimmed();
    if (value.size() >= 2) {
        const char first = value.front();
        // Only a matching pair is removed: 'abc' gives abc, but 'abc" stays as it is.
        if ((first == '"' || first == '\'') && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    return decoded(value).left(PrivateProfile::kMaxValueLength);
}

// A value is one line: line breaks would start new keys in the file.
QByteArray oneLine(QString value) {
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value.toUtf8();
}

} // namespace

PrivateProfile::PrivateProfile(const QString& path) : path_(path) {}

void PrivateProfile::refresh() const {
    const QFileInfo info(path_);
    const bool exists = info.exists() && info.isFile();
    // Reparses only when the file appeared, vanished, or changed time or size; a missing file
    // stays cached as empty.
    if (loaded_ && exists == exists_ &&
        (!exists || (info.lastModified() == mtime_ && info.size() == size_)))
        return;
    // State is reset before reading, so a file that cannot be opened looks empty yet counts as
    // loaded until its time or size changes.
    lines_.clear();
    byteOrderMark_.clear();
    // The break used for added lines when the file has none of its own.
    newline_ = "\n";
    exists_ = exists;
    mtime_ = exists ? info.lastModified() : QDateTime();
    size_ = exists ? info.size() : -1;
    loaded_ = true;
    if (!exists)
        return;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray data = file.readAll();
    if (data.startsWith(kUtf8Mark)) {
        byteOrderMark_ = kUtf8Mark;
        data.remove(0, kUtf8Mark.size());
    }
    bool newlineFound = false;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = start;
        while (end < data.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        qsizetype next = end;
        // "\r\n" counts as one two-byte break, a lone '\r' or '\n' as one byte: "a\r\nb" gives
        // line a ending "\r\n" and line b with an empty end.
        if (next < data.size())
            next +=
                (data[next] == '\r' && next + 1 < data.size() && data[next + 1] == '\n') ? 2 : 1;
        Line line{data.mid(start, end - start), data.mid(end, next - end)};
        // The first break found becomes the one that write() uses for the lines it adds.
        if (!newlineFound && !line.end.isEmpty()) {
            newline_ = line.end;
            newlineFound = true;
        }
        lines_.push_back(std::move(line));
        start = next;
    }
}

PrivateProfile::Location PrivateProfile::locate(const QString& section, const QString& key) const {
    Location where;
    const int count = int(lines_.size());
    for (int i = 0; i < count; ++i) {
        if (!isSectionLine(lines_[size_t(i)].text))
            continue;
        // Only the first section with the name is used; the next section line after it ends the
        // search.
        if (where.sectionLine >= 0)
            break; // the end of the section we found
        if (sectionName(lines_[size_t(i)].text).compare(section, Qt::CaseInsensitive) == 0) {
            where.sectionLine = i;
            where.lastLine = i;
        }
    }
    if (where.sectionLine < 0)
        return where;
    for (int i = where.sectionLine + 1; i < count && !isSectionLine(lines_[size_t(i)].text); ++i) {
        const QByteArray& text = lines_[size_t(i)].text;
        // Blank lines do not count, so a new key goes after the section's last content, before the
        // blank lines that separate it from the next section.
        if (!text.trimmed().isEmpty())
            where.lastLine = i;
        // The first matching key wins; later duplicates are ignored.
        if (where.keyLine < 0 && keyName(text).compare(key, Qt::CaseInsensitive) == 0)
            where.keyLine = i;
    }
    return where;
}

std::optional<QString> PrivateProfile::read(const QString& section, const QString& key) const {
    refresh();
    const Location where = locate(section, key);
    if (where.keyLine < 0)
        return std::nullopt;
    const QByteArray& line = lines_[size_t(where.keyLine)].text;
    // Everything after the first '=' is the value, so a value may itself contain '='.
    return unquoted(line.mid(line.indexOf('=') + 1));
}

QByteArray PrivateProfile::serialized(const std::vector<Line>& lines) const {
    QByteArray data = byteOrderMark_;
    for (const Line& line : lines)
        data += line.text + line.end;
    return data;
}

void PrivateProfile::write(const QString& section, const QString& key, const QString& value) {
    refresh();
    // A copy, so lines_ stays as on disk when the write below throws.
    std::vector<Line> lines = lines_;
    const Location where = locate(section, key);
    // A line added after the file's last line needs a break before it.
    auto insert = [&](size_t at, QByteArray text) {
        // A last line without a break gets newline_ before anything is added after it.
        if (at > 0 && lines[at - 1].end.isEmpty())
            lines[at - 1].end = newline_;
        lines.insert(lines.begin() + qsizetype(at), Line{std::move(text), newline_});
    };
    if (where.keyLine >= 0) {
        QByteArray& old = lines[size_t(where.keyLine)].text;
        // Keeps the key as stored, its case and any blanks before '=' included, and replaces only
        // what follows.
        const QByteArray replaced = old.left(old.indexOf('=') + 1) + oneLine(value);
        // The file already holds exactly this line: nothing to write. Saving
        // a whole dialog of unchanged values then costs no disk flushes.
        if (replaced == old)
            return;
        old = replaced;
    } else if (where.sectionLine >= 0) {
        insert(size_t(where.lastLine) + 1, key.toUtf8() + '=' + oneLine(value));
    } else {
        // A blank line separates a new section from non-blank content before it.
        if (!lines.empty() && !lines.back().text.trimmed().isEmpty())
            insert(lines.size(), QByteArray());
        insert(lines.size(), '[' + section.toUtf8() + ']');
        insert(lines.size(), key.toUtf8() + '=' + oneLine(value));
    }

    const QString failure =
        QStringLiteral("Unable to write to %1").arg(QFileInfo(path_).fileName());
    // mkpath creates any missing parent folders of the file first.
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()) ||
        !replaceFileContents(path_, serialized(lines)))
        throw AppError(failure);

    lines_ = std::move(lines);
    const QFileInfo info(path_);
    exists_ = true;
    // Taking the new time and size keeps the next refresh() from reparsing what was just written.
    mtime_ = info.lastModified();
    size_ = info.size();
}

} // namespace varnelo
