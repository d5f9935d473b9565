#pragma once

#include <QDateTime>
#include <QMessageBox>
#include <QStringList>

namespace varnelo {

// The notices of automatic power-offs not carried out, gathered in one
// window that never blocks (shown, not run modally): each new notice is
// added under the earlier ones, stamped with the local time it came, until
// the user closes the window. GUI thread only.
class PowerOffNotices : public QMessageBox {
public:
    explicit PowerOffNotices(QWidget* parent = nullptr);

    // Adds `text`, stamped with `when`, and shows the window.
    void add(const QString& text, const QDateTime& when = QDateTime::currentDateTime());
    // The notices shown now, stamped, oldest first.
    const QStringList& notices() const { return notices_; }

private:
    QStringList notices_;
};

} // namespace varnelo
