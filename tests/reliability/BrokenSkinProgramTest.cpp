// The real executable with a damaged or incomplete skin beside it: it shows
// the skin's message and ends with a failure status, leaving nothing running.
#include "ProgramProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

const QString kProgram = QStringLiteral(VARNELO_BIN_DIR "/varnelo");
const QString kSkinFile = QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll");
const QString kSkinSource = QStringLiteral(VARNELO_SOURCE_DIR "/skins/default/varnelo-skin.svg");

QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The default skin's source with the objects `names` renamed away.
QByteArray skinWithout(const QStringList& names) {
    QByteArray svg = readAll(kSkinSource);
    for (const QString& name : names) {
        const QByteArray attribute = "skin:object=\"" + name.toUtf8() + "\"";
        EXPECT_TRUE(svg.contains(attribute)) << attribute.toStdString();
        svg.replace(attribute, "skin:object=\"gone_" + name.toUtf8() + "\"");
    }
    return svg;
}

struct SkinCase {
    const char* name;
    std::function<QByteArray()> skin;
    // Fragments the message must hold, besides the skin file's path.
    QStringList says;
};

void PrintTo(const SkinCase& c, std::ostream* os) {
    *os << c.name;
}

// The executable copied into a folder of its own, with a skin file beside it.
class ProgramWithSkin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bin_.isValid() && home_.isValid());
        ASSERT_TRUE(QFile::copy(kProgram, bin_.filePath("varnelo")));
    }

    void installSkin(const QByteArray& content) {
        QFile skin(bin_.filePath("du3vor.dll"));
        ASSERT_TRUE(skin.open(QIODevice::WriteOnly));
        ASSERT_EQ(skin.write(content), content.size());
    }

    // Starts the copy; the probe keeps it running once its show sequence ends.
    void start(QProcess& process) {
        ASSERT_TRUE(home_.start(process, bin_.filePath("varnelo"), "print"));
    }

    QTemporaryDir bin_;
    varnelo::testing::ProgramHome home_;
};

// The same construction with a whole skin comes up and keeps running: what
// ends the cases below is their skin. The skin guide's minimal skin is whole.
TEST_F(ProgramWithSkin, AWholeSkinComesUpAndKeepsRunning) {
    const std::pair<const char*, QByteArray> skins[] = {
        {"default", skinWithout({})},
        {"minimal",
         readAll(QStringLiteral(VARNELO_SOURCE_DIR "/skins/minimal/varnelo-minimal.svg"))}};
    for (const auto& [name, skin] : skins) {
        SCOPED_TRACE(name);
        installSkin(skin);
        QProcess program;
        start(program);
        QByteArray out;
        while (!out.contains('\n') && program.waitForReadyRead(30000))
            out += program.readAllStandardOutput();
        EXPECT_EQ(out, "ready\n");
        EXPECT_EQ(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(10000);
    }
}

class BrokenSkin : public ProgramWithSkin, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(BrokenSkin, ShowsItsMessageAndEndsWithAFailureStatus) {
    installSkin(GetParam().skin());
    QProcess program;
    start(program);
    const bool ended = program.waitForFinished(30000);
    const QByteArray out = program.readAllStandardOutput();
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "still running after: " << out.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    // One message, then the stopped show sequence.
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("info: ")) << out.toStdString();
    EXPECT_TRUE(lines[0].contains(bin_.filePath("du3vor.dll").toUtf8())) << out.toStdString();
    for (const QString& fragment : GetParam().says)
        EXPECT_TRUE(lines[0].contains(fragment.toUtf8()))
            << fragment.toStdString() << " not in " << out.toStdString();
    EXPECT_EQ(lines[1], "stopped");
}

INSTANTIATE_TEST_SUITE_P(
    Skins, BrokenSkin,
    ::testing::Values(SkinCase{"NotASkinFile", [] { return QByteArray(4096, '\x5a'); }, {}},
                      SkinCase{"CutOffGzip",
                               [] {
                                   const QByteArray whole = readAll(kSkinFile);
                                   return whole.left(whole.size() / 2);
                               },
                               {}},
                      SkinCase{"CutOffSvg",
                               [] {
                                   const QByteArray whole = readAll(kSkinSource);
                                   return whole.left(whole.size() / 2);
                               },
                               {}},
                      SkinCase{"NoListForm",
                               [] {
                                   QByteArray svg = readAll(kSkinSource);
                                   svg.replace("skin:form=\"listwin\"", "skin:form=\"other\"");
                                   return svg;
                               },
                               {"\"listwin\""}},
                      SkinCase{
                          "LacksCoreCommands",
                          [] {
                              return skinWithout({"vavudizu", "stop", "play", "close", "join"});
                          },
                          {"\"vavudizu\", \"stop\", \"play\", \"close\" on the form \"ve3zod\"",
                           "\"join\" on the form \"listwin\""}},
                      SkinCase{"LacksTheTimeLabel",
                               [] { return skinWithout({"s_time"}); },
                               {"\"s_time\" on the form \"ve3zod\""}}),
    [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
