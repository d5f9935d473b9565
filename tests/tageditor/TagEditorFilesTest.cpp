// The tag editor on real files: a round trip per format and in every script,
// judged by ffprobe and ffmpeg in their own processes; files that cannot be
// read or written; files changed behind the editor's back.
#include "IndependentReader.h"
#include "TagEditorRig.h"
#include "TestAudioFiles.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "tags/StoredTagComments.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <unistd.h>

namespace varnelo::test {
namespace {

struct Texts {
    QString title, artist, album, comment;
};

// ffprobe's view of the four texts.
void expectProbedTexts(const QMap<QString, QString>& tags, const Texts& t) {
    EXPECT_EQ(tags.value("title"), t.title);
    EXPECT_EQ(tags.value("artist"), t.artist);
    EXPECT_EQ(tags.value("album"), t.album);
    EXPECT_EQ(tags.value("comment"), t.comment);
}

void expectShownTexts(const TagEditor& e, const Texts& t) {
    EXPECT_EQ(e.infoTitle->text(), t.title);
    EXPECT_EQ(e.infoArtist->text(), t.artist);
    EXPECT_EQ(e.infoAlbum->text(), t.album);
    EXPECT_EQ(e.infoComment->text(), t.comment);
}

void typeTexts(TagEditor& e, const Texts& t) {
    e.infoTitle->setText(t.title);
    e.infoArtist->setText(t.artist);
    e.infoAlbum->setText(t.album);
    e.infoComment->setText(t.comment);
}

struct FormatCase {
    const char* name;
    const char* fixture;
    const char* yearKey;  // where ffprobe reports the year
    const char* trackKey; // and the track
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorRoundTrip : public TagEditorRig, public ::testing::WithParamInterface<FormatCase> {};

// What the editor writes, ffprobe reads back; the sound decodes to the same
// samples as before; the editor shows the written values at its next show.
TEST_P(EditorRoundTrip, WrittenTagsReadByAnotherProgramSoundUnchanged) {
    const FormatCase& c = GetParam();
    const QString path = copyFixture(QString::fromLatin1(c.fixture));
    const QByteArray soundBefore = decodedSound(path);
    ASSERT_FALSE(soundBefore.isEmpty());

    const Texts texts{"Café Noir", "Zoë Ämmälä", "Ørsted Live", "recorded at home"};
    select(path);
    showEditor();
    ASSERT_TRUE(editorOpen());
    typeTexts(*editor_, texts);
    editor_->infoGenre->setCurrentIndex(8); // Jazz
    editor_->infoYear->setText("1987");
    editor_->infoTrack->setText("12");
    clickOk();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
    EXPECT_FALSE(editorOpen());

    const auto tags = probedTags(path);
    SCOPED_TRACE(describe(tags));
    expectProbedTexts(tags, texts);
    EXPECT_EQ(tags.value("genre"), QStringLiteral("Jazz"));
    EXPECT_EQ(tags.value(c.yearKey), QStringLiteral("1987"));
    EXPECT_EQ(tags.value(c.trackKey).section(u'/', 0, 0), QStringLiteral("12"));
    EXPECT_EQ(decodedSound(path), soundBefore);

    showEditor();
    expectShownTexts(*editor_, texts);
    EXPECT_EQ(editor_->infoGenre->currentIndex(), 8);
    EXPECT_EQ(editor_->infoYear->text(), QStringLiteral("1987"));
    EXPECT_EQ(editor_->infoTrack->text(), QStringLiteral("12"));
}

INSTANTIATE_TEST_SUITE_P(EachFormat, EditorRoundTrip,
                         ::testing::Values(FormatCase{"mp3", "tags_tone.mp3", "date", "track"},
                                           FormatCase{"ogg", "tags_tone.ogg", "date", "track"},
                                           FormatCase{"wma", "tags_tone.wma", "wm/year", "track"},
                                           FormatCase{"wav", "tags_tone.wav", "date", "track"},
                                           FormatCase{"flac", "tags_tone.flac", "date", "track"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Old players read the ID3v1 tag at the end of an MP3: it carries the same
// values, in Latin-1.
TEST_F(TagEditorRig, Mp3AlsoCarriesId3v1) {
    const QString path = copyFixture(QStringLiteral("tags_tone.mp3"));
    select(path);
    showEditor();
    typeTexts(*editor_, {"Café Noir", "Zoë", "Ørsted Live", "home"});
    editor_->infoGenre->setCurrentIndex(8);
    editor_->infoYear->setText("1987");
    editor_->infoTrack->setText("12");
    clickOk();
    const auto v1 = id3v1Fields(path);
    EXPECT_EQ(v1.value("title"), QStringLiteral("Café Noir"));
    EXPECT_EQ(v1.value("artist"), QStringLiteral("Zoë"));
    EXPECT_EQ(v1.value("album"), QStringLiteral("Ørsted Live"));
    EXPECT_EQ(v1.value("comment"), QStringLiteral("home"));
    EXPECT_EQ(v1.value("year"), QStringLiteral("1987"));
    EXPECT_EQ(v1.value("track"), QStringLiteral("12"));
    EXPECT_EQ(v1.value("genre"), QStringLiteral("8"));
}

// Texts in every script, and texts that the settings file would otherwise
// trim or unquote, through the stored tags, the settings file, a new show,
// a new recording's comments (the tag component's own writing for an MP3) and
// ffprobe, and through file mode.
TEST_F(TagEditorRig, TextsInAnyScriptSurviveUnchanged) {
    const Texts texts{QStringLiteral("Überraschung à la française — «Ça va?»"),
                      QStringLiteral("Пётр Ильич Чайковский"), QStringLiteral("東京の夜 🎵🌃 서울"),
                      QStringLiteral("  \"quoted\" and spaced  ")};

    selectNothing();
    showEditor();
    ASSERT_TRUE(editor_->editingStoredTags);
    typeTexts(*editor_, texts);
    editor_->infoGenre->setCurrentIndex(24);
    clickOk();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();

    // The settings file is UTF-8 text a person can read.
    EXPECT_TRUE(QString::fromUtf8(fileBytes(settingsPath_)).contains(texts.artist));
    showEditor();
    expectShownTexts(*editor_, texts);
    editor_->cancelButton->click();

    for (const bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "a new recording" : "an MP3 file");
        AudioInfo recorderSide;
        QString refusal;
        const std::optional<FileComments> comments =
            storedTagComments(recorderSide, *settings_, refusal);
        ASSERT_TRUE(comments) << refusal.toStdString();
        QString path;
        if (recording) {
            path = dir_.filePath(QStringLiteral("recording.ogg"));
            AudioWriter writer;
            writer.setComments(*comments);
            testing::makeOgg(writer, path, 1.0);
        } else {
            path = copyFixture(QStringLiteral("tags_tone.mp3"));
            recorderSide.writeToFile(path); // the values the stored tags gave it
        }
        const auto tags = probedTags(path);
        SCOPED_TRACE(describe(tags));
        expectProbedTexts(tags, texts);
        EXPECT_EQ(tags.value("genre"), editor_->infoGenre->itemText(24));

        // File mode shows them and writes them back unchanged.
        select(path);
        showEditor();
        expectShownTexts(*editor_, texts);
        editor_->infoArtist->setText(QStringLiteral("Ελληνικά ✓"));
        clickOk();
        const auto again = probedTags(path);
        EXPECT_EQ(again.value("artist"), QStringLiteral("Ελληνικά ✓"));
        EXPECT_EQ(again.value("title"), texts.title);
        EXPECT_EQ(again.value("comment"), texts.comment);
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
}

// Stored texts longer than the settings file gives back are refused with a
// message instead of being cut; the editor stays open with the text.
TEST_F(TagEditorRig, StoredTextTooLongIsRefused) {
    selectNothing();
    showEditor();
    const QString longComment(2048, u'x');
    editor_->infoComment->setText(longComment);
    editor_->infoTitle->setText(QStringLiteral("kept"));
    clickOk();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_.first().contains(QStringLiteral("comment")))
        << messages_.first().toStdString();
    EXPECT_TRUE(editorOpen());
    EXPECT_EQ(editor_->focusWidget(), editor_->infoComment);
    EXPECT_EQ(editor_->infoComment->text(), longComment);
    EXPECT_FALSE(QFile::exists(settingsPath_));

    editor_->infoComment->setText(longComment.left(2047));
    clickOk();
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(SettingsFile(settingsPath_).readString("info", "comment", {}),
              longComment.left(2047));
}

// A listed file that cannot be read: one message, and the editor does not
// open on stale values.
TEST_F(TagEditorRig, UnreadableFileOneMessageEditorCloses) {
    struct Case {
        const char* name;
        std::function<QString()> make; // the listed path
    };
    const Case cases[] = {
        {"DeletedAfterListing",
         [this] {
             const QString path = copyFixture(QStringLiteral("tags_tone.ogg"));
             QFile::remove(path);
             return path;
         }},
        {"NotAnAudioFile", [this] { return writeFile(QStringLiteral("text.ogg"), "not audio"); }},
        {"FolderWhereAFileWas",
         [this] {
             const QString path = dir_.filePath(QStringLiteral("folder.mp3"));
             QDir().mkpath(path);
             return path;
         }},
        {"RawFileWithoutTags",
         [this] { return writeFile(QStringLiteral("take.raw"), QByteArray(4096, '\0')); }},
    };
    settings_->writeString("info", "title", "stored title");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        // The editor showed another file before: none of it may come back.
        const QString good = copyFixture(QStringLiteral("tags_tone.mp3"));
        select(good);
        showEditor();
        editor_->cancelButton->click();

        const QString path = c.make();
        select(path);
        editor_->open(); // as "tag" does: the modal loop
        QTRY_VERIFY(!editorOpen());
        ASSERT_EQ(messages_.size(), 1);
        EXPECT_TRUE(messages_.first().contains(path)) << messages_.first().toStdString();
        EXPECT_EQ(editor_->result(), QDialog::Rejected);
        EXPECT_EQ(SettingsFile(settingsPath_).readString("info", "title", {}),
                  QStringLiteral("stored title"));
    }
}

// A file that cannot be written when "OK" is clicked: one message, the file
// as it was, the editor open with everything typed; once the file can be
// written, the same "OK" writes it.
TEST_F(TagEditorRig, UnwritableFileOneMessageNothingLost) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil, mend;
    };
    const Case cases[] = {
        {"ReadOnlyFile",
         [](const QString& p) { QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup); },
         [](const QString& p) { QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner); }},
        {"DeletedWhileShown", [](const QString& p) { QFile::rename(p, p + ".away"); },
         [](const QString& p) { QFile::rename(p + ".away", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        const QString path = copyFixture(QStringLiteral("tags_tone.wav"));
        const QByteArray before = fileBytes(path);
        select(path);
        showEditor();
        editor_->infoTitle->setText(QStringLiteral("Über"));
        editor_->infoYear->setText(QStringLiteral("2020"));
        c.spoil(path);
        clickOk();
        ASSERT_EQ(messages_.size(), 1);
        EXPECT_TRUE(messages_.first().contains(path)) << messages_.first().toStdString();
        EXPECT_TRUE(editorOpen());
        EXPECT_EQ(editor_->infoTitle->text(), QStringLiteral("Über"));
        EXPECT_EQ(editor_->infoYear->text(), QStringLiteral("2020"));
        c.mend(path);
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter(".varnelo"),
                  QStringList());

        clickOk();
        EXPECT_FALSE(editorOpen());
        EXPECT_EQ(messages_.size(), 1);
        EXPECT_EQ(probedTags(path).value("title"), QStringLiteral("Über"));
    }
}

// The settings file cannot be written in stored mode: one message, the
// editor open with the values.
TEST_F(TagEditorRig, UnwritableSettingsFileOneMessageNothingLost) {
    QFile blocker(dir_.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where a folder must be
    blocker.close();
    SettingsFile unwritable(dir_.filePath(QStringLiteral("blocked/Varn.ini")));
    TagEditor stored(component_, unwritable);
    stored.setModal(true);
    stored.show();
    ASSERT_TRUE(stored.editingStoredTags);
    stored.infoTitle->setText(QStringLiteral("Abend"));
    stored.okButton->click();
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Unable to write to Varn.ini")});
    EXPECT_TRUE(stored.isVisible());
    EXPECT_EQ(stored.infoTitle->text(), QStringLiteral("Abend"));
}

// Another program changes the file between the show and "OK": the file is
// written from the values shown (the other program's title is replaced, the
// values the user left alone are written as shown) on the file as it is now
// (its new sound kept).
TEST_F(TagEditorRig, FileChangedByAnotherProgramIsWrittenFromTheValuesShown) {
    const QString path = copyFixture(QStringLiteral("tags_tone.ogg"));
    AudioInfo first;
    first.setInfoTitle(QStringLiteral("Shown title"));
    first.setInfoArtist(QStringLiteral("Shown artist"));
    first.setInfoYear(2010);
    first.writeToFile(path);
    select(path);
    showEditor();
    editor_->infoAlbum->setText(QStringLiteral("Typed album"));

    // ffmpeg makes a new file of another sound and tags, and moves it over.
    const QString other = dir_.filePath(QStringLiteral("other.ogg"));
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  "sine=frequency=1000:sample_rate=22050:duration=2", "-c:a", "libvorbis",
                  "-metadata", "title=Other title", "-metadata", "artist=Other artist", other});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    const QByteArray otherSound = decodedSound(path);

    clickOk();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
    const auto tags = probedTags(path);
    SCOPED_TRACE(describe(tags));
    EXPECT_EQ(tags.value("title"), QStringLiteral("Shown title"));
    EXPECT_EQ(tags.value("artist"), QStringLiteral("Shown artist"));
    EXPECT_EQ(tags.value("album"), QStringLiteral("Typed album"));
    EXPECT_EQ(tags.value("date"), QStringLiteral("2010"));
    EXPECT_EQ(decodedSound(path), otherSound);
}

// The join list's selection changes while the editor is open (a recording
// ends and its file becomes the selected item): "OK" writes the file shown.
TEST_F(TagEditorRig, OkWritesTheFileShownNotANewSelection) {
    const QString shown = copyFixture(QStringLiteral("tags_tone.mp3"));
    const QString later = copyFixture(QStringLiteral("tags_tone.ogg"));
    const QByteArray laterBefore = fileBytes(later);
    select(shown);
    showEditor();
    editor_->infoTitle->setText(QStringLiteral("Edited"));
    select(later);
    component_.readFromFile(later);
    clickOk();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
    EXPECT_EQ(probedTags(shown).value("title"), QStringLiteral("Edited"));
    EXPECT_EQ(fileBytes(later), laterBefore);
}

// A folder the user has no permission for: the file in it cannot be read
// (one message, the editor does not open); a folder the user may read but
// not write: the file cannot be written (one message, the file unchanged, the
// editor open). Permissions do not bind root, so as root the test runs itself
// again as the unprivileged user "nobody".
TEST_F(TagEditorRig, FoldersWithoutPermissionForTheUser) {
    if (geteuid() == 0) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", "/tmp");
        child.setProcessEnvironment(env);
        child.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                                QCoreApplication::applicationFilePath(),
                                "--gtest_filter=TagEditorRig.FoldersWithoutPermissionForTheUser"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0)
            << output.toStdString() << child.readAllStandardError().toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    const QString folder = dir_.filePath(QStringLiteral("private"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/take.mp3");
    ASSERT_TRUE(QFile::copy(copyFixture(QStringLiteral("tags_tone.mp3")), path));
    const QByteArray before = fileBytes(path);
    const auto setFolder = [&](QFile::Permissions permissions) {
        ASSERT_TRUE(QFile::setPermissions(folder, permissions));
    };

    setFolder({});
    select(path);
    editor_->open();
    QTRY_VERIFY(!editorOpen());
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_.first().contains(path)) << messages_.first().toStdString();

    messages_.clear();
    setFolder(QFile::ReadOwner | QFile::ExeOwner);
    showEditor();
    ASSERT_TRUE(editorOpen());
    editor_->infoTitle->setText(QStringLiteral("Not allowed"));
    clickOk();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_.first().contains(QStringLiteral("read-only")))
        << messages_.first().toStdString();
    EXPECT_TRUE(editorOpen());
    EXPECT_EQ(editor_->infoTitle->text(), QStringLiteral("Not allowed"));
    EXPECT_EQ(fileBytes(path), before);
    setFolder(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// "OK" without edits leaves every text of the file as it was, also texts the
// one-line fields hold unusually (a comment of two lines, blanks around).
TEST_F(TagEditorRig, OkWithoutEditsKeepsTheTexts) {
    const QString path = copyFixture(QStringLiteral("tags_tone.ogg"));
    const Texts texts{QStringLiteral(" padded "), QStringLiteral("tab\there"),
                      QStringLiteral("\"in quotes\""), QStringLiteral("first line\nsecond line")};
    AudioInfo writer;
    writer.setInfoTitle(texts.title);
    writer.setInfoArtist(texts.artist);
    writer.setInfoAlbum(texts.album);
    writer.setInfoComments(texts.comment);
    writer.writeToFile(path);
    select(path);
    showEditor();
    clickOk();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
    AudioInfo reader;
    reader.readFromFile(path);
    EXPECT_EQ(reader.infoTitle(), texts.title);
    EXPECT_EQ(reader.infoArtist(), texts.artist);
    EXPECT_EQ(reader.infoAlbum(), texts.album);
    EXPECT_EQ(reader.infoComments(), texts.comment);
}

} // namespace
} // namespace varnelo::test
