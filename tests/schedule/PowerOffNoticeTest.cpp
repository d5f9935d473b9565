// What the user finds of an automatic power-off that was not carried out:
// the real program against a stand-in logind that refuses, on a private bus.
// The notice is a window that does not block: the schedule goes on while it
// is open, and a later notice joins it.
#include "MessageBoxCapture.h"
#include "PrivateSystemBus.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "schedule/PowerOffNotices.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QSignalSpy>

namespace varnelo::testing {
namespace {

class PowerOffNoticeTest : public PrivateSystemBus {
protected:
    static PowerOffNotices* noticeWindow() {
        PowerOffNotices* found = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* notices = dynamic_cast<PowerOffNotices*>(window)) {
                EXPECT_EQ(found, nullptr) << "one window gathers the notices";
                found = notices;
            }
        return found;
    }
};

TEST_F(PowerOffNoticeTest, ARefusalIsShownWithoutBlockingAndAJumpedOneJoinsIt) {
    ASSERT_TRUE(onPrivateBus());
    startLogind("refuse");
    qputenv("VARNELO_SOUND_SERVER", "simulated");
    QTemporaryDir config;
    SettingsFile settings(config.filePath("Varn.ini"));
    settings.writeString("output", "path", config.filePath("out"));
    settings.writeString("output", "dir", config.filePath("out"));
    settings.writeBool("timeclose", "bclose", true);
    settings.writeTime("Time", "Time", QTime(22, 0, 0));
    // A window just after the power-off: the schedule goes on.
    settings.writeInteger("autorec", "format", 1);
    settings.writeBool("autorec", "cb1", true);
    settings.writeTime("autorec", "begintime1", QTime(22, 0, 3));
    settings.writeTime("autorec", "endtime1", QTime(22, 0, 6));
    const MessageBoxCapture boxes;
    const QDate day(2026, 6, 2);
    // Outlive the program: its windows still read the clocks as they close.
    qint64 wall = QDateTime(day, QTime(21, 59, 59)).toMSecsSinceEpoch();
    qint64 monotonic = 0;
    {
        Program program(settings, AudioComponentSet::createDefault(),
                        QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        MainWindow& main = *program.mainWindow;
        QSignalSpy ended(&main, &MainWindow::showSequenceEnded);
        main.show();
        ASSERT_TRUE(ended.wait(10000));
        ScheduleTrigger& trigger = *program.trigger;
        trigger.setClock([&] { return wall; }, [&] { return monotonic; });
        trigger.check();
        const auto moveTo = [&](const QTime& time) {
            while (wall < QDateTime(day, time).toMSecsSinceEpoch()) {
                wall += 250;
                monotonic += 250;
                trigger.check();
            }
        };
        moveTo(QTime(22, 0, 1));
        QTRY_COMPARE(calls(), QStringList{"PowerOff interactive=false"});
        QTRY_VERIFY(noticeWindow() && noticeWindow()->isVisible());
        PowerOffNotices& notices = *noticeWindow();
        EXPECT_FALSE(notices.isModal());
        EXPECT_EQ(notices.windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_EQ(notices.notices().size(), 1);
        EXPECT_TRUE(
            notices.text().contains("The automatic power-off at 22:00 was refused by the system: "
                                    "org.freedesktop.DBus.Error.AccessDenied: Power-off refused"))
            << notices.text().toStdString();
        // Stamped with the local date and time it came.
        EXPECT_TRUE(notices.notices().first().startsWith(
            QDateTime::currentDateTime().toString("yyyy-MM-dd ")));

        // The window stays open; the schedule begins and ends its window.
        moveTo(QTime(22, 0, 3));
        EXPECT_NE(program.engine->takePhase(), TakePhase::Idle);
        moveTo(QTime(22, 0, 7));
        EXPECT_EQ(program.engine->takePhase(), TakePhase::Idle);
        EXPECT_TRUE(notices.isVisible());

        // Asleep until the next morning: the next day's power-off is passed
        // over, not asked for, and its notice joins the first.
        wall = QDateTime(day.addDays(2), QTime(7, 0)).toMSecsSinceEpoch();
        monotonic += 1000;
        trigger.check();
        EXPECT_EQ(noticeWindow(), &notices);
        ASSERT_EQ(notices.notices().size(), 2) << notices.text().toStdString();
        EXPECT_TRUE(notices.notices().at(1).contains(
            "The automatic power-off at 22:00 was not carried out: the computer's clock jumped "
            "past it"))
            << notices.text().toStdString();
        EXPECT_EQ(calls().size(), 1) << "nothing asked on waking";

        // Closed, the window starts afresh with the next notice.
        notices.defaultButton()->click();
        EXPECT_FALSE(notices.isVisible());
        EXPECT_TRUE(notices.notices().isEmpty());
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

} // namespace
} // namespace varnelo::testing
