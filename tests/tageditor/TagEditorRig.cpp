/*
 * Builds, for each test, a tag editor on the real tag component and a settings file in a fresh
 * temporary folder, then drives it as a user would: select sets what the join-list callback
 * returns, showEditor shows the editor and runs queued events, and clickOk clicks OK and waits
 * until the editor stops writing.
 */
#include "TagEditorRig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

namespace varnelo::test {

void TagEditorRig::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    settingsPath_ = dir_.filePath(QStringLiteral("config/Varn.ini"));
    settings_ = std::make_unique<SettingsFile>(settingsPath_);
    editor_ = std::make_unique<TagEditor>(component_, *settings_);
    // The callback returns selected_ as it is at the moment of the call, so a later select or
    // selectNothing changes what the editor gets without rebuilding it.
    editor_->setJoinList([this] { return selected_; });
}

void TagEditorRig::TearDown() {
    editor_.reset();
}

QString TagEditorRig::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

void TagEditorRig::select(const QString& path) {
    selected_ = TagEditorItem{QFileInfo(path).fileName(), path};
}

void TagEditorRig::showEditor() {
    editor_->setModal(true);
    editor_->show();
    QCoreApplication::processEvents();
}

void TagEditorRig::clickOk() {
    editor_->okButton->click();
    QCoreApplication::processEvents();
    waitForTheWrite();
}

void TagEditorRig::waitForTheWrite() {
    // qWaitFor keeps processing events while it polls, so a write that ends through queued work
    // can finish; past ten seconds it only records a failure.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !editor_->writing(); }, 10000));
}

} // namespace varnelo::test
