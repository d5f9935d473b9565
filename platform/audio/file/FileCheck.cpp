#include "platform/audio/file/FileCheck.h"

#include "platform/core/AppError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelo {

namespace {

const QString kNotRegular =
    QStringLiteral("it is not a regular file (a folder, a named pipe or a device)");

QString reasonOfErrno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("you have no permission to read it");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("there is no such file");
    case EISDIR:
        return kNotRegular;
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

void failToRead(const QString& path, const QString& reason) {
    throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, reason), reason);
}

void requireReadableRegularFile(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    // A device is never opened: opening some (a serial line, a tape) acts.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        failToRead(path, reasonOfErrno(errno));
    if (!S_ISREG(info.st_mode))
        failToRead(path, kNotRegular);
    // Non-blocking: a named pipe without a writer would otherwise hold the
    // open until one comes. The type is then taken from what was opened, so
    // a pipe put in the file's place after a first look is refused as well.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        failToRead(path, reasonOfErrno(errno));
    const int rc = ::fstat(fd, &info);
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        failToRead(path, reasonOfErrno(error));
    if (!S_ISREG(info.st_mode))
        failToRead(path, kNotRegular);
}

} // namespace varnelo
