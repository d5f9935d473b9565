#include "settings/SourceDialog.h"

#include "platform/audio/api/ILineMixer.h"
#include "platform/core/ErrorReport.h"
#include "settings/HelpPages.h"
#include "ui/DialogStyle.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSlider>
#include <QWindow>

namespace varnelo {

SourceDialog::SourceDialog(ILineMixer& mixer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      mixer_(mixer) {
    setObjectName(QStringLiteral("sourceDialog"));
    setWindowTitle(QStringLiteral("Recording Source"));
    setFixedSize(250, 239);
    applyDialogStyle(*this);

    deviceGroup = new QGroupBox(QStringLiteral("Recording Device "), this);
    deviceGroup->setGeometry(6, 4, 238, 84);
    deviceBox = new QComboBox(deviceGroup);
    deviceBox->setObjectName(QStringLiteral("deviceBox"));
    deviceBox->setGeometry(10, 22, 218, 24);
    lineBox = new QComboBox(deviceGroup);
    lineBox->setObjectName(QStringLiteral("lineBox"));
    lineBox->setGeometry(10, 52, 218, 24);
    // With a placeholder a list does not select its first entry by itself, so
    // the filling alone decides what is shown selected (possibly nothing).
    deviceBox->setPlaceholderText(QStringLiteral("No recording device"));
    lineBox->setPlaceholderText(QStringLiteral("No input line selected"));

    volumeGroup = new QGroupBox(QStringLiteral("Recording Volume"), this);
    volumeGroup->setGeometry(6, 94, 238, 100);
    volumeSlider = new QSlider(Qt::Horizontal, volumeGroup);
    volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    volumeSlider->setGeometry(10, 24, 218, 24);
    volumeSlider->setRange(0, 66535);
    volumeSlider->setSingleStep(1);
    volumeSlider->setTickPosition(QSlider::NoTicks);
    volumeHintTop =
        new QLabel(QStringLiteral("Please low the volume as possible. The lower"), volumeGroup);
    volumeHintTop->setGeometry(6, 54, 228, 18);
    volumeHintBottom =
        new QLabel(QStringLiteral(" the volume, the better the quality. "), volumeGroup);
    volumeHintBottom->setGeometry(6, 72, 228, 18);

    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setGeometry(8, 204, 72, 26);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setGeometry(89, 204, 72, 26);
    helpButton = new QPushButton(QStringLiteral("Help"), this);
    helpButton->setGeometry(170, 204, 72, 26);

    // The help panel lies over the whole window while it is shown.
    helpPanel = new QGroupBox(QStringLiteral("Help"), this);
    helpPanel->setObjectName(QStringLiteral("helpPanel"));
    helpPanel->setGeometry(0, 0, 250, 239);
    helpPages = makeHelpPages(helpPanel, QRect(8, 22, 234, 174));
    previousPageButton = new QPushButton(QStringLiteral("Preview"), helpPanel);
    previousPageButton->setGeometry(8, 204, 72, 26);
    nextPageButton = new QPushButton(QStringLiteral("Next"), helpPanel);
    nextPageButton->setGeometry(89, 204, 72, 26);
    closeHelpButton = new QPushButton(QStringLiteral("I Know"), helpPanel);
    closeHelpButton->setGeometry(170, 204, 72, 26);
    helpPanel->hide();

    // Only a pick by the user acts; filling the list at start-up does not.
    connectGuarded(lineBox, &QComboBox::activated, this, &SourceDialog::lineChosen);
    connectGuarded(volumeSlider, &QSlider::valueChanged, this, &SourceDialog::volumeMoved);
    connectGuarded(okButton, &QPushButton::clicked, this, &SourceDialog::ok);
    connectGuarded(cancelButton, &QPushButton::clicked, this, &SourceDialog::cancel);
    connectGuarded(helpButton, &QPushButton::clicked, this, &SourceDialog::showHelp);
    connectGuarded(closeHelpButton, &QPushButton::clicked, this, &SourceDialog::hideHelp);
    connectGuarded(nextPageButton, &QPushButton::clicked, this, &SourceDialog::showNextPage);
    connectGuarded(previousPageButton, &QPushButton::clicked, this,
                   &SourceDialog::showPreviousPage);
}

int SourceDialog::exec() {
    // A window already on screen cannot become modal; hide it and show it
    // again modally, as a window of its own rather than one over the settings.
    if (isVisible())
        hide();
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(nullptr);
    return QDialog::exec();
}

int SourceDialog::listSources() {
    SourceList list;
    const auto show = qScopeGuard([&] { showLists(list); });
    return readSources(mixer_, list);
}

int SourceDialog::readSources(ILineMixer& mixer, SourceList& list) {
    list.devices.clear();
    list.lines.clear();
    list.deviceShown = -1;
    list.lineShown = -1;
    const int n = static_cast<int16_t>(mixer.deviceLastIndex());
    for (int i = 0; i <= n; ++i) {
        mixer.selectDevice(i);
        list.devices << mixer.deviceName();
    }
    const int m = static_cast<int16_t>(mixer.deviceLineCount());
    for (int c = 1; c <= m; ++c) {
        mixer.selectLine(c);
        list.lines << mixer.lineName();
        if (mixer.lineSelected())
            list.lineShown = c - 1;
    }
    return n;
}

void SourceDialog::showSources(const SourceList& list) {
    showLists(list);
    showVolume(list.volume);
}

void SourceDialog::showLists(const SourceList& list) {
    deviceBox->clear();
    lineBox->clear();
    // The lists must not pick their first items on their own.
    deviceBox->addItems(list.devices);
    deviceBox->setCurrentIndex(list.deviceShown);
    lineBox->addItems(list.lines);
    lineBox->setCurrentIndex(list.lineShown);
}

// The lines of the recorder's last device as it has them now (a lost server
// is connected to again on the way).
QStringList SourceDialog::recorderLines() {
    QStringList lines;
    const int n = static_cast<int16_t>(mixer_.deviceLastIndex());
    if (n < 0)
        return lines;
    mixer_.selectDevice(n);
    const int m = static_cast<int16_t>(mixer_.deviceLineCount());
    for (int c = 1; c <= m; ++c) {
        mixer_.selectLine(c);
        lines << mixer_.lineName();
    }
    return lines;
}

void SourceDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QStringList shown;
    for (int i = 0; i < lineBox->count(); ++i)
        shown << lineBox->itemText(i);
    const bool changed = recorderLines() != shown;
    if (changed)
        deviceBox->setCurrentIndex(listSources());
    // The recorder goes back to the line the list shows.
    mixer_.selectLine(lineBox->currentIndex() + 1);
    if (changed)
        showLineVolume();
}

void SourceDialog::lineChosen(int index) {
    mixer_.selectLine(index + 1);
    mixer_.setLineSelected(true);
    showLineVolume();
}

void SourceDialog::showLineVolume() {
    showVolume(mixer_.lineVolume());
}

void SourceDialog::showVolume(int volume) {
    // Written back, a shown volume would flatten the channels' balance and
    // cut a boost above the slider's range.
    const QSignalBlocker quiet(volumeSlider);
    volumeSlider->setValue(volume);
}

void SourceDialog::volumeMoved(int position) {
    mixer_.setLineVolume(position);
}

void SourceDialog::ok() {
    accept();
}

void SourceDialog::cancel() {
    reject();
}

void SourceDialog::showHelp() {
    helpPanel->show();
    helpPanel->raise();
}

void SourceDialog::hideHelp() {
    helpPanel->hide();
}

void SourceDialog::showNextPage() {
    turnHelpPage(helpPages, +1);
}

void SourceDialog::showPreviousPage() {
    turnHelpPage(helpPages, -1);
}

} // namespace varnelo
