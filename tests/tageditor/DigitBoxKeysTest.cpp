// The digit boxes of the real program (the tag editor's year and track, the
// settings dialog's time box) under real key sequences: a digit or a
// Backspace does what it does in any box, a refused key changes nothing.
// Before, a refused key was turned into a Backspace: "19x84" gave "184".
#include "../support/ProgramRig.h"
#include "settings/SettingsDialog.h"
#include "tags/TagEditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <vector>

namespace varnelo::test {
namespace {

// One step of a key sequence: an ASCII text typed key by key, or one key
// press (with the text it types, for a key beyond ASCII).
struct Step {
    const char* text = nullptr;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char* keyText = nullptr;
};
Step typed(const char* text) {
    return {text};
}
Step pressed(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {nullptr, key, modifiers};
}
Step pressedTyping(Qt::Key key, const char* text) {
    return {nullptr, key, Qt::NoModifier, text};
}

struct KeyCase {
    const char* name;
    const char* start; // the box's text, the caret at its end
    std::vector<Step> steps;
    const char* result;
};

const KeyCase kCases[] = {
    {"LetterBetweenDigits", "", {typed("19x84")}, "1984"},
    {"LettersOnly", "2001", {typed("abc")}, "2001"},
    {"PunctuationAndBlanks", "120", {typed("-. ,+")}, "120"},
    {"NonLatinLetter", "12", {pressedTyping(Qt::Key_Eacute, "\xc3\xa9")}, "12"}, // é
    {"PasteShortcut", "2001", {pressed(Qt::Key_V, Qt::ControlModifier)}, "2001"},
    {"OtherControlKey", "2001", {pressed(Qt::Key_U, Qt::ControlModifier)}, "2001"},
    {"BackspaceDeletes", "2001", {pressed(Qt::Key_Backspace)}, "200"},
    {"RefusedThenBackspace", "19", {typed("a"), pressed(Qt::Key_Backspace)}, "1"},
    {"DeleteAtTheStart", "2001", {pressed(Qt::Key_Home), pressed(Qt::Key_Delete)}, "001"},
    {"DigitAtTheCaret", "120", {pressed(Qt::Key_Left), typed("5")}, "1250"},
    {"RefusedAtTheCaret", "120", {pressed(Qt::Key_Left), typed("x"), typed("7")}, "1270"},
};

class DigitBoxKeys : public ProgramRig {
protected:
    // The three boxes, each in its window as the user reaches it.
    std::vector<std::pair<const char*, QLineEdit*>> boxes() {
        TagEditor& editor = *program_->tagEditor;
        SettingsDialog& settings = *program_->settingsDialog;
        editor.show();
        settings.show();
        settings.limitSecondsEdit->setEnabled(true);
        return {{"year", editor.infoYear},
                {"track", editor.infoTrack},
                {"time", settings.limitSecondsEdit}};
    }
};

TEST_F(DigitBoxKeys, ARefusedKeyChangesNothing) {
    QGuiApplication::clipboard()->setText(QStringLiteral("77"));
    for (const auto& [boxName, box] : boxes()) {
        for (const KeyCase& c : kCases) {
            box->setText(QString::fromUtf8(c.start));
            box->setFocus();
            box->end(false);
            for (const Step& step : c.steps) {
                if (step.text)
                    QTest::keyClicks(box, QString::fromUtf8(step.text));
                else if (step.keyText)
                    QTest::sendKeyEvent(QTest::Click, box, step.key,
                                        QString::fromUtf8(step.keyText), step.modifiers);
                else
                    QTest::keyClick(box, step.key, step.modifiers);
            }
            EXPECT_EQ(box->text().toStdString(), c.result) << boxName << ": " << c.name;
        }
    }
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

// Text pasted through the box's menu is not filtered: "OK" in file mode and
// the recording's tags check it, as before.
TEST_F(DigitBoxKeys, PastedTextIsNotFiltered) {
    QGuiApplication::clipboard()->setText(QStringLiteral("19x84"));
    for (const auto& [boxName, box] : boxes()) {
        box->clear();
        box->paste();
        EXPECT_EQ(box->text(), QStringLiteral("19x84")) << boxName;
    }
}

} // namespace
} // namespace varnelo::test
