#pragma once

#include "schedule/ScheduleModel.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace varnelo {

class Schedule;

// The schedule dialog "Schedule Settings": three daily or one-day recording
// windows and the automatic shutdown time. It shows the live schedule
// (Schedule): every show reloads the stored copy into it, every edit acts at
// once, "Ok" stores it. Made when first opened, hidden when closed. GUI
// thread only.
class ScheduleDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScheduleDialog(Schedule& schedule, QWidget* parent = nullptr);
    ~ScheduleDialog() override;

    // Window n (0, 1, 2): its check box and its begin and end pickers.
    QCheckBox* windowBox(int n) const;
    QTimeEdit* beginPicker(int n) const;
    QTimeEdit* endPicker(int n) const;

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

public slots:
    void loadOnShow();
    void ok();
    void restoreDefaults();
    void cancel();
    void noScheduleChosen();
    void everyDayChosen();
    void specialDayChosen();
    void applyShutdownEnabled();
    void updateTimePickers();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Puts `schedule` into the controls; the option buttons only when
    // `selectMode`.
    void showSchedule(const ScheduleModel& schedule, bool selectMode);
    // The schedule as the controls show it.
    ScheduleModel controlsSchedule() const;
    // Hands the controls' state to the live schedule, unless they are being
    // filled; `editedTime` (a picker) is set from now on.
    void publishEdit(const QTimeEdit* editedTime = nullptr);
    void chooseMode(ScheduleMode mode);
    // In the order of the stored keys; the shutdown picker last.
    std::array<QTimeEdit*, 7> pickers() const;

    Schedule& schedule_;
    std::array<QCheckBox*, 3> windowBoxes_{};
    std::array<QTimeEdit*, 3> beginPickers_{};
    std::array<QTimeEdit*, 3> endPickers_{};
    bool filling_ = false;
};

} // namespace varnelo
