#pragma once

// Real write failures for tests of the settings file: a full tmpfs (needs the
// right to mount, which tests running as root have) and, where mounting is
// refused, the process's file size limit, which makes the kernel refuse
// writes beyond it (EFBIG) just as a full disk refuses them (ENOSPC).

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace varnelo::testing {

// A small tmpfs on a fresh folder, unmounted again at the end.
class SmallTmpfs {
public:
    SmallTmpfs() {
        mounted_ = folder_.isValid() && ::mount("tmpfs", folder_.path().toLocal8Bit().constData(),
                                                "tmpfs", 0, "size=256k") == 0;
    }
    ~SmallTmpfs() {
        if (mounted_)
            ::umount2(folder_.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return folder_.path(); }

    // Takes every free block with one file; true when the disk is full then.
    bool fill() const {
        const QByteArray name = (path() + QStringLiteral("/filler")).toLocal8Bit();
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        ssize_t written = 0;
        do
            written = ::write(fd, block.constData(), size_t(block.size()));
        while (written > 0);
        const bool full = written < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
};

// While it lives, no file of this process may grow beyond `bytes`.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
    bool active_ = false;
};

} // namespace varnelo::testing
