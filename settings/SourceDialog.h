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

// What the recording source window shows of the line mixer: its devices, the
// last device's input lines, the entry of each list shown selected (-1: none)
// and the recording volume.
struct SourceList {
    QStringList devices;
    int deviceShown = -1;
    QStringList lines;
    int lineShown = -1;
    int volume = 0;
};

// The recording source window "Recording Source": the line mixer's devices
// and input lines, the line that is recorded and its recording volume. Every
// change acts on the mixer at once; nothing is stored and "Cancel" undoes
// nothing. The program's start reads the lists from the mixer and the window
// shows them; an opening lists the lines again when the mixer's have changed
// (a restarted sound server). GUI thread only.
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
    void showLineVolume();

    // Fills both lists from the recorder: every device (the last one stays
    // selected in the recorder), then that device's lines with the active
    // one selected. Returns the last device's index (-1: none).
    int listSources();

    // Reads into `list` what listSources shows, with the same calls on the
    // mixer in the same order; what was read before an error stays in
    // `list`. Returns the last device's index (-1: none).
    static int readSources(ILineMixer& mixer, SourceList& list);
    // Shows `list` in the lists and on the slider; nothing reaches the mixer.
    void showSources(const SourceList& list);

public slots:
    void lineChosen(int index);
    void volumeMoved(int position);
    void ok();
    void cancel();
    void showHelp();
    void hideHelp();
    void showNextPage();
    void showPreviousPage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList recorderLines();
    void showLists(const SourceList& list);
    void showVolume(int volume);

    ILineMixer& mixer_;
};

} // namespace varnelo
