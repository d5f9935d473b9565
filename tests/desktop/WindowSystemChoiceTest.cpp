// Which window system the program asks Qt for: X11 on a Wayland session
// that offers it, unless the user chose; and whether an X server answers.
#include "app/WindowSystemChoice.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

// One row of the platform table: the session's displays, what the reachability callback answers,
// and the platform string expected back, named so the row shows in the test's name.
struct ChoiceCase {
    const char* name;
    SessionDisplays session;
    bool x11Answers;
    const char* chosen; // nullptr: Qt's own choice stands
};

class PlatformChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PlatformChoice, FollowsTheSessionAndTheUser) {
    const ChoiceCase& c = GetParam();
    QStringList asked;
    // The callback records every display it is asked about, so a row that expects X11 can check
    // that only the session's X11 display was probed.
    const auto chosen = chooseQtPlatform(c.session, [&](const QString& display) {
        asked << display;
        return c.x11Answers;
    });
    if (c.chosen) {
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, QByteArray(c.chosen));
        // The X11 choice rests on exactly one probe, of the session's x11Display, and on no other
        // display.
        EXPECT_EQ(asked, QStringList{c.session.x11Display});
    } else {
        // The streamed message is built only when the check fails, that is only when chosen holds
        // a value, so the dereference never meets an empty optional.
        EXPECT_FALSE(chosen.has_value()) << chosen->constData();
    }
}

// Only a Wayland session that also has an X11 display whose server answers, with no platform set
// by the user in either the first field or an argument, yields "xcb;wayland"; every other row
// leaves Qt's own choice.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PlatformChoice,
    ::testing::Values(
        ChoiceCase{"WaylandWithXWayland", {"", false, "wayland-0", ":0"}, true, "xcb;wayland"},
        ChoiceCase{"WaylandWhoseXServerIsGone", {"", false, "wayland-0", ":0"}, false, nullptr},
        ChoiceCase{"WaylandAlone", {"", false, "wayland-0", ""}, true, nullptr},
        ChoiceCase{"X11Alone", {"", false, "", ":0"}, true, nullptr},
        ChoiceCase{"UsersPlatformWins", {"wayland", false, "wayland-0", ":0"}, true, nullptr},
        ChoiceCase{"UsersPlatformArgumentWins", {"", true, "wayland-0", ":0"}, true, nullptr}),
    [](const auto& instance) { return std::string(instance.param.name); });

// An argument of "-platform" counts as the user's choice, but after "--" it is just a file name
// and the flag stays false.
TEST(PlatformArgument, IsSeenBeforeTheFilesOnly) {
    const char* given[] = {"varnelo", "-platform", "wayland", "a.wav"};
    EXPECT_TRUE(SessionDisplays::fromEnvironment(4, const_cast<char**>(given)).platformArgument);
    const char* file[] = {"varnelo", "--", "-platform"};
    EXPECT_FALSE(SessionDisplays::fromEnvironment(3, const_cast<char**>(file)).platformArgument);
}

TEST(X11Display, ReachableOnlyWhereAServerListens) {
    QProcess xvfb;
    // With -displayfd 1 Xvfb picks a free display and writes its number to standard output, which
    // readLine then takes.
    xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    ASSERT_TRUE(xvfb.waitForReadyRead(20000));
    const QString number = QString::fromLatin1(xvfb.readLine()).trimmed();
    EXPECT_TRUE(x11DisplayReachable(":" + number));
    EXPECT_TRUE(x11DisplayReachable(":" + number + ".0"));
    EXPECT_TRUE(x11DisplayReachable("unix:" + number));
    xvfb.terminate();
    ASSERT_TRUE(xvfb.waitForFinished(10000));
    // Once the server has exited the same display no longer answers, and a malformed name never
    // does.
    EXPECT_FALSE(x11DisplayReachable(":" + number));
    EXPECT_FALSE(x11DisplayReachable("not a display"));
}

} // namespace
} // namespace varnelo::test
