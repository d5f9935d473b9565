#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

namespace varnelo::fuzz {

// One file in a private temporary folder that each fuzz input replaces; the
// parts under test read files by path.
class ScratchFile {
public:
    explicit ScratchFile(const QString& name) { setName(name); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    void setName(const QString& name) { path_ = dir_.filePath(name); }
    QString path() const { return path_; }

    void write(const QByteArray& data) const {
        QFile::remove(path_);
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            std::abort(); // the harness itself cannot work
    }

private:
    // In memory where the system offers it: inputs are written many times a second.
    static QString base() {
        return QDir(QStringLiteral("/dev/shm")).exists()
                   ? QStringLiteral("/dev/shm/varnelo-fuzz-XXXXXX")
                   : QDir::tempPath() + QStringLiteral("/varnelo-fuzz-XXXXXX");
    }

    QTemporaryDir dir_{base()};
    QString path_;
};

} // namespace varnelo::fuzz
