/*
 * Checks the tag editor dialog right after construction over a fresh AudioInfo and a settings file
 * in a temporary folder: title and window buttons, a genre list of 148 names taken from the
 * component in the same order, zeroed year and track, the stream group disabled, the button texts,
 * and that Cancel hides the dialog with a Rejected result.
 */
#include "tags/TagEditor.h"

#include "platform/audio/tags/AudioInfo.h"
#include "settings/SettingsFile.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

// The tag editor's window as created at start-up.
TEST(TagEditorWindowTest, CreationFillsTheGenreListAndFields) {
    QTemporaryDir dir;
    // The settings file sits in the temporary folder, so it is removed with the folder when the
    // test ends.
    SettingsFile settings(dir.filePath("Varn.ini"));
    AudioInfo component;
    TagEditor editor(component, settings);

    EXPECT_EQ(editor.windowTitle(), QStringLiteral("ID3 info"));
    EXPECT_TRUE(editor.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(editor.windowFlags() & Qt::WindowMaximizeButtonHint);
    // ASSERT rather than EXPECT stops the test here, so the loop never asks the combo for an index
    // it lacks.
    ASSERT_EQ(editor.infoGenre->count(), 148);
    for (int i = 0; i < 148; ++i)
        EXPECT_EQ(editor.infoGenre->itemText(i), component.genreName(i)) << i;
    EXPECT_FALSE(editor.infoGenre->isEditable());
    EXPECT_EQ(editor.infoYear->text(), QStringLiteral("0"));
    EXPECT_EQ(editor.infoTrack->text(), QStringLiteral("0"));
    EXPECT_FALSE(editor.streamGroup->isEnabled());
    EXPECT_TRUE(editor.infoFrequency->isReadOnly());
    EXPECT_EQ(editor.okButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(editor.clearButton->text(), QStringLiteral("Clear"));
    EXPECT_EQ(editor.cancelButton->text(), QStringLiteral("Cancel"));

    editor.show();
    ASSERT_TRUE(editor.isVisible());
    // Clicking Cancel must both hide the shown dialog and leave QDialog::Rejected as its result.
    editor.cancelButton->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
}

} // namespace
} // namespace varnelo
