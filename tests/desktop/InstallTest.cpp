// Varnelo installed as a desktop program: `cmake --install` into a temporary
// prefix, the installed program started, the desktop files checked by their
// own validators, the Debian package's contents and dependencies; and the
// real executable taking files from its command line and from a later start.
// The installed and packaged tree is this build's own unless
// VARNELO_INSTALL_TREE names another, and the package is made from it unless
// VARNELO_PACKAGE names one made already: scripts/readme-check.sh hands over
// the tree and the package the README's own steps made.
#include "ProgramProcess.h"
#include "TestAudioFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

// The tree given in VARNELO_INSTALL_TREE is used when that variable is set and not empty;
// otherwise it is this build's own directory.
QString installedTree() {
    const QString named = qEnvironmentVariable("VARNELO_INSTALL_TREE");
    return named.isEmpty() ? QStringLiteral(VARNELO_BUILD_DIR) : named;
}
// The application id that names the desktop entry, the icon and the metainfo file throughout these
// tests.
const QString kAppId = QStringLiteral("com.example.varnelo");

struct ToolRun {
    int exitCode = -1;
    // Both channels are merged, so this is one interleaved text.
    QString output; // standard output and error
};

// Runs a tool and returns its exit code and merged output. If the tool does not start within 10 s,
// the exit code stays -1 and the output names the program and the error. A crash also gives -1, so
// callers that check for 0 treat crashes and failed starts alike.
ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs = 120000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(10000)) {
        run.output = program + ": " + process.errorString();
        return run;
    }
    process.waitForFinished(timeoutMs);
    run.output = QString::fromLocal8Bit(process.readAll());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// A private runtime, configuration and home for each started program.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }

    void start(QProcess& process, const QString& program, const char* probe,
               const QStringList& arguments = {}) {
        // The failure message names the program that could not be started.
        ASSERT_TRUE(home_.start(process, program, probe, arguments)) << program.toStdString();
    }

    // Reads standard output until every line of `lines` has been seen.
    static QStringList readUntil(QProcess& process, const QStringList& lines) {
        // `pending` holds a partial line between reads; only text ended by '\n' becomes an entry
        // in `seen`.
        QStringList seen;
        QByteArray pending;
        // Returns true while any wanted line has not appeared yet.
        auto missing = [&] {
            for (const QString& line : lines)
                if (!seen.contains(line))
                    return true;
            return false;
        };
        // The loop stops once every wanted line is seen, or after 30 s without new output.
        // Unrelated lines are kept as well, so callers check with contains rather than equality.
        while (missing() && process.waitForReadyRead(30000)) {
            pending += process.readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                seen << QString::fromUtf8(pending.left(end));
                pending.remove(0, end + 1);
            }
        }
        return seen;
    }

    testing::ProgramHome home_;
};

// --- installed into a prefix ---

class Installed : public ProgramRun {
protected:
    // Installs once for the whole suite into a temporary prefix. The directory is held through a
    // static pointer so that it outlives each test and is removed in TearDownTestSuite.
    static void SetUpTestSuite() {
        prefix_ = new QTemporaryDir;
        ASSERT_TRUE(prefix_->isValid());
        const ToolRun run =
            runTool("cmake", {"--install", installedTree(), "--prefix", prefix_->path()});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    // Turns a path relative to the install prefix into a full path.
    static QString at(const QString& relative) { return QDir(prefix_->path()).filePath(relative); }

    static QTemporaryDir* prefix_;
};
QTemporaryDir* Installed::prefix_ = nullptr;

TEST_F(Installed, LaysTheProgramOutWithItsSkinAndGuideBesideIt) {
    const QStringList files = {
        "lib/varnelo/varnelo",
        "lib/varnelo/du3vor.dll",
        "lib/varnelo/varnelo_taglib.so",
        "lib/varnelo/help/varnguide.html",
        "lib/varnelo/help/varnelo-windows.png",
        "share/applications/" + kAppId + ".desktop",
        "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
        "share/metainfo/" + kAppId + ".metainfo.xml",
        "share/man/man1/varnelo.1.gz",
    };
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo(at(file)).isFile()) << file.toStdString();
    EXPECT_TRUE(QFileInfo(at("lib/varnelo/varnelo")).isExecutable());
    // The launcher in bin is a relative link, so the tree can move.
    const QFileInfo launcher(at("bin/varnelo"));
    ASSERT_TRUE(launcher.isSymLink());
    // symLinkTarget gives the resolved absolute target, which is compared with the canonical path
    // of the real executable.
    EXPECT_EQ(QFile::symLinkTarget(at("bin/varnelo")),
              QFileInfo(at("lib/varnelo/varnelo")).canonicalFilePath());
    // Nothing of the build (tests, libraries, preview tools) comes along;
    // TagLib's module sits beside the program that loads it.
    EXPECT_EQ(QDir(at("lib/varnelo")).entryList(QDir::Files),
              QStringList({"du3vor.dll", "varnelo", "varnelo_taglib.so"}));
}

TEST_F(Installed, StartsThroughTheLauncherAndFindsItsSkin) {
    QProcess program;
    // The "exit" probe is expected to make the program print "ready" and then quit with exit code
    // 0.
    start(program, at("bin/varnelo"), "exit");
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.readAllStandardOutput(), "ready\n")
        << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
}

struct ValidatorCase {
    const char* name;
    const char* tool;
    // A case's `file` may contain "%1", which is replaced by the application id before use.
    QStringList arguments; // the installed file is appended
    const char* file;
};

class InstalledFileValid : public Installed, public ::testing::WithParamInterface<ValidatorCase> {};

TEST_P(InstalledFileValid, PassesItsValidator) {
    const ValidatorCase& c = GetParam();
    const QString file = at(QString(QLatin1String(c.file)).replace("%1", kAppId));
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    const ToolRun run = runTool(QLatin1String(c.tool), c.arguments + QStringList{file});
    // A non-zero exit fails the case, and so does any "warning" in the merged output.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Warnings count as failures too.
    EXPECT_FALSE(run.output.contains("warning", Qt::CaseInsensitive)) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Validators, InstalledFileValid,
    ::testing::Values(
        ValidatorCase{"DesktopEntry", "desktop-file-validate", {}, "share/applications/%1.desktop"},
        ValidatorCase{"AppStream",
                      "appstreamcli",
                      {"validate", "--no-net", "--pedantic"},
                      "share/metainfo/%1.metainfo.xml"},
        ValidatorCase{"ManualPage",
                      "man",
                      {"--warnings", "-E", "UTF-8", "-Tutf8", "-Z", "-l"},
                      "share/man/man1/varnelo.1.gz"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(Installed, DesktopEntryOpensTheJoinListsAudioTypes) {
    QFile entry(at("share/applications/" + kAppId + ".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // Each check is framed by newlines so that it matches a whole line of the entry, not part of a
    // longer one.
    EXPECT_TRUE(text.contains("\nExec=varnelo %F\n"));
    EXPECT_TRUE(text.contains("\nIcon=" + kAppId + "\n"));
    EXPECT_TRUE(text.contains("\nStartupWMClass=varnelo\n"));
    // Each MIME type keeps its trailing ';' so that it matches a full list item; "audio/ogg;" is
    // not matched by "audio/x-vorbis+ogg;".
    for (const char* type :
         {"audio/mpeg;", "audio/x-wav;", "audio/x-ms-wma;", "audio/ogg;", "audio/x-vorbis+ogg;"})
        EXPECT_TRUE(text.contains(QLatin1String(type))) << type;
}

TEST_F(Installed, IconIsAScalableSvg) {
    QFile icon(at("share/icons/hicolor/scalable/apps/" + kAppId + ".svg"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&icon);
    // The root element must be "svg" with a 128 by 128 viewBox.
    ASSERT_TRUE(svg.readNextStartElement());
    EXPECT_EQ(svg.name(), QLatin1String("svg"));
    EXPECT_EQ(svg.attributes().value("viewBox"), QLatin1String("0 0 128 128"));
    // The whole document is read so that a parse error anywhere in the file shows up in hasError.
    while (!svg.atEnd())
        svg.readNext();
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
}

// --- the Debian package ---

class Package : public ::testing::Test {
protected:
    // A ready package named by VARNELO_PACKAGE is used as it is, and then out_ stays null.
    // Otherwise cpack builds a DEB from the tree's CPackConfig.cmake into a temporary directory,
    // with up to 300 s allowed, and exactly one varnelo_*.deb must come out.
    static void SetUpTestSuite() {
        const QString made = qEnvironmentVariable("VARNELO_PACKAGE");
        if (!made.isEmpty()) {
            ASSERT_TRUE(QFileInfo(made).isFile()) << made.toStdString();
            deb_ = new QString(made);
            return;
        }
        out_ = new QTemporaryDir;
        ASSERT_TRUE(out_->isValid());
        const ToolRun run = runTool(
            "cpack",
            {"-G", "DEB", "--config", installedTree() + "/CPackConfig.cmake", "-B", out_->path()},
            300000);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QStringList debs = QDir(out_->path()).entryList({"varnelo_*.deb"}, QDir::Files);
        ASSERT_EQ(debs.size(), 1) << run.output.toStdString();
        deb_ = new QString(QDir(out_->path()).filePath(debs.first()));
    }
    static void TearDownTestSuite() {
        delete deb_;
        delete out_;
        deb_ = nullptr;
        out_ = nullptr;
    }
    static QString field(const char* name) {
        // Prints one control field with `dpkg-deb -f`, trimmed. The exit code is not checked, so
        // callers compare only the text.
        return runTool("dpkg-deb", {"-f", *deb_, QLatin1String(name)}).output.trimmed();
    }

    static QTemporaryDir* out_;
    static QString* deb_;
};
QTemporaryDir* Package::out_ = nullptr;
QString* Package::deb_ = nullptr;

TEST_F(Package, IsNamedAndDescribedAsDebianExpects) {
    EXPECT_TRUE(QFileInfo(*deb_).fileName().startsWith("varnelo_1.02_"));
    EXPECT_EQ(field("Package"), "varnelo");
    EXPECT_EQ(field("Version"), "1.02");
    EXPECT_EQ(field("Section"), "sound");
    EXPECT_FALSE(field("Maintainer").isEmpty());
    EXPECT_FALSE(field("Description").isEmpty());
}

TEST_F(Package, DependsOnWhatTheProgramLinksAndLoads) {
    // Matching is by substring, so "libavformat" accepts any numbered package of that name.
    const QString depends = field("Depends");
    for (const char* package : {"libqt6widgets6", "libqt6svg6", "libpulse0", "libavformat",
                                "libavcodec", "libswresample", "libvorbisenc2", "libogg0",
                                "libtag1v5", "zlib1g", "qt6-qpa-plugins", "fonts-dejavu-core"})
        EXPECT_TRUE(depends.contains(QLatin1String(package)))
            << package << " missing from: " << depends.toStdString();
    EXPECT_TRUE(field("Recommends").contains("pulseaudio | pipewire-pulse"));
}

TEST_F(Package, HoldsTheInstalledFilesUnderUsr) {
    // `dpkg-deb -c` lists each entry like `ls -l`: mode, owner/group, size, time and path, with a
    // link shown as "path -> target".
    const ToolRun list = runTool("dpkg-deb", {"-c", *deb_});
    ASSERT_EQ(list.exitCode, 0) << list.output.toStdString();
    for (const QString& path :
         {QString("./usr/lib/varnelo/varnelo"), QString("./usr/lib/varnelo/du3vor.dll"),
          QString("./usr/lib/varnelo/varnelo_taglib.so"),
          QString("./usr/lib/varnelo/help/varnguide.html"),
          QString("./usr/bin/varnelo -> ../lib/varnelo/varnelo"),
          "./usr/share/applications/" + kAppId + ".desktop",
          "./usr/share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
          "./usr/share/metainfo/" + kAppId + ".metainfo.xml",
          QString("./usr/share/man/man1/varnelo.1.gz")})
        EXPECT_TRUE(list.output.contains(path)) << path.toStdString();
    // Only /usr, owned by root, nothing writable by others.
    for (const QString& line : list.output.split('\n', Qt::SkipEmptyParts)) {
        // The package root itself appears as " ./", and every other entry must lie under ./usr/.
        EXPECT_TRUE(line.contains(" ./usr/") || line.endsWith(" ./")) << line.toStdString();
        EXPECT_TRUE(line.contains("root/root")) << line.toStdString();
        if (!line.startsWith('l')) { // a link's own mode says nothing
            // In a mode such as "-rwxr-xr-x", index 0 is the type, 1–3 the owner, 4–6 the group
            // and 7–9 others, so index 8 is the write bit for others.
            EXPECT_NE(line.at(8), QLatin1Char('w')) << line.toStdString();
        }
    }
}

TEST_F(Package, UnpackedItStartsAndFindsItsSkin) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const ToolRun unpack = runTool("dpkg-deb", {"-x", *deb_, root.path()});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.output.toStdString();
    // The unpacked program gets a fresh private home and is started straight from usr/bin inside
    // the unpacked tree.
    const testing::ProgramHome home;
    QProcess program;
    ASSERT_TRUE(home.start(program, root.path() + "/usr/bin/varnelo", "exit"));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.readAllStandardOutput(), "ready\n")
        << program.readAllStandardError().toStdString();
}

// --- files on the command line ---

class CommandLineFiles : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        ASSERT_TRUE(files_.isValid());
    }
    // Writes a WAV file into files_ with makeWav and returns its path.
    QString wav(const char* name) {
        const QString path = files_.filePath(QLatin1String(name));
        testing::makeWav(path, 44100, 2, 22050);
        return path;
    }
    // Writes a file with makeGarbage under an audio-looking name, for the read-error path.
    QString garbage(const char* name) {
        const QString path = files_.filePath(QLatin1String(name));
        testing::makeGarbage(path);
        return path;
    }

    QTemporaryDir files_;
    // The program from this build's binary directory, not the installed one.
    const QString program_ = QStringLiteral(VARNELO_BIN_DIR "/varnelo");
};

TEST_F(CommandLineFiles, TheFirstStartListsItsFilesOnceItIsUp) {
    const QString good = wav("first.wav");
    const QString bad = garbage("broken.ogg");
    QProcess first;
    // The good file must produce a "listed:" line and the garbage one a read error. The program
    // keeps running, so it is killed at the end.
    start(first, program_, "print", {good, bad});
    const QStringList lines =
        readUntil(first, {"ready", "listed: " + good, "info: Read " + bad + " error!!"});
    EXPECT_TRUE(lines.contains("listed: " + good)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("info: Read " + bad + " error!!")) << lines.join('\n').toStdString();
    first.kill();
    first.waitForFinished(10000);
}

TEST_F(CommandLineFiles, ALaterStartHandsItsFilesToTheRunningOneAndLeaves) {
    QProcess first;
    start(first, program_, "print");
    // Only "ready" may appear before any file is handed over.
    ASSERT_EQ(readUntil(first, {"ready"}), QStringList{"ready"});

    const QString good = wav("later one.wav");
    const QString bad = garbage("later.wav");
    QProcess later;
    // A relative name is the later start's own current directory's.
    later.setWorkingDirectory(files_.path());
    // Only the relative name is given, so "later one.wav" must reach the first program as the same
    // absolute path that `good` holds.
    start(later, program_, "print", {"later one.wav", bad});
    ASSERT_TRUE(later.waitForFinished(30000));
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    // The later start must exit with code 0 and print nothing.
    EXPECT_TRUE(later.readAllStandardOutput().isEmpty()); // no window, no show sequence

    const QStringList lines =
        readUntil(first, {"listed: " + good, "info: Read " + bad + " error!!"});
    EXPECT_TRUE(lines.contains("listed: " + good)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("info: Read " + bad + " error!!")) << lines.join('\n').toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // Without files a later start leaves silently and the first lists nothing.
    QProcess empty;
    start(empty, program_, "print");
    ASSERT_TRUE(empty.waitForFinished(30000));
    EXPECT_EQ(empty.exitCode(), 0);
    EXPECT_TRUE(empty.readAllStandardOutput().isEmpty());

    first.kill();
    first.waitForFinished(10000);
    // After the earlier reads, only output not yet read is left, so this checks that the empty
    // later start made the first program list nothing.
    EXPECT_FALSE(first.readAllStandardOutput().contains("listed:"));
}

TEST_F(CommandLineFiles, HelpAndVersionAnswerWithoutStarting) {
    const std::pair<const char*, const char*> cases[] = {{"--version", "Varnelo 1.02\n"},
                                                         {"--help", "Usage: varnelo"}};
    // Each option must exit with code 0, and its output must begin with the expected text.
    for (const auto& [option, answer] : cases) {
        QProcess process;
        start(process, program_, "print", {QLatin1String(option)});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(process.readAllStandardOutput().startsWith(answer)) << option;
    }
}

} // namespace
} // namespace varnelo::test
