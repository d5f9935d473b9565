#pragma once

#include <QString>
#include <QStringList>

namespace varnelo {

// What the program was asked for: `varnelo [--help | --version] [--] [FILE...]`.
struct CommandLine {
    bool help = false;
    bool version = false;
    QString unknownOption; // the first option the program does not know
    QStringList files;     // absolute paths, in the order given

    // `arguments` without the program name; relative files are taken from
    // the current directory.
    static CommandLine parse(const QStringList& arguments);
    static QString usage();
};

} // namespace varnelo
