// The skin control against the default skin (du3vor.dll as built) and small
// skins written by the tests: objects and interfaces, labels and sliders, the
// mouse contract with the window's own mouse events, window objects, and the
// errors of broken skin files.
#include "platform/core/AppError.h"
#include "platform/skin/Skin.h"
#include "platform/skin/SvgTree.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace varnelo;

namespace {

// VARNELO_BIN_DIR comes from the build, so the tests read the default skin from the build's binary
// directory.
const QString kDefaultSkin = QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll");

// A window that logs its own mouse events, sharing the log with the skin's
// signals so that their order can be checked.
class LoggingWindow : public QWidget {
public:
    // The log is held by reference and must outlive the window. In SkinTest, windows_ is destroyed
    // before log_, because members are destroyed in reverse order of declaration.
    explicit LoggingWindow(std::vector<std::string>& log) : log_(log) {}

protected:
    // Each entry reads "window press x,y" with the point in the window's own coordinates. These
    // are the exact strings the tests compare against.
    void mousePressEvent(QMouseEvent* e) override { add("window press", e); }
    void mouseMoveEvent(QMouseEvent* e) override { add("window move", e); }
    void mouseReleaseEvent(QMouseEvent* e) override { add("window release", e); }

private:
    void add(const char* what, QMouseEvent* e) {
        // The event position is floating point, and toPoint() rounds it to whole pixels so the log
        // matches integer test points.
        const QPoint p = e->position().toPoint();
        log_.push_back(std::string(what) + " " + std::to_string(p.x()) + "," +
                       std::to_string(p.y()));
    }
    std::vector<std::string>& log_;
};

// Returns "(none)" for a null object, so a signal sent with no object under the pointer still logs
// a readable entry.
std::string name(ISkinObject* o) {
    return o ? o->getName().toStdString() : std::string("(none)");
}

class SkinTest : public ::testing::Test {
protected:
    // Every test of the fixture starts with the default skin loaded. The skin's press, release and
    // click signals write "down", "up" and "click" entries into the same vector as the window's
    // own events, so a single log shows how they interleave.
    void SetUp() override {
        skin_.loadSkin(kDefaultSkin);
        QObject::connect(&skin_, &Skin::pressed, [this](ISkinObject* s, int, int, int) {
            log_.push_back("down " + name(s));
        });
        QObject::connect(&skin_, &Skin::released, [this](ISkinObject* s, int, int, int) {
            log_.push_back("up " + name(s));
        });
        QObject::connect(&skin_, &Skin::clicked,
                         [this](ISkinObject* s) { log_.push_back("click " + name(s)); });
    }

    // A shown window with the form applied.
    LoggingWindow& skinned(const QString& form) {
        // windows_ owns each window until the test ends. The returned reference stays valid when
        // the vector grows, because the unique_ptr's target does not move.
        auto& w = windows_.emplace_back(std::make_unique<LoggingWindow>(log_));
        skin_.applySkin(w.get());
        skin_.applySkinForm(w.get(), form);
        w->show();
        // Waits until the window is exposed, so the QTest mouse events that follow reach a mapped
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return *w;
    }

    // Centre of a named object, found by probing with the pointer: a press
    // there must report that object.
    QPoint centre(QWidget& w, const QString& name, QRect candidates) {
        // Scans the candidate rectangle row by row in steps of 2 pixels, and the first point whose
        // press logs "down <name>" is returned. For example, QRect(120, 180, 60, 20) has right()
        // 179 and bottom() 199, so it probes x = 120, 122, …, 178 and y = 180, …, 198: at most 30
        // × 10 = 300 presses.
        for (int y = candidates.top(); y <= candidates.bottom(); y += 2)
            for (int x = candidates.left(); x <= candidates.right(); x += 2) {
                // The log is cleared before each probe, so `has` sees only the events of this
                // press.
                log_.clear();
                QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, QPoint(x, y));
                // Released over the background: no click.
                QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, QPoint(3, 100));
                // Every probe, a hit or not, has already been released over the background.
                // Probing therefore never leaves a button held, and the first hit stops the scan.
                if (has("down " + name.toStdString())) {
                    log_.clear();
                    return QPoint(x, y);
                }
            }
        // Reports the failure and returns a null point, so the test goes on with an invalid
        // position instead of stopping here.
        ADD_FAILURE() << "no object " << name.toStdString();
        return {};
    }

    // Only checks that the entry appears somewhere in the log; neither order nor count matters.
    bool has(const std::string& entry) const {
        return std::find(log_.begin(), log_.end(), entry) != log_.end();
    }
    // Puts the pointer at `p` and forgets the events so far, so that a
    // following press there is not preceded by a move.
    void pointAt(QWidget& w, QPoint p) {
        // Moving the pointer first means a later press at `p` arrives without a move of its own.
        // Clearing the log drops the "window move" entry that this move produced.
        QTest::mouseMove(w.windowHandle(), p);
        log_.clear();
    }

    // Members are destroyed in reverse order: the windows first, then the log, then the skin whose
    // signal lambdas write into the log.
    Skin skin_;
    std::vector<std::string> log_;
    std::vector<std::unique_ptr<LoggingWindow>> windows_;
};

// One row of what the default skin must provide: the form the object belongs to, its exact name,
// and whether it must expose a slider and/or a label interface.
struct RequiredObject {
    const char* form;
    const char* name;
    bool slider;
    bool label;
};

// Both forms have a "close" and a "bar" object. Each row is looked up under its own form's root,
// so the two never clash.
const RequiredObject kRequired[] = {
    {"ve3zod", "s_time", false, true},   {"ve3zod", "s_filename", false, true},
    {"ve3zod", "s_mono", false, true},   {"ve3zod", "s_sizeson", false, true},
    {"ve3zod", "play_bar", true, false}, {"ve3zod", "vavudizu", false, false},
    {"ve3zod", "pause", false, false},   {"ve3zod", "stop", false, false},
    {"ve3zod", "add", false, false},     {"ve3zod", "play", false, false},
    {"ve3zod", "list", false, false},    {"ve3zod", "schedule", false, false},
    {"ve3zod", "scource", false, false}, {"ve3zod", "set", false, false},
    {"ve3zod", "tag", false, false},     {"ve3zod", "help", false, false},
    {"ve3zod", "min", false, false},     {"ve3zod", "close", false, false},
    {"ve3zod", "bar", false, false},     {"ve3zod", "s_left", false, true},
    {"ve3zod", "s_right", false, true},  {"ve3zod", "showp", false, true},
    {"ve3zod", "s_size", false, true},   {"listwin", "list_add", false, false},
    {"listwin", "del", false, false},    {"listwin", "up", false, false},
    {"listwin", "down", false, false},   {"listwin", "join", false, false},
    {"listwin", "stopj", false, false},  {"listwin", "close", false, false},
    {"listwin", "bar", false, false},
};

// Applies each form to a window that is never shown and checks the form's fixed size. Then, for
// every row, the object must be found by its exact name. It must always have an element interface,
// and must have slider and label interfaces exactly as the row says.
TEST_F(SkinTest, DefaultSkinHasEveryObjectWithItsInterfaces) {
    QWidget main, list;
    skin_.applySkinForm(&main, QStringLiteral("ve3zod"));
    skin_.applySkinForm(&list, QStringLiteral("listwin"));
    // applySkinForm sizes the window to the form's bounds; these are the default skin's two sizes.
    EXPECT_EQ(main.size(), QSize(383, 207));
    EXPECT_EQ(list.size(), QSize(580, 246));
    for (const RequiredObject& r : kRequired) {
        SCOPED_TRACE(std::string(r.form) + "/" + r.name);
        // Any row whose form is not "ve3zod" is checked in the list window.
        QWidget* window = QString::fromLatin1(r.form) == u"ve3zod" ? &main : &list;
        ISkinObject* root = skin_.getSkinObject(window);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getName(), QString::fromLatin1(r.form));
        ISkinObject* o = root->findObject(QString::fromLatin1(r.name));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getName(), QString::fromLatin1(r.name));
        EXPECT_NE(o->queryElement(), nullptr);
        EXPECT_EQ(o->querySlider() != nullptr, r.slider);
        EXPECT_EQ(o->queryLabel() != nullptr, r.label);
        // The same object every time it is asked for.
        EXPECT_EQ(skin_.getSkinObject(window)->findObject(QString::fromLatin1(r.name)), o);
    }
}

// The wrong names cover letter case, a trailing space, the empty string, a form's own name and an
// object of the other form. Every one of them must give null.
TEST_F(SkinTest, NamesMatchExactlyAndCaseSensitively) {
    QWidget main;
    skin_.applySkinForm(&main, QStringLiteral("ve3zod"));
    ISkinObject* root = skin_.getSkinObject(&main);
    ASSERT_NE(root->findObject(QStringLiteral("play")), nullptr);
    for (const char* wrong : {"Play", "PLAY", "S_time", "Play_bar", "play ", "", "listwin", "del"})
        EXPECT_EQ(root->findObject(QString::fromLatin1(wrong)), nullptr) << wrong;
    // Objects have no children of their own.
    EXPECT_EQ(root->findObject(QStringLiteral("play"))->findObject(QStringLiteral("play")),
              nullptr);
}

// Pixels of a window's picture inside a rectangle.
QImage picture(QWidget& w, const QRect& area) {
    // Grabs only the given rectangle, so comparisons ignore any drawing outside it.
    return w.grab(area).toImage();
}

// Compares the band holding the time label three times: before any text, with text, and after
// clearing. An empty QString must bring back exactly the earlier pixels.
TEST_F(SkinTest, LabelTextShowsAndEmptyTextClears) {
    QWidget main;
    skin_.applySkinForm(&main, QStringLiteral("ve3zod"));
    ISkinLabel* time =
        skin_.getSkinObject(&main)->findObject(QStringLiteral("s_time"))->queryLabel();
    // A band 40 pixels high, from y 30 to 69, across the full 383-pixel width of the form.
    const QRect area(0, 30, 383, 40);
    const QImage blank = picture(main, area);
    time->setText(QStringLiteral("Time: 01:02:03"));
    const QImage shown = picture(main, area);
    EXPECT_NE(shown, blank);
    time->setText(QString());
    EXPECT_EQ(picture(main, area), blank);
}

// The bar's scale runs from 0 to 980 and starts at 0. Values outside it are clamped, so setting
// 1500 reads back 980 and setting -3 reads back 0, while 979 and 980 read back unchanged.
TEST_F(SkinTest, SliderPositionsKeepToTheScale) {
    QWidget main;
    skin_.applySkinForm(&main, QStringLiteral("ve3zod"));
    ISkinSlider* bar =
        skin_.getSkinObject(&main)->findObject(QStringLiteral("play_bar"))->querySlider();
    EXPECT_EQ(bar->getPosition(), 0);
    const struct {
        int set, expect;
    } cases[] = {{500, 500}, {0, 0}, {979, 979}, {980, 980}, {1500, 980}, {-3, 0}};
    for (const auto& c : cases) {
        bar->setPosition(c.set);
        EXPECT_EQ(bar->getPosition(), c.expect) << c.set;
    }
    // The thumb is drawn where the position says.
    const QRect area(0, 155, 383, 22);
    bar->setPosition(0);
    const QImage left = picture(main, area);
    // Only checks that the picture differs between the two ends of the scale, not where exactly
    // the thumb is drawn.
    bar->setPosition(980);
    EXPECT_NE(picture(main, area), left);
}

// Drags the enabled bar. The press moves the position toward the pointer, moves with the button
// held follow the pointer and clamp at both ends, and the release keeps the last position. Then
// the bar is disabled: it must ignore the pointer, yet still report the press, and give no click.
TEST_F(SkinTest, DraggingTheThumbMovesThePosition) {
    auto& w = skinned(QStringLiteral("ve3zod"));
    ISkinSlider* bar =
        skin_.getSkinObject(&w)->findObject(QStringLiteral("play_bar"))->querySlider();
    // Only the row found here is used; the x positions of the drag are chosen by the test.
    const QPoint at = centre(w, QStringLiteral("play_bar"), QRect(150, 150, 80, 30));
    const int y = at.y();
    pointAt(w, QPoint(205, y));
    // The press lands at x 205, where pointAt has just put the pointer, so no move comes before
    // it. 205 is a little past the middle of the 383-pixel form, hence the 400 to 640 band.
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, QPoint(5, y) + QPoint(200, 0));
    const int middle = bar->getPosition();
    EXPECT_GT(middle, 400);
    EXPECT_LT(middle, 640);
    // x 380 is at the right edge of the form and must clamp to 980; x 2 at the left edge must
    // clamp to 0.
    QTest::mouseMove(w.windowHandle(), QPoint(380, y));
    EXPECT_EQ(bar->getPosition(), 980);
    QTest::mouseMove(w.windowHandle(), QPoint(2, y));
    EXPECT_EQ(bar->getPosition(), 0);
    QTest::mouseMove(w.windowHandle(), QPoint(190, y));
    // x 190 is about half the width, so the position after the release is expected between 300 and
    // 700.
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, QPoint(190, y));
    const int released = bar->getPosition();
    EXPECT_GT(released, 300);
    EXPECT_LT(released, 700);
    // The skin's press signal comes first, because the log was cleared by pointAt just before the
    // press.
    EXPECT_EQ(log_.front(), "down play_bar");
    EXPECT_TRUE(has("up play_bar"));

    // An inactive bar does not follow the pointer but still reports presses.
    skin_.getSkinObject(&w)
        ->findObject(QStringLiteral("play_bar"))
        ->queryElement()
        ->setEnabled(false);
    // x 340 would put an enabled bar near the top of its scale, but the disabled bar must still
    // read `released`.
    pointAt(w, QPoint(340, y));
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, QPoint(340, y));
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, QPoint(340, y));
    EXPECT_EQ(bar->getPosition(), released);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), "down play_bar");
    // Press and release both fall on the disabled bar, yet no click is emitted.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "click play_bar"), 0);
}

// Checks the interleaving of the skin's signals with the window's own events. For a press and for
// a release the skin speaks first; the click comes last, after the window's release; and moves
// with the button held or without one give no skin signal.
TEST_F(SkinTest, PressReachesTheSkinFirstThenTheWindow) {
    auto& w = skinned(QStringLiteral("ve3zod"));
    // The search rectangles for play and stop both lie in the bottom row of the 207-pixel-high
    // form.
    const QPoint play = centre(w, QStringLiteral("play"), QRect(120, 180, 60, 20));
    const QPoint stop = centre(w, QStringLiteral("stop"), QRect(80, 180, 60, 20));
    const std::string p = std::to_string(play.x()) + "," + std::to_string(play.y());
    const std::string s = std::to_string(stop.x()) + "," + std::to_string(stop.y());

    // Press and release on the same object: a click after the release.
    pointAt(w, play);
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, play);
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, play);
    // A full click on one object gives exactly these five entries in this order.
    EXPECT_EQ(log_, (std::vector<std::string>{"down play", "window press " + p, "up play",
                                              "window release " + p, "click play"}));

    // Released over another object: no click.
    pointAt(w, play);
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, play);
    QTest::mouseMove(w.windowHandle(), stop);
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, stop);
    // The move with the button held gives only a window move. The release is reported for the
    // object under the pointer, which is "stop". Because that differs from the pressed "play", no
    // click follows.
    EXPECT_EQ(log_, (std::vector<std::string>{"down play", "window press " + p, "window move " + s,
                                              "up stop", "window release " + s}));

    // The background: only the window hears it.
    const QPoint background(3, 100);
    // (3, 100) is the background point used throughout these tests; no object lies under it.
    pointAt(w, background);
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, background);
    QTest::mouseMove(w.windowHandle(), QPoint(4, 101));
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, QPoint(4, 101));
    // With no object under the pointer the skin emits nothing, and only the window's own events
    // are logged.
    EXPECT_EQ(log_, (std::vector<std::string>{"window press 3,100", "window move 4,101",
                                              "window release 4,101"}));

    // Moves without a button reach the window too.
    pointAt(w, QPoint(3, 100));
    // The second move ends on play, but a move without a button still gives no skin signal.
    QTest::mouseMove(w.windowHandle(), QPoint(50, 60));
    QTest::mouseMove(w.windowHandle(), play);
    EXPECT_EQ(log_, (std::vector<std::string>{"window move 50,60", "window move " + p}));
}

// One Skin drives both forms. A click in the list window reports the list's own object, applying
// the form again keeps that object, and the two windows get different roots.
TEST_F(SkinTest, OneSkinServesBothWindows) {
    auto& main = skinned(QStringLiteral("ve3zod"));
    auto& list = skinned(QStringLiteral("listwin"));
    ISkinObject* up = skin_.getSkinObject(&list)->findObject(QStringLiteral("up"));
    ISkinObject* source = nullptr;
    // Connected after SetUp's logger, so both receive the click; `source` keeps only the last
    // object clicked.
    QObject::connect(&skin_, &Skin::clicked, [&](ISkinObject* s) { source = s; });
    const QPoint at = centre(list, QStringLiteral("up"), QRect(140, 175, 60, 25));
    QTest::mouseClick(list.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(source, up);
    // Applying the form again (the list window's every show) keeps one surface and its objects.
    skin_.applySkinForm(&list, QStringLiteral("listwin"));
    EXPECT_EQ(skin_.getSkinObject(&list)->findObject(QStringLiteral("up")), up);
    // The skin draws through one child widget named "varnelo_skin_surface", and applying the form
    // a second time must not add another.
    EXPECT_EQ(list.findChildren<QWidget*>(QStringLiteral("varnelo_skin_surface")).size(), 1);
    EXPECT_NE(skin_.getSkinObject(&main), skin_.getSkinObject(&list));
}

// Parks the pointer on the background and grabs a 30 × 20 area around the stop button. While the
// button is pressed the picture must differ. After the release, and after moving away, it must
// match the first picture again.
TEST_F(SkinTest, PressedButtonLooksPressedUntilReleased) {
    auto& w = skinned(QStringLiteral("ve3zod"));
    const QPoint at = centre(w, QStringLiteral("stop"), QRect(80, 180, 60, 20));
    // Taking `at` minus (15, 10) as the top-left corner puts `at` in the middle of the 30 × 20
    // area.
    const QRect area(at - QPoint(15, 10), QSize(30, 20));
    QTest::mouseMove(w.windowHandle(), QPoint(3, 100));
    const QImage normal = picture(w, area);
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_NE(picture(w, area), normal);
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseMove(w.windowHandle(), QPoint(3, 100));
    EXPECT_EQ(picture(w, area), normal);
}

// The min object must minimise its window and leave it visible. Each close object must hide its
// window. Every case gets a new window from skinned(), so a closed window never affects the next
// case.
TEST_F(SkinTest, WindowObjectsMinimiseAndClose) {
    struct Case {
        const char* form;
        const char* object;
        QRect near;
        bool minimised, visible;
    };
    const Case cases[] = {
        {"ve3zod", "min", QRect(330, 2, 50, 20), true, true},
        {"ve3zod", "close", QRect(340, 2, 42, 20), false, false},
        {"listwin", "close", QRect(540, 2, 38, 20), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + "/" + c.object);
        auto& w = skinned(QString::fromLatin1(c.form));
        const QPoint at = centre(w, QString::fromLatin1(c.object), c.near);
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
        // The click is the last entry, logged after the window's release.
        EXPECT_EQ(log_.back(), "click " + std::string(c.object));
        EXPECT_EQ(w.isMinimized(), c.minimised);
        EXPECT_EQ(w.isVisible(), c.visible);
    }
}

// A title bar drag, as the tests send it: the pointer positions of the moves
// are in the window's client coordinates at the time of each move, relative
// to the press point (the window follows the pointer between moves).
struct BarDragCase {
    // Shown through SCOPED_TRACE, so a failure names its case.
    const char* title;
    const char* form;
    bool onBar;       // pressed on "bar" (else on the form's face)
    bool withHandler; // the window has a drag handler of its own
    // Offsets from the press point, one per move, each given in the window's coordinates at the
    // moment of that move.
    std::vector<QPoint> moves;
    QPoint moved;                                  // the window's displacement after the drag
    std::vector<std::pair<QPoint, bool>> reported; // handler calls (delta, first)
};

// In the first case the moves are (12, 7) and then (3, -4). The window has followed the pointer
// after the first move, so the second offset adds on, for a total of (15, 3). When the window has
// a handler, the skin passes it each delta, with `first` true only on the first call, and leaves
// the window where it is.
TEST_F(SkinTest, DraggingTheTitleBarMovesTheWindow) {
    const BarDragCase cases[] = {
        {"main window by its bar", "ve3zod", true, false, {{12, 7}, {3, -4}}, {15, 3}, {}},
        {"list window by its bar", "listwin", true, false, {{-20, 30}}, {-20, 30}, {}},
        {"a move back to the press point moves nothing",
         "ve3zod",
         true,
         false,
         {{0, 0}, {5, 0}},
         {5, 0},
         {}},
        {"the face is not a title bar", "ve3zod", false, false, {{12, 7}}, {0, 0}, {}},
        {"a handler moves the window itself",
         "ve3zod",
         true,
         true,
         {{12, 7}, {3, -4}},
         {0, 0},
         {{{12, 7}, true}, {{3, -4}, false}}},
    };
    for (const BarDragCase& c : cases) {
        SCOPED_TRACE(c.title);
        auto& w = skinned(QString::fromLatin1(c.form));
        // A known starting place; every displacement is measured from `before`.
        w.move(200, 150);
        // The face case presses 4 and 3 pixels in from the bottom-right corner, away from the
        // title bar.
        const QPoint press = c.onBar ? centre(w, QStringLiteral("bar"), QRect(60, 4, 40, 16))
                                     : QPoint(w.width() - 4, w.height() - 3);
        std::vector<std::pair<QPoint, bool>> reported;
        if (c.withHandler)
            skin_.setWindowDragHandler(
                &w, [&](QPoint delta, bool first) { reported.emplace_back(delta, first); });
        const QPoint before = w.pos();
        pointAt(w, press);
        QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, press);
        QPoint pointer; // on the screen: it stays put while the window follows it
        for (QPoint m : c.moves) {
            // The pointer's screen position is recorded before each move. If the window follows,
            // this screen point stays where the user's pointer is while the window moves under it.
            pointer = w.mapToGlobal(press + m);
            QTest::mouseMove(w.windowHandle(), press + m);
        }
        // The release is sent at the pointer's screen point mapped into the window as it now
        // stands. That is the press point when the window followed, and the press point plus the
        // offset when it did not.
        QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, w.mapFromGlobal(pointer));
        EXPECT_EQ(w.pos() - before, c.moved);
        EXPECT_EQ(reported, c.reported);
        // After the release the pointer moves the window no more.
        QTest::mouseMove(w.windowHandle(), press + QPoint(30, 30));
        EXPECT_EQ(w.pos() - before, c.moved);
        // The press and the moves still reach the window's own events.
        EXPECT_TRUE(
            has("window press " + std::to_string(press.x()) + "," + std::to_string(press.y())));
    }
}

// Writes a skin with three labels. "middle" asks for middle elision, "right" uses the default, and
// "expect" is given a text already cut in the middle by the test. The first label must draw pixel
// for pixel like the third, and differently from the second.
TEST_F(SkinTest, LongLabelTextsLoseTheirMiddleWhereTheSkinSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("elide.svg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:skin="urn:varnelo:skin">
<g skin:form="ve3zod" skin:bounds="0 0 200 60"><rect width="200" height="60" fill="#000"/>
<g skin:object="middle" skin:kind="label" skin:bounds="0 0 150 20" skin:elide="middle"/>
<g skin:object="right" skin:kind="label" skin:bounds="0 20 150 20"/>
<g skin:object="expect" skin:kind="label" skin:bounds="0 40 150 20"/>
</g></svg>)");
    f.close();
    Skin small;
    small.loadSkin(path);
    QWidget w;
    small.applySkinForm(&w, QStringLiteral("ve3zod"));
    ISkinObject* root = small.getSkinObject(&w);
    const QString text = QStringLiteral("File Name: ZEV-11-12-2026--01;09;57.ogg");
    for (const char* name : {"middle", "right"})
        root->findObject(QString::fromLatin1(name))->queryLabel()->setText(text);
    // The same text cut in the middle by hand, in the labels' default font.
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::PreferAntialias);
    // 150 is the width in the labels' skin:bounds.
    const QString cut = QFontMetrics(font).elidedText(text, Qt::ElideMiddle, 150);
    ASSERT_NE(cut, text) << "the text must be too long for the label";
    // Proves the cut is really in the middle: the end of the file name survives.
    ASSERT_TRUE(cut.endsWith(QStringLiteral(";57.ogg")));
    root->findObject(QStringLiteral("expect"))->queryLabel()->setText(cut);
    const QImage middle = picture(w, QRect(0, 0, 150, 20));
    EXPECT_EQ(middle, picture(w, QRect(0, 40, 150, 20)));
    // The label without skin:elide, given the same long text, must draw differently from a middle
    // cut.
    EXPECT_NE(middle, picture(w, QRect(0, 20, 150, 20)));
}

// applySkin alone, with no form, must make the widget a frameless top-level window.
TEST_F(SkinTest, TheSkinRemovesTheSystemFrame) {
    QWidget w;
    skin_.applySkin(&w);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w.isWindow());
}

// A small skin written by the tests: a "ve3zod" form holding the objects named.
QByteArray smallSkin(const QStringList& buttons, const QStringList& labels, bool withSlider) {
    QByteArray svg = R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:skin="urn:varnelo:skin" width="383" height="207">
<g skin:form="ve3zod" skin:bounds="0 0 383 207"><rect width="383" height="207" fill="#222"/>
)";
    int x = 0;
    for (const QString& b : buttons) {
        // QString::arg replaces every occurrence of the lowest-numbered placeholder. Both %2
        // occurrences therefore get x, and the drawing sits inside the object's bounds.
        svg += QStringLiteral(
                   "<g skin:object=\"%1\" skin:kind=\"button\" skin:bounds=\"%2 180 20 20\">"
                   "<rect skin:state=\"normal\" x=\"%2\" y=\"180\" width=\"20\" "
                   "height=\"20\" fill=\"#888\"/></g>\n")
                   .arg(b)
                   .arg(x)
                   .toUtf8();
        x += 22;
    }
    int y = 0;
    for (const QString& l : labels) {
        svg +=
            QStringLiteral("<g skin:object=\"%1\" skin:kind=\"label\" skin:bounds=\"0 %2 200 16\" "
                           "skin:color=\"#0f0\"/>\n")
                .arg(l)
                .arg(y)
                .toUtf8();
        y += 18;
    }
    if (withSlider)
        svg +=
            R"(<g skin:object="play_bar" skin:kind="slider" skin:bounds="0 160 383 16" skin:max="980">
<rect skin:part="thumb" skin:bounds="0 160 10 16" x="0" y="160" width="10" height="16" fill="#fff"/></g>
)";
    svg += "</g></svg>\n";
    return svg;
}

// A skin without s_left, s_right, showp and s_size must still load. Those names then find nothing,
// while the labels present and the slider work as usual.
TEST_F(SkinTest, SkinWithoutTheOptionalLabelsLoads) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.svg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(smallSkin({"vavudizu", "pause", "stop", "add", "play", "list", "schedule", "scource",
                       "set", "tag", "help", "min", "close"},
                      {"s_time", "s_filename", "s_mono", "s_sizeson"}, true));
    f.close();
    Skin small;
    ASSERT_NO_THROW(small.loadSkin(path));
    QWidget w;
    small.applySkinForm(&w, QStringLiteral("ve3zod"));
    ISkinObject* root = small.getSkinObject(&w);
    for (const char* name : {"s_left", "s_right", "showp", "s_size"})
        EXPECT_EQ(root->findObject(QString::fromLatin1(name)), nullptr) << name;
    for (const char* name : {"s_time", "s_filename", "s_mono", "s_sizeson"}) {
        ISkinObject* o = root->findObject(QString::fromLatin1(name));
        ASSERT_NE(o, nullptr) << name;
        ASSERT_NE(o->queryLabel(), nullptr) << name;
        o->queryLabel()->setText(QStringLiteral("x"));
        o->queryElement()->redraw();
    }
    ISkinObject* bar = root->findObject(QStringLiteral("play_bar"));
    ASSERT_NE(bar, nullptr);
    // 980 is this slider's skin:max, so it reads back unchanged.
    bar->querySlider()->setPosition(980);
    EXPECT_EQ(bar->querySlider()->getPosition(), 980);
}

// An empty `content` means no file is written, so the load meets a missing path.
struct BrokenSkin {
    const char* title;
    QByteArray content; // empty: no file at all
    const char* message;
};

// Every message must start with "Cannot load the skin file <path>:" and contain the phrase of its
// case. A load that does not throw is itself a failure.
TEST(SkinLoadErrors, BrokenSkinFilesAreReportedByName) {
    const BrokenSkin cases[] = {
        {"missing file", {}, "no such file"},
        {"plain text", "this is no skin", "not a skin file"},
        {"other XML", "<html><body/></html>", "not a skin file (no SVG document)"},
        {"SVG without forms",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>",
         "defines no skin form"},
        {"gzip garbage", QByteArray("\x1f\x8b\x08\x00garbage-garbage-garbage", 27),
         "damaged compressed data"},
        {"cut gzip", QByteArray("\x1f\x8b", 2), "damaged compressed data"},
        {"object without bounds",
         "<svg xmlns:skin=\"urn:varnelo:skin\"><g skin:form=\"ve3zod\" skin:bounds=\"0 0 10 10\">"
         "<g skin:object=\"play\" skin:kind=\"button\"/></g></svg>",
         "the object \"play\" of the form \"ve3zod\" needs skin:bounds"},
        {"unknown kind",
         "<svg xmlns:skin=\"urn:varnelo:skin\"><g skin:form=\"ve3zod\" skin:bounds=\"0 0 10 10\">"
         "<g skin:object=\"play\" skin:kind=\"knob\" skin:bounds=\"0 0 5 5\"/></g></svg>",
         "unknown skin:kind \"knob\""},
        {"unknown action",
         "<svg xmlns:skin=\"urn:varnelo:skin\"><g skin:form=\"ve3zod\" skin:bounds=\"0 0 10 10\">"
         "<g skin:object=\"bar\" skin:kind=\"area\" skin:bounds=\"0 0 5 5\" skin:action=\"fly\"/>"
         "</g></svg>",
         "unknown skin:action \"fly\""},
        {"bad elision",
         "<svg xmlns:skin=\"urn:varnelo:skin\"><g skin:form=\"ve3zod\" skin:bounds=\"0 0 10 10\">"
         "<g skin:object=\"s_time\" skin:kind=\"label\" skin:bounds=\"0 0 5 5\" "
         "skin:elide=\"both\"/></g></svg>",
         "bad skin:elide \"both\""},
    };
    QTemporaryDir dir;
    for (const BrokenSkin& c : cases) {
        SCOPED_TRACE(c.title);
        // The file name is the case title plus ".dll", so each case gets its own path in the
        // temporary directory.
        const QString path = dir.filePath(QString::fromLatin1(c.title) + QStringLiteral(".dll"));
        // Even a missing file gets its path, so the message can be checked to name it.
        if (!c.content.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        Skin skin;
        try {
            skin.loadSkin(path);
            ADD_FAILURE() << "loaded";
        } catch (const AppError& e) {
            const QString text = e.message();
            EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot load the skin file ") + path + u':'))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.message))) << text.toStdString();
        }
    }
}

// The order of the steps matters. Applying a form before any skin is loaded must fail with "no
// skin is loaded". After loading, a form name that differs only in letter case is unknown and gets
// this exact message. A window that never received a form has no skin object.
TEST(SkinLoadErrors, UnknownFormAndUnskinnedWindowsAreErrors) {
    Skin skin;
    QWidget w;
    try {
        skin.applySkinForm(&w, QStringLiteral("ve3zod"));
        ADD_FAILURE() << "applied without a skin";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no skin is loaded")));
    }
    skin.loadSkin(kDefaultSkin);
    try {
        skin.applySkinForm(&w, QStringLiteral("Ve3zod"));
        ADD_FAILURE() << "applied a form that does not exist";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("The skin file %1 has no form \"Ve3zod\"").arg(kDefaultSkin));
    }
    EXPECT_THROW(skin.getSkinObject(&w), AppError);
}

// Each look is a document of its own: it keeps the definitions its drawing
// refers to (directly, through its groups, its style sheet or another
// definition) and leaves the others out, so it draws as in the whole skin.
TEST(SkinLayers, ALookKeepsTheDefinitionsItRefersToAndNoOthers) {
    const QByteArray svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
        xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:skin="urn:varnelo:skin"
        width="50" height="10" viewBox="0 0 50 10">
      <defs>
        <linearGradient id="base"><stop offset="0" stop-color="#ff0000"/>
          <stop offset="1" stop-color="#ff0000"/></linearGradient>
        <linearGradient id="derived" xlink:href="#base"/>
        <linearGradient id="inline"><stop offset="0" stop-color="#ffff00"/>
          <stop offset="1" stop-color="#ffff00"/></linearGradient>
        <linearGradient id="sheet"><stop offset="0" stop-color="#0000ff"/>
          <stop offset="1" stop-color="#0000ff"/></linearGradient>
        <linearGradient id="group"><stop offset="0" stop-color="#00ff00"/>
          <stop offset="1" stop-color="#00ff00"/></linearGradient>
        <linearGradient id="unused"><stop offset="0" stop-color="#ffffff"/></linearGradient>
        <linearGradient id="dropped"><stop offset="0" stop-color="#ff00ff"/></linearGradient>
        <rect width="1" height="1" fill="#123456"/>
      </defs>
      <style>.sheet { fill: url(#sheet); }</style>
      <g fill="url(#group)">
        <g skin:object="look">
          <rect x="0" y="0" width="10" height="10" fill="url(#derived)"/>
          <rect x="10" y="0" width="10" height="10" style="fill:url(#inline)"/>
          <rect x="20" y="0" width="10" height="10" class="sheet"/>
          <rect x="30" y="0" width="10" height="10"/>
          <rect x="40" y="0" width="10" height="10" fill="url(#dropped)" skin:state="hover"/>
        </g>
      </g>
    </svg>)svg";
    const std::unique_ptr<SvgNode> root = parseSvgTree(svg, QStringLiteral("test"));
    // At the top level, <defs> and <style> come before the outer group at index 2, and the look is
    // that group's first child; the assert checks this.
    const SvgNode* look = root->children[2]->children[0].get();
    ASSERT_EQ(look->attr(QStringLiteral("skin:object")), QStringLiteral("look"));
    // The filter drops every node that has skin:state, so the hover rect, and with it the only use
    // of "dropped", is left out.
    const QByteArray layer = writeSvgLayer(*root, *look, [](const SvgNode& n) {
        return n.hasAttr(QStringLiteral("skin:state")) ? LayerFilter::Drop : LayerFilter::Keep;
    });

    // "base" is reached only through derived's xlink:href, "sheet" only through the style sheet's
    // class, and "group" only through the enclosing group's fill. The rect in <defs> has no id to
    // be referred to by, and it must still be kept.
    for (const char* kept :
         {"\"base\"", "\"derived\"", "\"inline\"", "\"sheet\"", "\"group\"", "#123456"})
        EXPECT_TRUE(layer.contains(kept)) << kept << " missing from " << layer.toStdString();
    // "skin:" must not appear anywhere: the layer is plain SVG without the skin's attributes.
    for (const char* left : {"\"unused\"", "\"dropped\"", "skin:"})
        EXPECT_FALSE(layer.contains(left)) << left << " kept in " << layer.toStdString();

    QSvgRenderer renderer(layer);
    ASSERT_TRUE(renderer.isValid());
    // Each 10-pixel column is sampled at its middle. The fifth column belongs to the dropped
    // drawing and must stay transparent.
    QImage image(50, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));    // through another definition
    EXPECT_EQ(image.pixelColor(15, 5), QColor(255, 255, 0)); // from a style attribute
    EXPECT_EQ(image.pixelColor(25, 5), QColor(0, 0, 255));   // from the style sheet
    EXPECT_EQ(image.pixelColor(35, 5), QColor(0, 255, 0));   // from an enclosing group
    EXPECT_EQ(image.pixelColor(45, 5).alpha(), 0);           // the dropped state's drawing
}

// What a layer's document holds reads back as the skin file has it: texts,
// attribute values and character data that XML must escape, white space in
// attribute values, a CDATA section holding the text that ends one.
TEST(SkinLayers, ALayerKeepsTextsAndAttributeValuesAsWritten) {
    // The style text contains "]]>", which cannot sit inside one CDATA section. The file therefore
    // splits it into two sections, "…]]" and ">…", which together carry the original text.
    const QByteArray svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
        xmlns:skin="urn:varnelo:skin" width="50" height="10">
      <style><![CDATA[ text > tspan { fill: red } /* ]]]]><![CDATA[> */ ]]></style>
      <g skin:object="look" id="a&amp;b &lt;c&gt; &quot;d&quot; 'e'" class="x&#10;y&#9;z&#13;w">
        <text x="1" y="8">R&amp;B &lt;3 "quoted" 'single' &gt; café — 日</text>
      </g>
    </svg>)svg";
    const std::unique_ptr<SvgNode> root = parseSvgTree(svg, QStringLiteral("test"));
    // The look group follows the <style> element.
    const SvgNode* look = root->children[1].get();
    ASSERT_EQ(look->attr(QStringLiteral("skin:object")), QStringLiteral("look"));
    const QByteArray layer =
        writeSvgLayer(*root, *look, [](const SvgNode&) { return LayerFilter::Keep; });

    const std::unique_ptr<SvgNode> back = parseSvgTree(layer, QStringLiteral("layer"));
    // Only the style and the look group remain at the top level of the layer.
    ASSERT_EQ(back->children.size(), 2u) << layer.toStdString();
    const SvgNode& style = *back->children[0];
    // The text comes back as two text children, and only joined do they equal the original.
    ASSERT_EQ(style.children.size(), 2u) << layer.toStdString();
    EXPECT_EQ(style.children[0]->text + style.children[1]->text,
              QStringLiteral(" text > tspan { fill: red } /* ]]> */ "));
    const SvgNode& group = *back->children[1];
    EXPECT_EQ(group.attr(QStringLiteral("id")), QStringLiteral("a&b <c> \"d\" 'e'"));
    // Newline, tab and carriage return written as character references must survive. Written raw
    // inside an attribute, XML would normalise them to spaces.
    EXPECT_EQ(group.attr(QStringLiteral("class")), QStringLiteral("x\ny\tz\rw"));
    // The skin's own marker is stripped from the layer.
    EXPECT_FALSE(group.hasAttr(QStringLiteral("skin:object")));
    ASSERT_EQ(group.children.size(), 1u);
    ASSERT_EQ(group.children[0]->children.size(), 1u);
    EXPECT_EQ(group.children[0]->children[0]->text,
              QStringLiteral("R&B <3 \"quoted\" 'single' > café — 日"));
    EXPECT_TRUE(QSvgRenderer(layer).isValid());
}

// A skin destroyed before its windows leaves them drawable, without objects.
TEST(SkinLifetime, WindowsOutliveTheSkin) {
    // The window is declared outside the block, so it is still alive after the Skin is destroyed
    // at the closing brace.
    QWidget w;
    {
        Skin skin;
        skin.loadSkin(kDefaultSkin);
        skin.applySkinForm(&w, QStringLiteral("ve3zod"));
    }
    // A null pixmap would mean the window could no longer be drawn.
    EXPECT_FALSE(w.grab().isNull());
}

// Every font the default skin names is on the machine: one that is missing
// falls back to a wider font, and captions overflow their fixed places.
TEST(SkinFonts, EveryFontTheDefaultSkinNamesResolves) {
    // Reads the skin's SVG source from the source tree.
    QFile source(QStringLiteral(VARNELO_SOURCE_DIR "/skins/default/varnelo-skin.svg"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(source.readAll());
    // Collects each distinct family named in a skin:font or font-family attribute, in order of
    // first appearance. A family named inside a style attribute is not matched by this pattern.
    static const QRegularExpression kNamed(
        QStringLiteral("(?:skin:font|font-family)=\"([^\"]+)\""));
    QStringList families;
    for (const auto& match : kNamed.globalMatch(svg))
        if (!families.contains(match.captured(1)))
            families << match.captured(1);
    // Guards against the pattern finding nothing, in which case the loop below would check nothing
    // at all.
    ASSERT_TRUE(families.contains(QStringLiteral("DejaVu Sans Condensed")))
        << families.join(", ").toStdString();
    for (const QString& family : families) {
        QFont font;
        font.setFamilies({family});
        // QFontInfo reports the family actually chosen, so a fallback shows up as a different
        // name.
        EXPECT_EQ(QFontInfo(font).family().toStdString(), family.toStdString());
    }
}

} // namespace
