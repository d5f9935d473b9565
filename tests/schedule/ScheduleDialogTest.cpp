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
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The schedule read at start-up from what the settings file holds now,
    // and the dialog made at once.
    ScheduleDialog& create() {
        // The old dialog goes first, before the Schedule it was made from is replaced, so no
        // dialog outlives the schedule it was given.
        dialog_.reset();
        // Constructing the Schedule is the start-up read of the stored keys, so a test writes its
        // settings first and calls create() afterwards.
        schedule_ = std::make_unique<Schedule>(settings_);
        dialog_ = std::make_unique<ScheduleDialog>(*schedule_);
        return *dialog_;
    }
    // The schedule's live model: the dialog's clicks and picker edits change it at once, and it
    // keeps those changes after Cancel or the close box.
    const ScheduleModel& live() const { return schedule_->live(); }
    // Returns an empty array when the file cannot be opened, for example before anything was
    // written; comparing two snapshots proves that nothing was written between them.
    QByteArray bytes() const {
        QFile file(settings_.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The order is fixed as begin 1..3, then end 1..3, so enabled() strings read position by
    // position; for example "010010" means only window 2's begin and end pickers are on.
    static QList<QTimeEdit*> pickers(const ScheduleDialog& d) {
        return {d.beginPicker(0), d.beginPicker(1), d.beginPicker(2),
                d.endPicker(0),   d.endPicker(1),   d.endPicker(2)};
    }
    // The explicit enabled state of each control (its own, not its parent's).
    static bool on(const QWidget* w) { return w->isEnabledTo(w->parentWidget()); }
    // Gives one '1' or '0' per picker, in list order.
    static QString enabled(const QList<QTimeEdit*>& pickers) {
        QString bits;
        for (const QTimeEdit* p : pickers)
            bits += on(p) ? u'1' : u'0';
        return bits;
    }

    // dir_ is declared before settings_ because members are built in declaration order, so the
    // directory exists when settings_ asks it for a file path.
    QTemporaryDir dir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
    // schedule_ is declared before dialog_ because members are destroyed in reverse order, so the
    // dialog goes before the Schedule it was made from.
    std::unique_ptr<Schedule> schedule_;
    std::unique_ptr<ScheduleDialog> dialog_;
};

// With no key stored, the show selects no schedule, leaves every window box unchecked and off, and
// sets the date and all seven time pickers to the current moment.
TEST_F(ScheduleDialogTest, FirstShowWithoutStoredKeys) {
    ScheduleDialog& d = create();
    // Taken before show(), so each picker's time can be held within 2 seconds of it.
    const QDateTime before = QDateTime::currentDateTime();
    d.show();
    EXPECT_EQ(d.windowTitle(), "Schedule Settings");
    EXPECT_TRUE(d.noScheduleOption->isChecked());
    EXPECT_EQ(live().mode, ScheduleMode::None);
    for (QCheckBox* box : {d.windowBox(0), d.windowBox(1), d.windowBox(2)}) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(on(box));
    }
    EXPECT_EQ(enabled(pickers(d)), "000000");
    EXPECT_FALSE(on(d.specialDayPicker));
    EXPECT_EQ(d.specialDayPicker->date(), before.date());
    QList<QTimeEdit*> all = pickers(d);
    all << d.shutdownPicker;
    for (QTimeEdit* p : all)
        EXPECT_LE(std::abs(p->time().secsTo(before.time())), 2)
            << p->time().toString().toStdString();
    EXPECT_FALSE(d.shutdownBox->isChecked());
    EXPECT_FALSE(on(d.shutdownPicker));
    EXPECT_FALSE(QFile::exists(settings_.path())) << "showing writes nothing";
}

// Stored values against what the show makes of them.
struct ShowCase {
    // Used as the test's name suffix and by PrintTo, so it must be unique among the cases.
    const char* name;
    int storedFormat; // -1: not stored
    bool cb1;
    // One character per key, in that order; a shorter string writes only the first keys.
    QString flags;      // begintime1c..endtime3c as stored, "" none stored
    int modeBefore;     // the mode selected before the show (0..2, -1 none)
    int expectMode;     // the live mode after
    int expectSelected; // option button selected after (0..2, -1 none)
    // The enabled() string expected after the show, in pickers() order.
    QString expectPickers;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class ScheduleShowTest : public ScheduleDialogTest,
                         public ::testing::WithParamInterface<ShowCase> {};

// The keys are written before create(), so the schedule reads them at construction, and the click
// before the show changes only the live model. For example, in EveryDayFromStore (format 1, cb1
// true, flags "100100", click on "none"), the show still selects every day, with pickers "100100".
TEST_P(ScheduleShowTest, LoadsTheStoredCopyAndTheStoredEnabledFlagsOverride) {
    const ShowCase& c = GetParam();
    if (c.storedFormat >= 0)
        settings_.writeInteger(kAutorec, "format", c.storedFormat);
    settings_.writeBool(kAutorec, "cb1", c.cb1);
    const char* const keys[] = {"begintime1c", "begintime2c", "begintime3c",
                                "endtime1c",   "endtime2c",   "endtime3c"};
    // A flags string with fewer than six characters writes fewer keys, and "" writes none.
    for (int i = 0; i < c.flags.size(); ++i)
        settings_.writeBool(kAutorec, keys[i], c.flags[i] == u'1');
    ScheduleDialog& d = create();
    // Indexed by the same 0..2 numbers that modeBefore and expectSelected use.
    QRadioButton* buttons[] = {d.noScheduleOption, d.everyDayOption, d.specialDayOption};
    // With -1 nothing is clicked, so the dialog keeps what it showed at construction.
    if (c.modeBefore >= 0)
        buttons[c.modeBefore]->click();
    d.show();
    EXPECT_EQ(live().mode, ScheduleMode(c.expectMode));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->isChecked(), i == c.expectSelected) << i;
    EXPECT_EQ(d.windowBox(0)->isChecked(), c.cb1);
    EXPECT_EQ(enabled(pickers(d)), c.expectPickers);
}

// In Format5WithNoneSelected, the unreadable format with no click leaves mode 0 and no option
// button checked at all.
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
    ScheduleDialog& d = create();
    d.show();
    // Checked windows stay checked when the schedule is disabled.
    d.everyDayOption->click();
    // Window 2's begin and end pickers are positions 2 and 5 of the string.
    d.windowBox(1)->click();
    EXPECT_EQ(enabled(pickers(d)), "010010");
    // Disabling the schedule turns every box and picker off but keeps the checks, so choosing
    // every day again restores "010010" without re-clicking.
    d.noScheduleOption->click();
    EXPECT_EQ(live().mode, ScheduleMode::None);
    EXPECT_TRUE(d.windowBox(1)->isChecked());
    EXPECT_EQ(enabled(pickers(d)), "000000");
    EXPECT_FALSE(on(d.windowBox(0)));
    EXPECT_FALSE(on(d.specialDayPicker));
    // Every Day enables the boxes and exactly the pickers of checked windows.
    d.everyDayOption->click();
    EXPECT_EQ(live().mode, ScheduleMode::EveryDay);
    EXPECT_TRUE(on(d.windowBox(0)) && on(d.windowBox(1)) && on(d.windowBox(2)));
    EXPECT_EQ(enabled(pickers(d)), "010010");
    EXPECT_FALSE(on(d.specialDayPicker));
    // From code: a change of state runs the handler.
    d.windowBox(2)->setChecked(true);
    EXPECT_EQ(enabled(pickers(d)), "011011");
    d.specialDayOption->setChecked(true);
    EXPECT_EQ(live().mode, ScheduleMode::SpecialDay);
    EXPECT_TRUE(on(d.specialDayPicker));
    // Selecting the selected button runs nothing: a picker enabled by hand stays.
    d.beginPicker(0)->setEnabled(true);
    d.specialDayOption->setChecked(true);
    EXPECT_EQ(enabled(pickers(d)), "111011");
    // The check boxes re-evaluate all three windows, enabled or not.
    d.windowBox(1)->setChecked(false);
    // Unchecking window 2 re-evaluates all three windows, so the begin 1 picker that was enabled
    // by hand is reset too: "111011" becomes "001001".
    EXPECT_EQ(enabled(pickers(d)), "001001");
    d.shutdownBox->setChecked(true);
    EXPECT_TRUE(on(d.shutdownPicker));
    // click() on the checked box unchecks it.
    d.shutdownBox->click();
    EXPECT_FALSE(on(d.shutdownPicker));
}

// The times carry seconds, and begin equals end, to show that seconds are kept and that nothing is
// rejected.
TEST_F(ScheduleDialogTest, OkStoresEveryKeyWithoutValidating) {
    ScheduleDialog& d = create();
    d.show();
    d.specialDayOption->click();
    d.windowBox(1)->click();
    d.beginPicker(1)->setTime(QTime(8, 15, 30));
    d.endPicker(1)->setTime(QTime(8, 15, 30)); // begin equal to end: stored as it is
    d.specialDayPicker->setDate(QDate(2027, 2, 3));
    d.shutdownBox->click();
    d.shutdownPicker->setTime(QTime(23, 15, 0));
    d.okButton->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(settings_.readInteger(kAutorec, "format", -1), 2);
    // Each read's default is the opposite of the expected value, so a key that was not written
    // fails the check instead of passing on its default.
    EXPECT_EQ(settings_.readBool(kAutorec, "cb1", true), false);
    EXPECT_EQ(settings_.readBool(kAutorec, "cb2", false), true);
    EXPECT_EQ(settings_.readTime(kAutorec, "begintime2", {}), QTime(8, 15, 30));
    EXPECT_EQ(settings_.readTime(kAutorec, "endtime2", {}), QTime(8, 15, 30));
    EXPECT_EQ(settings_.readBool(kAutorec, "begintime2c", false), true);
    EXPECT_EQ(settings_.readBool(kAutorec, "endtime1c", true), false);
    EXPECT_EQ(settings_.readDate(kAutorec, "date", {}), QDate(2027, 2, 3));
    EXPECT_EQ(settings_.readBool("timeclose", "bclose", false), true);
    EXPECT_EQ(settings_.readTime("Time", "Time", {}), QTime(23, 15, 0));

    // Disabled schedule: the six enabled flags are stored false, the checked
    // states as they are.
    d.show();
    // The show reloads the stored copy (format 2), and this click is what changes the mode to 0.
    d.noScheduleOption->click();
    d.okButton->click();
    EXPECT_EQ(settings_.readInteger(kAutorec, "format", -1), 0);
    EXPECT_EQ(settings_.readBool(kAutorec, "cb2", false), true);
    for (const char* key :
         {"begintime1c", "begintime2c", "begintime3c", "endtime1c", "endtime2c", "endtime3c"})
        EXPECT_FALSE(settings_.readBool(kAutorec, key, true)) << key;
}

// Default writes bclose false at once while the dialog stays open; Cancel afterwards writes
// nothing more.
TEST_F(ScheduleDialogTest, DefaultStoresTheShutdownOffAtOnceAndCancelStoresNothing) {
    settings_.writeBool("timeclose", "bclose", true);
    settings_.writeInteger(kAutorec, "format", 1);
    settings_.writeTime("Time", "Time", QTime(22, 0, 0));
    ScheduleDialog& d = create();
    d.show();
    ASSERT_TRUE(d.shutdownBox->isChecked());
    d.restoreDefaultsButton->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.shutdownBox->isChecked());
    EXPECT_FALSE(on(d.shutdownPicker));
    EXPECT_FALSE(settings_.readBool("timeclose", "bclose", true));
    // The snapshot is taken after Default, so the Cancel comparison leaves Default's own write
    // out.
    const QByteArray afterDefault = bytes();
    d.noScheduleOption->click();
    d.cancelButton->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(bytes(), afterDefault) << "Cancel writes nothing";
    // Still 1: the no schedule click before Cancel changed only the live model.
    EXPECT_EQ(settings_.readInteger(kAutorec, "format", -1), 1);
    EXPECT_EQ(settings_.readTime("Time", "Time", {}), QTime(22, 0, 0));
}

TEST_F(ScheduleDialogTest, EditsStayLiveAfterCancelOrTheCloseBoxUntilTheNextShow) {
    settings_.writeInteger(kAutorec, "format", 1);
    settings_.writeBool(kAutorec, "cb1", true);
    ScheduleDialog& d = create();
    d.show();
    // Both the mode click and the picker edit reach the live model at once, and Cancel undoes
    // neither.
    d.noScheduleOption->click();
    d.beginPicker(0)->setTime(QTime(6, 0, 0));
    d.cancelButton->click();
    EXPECT_EQ(live().mode, ScheduleMode::None);
    EXPECT_EQ(d.beginPicker(0)->time(), QTime(6, 0, 0));
    EXPECT_EQ(live().windows[0].begin.time, QTime(6, 0, 0));
    d.show();
    d.specialDayOption->click();
    // The close box acts like Cancel: the live mode stays SpecialDay, and the stored format stays
    // 1.
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(live().mode, ScheduleMode::SpecialDay);
    EXPECT_EQ(settings_.readInteger(kAutorec, "format", -1), 1);
    // The next show reloads the stored copy.
    d.show();
    // The reload brings back the stored format 1, which drops the SpecialDay edit.
    EXPECT_EQ(live().mode, ScheduleMode::EveryDay);
    EXPECT_TRUE(d.everyDayOption->isChecked());
}

TEST_F(ScheduleDialogTest, StartUpReadsTheStoredScheduleWhichADialogMadeLaterShows) {
    settings_.writeInteger(kAutorec, "format", 2);
    settings_.writeBool(kAutorec, "cb3", true);
    settings_.writeTime(kAutorec, "begintime3", QTime(7, 30, 0));
    settings_.writeTime(kAutorec, "endtime3", QTime(1, 0, 0));
    settings_.writeBool(kAutorec, "begintime3c", true);
    settings_.writeBool(kAutorec, "endtime3c", true);
    settings_.writeDate(kAutorec, "date", QDate(2026, 12, 24));
    settings_.writeBool("timeclose", "bclose", true);
    settings_.writeTime("Time", "Time", QTime(23, 45, 0));
    // The schedule is read with no dialog, as at start-up.
    schedule_ = std::make_unique<Schedule>(settings_);
    EXPECT_EQ(live().mode, ScheduleMode::SpecialDay);
    EXPECT_TRUE(live().windows[2].on);
    EXPECT_EQ(live().windows[2].begin, (ScheduleTime{QTime(7, 30, 0), true}));
    // An end earlier than its begin (01:00 against 07:30) is read as stored.
    EXPECT_EQ(live().windows[2].end, (ScheduleTime{QTime(1, 0, 0), true}));
    EXPECT_EQ(live().specialDay, QDate(2026, 12, 24));
    EXPECT_EQ(live().powerOffTime, (ScheduleTime{QTime(23, 45, 0), true}));
    // Times not stored are not set until the dialog is shown or edited.
    EXPECT_FALSE(live().windows[0].begin.isSet);
    EXPECT_FALSE(live().windows[1].end.isSet);

    dialog_ = std::make_unique<ScheduleDialog>(*schedule_);
    ScheduleDialog& d = *dialog_;
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.specialDayOption->isChecked());
    EXPECT_TRUE(d.windowBox(2)->isChecked());
    EXPECT_EQ(d.beginPicker(2)->time(), QTime(7, 30, 0));
    EXPECT_EQ(d.endPicker(2)->time(), QTime(1, 0, 0));
    // Only window 3's pickers are on, because only begintime3c and endtime3c were stored true.
    EXPECT_EQ(enabled(pickers(d)), "001001");
    EXPECT_EQ(d.specialDayPicker->date(), QDate(2026, 12, 24));
    EXPECT_TRUE(d.shutdownBox->isChecked());
    EXPECT_EQ(d.shutdownPicker->time(), QTime(23, 45, 0));
    EXPECT_FALSE(live().windows[0].begin.isSet) << "making the dialog sets nothing";
    // A picker edit sets its time in the live model at once, even while the dialog is hidden.
    d.beginPicker(0)->setTime(QTime(5, 0, 0));
    EXPECT_EQ(live().windows[0].begin, (ScheduleTime{QTime(5, 0, 0), true}));
    EXPECT_FALSE(live().windows[1].begin.isSet);
    // The show fills in the times that were never stored, such as those of window 2.
    d.show();
    EXPECT_TRUE(live().windows[1].begin.isSet);
    EXPECT_TRUE(live().windows[1].end.isSet);
}

// The switch is read at start-up without a time, so powerOffOn is true while powerOffTime stays
// unset, yet the box is still checked on construction.
TEST_F(ScheduleDialogTest, StoredShutdownSwitchWithoutStoredTimeIsNotSetAtStartUp) {
    settings_.writeBool("timeclose", "bclose", true);
    ScheduleDialog& d = create();
    EXPECT_TRUE(live().powerOffOn);
    EXPECT_FALSE(live().powerOffTime.isSet);
    EXPECT_TRUE(d.shutdownBox->isChecked());
}

} // namespace
} // namespace varnelo::testing
