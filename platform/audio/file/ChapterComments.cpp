/*
 * Turns chapter positions, counted in frames at rate, into pairs of comment fields. CHAPTERnnn
 * holds HH:MM:SS.mmm and CHAPTERnnnNAME holds the name, numbered from 001 in list order.
 */
#include "platform/audio/file/ChapterComments.h"

namespace varnelo {

FileComments chapterComments(const std::vector<FileChapter>& chapters, int rate) {
    FileComments fields;
    int number = 0;
    for (const FileChapter& chapter : chapters) {
        // For example, position 3969000 at 44100 Hz gives 90000 ms, written as 00:01:30.000; a
        // rate of 0 puts each chapter at zero.
        const int64_t ms = rate > 0 ? chapter.position * 1000 / rate : 0;
        const QString key = QStringLiteral("CHAPTER%1").arg(++number, 3, 10, QLatin1Char('0'));
        fields.push_back({key, QStringLiteral("%1:%2:%3.%4")
                                   .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                                   .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                                   .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                                   .arg(ms % 1000, 3, 10, QLatin1Char('0'))});
        fields.push_back({key + QStringLiteral("NAME"), chapter.name});
    }
    return fields;
}

} // namespace varnelo
