#include "platform/shell/InfoBox.h"

#include <QMessageBox>

namespace varnelo {

namespace {
InfoBoxHandler& handlerSlot() {
    static InfoBoxHandler handler;
    return handler;
}

QString& styleSheetSlot() {
    static QString sheet;
    return sheet;
}

QString& titleSlot() {
    static QString title;
    return title;
}
} // namespace

void showInfoBox(QWidget* parent, const QString& text) {
    if (const auto& handler = handlerSlot()) {
        handler(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, titleSlot(), text, QMessageBox::NoButton, parent);
    // A plain button: the standard one carries the desktop theme's icon,
    // which does not fit the program's own look.
    box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box.setStyleSheet(styleSheetSlot());
    box.exec();
}

InfoBoxHandler setInfoBoxHandler(InfoBoxHandler handler) {
    auto previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void setInfoBoxStyleSheet(const QString& sheet) {
    styleSheetSlot() = sheet;
}

void setInfoBoxTitle(const QString& title) {
    titleSlot() = title;
}

} // namespace varnelo
