/*
 * Opens the file with TagLib, adds each KEY=value field to its Xiph comment and saves, throwing
 * AppError when the file is no valid Vorbis file or the save fails.
 */
#include "platform/audio/file/OggCommentRewrite.h"

#include "platform/core/AppError.h"

#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace varnelo {

void AddOggComments(const QString& path, const std::vector<QByteArray>& fields) {
    TagLib::Ogg::Vorbis::File file(path.toLocal8Bit().constData());
    TagLib::Ogg::XiphComment* comments = file.isValid() ? file.tag() : nullptr;
    if (!comments)
        throw AppError(
            QStringLiteral("Cannot add the chapters to %1: it is no OGG Vorbis file").arg(path));
    for (const QByteArray& field : fields) {
        const qsizetype equals = field.indexOf('=');
        // The last argument false keeps any fields of the same name; the new value is added beside
        // them.
        comments->addField(
            TagLib::String(field.left(equals).toStdString(), TagLib::String::UTF8),
            TagLib::String(field.mid(equals + 1).toStdString(), TagLib::String::UTF8), false);
    }
    if (!file.save())
        throw AppError(
            QStringLiteral("Cannot add the chapters to %1: it cannot be written").arg(path));
}

} // namespace varnelo
