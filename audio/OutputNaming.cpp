/*
 * Builds recording output paths from the [output] settings. readOutputNameSettings gathers them,
 * buildOutputPath joins directory, main name and, without custom naming, a time stamp, shownName
 * cuts a path down for display, and OutputNameRun::claim numbers repeated names within one run.
 */
#include "audio/OutputNaming.h"

#include "platform/core/AppError.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

namespace varnelo {

int effectiveOutputFormat(int storedFormat) {
    // Only the RAW code keeps its value; any other stored value, such as 3, maps to OGG.
    return storedFormat == kOutputFormatRaw ? kOutputFormatRaw : kOutputFormatOgg;
}

OutputNameSettings readOutputNameSettings(const SettingsFile& settings) {
    using namespace setting_keys;
    OutputNameSettings names;
    names.dir = settings.read(kOutputDir);
    names.mainName = settings.read(kOutputName);
    names.custom = settings.read(kNameCustom);
    names.format = effectiveOutputFormat(settings.read(kOutputFormat));
    return names;
}

QString dateTimeStamp(const QDateTime& when) {
    // Semicolons separate the time fields, so the stamp holds no colon.
    return when.toString(QStringLiteral("dd-MM-yyyy--HH;mm;ss"));
}

QString buildOutputPath(const OutputNameSettings& names, const QDateTime& when) {
    QString path = names.dir + QLatin1Char('/') + names.mainName;
    // The format passes through effectiveOutputFormat again, so a struct filled with an unknown
    // format still names an OGG file.
    if (effectiveOutputFormat(names.format) == kOutputFormatRaw) {
        if (!names.custom)
            path += dateTimeStamp(when); // RAW names carry the stamp without "-"
        return path + QStringLiteral(".raw");
    }
    // With custom naming the main name stands alone ("dir/take.OGG"); otherwise it is
    // "dir/take-<stamp>.OGG".
    if (!names.custom)
        path += QLatin1Char('-') + dateTimeStamp(when);
    return path + QStringLiteral(".OGG");
}

QString shownName(const QString& path, const QString& mainName) {
    // The search starts at 0: "/a/take-1.OGG" with main name "take" shows "take-1.OGG".
    const qsizetype at = mainName.isEmpty() ? path.indexOf(QLatin1Char('-'))
                                            : path.indexOf(mainName, 0, Qt::CaseSensitive);
    return at < 0 ? path : path.mid(at);
}

void ensureOutputDirectory(const QString& dir) {
    if (QFileInfo(dir).isDir())
        return;
    // The second isDir check makes the throw cover every case where no directory stands
    // afterwards.
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        throw AppError(QStringLiteral("Cannot create the output directory \"%1\".").arg(dir));
}

QString OutputNameRun::claim(const QString& path) {
    QString name = path;
    // A first claim returns the path unchanged; a repeat tries "-2", "-3"... until one is unused.
    if (used_.contains(name)) {
        // The number goes before the extension (the last "." of the file name).
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        // With no "." after the last "/", the number goes at the end: "d/x.OGG" claimed twice
        // gives "d/x-2.OGG", "d/x" gives "d/x-2".
        if (dot <= slash)
            dot = path.size();
        for (int n = 2;; ++n) {
            name = path.left(dot) + QLatin1Char('-') + QString::number(n) + path.mid(dot);
            if (!used_.contains(name))
                break;
        }
    }
    // The numbered name is recorded too, so a later claim of it gets its own suffix.
    used_.insert(name);
    return name;
}

} // namespace varnelo
