// The tag editor in the real program on the simulated sound server, as a
// user works it: record, tag the recording in file mode, set the stored tags
// with nothing selected, and find them in the next recordings.
#include "IndependentReader.h"
#include "app/Program.h"
#include "app/Tfm_main.h"
#include "joiner/Tfm_list.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/shell/InfoBox.h"
#include "settings/SettingsFile.h"
#include "tags/Tfm_id3.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

class TagEditorInProgram : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("VARNELO_SOUND_SERVER", "simulated");
        ASSERT_TRUE(dir_.isValid());
        settings_ = std::make_unique<SettingsFile>(dir_.filePath("Varn.ini"));
        settings_->WriteString("output", "dir", dir_.filePath("out"));
        previousBox_ = SetInfoBoxHandler([this](QWidget*, const QString& text) { boxes_ << text; });
        program_ = std::make_unique<Program>(*settings_, AudioComponentSet::CreateDefault(),
                                             QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        QSignalSpy ended(&Main(), &Tfm_main::ShowSequenceEnded);
        Main().show();
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.first().first().toBool()) << boxes_.join('\n').toStdString();
    }
    void TearDown() override {
        program_.reset();
        SetInfoBoxHandler(previousBox_);
    }

    Tfm_main& Main() { return *program_->fm_main; }
    Tfm_id3& Editor() { return *program_->fm_id3; }

    void Click(const char* name) {
        ISkinObject* object = Main().Skin1.GetSkinObject(&Main())->FindObject(QLatin1String(name));
        ASSERT_NE(object, nullptr) << name;
        Main().Skin1Click(object);
    }
    void StartRecording(int blocks) {
        QSignalSpy delivered(Main().AudioRecord1.get(), &IAudioRecord2::OnEndArrayRecord);
        Click("vavudizu");
        ASSERT_TRUE(Main().State().RecordingActive) << boxes_.join('\n').toStdString();
        while (delivered.size() < blocks)
            ASSERT_TRUE(delivered.wait(5000));
    }
    // The recording's file.
    QString StopRecording() {
        Click("stop");
        EXPECT_FALSE(Main().State().RecordingActive);
        return Main().State().CurrentFileName;
    }
    // Clicks "tag"; `work` runs inside the editor's modal loop.
    void WithEditor(const std::function<void(Tfm_id3&)>& work) {
        bool ran = false;
        QTimer::singleShot(0, &Editor(), [&] {
            ran = true;
            work(Editor());
        });
        Click("tag");
        EXPECT_TRUE(ran);
        EXPECT_FALSE(Editor().isVisible());
    }
    void StoreTags(const QString& title, int genre, const QString& year) {
        WithEditor([&](Tfm_id3& e) {
            EXPECT_TRUE(e.EditingStoredTags);
            EXPECT_EQ(e.infoFileName->text(), QString());
            e.infoTitle->setText(title);
            e.infoGenre->setCurrentIndex(genre);
            e.infoYear->setText(year);
            e.btnApply->click();
        });
    }

    QTemporaryDir dir_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<Program> program_;
    QStringList boxes_;
    InfoBoxHandler previousBox_;
};

TEST_F(TagEditorInProgram, TagTheRecordingThenStoredTagsReachTheNextOne) {
    StartRecording(3);
    const QString first = StopRecording();
    ASSERT_EQ(program_->fm_list->FirstSelectedIndex(), 0);

    // File mode: the finished recording is the selected item.
    WithEditor([&](Tfm_id3& e) {
        EXPECT_FALSE(e.EditingStoredTags);
        EXPECT_EQ(e.infoFileName->text(), program_->fm_list->ItemCaption(0));
        EXPECT_TRUE(e.infoFrequency->text().endsWith(" Hz"));
        e.infoTitle->setText(QStringLiteral("Первая запись"));
        e.infoGenre->setCurrentIndex(12); // Other
        e.btnApply->click();
    });
    auto tags = ProbedTags(first);
    EXPECT_EQ(tags.value("title"), QStringLiteral("Первая запись"));
    EXPECT_EQ(tags.value("genre"), QStringLiteral("Other"));

    // Stored mode: nothing selected.
    program_->fm_list->lv->clearSelection();
    StoreTags(QStringLiteral("Evening ☾"), 17, QStringLiteral("2026"));
    EXPECT_EQ(ProbedTags(first).value("title"), QStringLiteral("Первая запись"));

    StartRecording(2);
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
    StartRecording(2);
    StoreTags(QStringLiteral("Set while recording"), 0, QStringLiteral("1999"));
    EXPECT_TRUE(Main().State().RecordingActive);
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
    StartRecording(2);
    const QString path = StopRecording();
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("Invalid Year Value")});
    EXPECT_FALSE(ProbedTags(path).contains("title"));
    EXPECT_FALSE(DecodedSound(path).isEmpty());
}

} // namespace
} // namespace varnelo::test
