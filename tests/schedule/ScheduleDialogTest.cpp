// The schedule dialog: its click rules (by the user and from code), the show
// loading the stored copy, "Ok", "default", "Cancel" and the close box, edits
// that stay live after "Cancel", and the stored schedule read at start-up,
// which a dialog made later shows.
#include "schedule/ScheduleDialog.h"
#include "schedule/Schedule.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

namespace varnelo::testing {
namespace {

const QString kAutorec = QStringLiteral("autorec");

class ScheduleDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The schedule read at start-up from what the settings file holds now,
    // and the dialog made at once.
    ScheduleDialog& Create() {
        dialog.reset();
        schedule = std::make_unique<Schedule>(settings);
        dialog = std::make_unique<ScheduleDialog>(*schedule);
        return *dialog;
    }
    const ScheduleModel& Live() const { return schedule->live(); }
    QByteArray Bytes() const {
        QFile file(settings.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QList<QTimeEdit*> Pickers(const ScheduleDialog& d) {
        return {d.BeginPicker(0), d.BeginPicker(1), d.BeginPicker(2),
                d.EndPicker(0),   d.EndPicker(1),   d.EndPicker(2)};
    }
    // The explicit enabled state of each control (its own, not its parent's).
    static bool On(const QWidget* w) { return w->isEnabledTo(w->parentWidget()); }
    static QString Enabled(const QList<QTimeEdit*>& pickers) {
        QString bits;
        for (const QTimeEdit* p : pickers)
            bits += On(p) ? u'1' : u'0';
        return bits;
    }

    QTemporaryDir dir;
    SettingsFile settings{dir.filePath("Varn.ini")};
    std::unique_ptr<Schedule> schedule;
    std::unique_ptr<ScheduleDialog> dialog;
};

TEST_F(ScheduleDialogTest, FirstShowWithoutStoredKeys) {
    ScheduleDialog& d = Create();
    const QDateTime before = QDateTime::currentDateTime();
    d.show();
    EXPECT_EQ(d.windowTitle(), "Schedule Settings");
    EXPECT_TRUE(d.noScheduleOption->isChecked());
    EXPECT_EQ(Live().mode, ScheduleMode::None);
    for (QCheckBox* box : {d.WindowBox(0), d.WindowBox(1), d.WindowBox(2)}) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(On(box));
    }
    EXPECT_EQ(Enabled(Pickers(d)), "000000");
    EXPECT_FALSE(On(d.specialDayPicker));
    EXPECT_EQ(d.specialDayPicker->date(), before.date());
    QList<QTimeEdit*> all = Pickers(d);
    all << d.shutdownPicker;
    for (QTimeEdit* p : all)
        EXPECT_LE(std::abs(p->time().secsTo(before.time())), 2)
            << p->time().toString().toStdString();
    EXPECT_FALSE(d.shutdownBox->isChecked());
    EXPECT_FALSE(On(d.shutdownPicker));
    EXPECT_FALSE(QFile::exists(settings.path())) << "showing writes nothing";
}

// Stored values against what the show makes of them.
struct ShowCase {
    const char* name;
    int storedFormat; // -1: not stored
    bool cb1;
    QString flags;      // begintime1c..endtime3c as stored, "" none stored
    int modeBefore;     // the mode selected before the show (0..2, -1 none)
    int expectMode;     // the live mode after
    int expectSelected; // option button selected after (0..2, -1 none)
    QString expectPickers;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class ScheduleShowTest : public ScheduleDialogTest,
                         public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ScheduleShowTest, LoadsTheStoredCopyAndTheStoredEnabledFlagsOverride) {
    const ShowCase& c = GetParam();
    if (c.storedFormat >= 0)
        settings.WriteInteger(kAutorec, "format", c.storedFormat);
    settings.WriteBool(kAutorec, "cb1", c.cb1);
    const char* const keys[] = {"begintime1c", "begintime2c", "begintime3c",
                                "endtime1c",   "endtime2c",   "endtime3c"};
    for (int i = 0; i < c.flags.size(); ++i)
        settings.WriteBool(kAutorec, keys[i], c.flags[i] == u'1');
    ScheduleDialog& d = Create();
    QRadioButton* buttons[] = {d.noScheduleOption, d.everyDayOption, d.specialDayOption};
    if (c.modeBefore >= 0)
        buttons[c.modeBefore]->click();
    d.show();
    EXPECT_EQ(Live().mode, ScheduleMode(c.expectMode));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->isChecked(), i == c.expectSelected) << i;
    EXPECT_EQ(d.WindowBox(0)->isChecked(), c.cb1);
    EXPECT_EQ(Enabled(Pickers(d)), c.expectPickers);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleShowTest,
                         ::testing::Values(
                             // Stored format 5 selects nothing; the mode clicked before stays.
                             ShowCase{"Format5KeepsMode", 5, false, "101010", 2, 2, 2, "101010"},
                             ShowCase{"Format5WithNoneSelected", 5, false, "", -1, 0, -1, "000000"},
                             // Window 1 checked, but its stored begin flag false: begin disabled.
                             ShowCase{"CheckedWindowBeginFlagFalse", 1, true, "000100", 0, 1, 1,
                                      "000100"},
                             ShowCase{"EveryDayFromStore", 1, true, "100100", 0, 1, 1, "100100"},
                             ShowCase{"SpecialDayFromStore", 2, false, "000000", 1, 2, 2, "000000"},
                             ShowCase{"NoFlagsStoredDisablesAll", 1, true, "", 0, 1, 1, "000000"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ScheduleDialogTest, ClickRulesFromTheUserAndFromCode) {
    ScheduleDialog& d = Create();
    d.show();
    // Checked windows stay checked when the schedule is disabled.
    d.everyDayOption->click();
    d.WindowBox(1)->click();
    EXPECT_EQ(Enabled(Pickers(d)), "010010");
    d.noScheduleOption->click();
    EXPECT_EQ(Live().mode, ScheduleMode::None);
    EXPECT_TRUE(d.WindowBox(1)->isChecked());
    EXPECT_EQ(Enabled(Pickers(d)), "000000");
    EXPECT_FALSE(On(d.WindowBox(0)));
    EXPECT_FALSE(On(d.specialDayPicker));
    // Every Day enables the boxes and exactly the pickers of checked windows.
    d.everyDayOption->click();
    EXPECT_EQ(Live().mode, ScheduleMode::EveryDay);
    EXPECT_TRUE(On(d.WindowBox(0)) && On(d.WindowBox(1)) && On(d.WindowBox(2)));
    EXPECT_EQ(Enabled(Pickers(d)), "010010");
    EXPECT_FALSE(On(d.specialDayPicker));
    // From code: a change of state runs the handler.
    d.WindowBox(2)->setChecked(true);
    EXPECT_EQ(Enabled(Pickers(d)), "011011");
    d.specialDayOption->setChecked(true);
    EXPECT_EQ(Live().mode, ScheduleMode::SpecialDay);
    EXPECT_TRUE(On(d.specialDayPicker));
    // Selecting the selected button runs nothing: a picker enabled by hand stays.
    d.BeginPicker(0)->setEnabled(true);
    d.specialDayOption->setChecked(true);
    EXPECT_EQ(Enabled(Pickers(d)), "111011");
    // The check boxes re-evaluate all three windows, enabled or not.
    d.WindowBox(1)->setChecked(false);
    EXPECT_EQ(Enabled(Pickers(d)), "001001");
    d.shutdownBox->setChecked(true);
    EXPECT_TRUE(On(d.shutdownPicker));
    d.shutdownBox->click();
    EXPECT_FALSE(On(d.shutdownPicker));
}

TEST_F(ScheduleDialogTest, OkStoresEveryKeyWithoutValidating) {
    ScheduleDialog& d = Create();
    d.show();
    d.specialDayOption->click();
    d.WindowBox(1)->click();
    d.BeginPicker(1)->setTime(QTime(8, 15, 30));
    d.EndPicker(1)->setTime(QTime(8, 15, 30)); // begin equal to end: stored as it is
    d.specialDayPicker->setDate(QDate(2027, 2, 3));
    d.shutdownBox->click();
    d.shutdownPicker->setTime(QTime(23, 15, 0));
    d.okButton->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(settings.ReadInteger(kAutorec, "format", -1), 2);
    EXPECT_EQ(settings.ReadBool(kAutorec, "cb1", true), false);
    EXPECT_EQ(settings.ReadBool(kAutorec, "cb2", false), true);
    EXPECT_EQ(settings.ReadTime(kAutorec, "begintime2", {}), QTime(8, 15, 30));
    EXPECT_EQ(settings.ReadTime(kAutorec, "endtime2", {}), QTime(8, 15, 30));
    EXPECT_EQ(settings.ReadBool(kAutorec, "begintime2c", false), true);
    EXPECT_EQ(settings.ReadBool(kAutorec, "endtime1c", true), false);
    EXPECT_EQ(settings.ReadDate(kAutorec, "date", {}), QDate(2027, 2, 3));
    EXPECT_EQ(settings.ReadBool("timeclose", "bclose", false), true);
    EXPECT_EQ(settings.ReadTime("Time", "Time", {}), QTime(23, 15, 0));

    // Disabled schedule: the six enabled flags are stored false, the checked
    // states as they are.
    d.show();
    d.noScheduleOption->click();
    d.okButton->click();
    EXPECT_EQ(settings.ReadInteger(kAutorec, "format", -1), 0);
    EXPECT_EQ(settings.ReadBool(kAutorec, "cb2", false), true);
    for (const char* key :
         {"begintime1c", "begintime2c", "begintime3c", "endtime1c", "endtime2c", "endtime3c"})
        EXPECT_FALSE(settings.ReadBool(kAutorec, key, true)) << key;
}

TEST_F(ScheduleDialogTest, DefaultStoresTheShutdownOffAtOnceAndCancelStoresNothing) {
    settings.WriteBool("timeclose", "bclose", true);
    settings.WriteInteger(kAutorec, "format", 1);
    settings.WriteTime("Time", "Time", QTime(22, 0, 0));
    ScheduleDialog& d = Create();
    d.show();
    ASSERT_TRUE(d.shutdownBox->isChecked());
    d.restoreDefaultsButton->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.shutdownBox->isChecked());
    EXPECT_FALSE(On(d.shutdownPicker));
    EXPECT_FALSE(settings.ReadBool("timeclose", "bclose", true));
    const QByteArray afterDefault = Bytes();
    d.noScheduleOption->click();
    d.cancelButton->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Bytes(), afterDefault) << "Cancel writes nothing";
    EXPECT_EQ(settings.ReadInteger(kAutorec, "format", -1), 1);
    EXPECT_EQ(settings.ReadTime("Time", "Time", {}), QTime(22, 0, 0));
}

TEST_F(ScheduleDialogTest, EditsStayLiveAfterCancelOrTheCloseBoxUntilTheNextShow) {
    settings.WriteInteger(kAutorec, "format", 1);
    settings.WriteBool(kAutorec, "cb1", true);
    ScheduleDialog& d = Create();
    d.show();
    d.noScheduleOption->click();
    d.BeginPicker(0)->setTime(QTime(6, 0, 0));
    d.cancelButton->click();
    EXPECT_EQ(Live().mode, ScheduleMode::None);
    EXPECT_EQ(d.BeginPicker(0)->time(), QTime(6, 0, 0));
    EXPECT_EQ(Live().windows[0].begin.time, QTime(6, 0, 0));
    d.show();
    d.specialDayOption->click();
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Live().mode, ScheduleMode::SpecialDay);
    EXPECT_EQ(settings.ReadInteger(kAutorec, "format", -1), 1);
    // The next show reloads the stored copy.
    d.show();
    EXPECT_EQ(Live().mode, ScheduleMode::EveryDay);
    EXPECT_TRUE(d.everyDayOption->isChecked());
}

TEST_F(ScheduleDialogTest, StartUpReadsTheStoredScheduleWhichADialogMadeLaterShows) {
    settings.WriteInteger(kAutorec, "format", 2);
    settings.WriteBool(kAutorec, "cb3", true);
    settings.WriteTime(kAutorec, "begintime3", QTime(7, 30, 0));
    settings.WriteTime(kAutorec, "endtime3", QTime(1, 0, 0));
    settings.WriteBool(kAutorec, "begintime3c", true);
    settings.WriteBool(kAutorec, "endtime3c", true);
    settings.WriteDate(kAutorec, "date", QDate(2026, 12, 24));
    settings.WriteBool("timeclose", "bclose", true);
    settings.WriteTime("Time", "Time", QTime(23, 45, 0));
    schedule = std::make_unique<Schedule>(settings);
    EXPECT_EQ(Live().mode, ScheduleMode::SpecialDay);
    EXPECT_TRUE(Live().windows[2].on);
    EXPECT_EQ(Live().windows[2].begin, (ScheduleTime{QTime(7, 30, 0), true}));
    EXPECT_EQ(Live().windows[2].end, (ScheduleTime{QTime(1, 0, 0), true}));
    EXPECT_EQ(Live().specialDay, QDate(2026, 12, 24));
    EXPECT_EQ(Live().powerOffTime, (ScheduleTime{QTime(23, 45, 0), true}));
    // Times not stored are not set until the dialog is shown or edited.
    EXPECT_FALSE(Live().windows[0].begin.isSet);
    EXPECT_FALSE(Live().windows[1].end.isSet);

    dialog = std::make_unique<ScheduleDialog>(*schedule);
    ScheduleDialog& d = *dialog;
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.specialDayOption->isChecked());
    EXPECT_TRUE(d.WindowBox(2)->isChecked());
    EXPECT_EQ(d.BeginPicker(2)->time(), QTime(7, 30, 0));
    EXPECT_EQ(d.EndPicker(2)->time(), QTime(1, 0, 0));
    EXPECT_EQ(Enabled(Pickers(d)), "001001");
    EXPECT_EQ(d.specialDayPicker->date(), QDate(2026, 12, 24));
    EXPECT_TRUE(d.shutdownBox->isChecked());
    EXPECT_EQ(d.shutdownPicker->time(), QTime(23, 45, 0));
    EXPECT_FALSE(Live().windows[0].begin.isSet) << "making the dialog sets nothing";
    d.BeginPicker(0)->setTime(QTime(5, 0, 0));
    EXPECT_EQ(Live().windows[0].begin, (ScheduleTime{QTime(5, 0, 0), true}));
    EXPECT_FALSE(Live().windows[1].begin.isSet);
    d.show();
    EXPECT_TRUE(Live().windows[1].begin.isSet);
    EXPECT_TRUE(Live().windows[1].end.isSet);
}

TEST_F(ScheduleDialogTest, StoredShutdownSwitchWithoutStoredTimeIsNotSetAtStartUp) {
    settings.WriteBool("timeclose", "bclose", true);
    ScheduleDialog& d = Create();
    EXPECT_TRUE(Live().powerOffOn);
    EXPECT_FALSE(Live().powerOffTime.isSet);
    EXPECT_TRUE(d.shutdownBox->isChecked());
}

} // namespace
} // namespace varnelo::testing
