/*
 * Helpers that turn stored tag text into values the tag component takes.
 */
#include "tags/StoredTags.h"

#include "platform/audio/api/IAudioInfo.h"
#include "platform/core/AppError.h"

namespace varnelo {

namespace stored_tags {

int genreIndex(const QString& stored, const std::function<QString(int)>& genreName) {
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return -1;
    bool isNumber = false;
    // Numeric text is taken as an index. Other text is matched against the genre names, ignoring
    // case, and the first match wins: "rock" matches a genre named "Rock".
    const int index = text.toInt(&isNumber, 10);
    if (isNumber)
        return IAudioInfo::genreOrNone(index);
    for (int i = 0; i < IAudioInfo::kGenreCount; ++i) {
        if (genreName(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString quoted(const QString& text) {
    if (text.isEmpty())
        return text;
    const auto needsQuotes = [](QChar c) { return c.isSpace() || c == u'"' || c == u'\''; };
    // Only a leading or trailing space or quote triggers wrapping: " a" becomes "\" a\"". Inner
    // quotes are not escaped.
    if (!needsQuotes(text.front()) && !needsQuotes(text.back()))
        return text;
    return u'"' + text + u'"';
}

} // namespace stored_tags

bool parseTagNumber(const QString& text, int& value) {
    bool ok = false;
    // Whitespace around the number is accepted, but "12a" fails. On failure `value` keeps its old
    // content.
    const int parsed = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return false;
    value = parsed;
    return true;
}

bool setTagNumber(const QString& text, const std::function<void(int)>& setter) {
    int value = 0;
    if (!parseTagNumber(text, value))
        return false;
    try {
        setter(value);
    } catch (const AppError&) {
        return false;
    }
    return true;
}

} // namespace varnelo
