#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace varnelo {

// A private-profile (INI) file: "[section]" lines open sections, "key=value"
// lines hold values. Section and key names compare without regard to case.
// Reads reuse the parsed file while it is unchanged on disk; writes keep every
// other line byte for byte (comments, order, foreign keys, other encodings,
// line breaks) and replace the file atomically. Values are written as UTF-8;
// a stored value that is not valid UTF-8 reads as Latin-1, as older files
// hold it. GUI thread only.
class PrivateProfile {
public:
    explicit PrivateProfile(const QString& path);

    QString path() const { return path_; }

    // The value as stored: blanks around it trimmed, one enclosing pair of
    // quotes removed, at most 2047 characters. nullopt when the file, the
    // section or the key is missing. Never creates anything.
    std::optional<QString> read(const QString& section, const QString& key) const;

    // Throws AppError("Unable to write to <file name>") when the file cannot
    // be written (a full disk included); the file on disk is then unchanged.
    void write(const QString& section, const QString& key, const QString& value);

    static constexpr int kMaxValueLength = 2047;

private:
    struct Line {
        QByteArray text;
        QByteArray end; // its line break as found; empty on a last line without one
    };
    struct Location {
        int sectionLine = -1; // index of the "[section]" line, -1 when missing
        int keyLine = -1;     // index of the "key=" line, -1 when missing
        int lastLine = -1;    // last non-blank line of the section
    };

    void refresh() const;
    Location locate(const QString& section, const QString& key) const;
    QByteArray serialized(const std::vector<Line>& lines) const;

    QString path_;
    mutable std::vector<Line> lines_;
    mutable QByteArray byteOrderMark_;
    mutable QByteArray newline_ = "\n";
    mutable bool loaded_ = false;
    mutable bool exists_ = false;
    mutable QDateTime mtime_;
    mutable qint64 size_ = -1;
};

} // namespace varnelo
