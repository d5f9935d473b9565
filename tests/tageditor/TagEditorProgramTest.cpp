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
    TagEditor& Editor() { return *program_->tagEditor; }

    // The recording's file.
    QString StopRecording() {
        Click("stop");
        EXPECT_FALSE(Prog().engine->takeRuns());
        return Prog().engine->takeFileName();
    }
    // Clicks "tag"; `work` runs inside the editor's modal loop, once the
    // editor's show has ended (the show reads the file while the GUI's events
    // go on).
    void WithEditor(const std::function<void(TagEditor&)>& work) {
        bool ran = false;
        QTimer shown;
        shown.setInterval(10);
        QObject::connect(&shown, &QTimer::timeout, &Editor(), [&] {
            if (QApplication::activeModalWidget() != &Editor())
                return;
            shown.stop();
            ran = true;
            work(Editor());
        });
        shown.start();
        Click("tag");
        EXPECT_TRUE(ran);
        EXPECT_FALSE(Editor().isVisible());
    }
    void StoreTags(const QString& title, int genre, const QString& year) {
        WithEditor([&](TagEditor& e) {
            EXPECT_TRUE(e.EditingStoredTags);
            EXPECT_EQ(e.infoFileName->text(), QString());
            e.infoTitle->setText(title);
            e.infoGenre->setCurrentIndex(genre);
            e.infoYear->setText(year);
            e.okButton->click();
        });
    }
};

TEST_F(TagEditorInProgram, TagTheRecordingThenStoredTagsReachTheNextOne) {
    RecordBlocks(3);
    const QString first = StopRecording();
    ASSERT_TRUE(first.startsWith(dir_.filePath("out"))) << first.toStdString();
    ASSERT_EQ(program_->listWindow->FirstSelectedIndex(), 0);

    // File mode: the finished recording is the selected item.
    WithEditor([&](TagEditor& e) {
        EXPECT_FALSE(e.EditingStoredTags);
        EXPECT_EQ(e.infoFileName->text(), program_->listWindow->ItemCaption(0));
        EXPECT_TRUE(e.infoFrequency->text().endsWith(" Hz"));
        e.infoTitle->setText(QStringLiteral("Первая запись"));
        e.infoGenre->setCurrentIndex(12); // Other
        e.okButton->click();
    });
    auto tags = ProbedTags(first);
    EXPECT_EQ(tags.value("title"), QStringLiteral("Первая запись"));
    EXPECT_EQ(tags.value("genre"), QStringLiteral("Other"));

    // Stored mode: nothing selected.
    program_->listWindow->fileList->clearSelection();
    StoreTags(QStringLiteral("Evening ☾"), 17, QStringLiteral("2026"));
    EXPECT_EQ(ProbedTags(first).value("title"), QStringLiteral("Первая запись"));

    // Named apart: two takes within one second would share the time stamp.
    program_->settingsDialog->mainNameEdit->setText(QStringLiteral("Second"));
    program_->settingsDialog->customNameOption->click();
    RecordBlocks(2);
    const QString second = StopRecording();
    ASSERT_NE(second, first);
    tags = ProbedTags(second);
    SCOPED_TRACE(Describe(tags));
    EXPECT_EQ(tags.value("title"), QStringLiteral("Evening ☾"));
    EXPECT_EQ(tags.value("genre"), QStringLiteral("Rock"));
    EXPECT_EQ(tags.value("date"), QStringLiteral("2026"));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

// Stored tags set while a recording runs are the ones it gets at its end.
TEST_F(TagEditorInProgram, StoredTagsSetDuringARecordingReachIt) {
    RecordBlocks(2);
    StoreTags(QStringLiteral("Set while recording"), 0, QStringLiteral("1999"));
    EXPECT_TRUE(Prog().engine->takeRuns());
    const QString path = StopRecording();
    const auto tags = ProbedTags(path);
    EXPECT_EQ(tags.value("title"), QStringLiteral("Set while recording"));
    EXPECT_EQ(tags.value("genre"), QStringLiteral("Blues"));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

// A stored year that is no number: each recording shows the message once and
// carries no stored tags; the recording itself is whole.
TEST_F(TagEditorInProgram, StoredEmptyYearLeavesRecordingsUntagged) {
    StoreTags(QStringLiteral("Never written"), 3, QString());
    RecordBlocks(2);
    const QString path = StopRecording();
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("Invalid Year Value")});
    EXPECT_FALSE(ProbedTags(path).contains("title"));
    EXPECT_FALSE(DecodedSound(path).isEmpty());
}

} // namespace
} // namespace varnelo::test
