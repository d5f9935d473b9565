#pragma once

#include <QDialog>
#include <QStringList>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace varnelo {

class ILineMixer;

// The recording source window "Recording Source": the line mixer's devices
// and input lines, the line that is recorded and its recording volume. Every
// change acts on the mixer at once; nothing is stored and "Cancel" undoes
// nothing. The main window fills the lists at start-up; an opening lists the
// lines again when the mixer's have changed (a restarted sound server).
// GUI thread only.
class SourceDialog : public QDialog {
    Q_OBJECT
public:
    explicit SourceDialog(ILineMixer& mixer, QWidget* parent = nullptr);

    // Asked for modally while it is shown as an ordinary window (opened
    // through the settings dialog): it is hidden first, then shown modally.
    int exec() override;

    QGroupBox* deviceGroup; // "Recording Device "
    QComboBox* deviceBox;
    QComboBox* lineBox;
    QGroupBox* volumeGroup; // "Recording Volume"
    QSlider* volumeSlider;
    QLabel* volumeHintTop;
    QLabel* volumeHintBottom;
    QPushButton* okButton;
    QPushButton* cancelButton;
    QPushButton* helpButton;

    QGroupBox* helpPanel;
    std::array<QPlainTextEdit*, 4> helpPages{};
    QPushButton* previousPageButton;
    QPushButton* nextPageButton;
    QPushButton* closeHelpButton;

    // Shows the volume of the line selected in the recorder. The sound
    // server's volume is left as it is: only a move of the slider sets it.
    void ShowLineVolume();

    // Fills both lists from the recorder: every device (the last one stays
    // selected in the recorder), then that device's lines with the active
    // one selected. Returns the last device's index (-1: none).
    int ListSources();

public slots:
    void LineChosen(int index);
    void VolumeMoved(int position);
    void Ok();
    void Cancel();
    void ShowHelp();
    void HideHelp();
    void ShowNextPage();
    void ShowPreviousPage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList RecorderLines();

    ILineMixer& mixer_;
};

} // namespace varnelo
