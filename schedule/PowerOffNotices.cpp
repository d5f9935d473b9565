#include "schedule/PowerOffNotices.h"

#include "ui/DialogStyle.h"

#include <QPushButton>

namespace varnelo {

PowerOffNotices::PowerOffNotices(QWidget* parent)
    : QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::NoButton, parent) {
    setObjectName(QStringLiteral("powerOffNotices"));
    setWindowModality(Qt::NonModal);
    setModal(false);
    applyDialogStyle(*this);
    // A plain button, as the program's other boxes have.
    setDefaultButton(addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    // Closed, the window starts afresh with the next notice.
    connect(this, &QMessageBox::finished, this, [this] { notices_.clear(); });
}

void PowerOffNotices::add(const QString& text, const QDateTime& when) {
    notices_ << when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") + text;
    setText(notices_.join(QStringLiteral("\n\n")));
    show();
    raise();
}

} // namespace varnelo
