// The program's windows as a native Wayland client (run by
// support/weston-run.sh under weston's headless backend): the two skinned
// windows joined into one window, and recording, playback and a join
// worked there on the simulated sound server.
#include "../support/ProgramRig.h"
#include "JoinFixtures.h"
#include "app/JoinedWindow.h"
#include "joiner/JoinListWindow.h"
#include "platform/shell/DesktopShell.h"
#include "platform/skin/SkinItem.h"
#include "platform/skin/SkinSurface.h"
#include "platform/skin/SystemMove.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

using testing::ProbedFile;
using testing::Tone;

class WaylandWindows : public ProgramRig {
protected:
    void SetUp() override {
        // A finished join opens its folder: not in a test.
        previousOpener_ = setDesktopOpener([](const QUrl&) {});
        ProgramRig::SetUp();
    }
    void show() override {
        joined_ = std::make_unique<JoinedWindow>(mainWindow(), list());
        joined_->show();
    }
    void TearDown() override {
        joined_.reset();
        ProgramRig::TearDown();
        setDesktopOpener(previousOpener_);
    }
    JoinListWindow& list() { return *program_->listWindow; }

    static SkinSurface* surfaceOf(QWidget& window) {
        return window.findChild<SkinSurface*>(QString(), Qt::FindDirectChildrenOnly);
    }
    static SkinItem& itemOf(QWidget& window, const char* name) {
        SkinItem* found = nullptr;
        for (const auto& item : surfaceOf(window)->form()->items())
            if (item->getName() == QLatin1String(name))
                found = item.get();
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    std::unique_ptr<JoinedWindow> joined_;
    DesktopOpener previousOpener_;
};

TEST_F(WaylandWindows, RunOnWaylandWhereTheCompositorPlacesTheWindows) {
    EXPECT_EQ(QGuiApplication::platformName(), "wayland");
    EXPECT_TRUE(windowSystemPlacesWindows());
}

TEST_F(WaylandWindows, OneWindowHoldsTheListDockedUnderTheMainWindowWhileItIsShown) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(joined_.get()));
    EXPECT_TRUE(mainWindow().isVisible());
    EXPECT_TRUE(list().isVisible());
    EXPECT_TRUE(list().shown());
    EXPECT_EQ(mainWindow().geometry(), QRect(0, 0, 383, 207));
    EXPECT_EQ(list().geometry(), QRect(0, 207, 580, 246));
    EXPECT_EQ(joined_->size(), QSize(580, 453));
    // Beside the narrower main window the window takes no clicks.
    EXPECT_EQ(joined_->mask(), QRegion(0, 0, 383, 207) + QRegion(0, 207, 580, 246));

    click("list");
    EXPECT_FALSE(list().isVisible());
    EXPECT_FALSE(list().shown());
    EXPECT_EQ(joined_->size(), QSize(383, 207));
    click("list");
    EXPECT_TRUE(list().shown());
    EXPECT_EQ(list().geometry(), QRect(0, 207, 580, 246));
    EXPECT_EQ(joined_->size(), QSize(580, 453));

    // The list's own close button hides the list, not the program.
    QSignalSpy closed(&mainWindow(), &MainWindow::closed);
    surfaceOf(list())->activate(itemOf(list(), "close"));
    EXPECT_FALSE(list().isVisible());
    EXPECT_FALSE(list().shown());
    EXPECT_EQ(joined_->size(), QSize(383, 207));
    EXPECT_TRUE(joined_->isVisible());
    EXPECT_TRUE(closed.isEmpty());

    // The compositor's close of the window is the main window's close.
    joined_->close();
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(WaylandWindows, ADragEndsThePressWhetherOrNotTheCompositorTakesIt) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(joined_.get()));
    SkinSurface* surface = surfaceOf(mainWindow());
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(150, 12));
    EXPECT_TRUE(mainWindow().skinControlPressed()); // a press on the title bar
    QMouseEvent move(QEvent::MouseMove, QPointF(170, 30), surface->mapToGlobal(QPointF(170, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    // The compositor holds the pointer from here and may keep the release:
    // a press on the background then arms a drag again.
    EXPECT_FALSE(mainWindow().skinControlPressed());
    EXPECT_TRUE(mainWindow().mainDragIdle());
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(5, 140));
    EXPECT_FALSE(mainWindow().mainDragIdle());
}

TEST_F(WaylandWindows, RecordsPlaysAndJoins) {
    // Two recordings of the simulated line, each listed when it stops.
    for (int i = 0; i < 2; ++i) {
        recordBlocks(4);
        click("stop");
        ASSERT_FALSE(prog().engine->takeRuns());
        ASSERT_EQ(list().count(), i + 1) << boxes_.join('\n').toStdString();
    }
    // The selected recording plays to its end.
    list().selectItem(0);
    click("play");
    ASSERT_TRUE(prog().engine->playbackRuns()) << boxes_.join('\n').toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(!prog().engine->playbackRuns(), 20000);

    // The join, its save dialog answered as a user would.
    const QString output = dir_.filePath("out/joined.ogg");
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = list().saveDialog()->findChild<QLineEdit*>("fileNameEdit");
        if (!list().saveDialog()->isVisible() || !box)
            return;
        answer.stop();
        box->setText(output);
        QMetaObject::invokeMethod(list().saveDialog(), "accept", Qt::QueuedConnection);
    });
    answer.start(50);
    click("join", &list());
    QTRY_VERIFY_WITH_TIMEOUT(!list().joinEngine()->joinRuns(), 20000);
    ASSERT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();

    ProbedFile joined, first, second;
    ASSERT_TRUE(testing::probe(output, joined));
    ASSERT_TRUE(testing::probe(list().itemPath(0), first));
    ASSERT_TRUE(testing::probe(list().itemPath(1), second));
    EXPECT_EQ(joined.codec, "vorbis");
    EXPECT_GT(first.seconds, 0.0);
    EXPECT_NEAR(joined.seconds, first.seconds + second.seconds, 0.05);
}

} // namespace
} // namespace varnelo::test
