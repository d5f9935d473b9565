#pragma once

#include <QStringList>

#include <array>

class QPlainTextEdit;
class QRect;
class QWidget;

namespace varnelo {

// The four help pages on choosing a recording source, shown both in the
// settings dialog's Recording Source pane and in the recording source window.
const std::array<QStringList, 4>& recordingSourceHelpTexts();

// The four read-only pages holding the texts above, one line per item, all at
// `geometry` in `parent`; the first one shows.
std::array<QPlainTextEdit*, 4> makeHelpPages(QWidget* parent, const QRect& geometry);

// Exactly one page is visible. The pages are looked at in order and only the
// first visible one counts; step +1 shows the next page (4 wraps to 1), -1 the
// one before (1 wraps to 4).
void turnHelpPage(const std::array<QPlainTextEdit*, 4>& pages, int step);

} // namespace varnelo
