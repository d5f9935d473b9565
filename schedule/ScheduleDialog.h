#pragma once

#include <QDialog>
#include <QSet>

#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace varnelo {

class SettingsFile;

// The schedule dialog "Schedule Settings": three daily or one-day recording
// windows and the automatic shutdown time. Its controls are the schedule's
// live state, which the schedule trigger reads; the settings file holds the
// stored copy, loaded at creation and at every show and stored by "Ok".
// Created once, hidden when closed. GUI thread only.
class ScheduleDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScheduleDialog(SettingsFile& settings, QWidget* parent = nullptr);
    ~ScheduleDialog() override;

    // 0 no schedule, 1 every day, 2 the special day only. Written only by the
    // option buttons' click handlers.
    int ScheduleMode = 0;

    // False for a picker whose time only defaulted to the moment of start-up
    // because none was stored: such a time is not acted on until the dialog
    // has been shown or the picker edited.
    bool TimeIsSet(const QTimeEdit* picker) const { return !unsetAtStartUp_.contains(picker); }

    // Window n (0, 1, 2): its check box and its begin and end pickers.
    QCheckBox* WindowBox(int n) const;
    QTimeEdit* BeginPicker(int n) const;
    QTimeEdit* EndPicker(int n) const;

    QGroupBox* modeGroup;
    QRadioButton* noScheduleOption;
    QRadioButton* everyDayOption;
    QRadioButton* specialDayOption;
    QDateEdit* specialDayPicker;

    QGroupBox* windowsGroup;

    QGroupBox* shutdownGroup;
    QCheckBox* shutdownBox;
    QTimeEdit* shutdownPicker;
    QLabel* shutdownLabel;

    QPushButton* okButton;
    QPushButton* restoreDefaultsButton;
    QPushButton* cancelButton;

signals:
    // The dialog is going away; its controls must no longer be read.
    void Destroying();

public slots:
    void LoadOnShow();
    void Ok();
    void RestoreDefaults();
    void Cancel();
    void NoScheduleChosen();
    void EveryDayChosen();
    void SpecialDayChosen();
    void ApplyShutdownEnabled();
    void UpdateTimePickers();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The show's loading of the stored copy. At start-up a time that is not
    // stored leaves its picker not set (see TimeIsSet).
    void LoadStoredCopy(bool atStartUp);
    QList<QTimeEdit*> Pickers() const;

    SettingsFile& settings_;
    std::array<QCheckBox*, 3> windowBoxes_{};
    std::array<QTimeEdit*, 3> beginPickers_{};
    std::array<QTimeEdit*, 3> endPickers_{};
    QSet<const QTimeEdit*> unsetAtStartUp_;
};

} // namespace varnelo
