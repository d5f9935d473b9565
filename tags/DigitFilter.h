#pragma once

#include <QChar>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace varnelo {

// The rule of the tag editor's year and track boxes: a typed character that
// is not a digit becomes a Backspace (code 8), so it deletes the character
// before the caret instead of vanishing; Backspace itself stays Backspace.
void FilterDigitKey(QChar& Key);

// The character a key press types into an edit box: control characters for
// Ctrl+letter (Ctrl+V is 22), nothing for keys that type nothing (arrows,
// Delete) and for the dialog's own keys (Return, Escape, Tab).
QChar TypedCharacter(const QKeyEvent& event);

// Applies `filter` to the character `event` types into `edit`. When the
// filter turns it into a Backspace, that is done on `edit` and the result is
// true (the event is used up); otherwise false: the event reaches the box.
bool ApplyKeyFilter(QLineEdit& edit, const QKeyEvent& event,
                    const std::function<void(QChar&)>& filter);

} // namespace varnelo
