/*
 * Parses the arguments into the help and version flags, the first unknown option and absolute file
 * paths, and gives the usage text.
 */
#include "app/CommandLine.h"

#include <QDir>
#include <QFileInfo>

namespace varnelo {

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // A lone "-" has size 1 and counts as a file; after "--" every argument is a file, even
        // one that starts with a dash.
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            if (argument == QLatin1String("--"))
                optionsEnded = true;
            else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
                line.help = true;
            else if (argument == QLatin1String("--version"))
                line.version = true;
            else if (line.unknownOption.isEmpty())
                line.unknownOption = argument;
            // No option, known or not, reaches the file list; only the first unknown one is kept.
            continue;
        }
        // The running instance may have another current directory.
        line.files << QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
    }
    return line;
}

QString CommandLine::usage() {
    return QStringLiteral("Usage: varnelo [--help | --version] [--] [FILE...]\n"
                          "Records sound into OGG Vorbis files and joins audio files.\n"
                          "Each FILE is added to the join list; when Varnelo runs already,\n"
                          "the files go to its list.\n");
}

} // namespace varnelo
