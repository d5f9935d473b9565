// The windows' titles as the X server reports them: the real executable on a
// private Xvfb server, its windows found by its process id and named by
// xdotool, the dialogs opened by clicking their skin buttons.
#include "ProgramProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Both paths come from build definitions, so the test runs the freshly built binary against the
// default skin in the source tree.
const QString kProgram = QStringLiteral(VARNELO_BIN_DIR "/varnelo");
const QString kSkinSource = QStringLiteral(VARNELO_SOURCE_DIR "/skins/default/varnelo-skin.svg");

// Polls an outside state (the X server's) until it holds, with a bound.
bool waitFor(const std::function<bool()>& holds, int ms = 20000) {
    // Checks holds once before any wait, then every 50 ms through QTest::qWait, which also runs
    // pending events; returns false once ms (default 20 s) pass without holds becoming true.
    const QDeadlineTimer deadline(ms);
    while (!holds()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

class WindowTitles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        // -displayfd 1: the server picks a free display and names it on its output.
        xvfb_.start("Xvfb",
                    {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb_.waitForStarted(10000));
        // Gathers Xvfb's output until a newline (the display number) arrives or the server exits;
        // e.g. "99\n" trims to "99" and gives ":99", while an exit without output leaves ":" and
        // fails the next assertion.
        ASSERT_TRUE(waitFor([&] {
            xvfb_.waitForReadyRead(100);
            output_ += xvfb_.readAllStandardOutput();
            return output_.contains('\n') || xvfb_.state() != QProcess::Running;
        }));
        display_ = ":" + QString::fromLatin1(output_.trimmed());
        ASSERT_NE(display_, ":");
    }
    void TearDown() override {
        // Sends kill even to a process that never started, and waits up to 10 s for each.
        for (QProcess* p : {&program_, &xvfb_}) {
            p->kill();
            p->waitForFinished(10000);
        }
    }

    QProcessEnvironment environment() const {
        // Starts from the environment ProgramHome provides and points DISPLAY at the private
        // server.
        QProcessEnvironment env = home_.environment("print", QStringLiteral("xcb"));
        env.insert("DISPLAY", display_);
        return env;
    }

    // Runs xdotool on the private display and returns its trimmed standard output, which may be
    // empty if the tool fails or times out.
    QString xdotool(const QStringList& args) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        tool.setProcessEnvironment(env);
        tool.start("xdotool", args);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // The titles of the program's mapped windows, by window id.
    QMap<QString, QString> windows() {
        QMap<QString, QString> titles;
        // --onlyvisible keeps only mapped windows and --pid only the program's own; ids come one
        // per line.
        const QString ids =
            xdotool({"search", "--onlyvisible", "--pid", QString::number(program_.processId())});
        for (const QString& id : ids.split('\n', Qt::SkipEmptyParts))
            titles.insert(id, xdotool({"getwindowname", id}));
        return titles;
    }

    void startProgram() {
        program_.setProcessEnvironment(environment());
        program_.start(kProgram, {});
        // An ASSERT here returns only from startProgram, so the calling test goes on and then
        // fails in its later waits.
        ASSERT_TRUE(program_.waitForStarted(10000));
        QByteArray out;
        ASSERT_TRUE(waitFor([&] {
            program_.waitForReadyRead(100);
            out += program_.readAllStandardOutput();
            return out.contains("ready\n") || program_.state() != QProcess::Running;
        }));
        // Anything besides exactly "ready\n" before the match, or an exit without it, fails here.
        ASSERT_EQ(out, "ready\n");
    }

    QProcess xvfb_, program_;
    QByteArray output_;
    QString display_;
    varnelo::testing::ProgramHome home_;
};

TEST_F(WindowTitles, MainAndListWindowsCarryTheirCaptionsAlone) {
    startProgram();
    QStringList titles;
    // Passes only when the sorted titles are exactly List and Varnelo, so an extra window or a
    // longer title keeps the wait failing.
    EXPECT_TRUE(waitFor([&] {
        titles = windows().values();
        titles.sort();
        return titles == QStringList({"List", "Varnelo"});
    })) << titles.join(" | ").toStdString();
}

// Each dialog, opened by its skin button, is titled by its caption alone.
TEST_F(WindowTitles, DialogsOpenedFromTheSkinCarryTheirCaptionsAlone) {
    QFile skin(kSkinSource);
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(skin.readAll());
    const std::pair<const char*, const char*> buttons[] = {{"set", "Settings"},
                                                           {"schedule", "Schedule Settings"},
                                                           {"scource", "Recording Source"},
                                                           {"tag", "ID3 info"}};
    for (const auto& [object, captionText] : buttons) {
        SCOPED_TRACE(object);
        const QLatin1String caption(captionText);
        // Reads the first skin:bounds inside the object's own tag as x, y, width, height and
        // clicks its centre, e.g. "10 20 40 16" gives 30, 28.
        const auto bounds =
            QRegularExpression(
                QStringLiteral(R"re(skin:object="%1"[^>]*skin:bounds="(\d+) (\d+) (\d+) (\d+)")re")
                    .arg(QLatin1String(object)))
                .match(svg);
        ASSERT_TRUE(bounds.hasMatch());
        const int x = bounds.captured(1).toInt() + bounds.captured(3).toInt() / 2;
        const int y = bounds.captured(2).toInt() + bounds.captured(4).toInt() / 2;

        // A fresh program per button, killed at the loop's end, so each pass looks at one newly
        // opened dialog.
        startProgram();
        QString main;
        ASSERT_TRUE(waitFor([&] {
            // key() gives an empty id until a window titled Varnelo is mapped.
            main = windows().key("Varnelo");
            return !main.isEmpty();
        }));
        // --window makes the move relative to the main window's origin, so skin coordinates apply
        // directly before clicking button 1.
        xdotool(
            {"mousemove", "--window", main, QString::number(x), QString::number(y), "click", "1"});
        QStringList titles;
        EXPECT_TRUE(waitFor([&] {
            titles = windows().values();
            return titles.contains(caption);
        })) << titles.join(" | ").toStdString();
        // Checks every title from the last poll, not just the dialog's.
        for (const QString& title : titles)
            EXPECT_FALSE(title.contains("V1.02")) << title.toStdString();
        program_.kill();
        program_.waitForFinished(10000);
    }
}

} // namespace
