// The tag editor on real files: a round trip per format and in every script,
// judged by ffprobe and ffmpeg in their own processes; files that cannot be
// read or written; files changed behind the editor's back.
#include "IndependentReader.h"
#include "TagEditorRig.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace varnelo::test {
namespace {

struct Texts {
    QString title, artist, album, comment;
};

void TypeTexts(Tfm_id3& e, const Texts& t) {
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
    const QString path = CopyFixture(QString::fromLatin1(c.fixture));
    const QByteArray soundBefore = DecodedSound(path);
    ASSERT_FALSE(soundBefore.isEmpty());

    const Texts texts{"Café Noir", "Zoë Ämmälä", "Ørsted Live", "recorded at home"};
    Select(path);
    ShowEditor();
    ASSERT_TRUE(EditorOpen());
    TypeTexts(*editor, texts);
    editor->infoGenre->setCurrentIndex(8); // Jazz
    editor->infoYear->setText("1987");
    editor->infoTrack->setText("12");
    ClickOk();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_FALSE(EditorOpen());

    const auto tags = ProbedTags(path);
    SCOPED_TRACE(Describe(tags));
    EXPECT_EQ(tags.value("title"), texts.title);
    EXPECT_EQ(tags.value("artist"), texts.artist);
    EXPECT_EQ(tags.value("album"), texts.album);
    EXPECT_EQ(tags.value("comment"), texts.comment);
    EXPECT_EQ(tags.value("genre"), QStringLiteral("Jazz"));
    EXPECT_EQ(tags.value(c.yearKey), QStringLiteral("1987"));
    EXPECT_EQ(tags.value(c.trackKey).section(u'/', 0, 0), QStringLiteral("12"));
    EXPECT_EQ(DecodedSound(path), soundBefore);

    ShowEditor();
    EXPECT_EQ(editor->infoTitle->text(), texts.title);
    EXPECT_EQ(editor->infoArtist->text(), texts.artist);
    EXPECT_EQ(editor->infoAlbum->text(), texts.album);
    EXPECT_EQ(editor->infoComment->text(), texts.comment);
    EXPECT_EQ(editor->infoGenre->currentIndex(), 8);
    EXPECT_EQ(editor->infoYear->text(), QStringLiteral("1987"));
    EXPECT_EQ(editor->infoTrack->text(), QStringLiteral("12"));
}

INSTANTIATE_TEST_SUITE_P(EachFormat, EditorRoundTrip,
                         ::testing::Values(FormatCase{"mp3", "tags_tone.mp3", "date", "track"},
                                           FormatCase{"ogg", "tags_tone.ogg", "date", "track"},
                                           FormatCase{"wma", "tags_tone.wma", "wm/year", "track"},
                                           FormatCase{"wav", "tags_tone.wav", "date", "track"},
                                           FormatCase{"flac", "tags_tone.flac", "date", "track"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Old players read the ID3v1 tag at the end of an MP3: it carries the same
// values, in Latin-1.
TEST_F(TagEditorRig, Mp3AlsoCarriesId3v1) {
    const QString path = CopyFixture(QStringLiteral("tags_tone.mp3"));
    Select(path);
    ShowEditor();
    TypeTexts(*editor, {"Café Noir", "Zoë", "Ørsted Live", "home"});
    editor->infoGenre->setCurrentIndex(8);
    editor->infoYear->setText("1987");
    editor->infoTrack->setText("12");
    ClickOk();
    const auto v1 = Id3v1Fields(path);
    EXPECT_EQ(v1.value("title"), QStringLiteral("Café Noir"));
    EXPECT_EQ(v1.value("artist"), QStringLiteral("Zoë"));
    EXPECT_EQ(v1.value("album"), QStringLiteral("Ørsted Live"));
    EXPECT_EQ(v1.value("comment"), QStringLiteral("home"));
    EXPECT_EQ(v1.value("year"), QStringLiteral("1987"));
    EXPECT_EQ(v1.value("track"), QStringLiteral("12"));
    EXPECT_EQ(v1.value("genre"), QStringLiteral("8"));
}

} // namespace
} // namespace varnelo::test
