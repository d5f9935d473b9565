// Files the join list cannot read: anything that is not a regular file is
// refused without blocking the program, and every refusal says why.
#include "ListFilling.h"
#include "ListWindowRig.h"
#include "TestAudioFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace varnelo {
namespace {

class HostileListFiles : public testing::ListWindowRig {
protected:
    // Adds `bad` and a good WAV after it in one dialog selection: the bad one
    // is reported with `reason` on the line after "Read <path> error!!" and
    // only the good one is listed.
    void expectRefusedWith(const QString& bad, const QString& reason) {
        const QString good = dir_.filePath("good.wav");
        testing::makeWav(good, 48000, 1, 48000);
        chosen_ = QStringList{bad, good};
        list_->addFiles();
        testing::waitUntilListed(*list_);
        const QString expected =
            QStringLiteral("Read ") + bad + QStringLiteral(" error!!\n") + reason;
        EXPECT_EQ(messages_, QStringList{expected})
            << "shown: " << messages_.join(QStringLiteral(" | ")).toStdString();
        ASSERT_EQ(list_->count(), 1);
        EXPECT_EQ(list_->itemPath(0), good);
        EXPECT_FALSE(reader_.isOpen());
    }
};

// Should the reader block on a named pipe, a writer comes after 20 s to free
// it, and the test fails instead of hanging.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const QString& fifo) : fifo_(fifo.toLocal8Bit()) {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; }))
                return;
            blocked_ = true;
            const int fd = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    // Called once the add returned; true when it had to be freed.
    bool finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
        return blocked_;
    }
    ~PipeWatchdog() {
        if (thread_.joinable())
            finish();
    }

private:
    QByteArray fifo_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool blocked_ = false;
    std::thread thread_;
};

const QString kNotRegular =
    QStringLiteral("It is not a regular file (a folder, a named pipe or a device).");

struct NonRegularCase {
    const char* name;
    // Makes the file in `dir`, or names one of the system; returns its path.
    std::function<QString(const QTemporaryDir& dir)> make;
};

void PrintTo(const NonRegularCase& c, std::ostream* os) {
    *os << c.name;
}

QString makeFifo(const QTemporaryDir& dir, const char* name) {
    const QString path = dir.filePath(QLatin1String(name));
    EXPECT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    return path;
}

class NonRegularFiles : public HostileListFiles,
                        public ::testing::WithParamInterface<NonRegularCase> {};

TEST_P(NonRegularFiles, AreRefusedWithoutBlocking) {
    const QString path = GetParam().make(dir_);
    PipeWatchdog watchdog(path);
    expectRefusedWith(path, kNotRegular);
    EXPECT_FALSE(watchdog.finish()) << "the add blocked on " << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NonRegularFiles,
    ::testing::Values(
        NonRegularCase{"NamedPipe", [](const QTemporaryDir& d) { return makeFifo(d, "song.wav"); }},
        NonRegularCase{"NamedPipeAsRaw",
                       [](const QTemporaryDir& d) { return makeFifo(d, "song.raw"); }},
        NonRegularCase{"LinkToNamedPipe",
                       [](const QTemporaryDir& d) {
                           const QString link = d.filePath("link.ogg");
                           EXPECT_TRUE(QFile::link(makeFifo(d, "pipe"), link));
                           return link;
                       }},
        NonRegularCase{"Directory",
                       [](const QTemporaryDir& d) {
                           const QString path = d.filePath("folder.wav");
                           EXPECT_TRUE(QDir().mkdir(path));
                           return path;
                       }},
        NonRegularCase{"EndlessDevice",
                       [](const QTemporaryDir&) { return QStringLiteral("/dev/zero"); }},
        NonRegularCase{"EmptyDevice",
                       [](const QTemporaryDir&) { return QStringLiteral("/dev/null"); }},
        NonRegularCase{"RandomDevice",
                       [](const QTemporaryDir&) { return QStringLiteral("/dev/urandom"); }}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Root reads every file whatever its mode; this thread gives up that power
// while it lives, so a file without read permission is refused as for a user.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0; // this thread
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2];
        std::copy(std::begin(saved_), std::end(saved_), reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutReadOverride() { syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

struct ReasonCase {
    const char* name;
    const char* file;
    std::function<void(const QString& path)> make;
    const char* reason;
};

void PrintTo(const ReasonCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadErrorReasons : public HostileListFiles,
                         public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(ReadErrorReasons, FollowTheListsMessage) {
    const ReasonCase& c = GetParam();
    const QString path = dir_.filePath(QLatin1String(c.file));
    c.make(path);
    WithoutReadOverride asUser;
    expectRefusedWith(path, QLatin1String(c.reason));
}

void truncate(const QString& path, double share) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(qint64(file.size() * share)));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ReadErrorReasons,
    ::testing::Values(
        ReasonCase{"CutOffWav", "cut.wav",
                   [](const QString& p) {
                       testing::makeWav(p, 44100, 2, 441000);
                       truncate(p, 0.5);
                   },
                   "The file is cut off or damaged."},
        ReasonCase{"NotAnAudioFile", "noise.wav", [](const QString& p) { testing::makeGarbage(p); },
                   "It is not an audio file."},
        ReasonCase{"TextTakenForLyrics", "notes.ogg",
                   [](const QString& p) {
                       QFile f(p);
                       ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                       f.write("[rd]\nrd=0\nThese are notes, not sound.\n");
                   },
                   "It holds no audio this program can decode."},
        ReasonCase{"EmptyFile", "empty.mp3",
                   [](const QString& p) {
                       QFile f(p);
                       ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                   },
                   "The file is empty."},
        ReasonCase{"NoPermission", "locked.wav",
                   [](const QString& p) {
                       testing::makeWav(p, 48000, 1, 4800);
                       ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::WriteOwner));
                   },
                   "You have no permission to read it."},
        ReasonCase{"NoPermissionRaw", "locked.raw",
                   [](const QString& p) {
                       QFile f(p);
                       ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                       f.write(QByteArray(4096, '\0'));
                       f.close();
                       ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::WriteOwner));
                   },
                   "You have no permission to read it."},
        ReasonCase{"Deleted", "gone.wav", [](const QString&) {}, "There is no such file."}),
    [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace varnelo
