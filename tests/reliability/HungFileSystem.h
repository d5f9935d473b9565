#pragma once

// The FUSE file system of hung_file_system.cpp over a folder of its own: its
// requests hang on command, as those of a hung network mount do. Needs
// /dev/fuse (root).
#include <QDir>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>

namespace varnelo::test {

class HungFileSystem {
public:
    explicit HungFileSystem(const QTemporaryDir& dir)
        : source_(dir.filePath("source")), mount_(dir.filePath("mount")) {
        QDir().mkpath(source_);
        QDir().mkpath(mount_);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            said_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        });
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(HUNG_FILE_SYSTEM), {source_, mount_});
    }
    ~HungFileSystem() {
        process_.closeWriteChannel(); // releases whatever still hangs
        process_.terminate();         // unmounts
        if (!process_.waitForFinished(10000))
            process_.kill();
        ::umount2(mount_.toLocal8Bit().constData(), MNT_DETACH); // after a crash only
    }
    bool ready() { return waitFor(QStringLiteral("ready")); }
    // "hang getattr|open|read", "hang read-after <bytes>" or "release"; true
    // once the system took it.
    bool command(const QString& command) {
        const int oks = said_.count(QStringLiteral("ok\n"));
        process_.write((command + u'\n').toLocal8Bit());
        return QTest::qWaitFor([&] { return said_.count(QStringLiteral("ok\n")) > oks; }, 10000);
    }
    bool waitFor(const QString& line) {
        return QTest::qWaitFor([&] { return said_.contains(line + u'\n'); }, 10000);
    }
    QString said() const { return said_; }
    QString source(const char* name) const { return source_ + u'/' + QLatin1String(name); }
    QString mounted(const char* name) const { return mount_ + u'/' + QLatin1String(name); }

private:
    QString source_, mount_;
    QProcess process_;
    QString said_;
};

} // namespace varnelo::test
