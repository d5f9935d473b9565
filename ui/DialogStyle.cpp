#include "ui/DialogStyle.h"

#include <QFile>
#include <QWidget>

// Resources of a static library must be registered by name, outside any namespace.
static void initDialogStyleResource() {
    Q_INIT_RESOURCE(dialogs);
}

namespace varnelo {

QString dialogStyleSheet() {
    static const QString kSheet = [] {
        initDialogStyleResource();
        QFile file(QStringLiteral(":/varnelo/DialogStyle.qss"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return kSheet;
}

void applyDialogStyle(QWidget& dialog) {
    dialog.setStyleSheet(dialogStyleSheet());
}

} // namespace varnelo
