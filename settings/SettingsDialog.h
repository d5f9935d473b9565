#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace varnelo {

class IAudioReader;
class IAudioWriter;
class SettingsFile;
class SourceDialog;
class OutputFolderDialog;
class UpDown;

// The settings dialog "Settings": output directory, format and naming, OGG
// encoder parameters and the file length limitation, chosen by topic in the
// tree `topicTree`. The "Recording Source" and "Schedule" topics lay the recording
// source and schedule windows over this one. Created once and reused; the
// controls keep their state between openings. GUI thread only.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `scheduleDialog`: the schedule window, laid over this one by its topic;
    // asked for when that topic is first shown.
    SettingsDialog(SettingsFile& settings, IAudioWriter& writer, SourceDialog& sourceDialog,
                   std::function<QWidget&()> scheduleDialog, QWidget* parent = nullptr);
    // The same with a schedule window that exists already.
    SettingsDialog(SettingsFile& settings, IAudioWriter& writer, SourceDialog& sourceDialog,
                   QWidget& scheduleDialog, QWidget* parent = nullptr);

    // The directory dialog opened by "..." (created after this window).
    void setOutputFolderDialog(OutputFolderDialog* folderDialog);

    QTreeWidget* topicTree;
    QPushButton* okButton;
    QPushButton* restoreDefaultsButton;

    // Recording Source pane: help pages on choosing a source.
    QGroupBox* sourcePane;
    QGroupBox* sourceHelpGroup; // "Help"
    std::array<QPlainTextEdit*, 4> helpPages{};
    QPushButton* previousPageButton;
    QPushButton* nextPageButton;
    QPushButton* openSourceButton;

    // File Length Limitation pane.
    QGroupBox* lengthPane;
    QCheckBox* limitEnabledBox;
    QGroupBox* limitGroup; // "File Limitation"
    QRadioButton* limitByTimeOption;
    QLineEdit* limitSecondsEdit;
    QCheckBox* stopAtLimitBox;
    QCheckBox* newFileAtLimitBox;

    // Output Format pane.
    QGroupBox* formatPane;
    QLineEdit* outputFolderEdit;
    QPushButton* chooseFolderButton;
    QComboBox* formatBox;
    QLineEdit* mainNameEdit;
    QRadioButton* dateTimeNameOption;
    QLabel* dateTimeExample;
    QRadioButton* customNameOption;
    QLabel* customNameExample;

    // OGG pane.
    QGroupBox* oggPane;
    QComboBox* frequencyBox;
    QComboBox* channelsBox;
    QComboBox* bitrateBox;
    QCheckBox* qualityEnabledBox;
    QLineEdit* qualityEdit;
    UpDown* qualityUpDown;
    QComboBox* minBitrateBox;
    QComboBox* maxBitrateBox;

    // About pane.
    QGroupBox* aboutPane;
    QLabel* programIcon;
    QLabel* websiteLink;
    QLabel* salesMailLink;
    QLabel* supportMailLink;

    // The maker's addresses behind the About links.
    static const char* const kWebAddress;
    static const char* const kSalesAddress;
    static const char* const kSupportAddress;
    // The message shown when the encoder refuses the OGG bitrate settings.
    static QString oggRefusedMessage();

public slots:
    // Saves the controls key by key; may refuse the OGG settings. Closes the
    // dialog when it is shown. Also run by the recording start, shown or not.
    // A refused settings write throws AppError and ends it at that key.
    void ok();
    void restoreDefaults();
    // Loads every saved control from the settings file, as each showing
    // does; the program also runs it at start-up, so that the save a
    // recording start runs on the unseen dialog keeps what is stored.
    void loadFromSettings();
    // Shows the pane or window of the node at this overall tree position.
    void showPane(int position);
    void showSelectedTopic();

    void applyLimitEnabled();
    void applyLimitByTime();
    void applyQualityRule();
    void mainNameEdited();
    void dateTimeNameChosen();
    void customNameChosen();
    void showSourceWindow();
    void showFolderDialog();
    void showNextPage();
    void showPreviousPage();
    void openWebsite();
    void mailSales();
    void mailSupport();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTree();
    void buildSourcePane();
    void buildFilePane();
    void buildFormatPane();
    void buildOggPane();
    void buildAboutPane();
    void refreshExampleLabels();
    void showOnly(QGroupBox* pane);
    // Shows another top-level window over this one, usable while this one is modal.
    void showOver(QWidget& window, int dx, int dy);
    // Hides the schedule window if this dialog has it.
    void hideScheduleDialog();
    // The time box's digit filter (filterDigitKey): a refused key changes nothing.
    bool filterLimitSecondsKey(QEvent* event);

    SettingsFile& settings_;
    IAudioWriter& writer_;
    SourceDialog& sourceDialog_;
    std::function<QWidget&()> makeScheduleDialog_;
    QPointer<QWidget> scheduleDialog_; // once asked for
    OutputFolderDialog* folderDialog_ = nullptr;
};

} // namespace varnelo
