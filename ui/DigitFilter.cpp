/*
 * Decides whether a key press in a digit box is swallowed: typedCharacter turns the event into a
 * character, then applyKeyFilter runs a filter such as filterDigitKey on it and reports refusal.
 */
#include "ui/DigitFilter.h"

#include <QKeyEvent>

namespace varnelo {

namespace {
constexpr QChar kBackspace(8);
}

void filterDigitKey(QChar& key) {
    if ((key < u'0' || key > u'9') && key != kBackspace)
        key = QChar();
}

QChar typedCharacter(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return {};
    default:
        break;
    }
    // Ctrl+letter yields codes 1 to 26, which filterDigitKey refuses, so Ctrl+V paste is
    // swallowed.
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A &&
        event.key() <= Qt::Key_Z)
        return QChar(event.key() - Qt::Key_A + 1);
    const QString text = event.text();
    return text.isEmpty() ? QChar() : text.front();
}

bool applyKeyFilter(const QKeyEvent& event, const std::function<void(QChar&)>& filter) {
    const QChar typed = typedCharacter(event);
    // Keys that type nothing are never swallowed, so arrows and Return still act.
    if (typed.isNull())
        return false;
    QChar key = typed;
    filter(key);
    return key.isNull();
}

} // namespace varnelo
