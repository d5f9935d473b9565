#include "joiner/JoinOutputPath.h"

#include <QDir>
#include <QFileInfo>

namespace varnelo {

QString joinOutputPath(const QString& chosen) {
    const QFileInfo info(chosen);
    QString name = info.fileName();
    // A leading dot starts a hidden file's name, not an extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return QDir(info.absolutePath()).filePath(name + QStringLiteral(".ogg"));
}

} // namespace varnelo
