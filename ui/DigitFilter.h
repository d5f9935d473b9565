#pragma once

#include <QChar>
#include <functional>

class QKeyEvent;

namespace varnelo {

// The rule of the digit boxes (the tag editor's year and track, the settings
// dialog's time box): a typed digit passes, and so does Backspace; any other
// typed character is refused: `Key` becomes the null character and the key
// changes nothing (a letter typed by mistake does not delete a digit).
void filterDigitKey(QChar& key);

// The character a key press types into an edit box: control characters for
// Ctrl+letter (Ctrl+V is 22), nothing for keys that type nothing (arrows,
// Delete) and for the dialog's own keys (Return, Escape, Tab).
QChar typedCharacter(const QKeyEvent& event);

// Applies `filter` to the character `event` types into a box. When the
// filter refuses it (turns it into the null character), the event is used up
// and nothing changes: the result is true. Otherwise false: the event reaches
// the box as it was.
bool applyKeyFilter(const QKeyEvent& event, const std::function<void(QChar&)>& filter);

} // namespace varnelo
