#include "platform/profile/FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelo {

namespace {

// A new file beside `target`, created with the permissions the umask allows;
// -1 when none can be made.
int createSibling(const QByteArray& target, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name =
            target + ".new-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(attempt);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray& data) {
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

// Delayed allocation reports a full disk only here, so its answer counts;
// file systems that cannot sync at all say EINVAL.
bool sync(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL;
}

// Makes the rename itself durable; a failure leaves the data correct.
void syncFolder(const QByteArray& target) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).path());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool replaceFileContents(const QString& path, const QByteArray& data) {
    const QFileInfo info(path);
    const QByteArray target =
        QFile::encodeName(info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath());
    QByteArray name;
    const int fd = createSibling(target, name);
    if (fd < 0)
        return false;
    struct stat old {};
    bool ok = ::stat(target.constData(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && writeAll(fd, data) && sync(fd);
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(name.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(name.constData());
        return false;
    }
    syncFolder(target);
    return true;
}

} // namespace varnelo
