// The tag editor in the real program on the simulated sound server, as a
// user works it: record, tag the recording in file mode, set the stored tags
// with nothing selected, and find them in the next recordings.
#include "../support/ProgramRig.h"
#include "IndependentReader.h"
#include "joiner/JoinListWindow.h"
#include "settings/SettingsDialog.h"
#include "tags/TagEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

class TagEditorInProgram : public ProgramRig {
protected:
    TagEditor& editor() { return *program_->tagEditor; }

    // The recording's file.
    QString stopRecording() {
        click("stop");
        EXPECT_FALSE(prog().engine->takeRuns());
        return prog().engine->takeFileName();
    }
    // Clicks "tag"; `work` runs inside the editor's modal loop, once the
    // editor's show has ended (the show reads the file while the GUI's events
    // go on).
    void withEditor(const std::function<void(TagEditor&)>& work) {
        bool ran = false;
        QTimer shown;
        shown.setInterval(10);
        QObject::connect(&shown, &QTimer::timeout, &editor(), [&] {
            if (QApplication::activeModalWidget() != &editor())
                return;
            shown.stop();
            ran = true;
            work(editor());
        });
        shown.start();
        click("tag");
        EXPECT_TRUE(ran);
        EXPECT_FALSE(editor().isVisible());
    }
    void storeTags(const QString& title, int genre, const QString& year) {
        withEditor([&](TagEditor& e) {
            EXPECT_TRUE(e.editingStoredTags);
            EXPECT_EQ(e.infoFileName->text(), QString());
            e.infoTitle->setText(title);
            e.infoGenre->setCurrentIndex(genre);
            e.infoYear->setText(year);
            e.okButton->click();
        });
    }
};

TEST_F(TagEditorInProgram, TagTheRecordingThenStoredTagsReachTheNextOne) {
    recordBlocks(3);
    const QString first = stopRecording();
    ASSERT_TRUE(first.startsWith(dir_.filePath("out"))) << first.toStdString();
    ASSERT_EQ(program_->listWindow->firstSelectedIndex(), 0);

    // File mode: the finished recording is the selected item.
    withEditor([&](TagEditor& e) {
        EXPECT_FALSE(e.editingStoredTags);
        EXPECT_EQ(e.infoFileName->text(), program_->listWindow->itemCaption(0));
        EXPECT_TRUE(e.infoFrequency->text().endsWith(" Hz"));
        e.infoTitle->setText(QStringLiteral("Первая запись"));
        e.infoGenre->setCurrentIndex(12); // Other
        e.okButton->click();
    });
    auto tags = probedTags(first);
    EXPECT_EQ(tags.value("title"), QStringLiteral("Первая запись"));
    EXPECT_EQ(tags.value("genre"), QStringLiteral("Other"));

    // Stored mode: nothing selected.
    program_->listWindow->fileList->clearSelection();
    storeTags(QStringLiteral("Evening ☾"), 17, QStringLiteral("2026"));
    EXPECT_EQ(probedTags(first).value("title"), QStringLiteral("Первая запись"));

    // Named apart: two takes within one second would share the time stamp.
    program_->settingsDialog->mainNameEdit->setText(QStringLiteral("Second"));
    program_->settingsDialog->customNameOption->click();
    recordBlocks(2);
    const QString second = stopRecording();
    ASSERT_NE(second, first);
    tags = probedTags(second);
    SCOPED_TRACE(describe(tags));
    EXPECT_EQ(tags.value("title"), QStringLiteral("Evening ☾"));
    EXPECT_EQ(tags.value("genre"), QStringLiteral("Rock"));
    EXPECT_EQ(tags.value("date"), QStringLiteral("2026"));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

// Stored tags set while a recording runs are the ones it gets at its end.
TEST_F(TagEditorInProgram, StoredTagsSetDuringARecordingReachIt) {
    recordBlocks(2);
    storeTags(QStringLiteral("Set while recording"), 0, QStringLiteral("1999"));
    EXPECT_TRUE(prog().engine->takeRuns());
    const QString path = stopRecording();
    const auto tags = probedTags(path);
    EXPECT_EQ(tags.value("title"), QStringLiteral("Set while recording"));
    EXPECT_EQ(tags.value("genre"), QStringLiteral("Blues"));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

// A stored year that is no number: each recording shows the message once and
// carries no stored tags; the recording itself is whole.
TEST_F(TagEditorInProgram, StoredEmptyYearLeavesRecordingsUntagged) {
    storeTags(QStringLiteral("Never written"), 3, QString());
    recordBlocks(2);
    const QString path = stopRecording();
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("Invalid Year Value")});
    EXPECT_FALSE(probedTags(path).contains("title"));
    EXPECT_FALSE(decodedSound(path).isEmpty());
}

} // namespace
} // namespace varnelo::test
