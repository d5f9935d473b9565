/*
 * Holds the four recording-source help texts and builds one read-only plain-text page for each,
 * all stacked at the same geometry in the caller's widget. Only the first page starts visible, and
 * turnHelpPage relies on that. It hides the first page that is not hidden and shows the page
 * `step` places away, wrapping modulo four. The pages are parented to `parent`, so Qt deletes them
 * along with it.
 */
#include "settings/HelpPages.h"

#include <QPlainTextEdit>

namespace varnelo {

// Function-local static, built on the first call. Every later call returns the same array, and
// index 0 to 3 is the page index used by makeHelpPages.
const std::array<QStringList, 4>& recordingSourceHelpTexts() {
    static const std::array<QStringList, 4> kTexts = {
        QStringList{
            R"(Record from Windows audio resource:)",
            R"()",
            R"(1) Audio from Windows Media Player, )",
            R"(Winamp,RealOne player, QuickTime Player, )",
            R"(CD/DVD Players Software, Streaming Internet...)",
            R"(Select "Stereo Mixer" Different sound cards )",
            R"(have the different names for recording devices. )",
            R"(For example: "Stereo Mixer" might appear as )",
            R"("What U hear", "Output", "Mixer". )",
            R"()",
            R"(2) Choose the output format and set its )",
            R"(parameters. Set the output directory for your files.)",
            R"()",
            R"(3) Click the Record Button to begin recording)",
        },
        QStringList{
            R"(Record from Microphone)",
            R"()",
            R"(1) Select "Microphone" or the equivalent in the )",
            R"(Recording Device list. Adjust the recording )",
            R"(volume for the lowest possible performance. )",
            R"()",
            R"(2)  Choose the output format and set its )",
            R"(parameters. Set the output directory for your files.)",
            R"()",
            R"(3) Click the "Record" Button to begin recording )",
            R"(sound from the mic. )",
            R"()",
        },
        QStringList{
            R"(Record from external audio sources:)",
            R"()",
            R"(1) Select "Line-In" or the equivalent in the )",
            R"(Recording Device list. Adjust the recording )",
            R"(volume for the lowest possible performance. )",
            R"()",
            R"(2) Choose the output format and set its )",
            R"(parameters. Set the output directory for your files.)",
            R"()",
            R"(3) Click the Record Button to begin recording. )",
        },
        QStringList{
            R"(Record from TVtuner:)",
            R"()",
            R"(1) Please select"TV Tuner Audio".)",
            R"()",
            R"(2) Choose the output format and set its )",
            R"(parameters. Set the output directory for your files.)",
            R"()",
            R"(3) Click the Record Button to begin recording. )",
            R"()",
        },
    };
    return kTexts;
}

std::array<QPlainTextEdit*, 4> makeHelpPages(QWidget* parent, const QRect& geometry) {
    std::array<QPlainTextEdit*, 4> pages{};
    for (size_t page = 0; page < pages.size(); ++page) {
        auto* memo = new QPlainTextEdit(parent);
        // Object names run helpPage1 to helpPage4, one more than the array index.
        memo->setObjectName(QStringLiteral("helpPage%1").arg(page + 1));
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Each list item becomes one line and an empty item becomes a blank line. Wrapping at the
        // widget width can break a long item further.
        memo->setPlainText(recordingSourceHelpTexts()[page].join(QLatin1Char('\n')));
        memo->setGeometry(geometry);
        // Only page 0 starts visible, which is the one-visible-page state that turnHelpPage
        // expects.
        memo->setVisible(page == 0);
        pages[page] = memo;
    }
    return pages;
}

void turnHelpPage(const std::array<QPlainTextEdit*, 4>& pages, int step) {
    // isHidden: the page's own state, also while the window is not on screen.
    for (int i = 0; i < 4; ++i) {
        if (pages[size_t(i)]->isHidden())
            continue;
        pages[size_t(i)]->hide();
        // Adding 4 before the modulo keeps a step of -1 in range. From page 0, (0 - 1 + 4) % 4 =
        // 3, the last page. From page 3 with +1, (3 + 1 + 4) % 4 = 0.
        pages[size_t((i + step + 4) % 4)]->show();
        // Only the first visible page is turned. If every page is hidden, the loop ends and
        // nothing is shown.
        return;
    }
}

} // namespace varnelo
