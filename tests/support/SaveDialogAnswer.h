#pragma once

// Answers a file dialog with a name once it shows, typed into its name box as
// a user does (selectFile leaves a box that has the focus alone), for as long
// as it lives: a test that starts a join answers the join's save dialog.

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QString>
#include <QTimer>

namespace varnelo::testing {

class SaveDialogAnswer {
public:
    SaveDialogAnswer(QFileDialog* dialog, QString name, int intervalMs = 20) {
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [dialog, name = std::move(name)] {
            auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!dialog->isVisible() || !box)
                return;
            box->setText(name);
            QMetaObject::invokeMethod(
                dialog,
                [dialog] {
                    if (dialog->isVisible()) // not once it has taken a name
                        static_cast<QDialog*>(dialog)->accept();
                },
                Qt::QueuedConnection);
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

} // namespace varnelo::testing
