// The tag editor's show, "OK", "Clear", "Cancel" and digit filter on real
// files and a real settings file: the cases as one table.
#include "IndependentReader.h"
#include "TagEditorRig.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <vector>

namespace varnelo::test {
namespace {

// Stored runs with nothing selected, so the editor works on the info section of the settings file;
// File selects the tagged copy of the fixture.
enum class Mode { Stored, File };

using Pairs = std::vector<std::pair<const char*, const char*>>;

// One table row: its setup, the act, and every outcome checked. Designated initialisers let a row
// name only what differs from these defaults, so a row that leaves open false expects the dialog
// closed, and one that leaves fileChanged false expects the file's bytes untouched.
struct EdgeCase {
    const char* name;
    Mode mode;
    Pairs preset = {};          // section "info" before the show
    int fileGenre = 17;         // file mode: the genre the file holds (255: ID3v1 "none")
    bool fileReadFirst = false; // stored mode: the editor showed the file before
    std::function<void(TagEditor&)> act = {};
    QStringList messages = {};
    bool open = false;           // the editor is still open afterwards
    const char* focus = nullptr; // the field that has the focus
    bool fileChanged = false;
    // Field texts afterwards (the genre's shown text); "~" starts a pattern.
    Pairs fields = {};
    // Section "info" afterwards; nullptr: the key is not there.
    Pairs stored = {};
    // What ffprobe reads from the file afterwards; nullptr: no such tag.
    Pairs probed = {};
};

// gtest uses this to print a row as just its name in failure output, instead of the struct's raw
// bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

// Gives the edit the focus and moves the cursor to the end before the key clicks, so the typed
// characters are appended to the text already there and pass through the field's key handling,
// which setText never does.
void type(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

// Row acts: kNothing only shows the editor; kOk clicks OK without touching a field.
const auto kNothing = [](TagEditor&) {};
const auto kOk = [](TagEditor& e) { e.okButton->click(); };

class TagEditorCases : public TagEditorRig, public ::testing::WithParamInterface<EdgeCase> {
protected:
    // A copy of the MP3 fixture holding known tags.
    QString taggedFile(int genre) {
        const QString path = copyFixture(QStringLiteral("tags_tone.mp3"));
        // Genre 255 is written with TagLib directly rather than through the component;
        // ID3v1Tag(true) creates the tag when the file has none.
        if (genre == 255) {
            // As old taggers leave it: only an ID3v1 tag, genre byte 255.
            TagLib::MPEG::File file(QFile::encodeName(path).constData());
            file.ID3v1Tag(true)->setTitle("Before");
            file.ID3v1Tag(true)->setGenreNumber(255);
            EXPECT_TRUE(file.save(TagLib::MPEG::File::ID3v1));
            return path;
        }
        // Otherwise the component writes known values: title Before, artist Someone, year 2001,
        // track 4, and the given genre index. The file-mode rows expect these back, with the
        // default 17 shown as Rock.
        AudioInfo writer;
        writer.setInfoTitle(QStringLiteral("Before"));
        writer.setInfoArtist(QStringLiteral("Someone"));
        writer.setInfoGenreIndex(genre);
        writer.setInfoYear(2001);
        writer.setInfoTrack(4);
        writer.writeToFile(path);
        return path;
    }
};

// Each row runs in this order: preset the info section, make the tagged file, optionally show and
// cancel it in file mode, choose the mode, take the file's bytes, show, act, let queued work and
// any write finish, then compare messages, visibility, focus, file bytes, field texts, the reread
// section and ffprobe's tags.
TEST_P(TagEditorCases, ShowActAndResult) {
    const EdgeCase& c = GetParam();
    // Written before any show, so a stored-mode show reads them. File-mode rows with a preset
    // expect the file's values instead, so the preset must not reach the fields.
    for (const auto& [key, value] : c.preset)
        settings_->writeString("info", key, value);
    const QString path = taggedFile(c.fileGenre);
    // Showing the file and cancelling leaves the component holding the file's values.
    // StoredClearAfterAFileWasRead relies on this to show which fields Clear takes from that file.
    if (c.fileReadFirst) {
        select(path);
        showEditor();
        editor_->cancelButton->click();
    }
    if (c.mode == Mode::File)
        select(path);
    else
        selectNothing();
    // Taken after the optional earlier show, so only what the act does counts as a change to the
    // file.
    const QByteArray fileBefore = fileBytes(path);

    showEditor();
    ASSERT_TRUE(editorOpen());
    EXPECT_EQ(editor_->editingStoredTags, c.mode == Mode::Stored);
    c.act(*editor_);
    // processEvents runs the work queued by the act's clicks. If nothing is being written,
    // waitForTheWrite ends on its first check.
    QCoreApplication::processEvents();
    waitForTheWrite();

    EXPECT_EQ(messages_, c.messages);
    EXPECT_EQ(editorOpen(), c.open);
    if (c.focus) {
        ASSERT_NE(editor_->focusWidget(), nullptr);
        EXPECT_EQ(editor_->focusWidget()->objectName(), QLatin1String(c.focus));
    }
    // Compared as a bool against fileChanged, so a row with false also fails when Cancel or a
    // refused OK has touched the file.
    EXPECT_EQ(fileBytes(path) != fileBefore, c.fileChanged);
    for (const auto& [name, expected] : c.fields) {
        auto* widget = editor_->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(widget, nullptr) << name;
        // A combo box is compared by its current text, so index -1 reads as empty; every other
        // named field is read as a QLineEdit.
        const auto* combo = qobject_cast<QComboBox*>(widget);
        const QString text = combo ? combo->currentText() : static_cast<QLineEdit*>(widget)->text();
        const QString want = QString::fromUtf8(expected);
        // A leading ~ turns the rest into a regular expression anchored at both ends. For example,
        // ~10[0-9][0-9] ms matches 1047 ms but not 10470 ms.
        if (want.startsWith(u'~'))
            EXPECT_TRUE(QRegularExpression("^" + want.mid(1) + "$").match(text).hasMatch())
                << name << ": " << text.toStdString();
        else
            EXPECT_EQ(text, want) << name;
    }
    // Another reader of the settings file, so nothing cached is compared.
    const SettingsFile reread(settingsPath_);
    for (const auto& [key, expected] : c.stored) {
        // The same marker is the default given to readString and the value a nullptr row expects,
        // so such a row passes only when the key is missing from the section.
        const QString absent = QStringLiteral("<absent>");
        EXPECT_EQ(reread.readString("info", key, absent),
                  expected ? QString::fromUtf8(expected) : absent)
            << key;
    }
    // ffprobe is started only for rows that list probed tags.
    if (!c.probed.empty()) {
        const auto tags = probedTags(path);
        for (const auto& [key, expected] : c.probed) {
            // nullptr requires the tag to be missing from ffprobe's map altogether, not merely
            // empty.
            if (expected)
                EXPECT_EQ(tags.value(key), QString::fromUtf8(expected)) << key;
            else
                EXPECT_FALSE(tags.contains(key)) << key << " = " << tags.value(key).toStdString();
        }
    }
}

// Keys are written and checked exactly as spelled here, arist and Track included.
// StoredShowsTheSection expects each value in its field, with genre 17 shown as Rock.
const Pairs kStoredMorning{{"title", "Morning Show"}, {"arist", "Ann"}, {"album", "Radio"},
                           {"genre", "17"},           {"year", "1999"}, {"Track", "3"},
                           {"comment", "live"}};

// The last lambda turns each row's name into its test name, so the names must be unique and usable
// as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, TagEditorCases,
    ::testing::Values(
        // Stored mode
        EdgeCase{.name = "StoredFreshSettings",
                 .mode = Mode::Stored,
                 .act = kNothing,
                 .open = true,
                 .fields = {{"infoFileName", ""},
                            {"infoTitle", ""},
                            {"infoGenre", ""},
                            {"infoYear", "0"},
                            {"infoTrack", "0"},
                            {"infoComment", ""}},
                 .stored = {{"title", nullptr}, {"year", nullptr}}},
        EdgeCase{.name = "StoredShowsTheSection",
                 .mode = Mode::Stored,
                 .preset = kStoredMorning,
                 .act = kNothing,
                 .open = true,
                 .fields = {{"infoFileName", ""},
                            {"infoTitle", "Morning Show"},
                            {"infoArtist", "Ann"},
                            {"infoAlbum", "Radio"},
                            {"infoGenre", "Rock"},
                            {"infoYear", "1999"},
                            {"infoTrack", "3"},
                            {"infoComment", "live"}}},
        EdgeCase{.name = "StoredGenreByHandAsName",
                 .mode = Mode::Stored,
                 .preset = {{"genre", "jazz"}},
                 .act = kNothing,
                 .open = true,
                 .fields = {{"infoGenre", "Jazz"}}},
        EdgeCase{.name = "StoredGenrePastTheList",
                 .mode = Mode::Stored,
                 .preset = {{"genre", "255"}},
                 .act = kNothing,
                 .open = true,
                 .fields = {{"infoGenre", ""}}},
        EdgeCase{.name = "StoredOkKeepsYearAndTrackAsTyped",
                 .mode = Mode::Stored,
                 .preset = kStoredMorning,
                 .act =
                     [](TagEditor& e) {
                         e.infoTitle->setText("News");
                         // The section keeps the genre as an index: 0 here is stored as 0, and the
                         // next row's -1 as -1.
                         e.infoGenre->setCurrentIndex(0);
                         e.infoYear->clear();
                         // Because setText sends no key clicks, abc reaches the section unchanged
                         // under Track, and the cleared year is stored as an empty value.
                         e.infoTrack->setText("abc"); // pasted: no filter
                         e.okButton->click();
                     },
                 .stored = {{"Track", "abc"},
                            {"year", ""},
                            {"title", "News"},
                            {"arist", "Ann"},
                            {"album", "Radio"},
                            {"genre", "0"},
                            {"comment", "live"}}},
        EdgeCase{.name = "StoredNoGenreStoresMinusOne",
                 .mode = Mode::Stored,
                 .preset = kStoredMorning,
                 .act =
                     [](TagEditor& e) {
                         // Index -1 leaves the combo box with no item selected. Keys that were not
                         // edited, such as the title, keep their preset values.
                         e.infoGenre->setCurrentIndex(-1);
                         e.okButton->click();
                     },
                 .stored = {{"genre", "-1"}, {"title", "Morning Show"}}},
        EdgeCase{.name = "StoredOkWithNothingChanged",
                 .mode = Mode::Stored,
                 .act = kOk,
                 .stored = {{"title", ""}, {"genre", "-1"}, {"year", "0"}, {"Track", "0"}}},
        EdgeCase{.name = "StoredCancelAfterEdits",
                 .mode = Mode::Stored,
                 .preset = kStoredMorning,
                 .act =
                     [](TagEditor& e) {
                         // Cancel after edits must leave the preset section as it was: title
                         // Morning Show, genre 17.
                         e.infoTitle->setText("Changed");
                         e.infoGenre->setCurrentIndex(3);
                         e.cancelButton->click();
                     },
                 .stored = {{"title", "Morning Show"}, {"genre", "17"}}},
        EdgeCase{.name = "StoredCloseBoxAfterEdits",
                 .mode = Mode::Stored,
                 .preset = kStoredMorning,
                 .act =
                     [](TagEditor& e) {
                         e.infoTitle->setText("Changed");
                         // close() ends the dialog the way the close box does, and must write
                         // nothing either.
                         e.close();
                     },
                 .stored = {{"title", "Morning Show"}}},
        EdgeCase{.name = "StoredClearAfterAFileWasRead",
                 .mode = Mode::Stored,
                 .preset = kStoredMorning,
                 .fileReadFirst = true,
                 .act = [](TagEditor& e) { e.clearButton->click(); },
                 .open = true,
                 // The genre and stream fields come from the file read last.
                 .fields = {{"infoFileName", ""},
                            {"infoTitle", ""},
                            {"infoArtist", ""},
                            {"infoAlbum", ""},
                            {"infoComment", ""},
                            {"infoGenre", "Rock"},
                            {"infoYear", "0"},
                            {"infoTrack", "0"},
                            {"infoFrequency", "44100 Hz"},
                            {"infoChannels", "2"}},
                 .stored = {{"title", "Morning Show"}, {"year", "1999"}}},
        EdgeCase{.name = "StoredTyping19a5",
                 .mode = Mode::Stored,
                 .act =
                     [](TagEditor& e) {
                         // The field's filter drops the letter and keeps the digits in order, so
                         // typing 19a5 gives 195.
                         e.infoYear->clear();
                         type(e.infoYear, "19a5");
                     },
                 .open = true,
                 .fields = {{"infoYear", "195"}}},
        // File mode
        EdgeCase{.name = "FileShowsTagsAndStream",
                 .mode = Mode::File,
                 .preset = kStoredMorning,
                 .act = kNothing,
                 .open = true,
                 .fields = {{"infoFileName", "tags_tone.mp3"},
                            {"infoTitle", "Before"},
                            {"infoArtist", "Someone"},
                            {"infoAlbum", ""},
                            {"infoGenre", "Rock"},
                            {"infoYear", "2001"},
                            {"infoTrack", "4"},
                            {"infoFrequency", "44100 Hz"},
                            {"infoBitrate", "~[1-9][0-9]*000 bps"},
                            {"infoDuration", "~10[0-9][0-9] ms"},
                            {"infoChannels", "2"},
                            {"infoSamples", "~4[0-9]{4}"},
                            {"infoSize", "~[1-9][0-9]+"},
                            {"infoBitsPerSample", "0"},
                            {"infoFormatTag", "85"}}},
        EdgeCase{.name = "FileOkWritesTheFields",
                 .mode = Mode::File,
                 .act =
                     [](TagEditor& e) {
                         // Only the title, genre and track change. Artist Someone and date 2001
                         // must come back as the file held them, and the stored title stays absent
                         // because file mode does not write the section.
                         e.infoTitle->setText("After");
                         e.infoGenre->setCurrentIndex(8);
                         // type appends after the existing 4, giving track 42.
                         type(e.infoTrack, "2"); // 4 -> 42
                         e.okButton->click();
                     },
                 .fileChanged = true,
                 .stored = {{"title", nullptr}},
                 .probed = {{"title", "After"},
                            {"artist", "Someone"},
                            {"genre", "Jazz"},
                            {"track", "42"},
                            {"date", "2001"}}},
        EdgeCase{.name = "FileYearEmptied",
                 .mode = Mode::File,
                 .act =
                     [](TagEditor& e) {
                         // An empty year is refused with one message. The dialog stays open, the
                         // focus goes to the year, and the file keeps its bytes.
                         e.infoYear->clear();
                         e.okButton->click();
                     },
                 .messages = {"Invalid Year Value"},
                 .open = true,
                 .focus = "infoYear"},
        EdgeCase{.name = "FileYearOverlong",
                 .mode = Mode::File,
                 .act =
                     [](TagEditor& e) {
                         e.infoYear->setText("99999999999");
                         // Moving the focus to the title first shows that the refusal itself puts
                         // the focus back on the year. The overlong text stays as it was set.
                         e.infoTitle->setFocus();
                         e.okButton->click();
                     },
                 .messages = {"Invalid Year Value"},
                 .open = true,
                 .focus = "infoYear",
                 .fields = {{"infoYear", "99999999999"}}},
        EdgeCase{.name = "FileYearTheComponentRefuses",
                 .mode = Mode::File,
                 .act =
                     [](TagEditor& e) {
                         // Six digits pass the field's filter, yet the component refuses the year,
                         // which gives the same message as an empty one.
                         e.infoYear->setText("123456");
                         e.okButton->click();
                     },
                 .messages = {"Invalid Year Value"},
                 .open = true,
                 .focus = "infoYear"},
        EdgeCase{.name = "FileTrackEmptied",
                 .mode = Mode::File,
                 .act =
                     [](TagEditor& e) {
                         e.infoTrack->clear();
                         // The focus is on the year before OK, so a focus on the track afterwards
                         // shows that the refusal moved it there.
                         e.infoYear->setFocus();
                         e.okButton->click();
                     },
                 .messages = {"Invalid Track Value"},
                 .open = true,
                 .focus = "infoTrack"},
        EdgeCase{.name = "FileGenre255",
                 .mode = Mode::File,
                 .fileGenre = 255,
                 .act = kOk,
                 .fileChanged = true,
                 .fields = {{"infoGenre", ""}, {"infoTitle", "Before"}},
                 .probed = {{"title", "Before"}, {"genre", nullptr}}},
        EdgeCase{.name = "FileCancelAfterEdits",
                 .mode = Mode::File,
                 .act =
                     [](TagEditor& e) {
                         // Cancel after edits: the row's defaults expect no message, a closed
                         // editor and the file's bytes unchanged.
                         e.infoTitle->setText("Changed");
                         e.infoYear->setText("1990");
                         e.cancelButton->click();
                     }},
        EdgeCase{.name = "FileClearKeepsTheFileName",
                 .mode = Mode::File,
                 .act = [](TagEditor& e) { e.clearButton->click(); },
                 .open = true,
                 .fields = {{"infoFileName", "tags_tone.mp3"},
                            {"infoTitle", ""},
                            {"infoGenre", "Rock"},
                            {"infoYear", "0"},
                            {"infoTrack", "0"},
                            {"infoFrequency", "44100 Hz"}}},
        EdgeCase{.name = "FileTyping19a5InTrack",
                 .mode = Mode::File,
                 .act =
                     [](TagEditor& e) {
                         // The track field filters the same way: 19a5 typed into the emptied track
                         // gives 195.
                         e.infoTrack->clear();
                         type(e.infoTrack, "19a5");
                     },
                 .open = true,
                 .fields = {{"infoTrack", "195"}}},
        EdgeCase{.name = "FileControlKeysChangeNothing",
                 .mode = Mode::File,
                 .act =
                     [](TagEditor& e) {
                         // With 77 on the clipboard, ending at 0019 shows that Ctrl+V inserted
                         // nothing, while Backspace, Home and Delete still edit as usual.
                         QGuiApplication::clipboard()->setText("77");
                         e.infoYear->setFocus();
                         e.infoYear->end(false);
                         QTest::keyClick(e.infoYear, Qt::Key_V, Qt::ControlModifier); // 2001
                         QTest::keyClick(e.infoYear, Qt::Key_Space);                  // 2001
                         QTest::keyClick(e.infoYear, Qt::Key_Backspace);              // -> 200
                         QTest::keyClick(e.infoYear, Qt::Key_Home);
                         QTest::keyClick(e.infoYear, Qt::Key_Delete); // -> 00
                         // type moves the cursor back to the end first, so 19 is appended after
                         // 00, giving 0019 rather than 1900.
                         type(e.infoYear, "19");
                     },
                 .open = true,
                 .fields = {{"infoYear", "0019"}}}),
    [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace varnelo::test
