#pragma once

#include "MessageBoxCapture.h"
#include "TagTestFiles.h"
#include "platform/audio/tags/AudioInfo.h"
#include "settings/SettingsFile.h"
#include "tags/TagEditor.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace varnelo::test {

// The tag editor with the real tag component and a settings file of its own,
// fed by a stand-in join list whose selection a test sets. Information boxes
// are recorded in `messages` instead of being shown.
class TagEditorRig : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fixture file of tests/data copied into the test's folder; the copy's path.
    QString copyFixture(const QString& fixture) { return test::copyFixture(dir_, fixture); }
    // A file of `bytes` in the test's folder; its path.
    QString writeFile(const QString& name, const QByteArray& bytes);
    // The join list's first selected item; nothing selected without a path.
    void select(const QString& path);
    void selectNothing() { selected_.reset(); }

    // Shows the editor as the "tag" command does (but without its modal
    // loop), with its queued work done.
    void showEditor();
    // "OK", and the file mode's write to its end.
    void clickOk();
    void waitForTheWrite();
    bool editorOpen() const { return editor_->isVisible(); }

    QTemporaryDir dir_;
    QString settingsPath_;
    std::unique_ptr<SettingsFile> settings_;
    AudioInfo component_;
    std::unique_ptr<TagEditor> editor_;
    std::optional<TagEditorItem> selected_;
    testing::MessageBoxCapture boxes_;
    QStringList& messages_ = boxes_.texts;
};

} // namespace varnelo::test
