#pragma once

#include <QDialog>
#include <QSet>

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
class Tfm_sche : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_sche(SettingsFile& settings, QWidget* parent = nullptr);
    ~Tfm_sche() override;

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

    QGroupBox* GroupBox8;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QDateEdit* date_time;

    QGroupBox* GroupBox7;
    QCheckBox* cb_rec1;
    QCheckBox* cb_rec2;
    QCheckBox* cb_rec3;
    QTimeEdit* Begintime1;
    QTimeEdit* begintime2;
    QTimeEdit* begintime3;
    QTimeEdit* endtime1;
    QTimeEdit* endtime2;
    QTimeEdit* endtime3;

    QGroupBox* GroupBox1;
    QCheckBox* CB_SHOWD;
    QTimeEdit* dtpTime;
    QLabel* Label1;

    QPushButton* sche_bt_ok;
    QPushButton* Button2;
    QPushButton* Button3;

signals:
    // The dialog is going away; its controls must no longer be read.
    void Destroying();

public slots:
    void FormShow();
    void sche_bt_okClick();
    void Button2Click();
    void Button3Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void cb_rec1Click() { UpdateTimePickers(); }
    void cb_rec2Click() { UpdateTimePickers(); }
    void cb_rec3Click() { UpdateTimePickers(); }
    void CB_SHOWDClick();
    void UpdateTimePickers();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The show's loading of the stored copy. At start-up a time that is not
    // stored leaves its picker not set (see TimeIsSet).
    void LoadStoredCopy(bool atStartUp);
    QList<QTimeEdit*> Pickers() const;

    SettingsFile& settings_;
    QSet<const QTimeEdit*> unsetAtStartUp_;
};

} // namespace varnelo
