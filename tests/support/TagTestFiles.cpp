/*
 * Copies test data fixtures into a temporary directory where tests can change them, and reads a
 * file's bytes back.
 */
#include "TagTestFiles.h"

#include <QFile>
#include <gtest/gtest.h>

namespace varnelo::test {

QString copyFixture(const QTemporaryDir& dir, const QString& name) {
    const QString source = QStringLiteral(VARNELO_TEST_DATA "/") + name;
    const QString target = dir.filePath(name);
    // QFile::copy does not overwrite, so an earlier copy is removed first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    // Owner read and write, so a read-only fixture's copy can still be changed.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace varnelo::test
