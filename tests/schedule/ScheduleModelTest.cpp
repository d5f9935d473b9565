// The schedule as a value and its one live copy: the stored copy read and
// written with the keys and texts the dialog has always used, the times and
// modes that are not stored or cannot be read, and which edits act and which
// are stored.
#include "schedule/ScheduleModel.h"
#include "schedule/Schedule.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnelo::testing {
namespace {

const QString kAutorec = QStringLiteral("autorec");
const QDateTime kStartUp(QDate(2026, 4, 1), QTime(14, 19, 38));

class ScheduleModelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    static QByteArray bytes(const SettingsFile& file) {
        QFile f(file.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A schedule with every field apart from its default.
    static ScheduleModel sample() {
        ScheduleModel s;
        s.mode = ScheduleMode::SpecialDay;
        s.specialDay = QDate(2027, 2, 3);
        s.windows[0] = {true, {QTime(8, 15, 30), true}, {QTime(9, 0, 0), true}, true, false};
        s.windows[1] = {false, {QTime(23, 0, 0), true}, {QTime(1, 30, 5), true}, false, true};
        s.windows[2] = {true, {QTime(0, 0, 0), true}, {QTime(23, 59, 59), true}, true, true};
        s.powerOffOn = true;
        s.powerOffTime = {QTime(22, 45, 10), true};
        return s;
    }
    // The stored copy of Sample() as the dialog's "Ok" has always written
    // it: key by key, in this order, in the settings file's own texts.
    static void writeAsOkDid(SettingsFile& f) {
        f.writeInteger(kAutorec, "format", 2);
        f.writeBool(kAutorec, "cb1", true);
        f.writeBool(kAutorec, "cb2", false);
        f.writeBool(kAutorec, "cb3", true);
        f.writeTime(kAutorec, "begintime1", QTime(8, 15, 30));
        f.writeTime(kAutorec, "begintime2", QTime(23, 0, 0));
        f.writeTime(kAutorec, "begintime3", QTime(0, 0, 0));
        f.writeTime(kAutorec, "endtime1", QTime(9, 0, 0));
        f.writeTime(kAutorec, "endtime2", QTime(1, 30, 5));
        f.writeTime(kAutorec, "endtime3", QTime(23, 59, 59));
        f.writeBool(kAutorec, "begintime1c", true);
        f.writeBool(kAutorec, "begintime2c", false);
        f.writeBool(kAutorec, "begintime3c", true);
        f.writeBool(kAutorec, "endtime1c", false);
        f.writeBool(kAutorec, "endtime2c", true);
        f.writeBool(kAutorec, "endtime3c", true);
        f.writeDate(kAutorec, "date", QDate(2027, 2, 3));
        f.writeBool("timeclose", "bclose", true);
        f.writeTime("Time", "Time", QTime(22, 45, 10));
    }

    QTemporaryDir dir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
};

TEST_F(ScheduleModelTest, SavesTheFileOkAlwaysWrote) {
    sample().save(settings_);
    SettingsFile asOkDid(dir_.filePath("ok.ini"));
    writeAsOkDid(asOkDid);
    EXPECT_EQ(bytes(settings_), bytes(asOkDid));
    EXPECT_FALSE(bytes(settings_).isEmpty());
}

TEST_F(ScheduleModelTest, ReadsTheFileOkAlwaysWrote) {
    writeAsOkDid(settings_);
    ScheduleModel read;
    EXPECT_TRUE(read.load(settings_, kStartUp, ScheduleModel::UnstoredTime::NotSet));
    EXPECT_EQ(read, sample());
    // What it reads it writes back unchanged.
    const QByteArray before = bytes(settings_);
    read.save(settings_);
    EXPECT_EQ(bytes(settings_), before);
}

// A time or date not stored, or stored as text that does not read.
TEST_F(ScheduleModelTest, WhatIsNotStoredOrDoesNotReadIsTheMomentGiven) {
    settings_.writeString(kAutorec, "begintime2", "25:61:00");
    settings_.writeString(kAutorec, "date", "not a date");
    settings_.writeString("Time", "Time", "");
    settings_.writeTime(kAutorec, "endtime3", QTime(6, 0, 0));
    for (const auto unstored :
         {ScheduleModel::UnstoredTime::NotSet, ScheduleModel::UnstoredTime::Now}) {
        const bool set = unstored == ScheduleModel::UnstoredTime::Now;
        ScheduleModel read;
        read.load(settings_, kStartUp, unstored);
        EXPECT_EQ(read.mode, ScheduleMode::None);
        EXPECT_EQ(read.specialDay, kStartUp.date());
        EXPECT_FALSE(read.powerOffOn);
        const ScheduleTime defaulted{kStartUp.time(), set};
        for (int n = 0; n < 3; ++n) {
            EXPECT_FALSE(read.windows[n].on);
            EXPECT_FALSE(read.windows[n].beginEnabled || read.windows[n].endEnabled);
            EXPECT_EQ(read.windows[n].begin, defaulted) << n;
        }
        EXPECT_EQ(read.windows[0].end, defaulted);
        EXPECT_EQ(read.windows[2].end, (ScheduleTime{QTime(6, 0, 0), true}));
        EXPECT_EQ(read.powerOffTime, defaulted);
    }
}

TEST_F(ScheduleModelTest, AStoredModeOtherThanTheThreeLeavesTheModeAsItWas) {
    const std::pair<int, ScheduleMode> known[] = {
        {0, ScheduleMode::None}, {1, ScheduleMode::EveryDay}, {2, ScheduleMode::SpecialDay}};
    for (const auto& [stored, mode] : known) {
        settings_.writeInteger(kAutorec, "format", stored);
        ScheduleModel read;
        read.mode = ScheduleMode::SpecialDay;
        EXPECT_TRUE(read.load(settings_, kStartUp, ScheduleModel::UnstoredTime::Now));
        EXPECT_EQ(read.mode, mode) << stored;
    }
    for (const int stored : {3, 5, -1}) {
        settings_.writeInteger(kAutorec, "format", stored);
        ScheduleModel read;
        read.mode = ScheduleMode::EveryDay;
        EXPECT_FALSE(read.load(settings_, kStartUp, ScheduleModel::UnstoredTime::Now));
        EXPECT_EQ(read.mode, ScheduleMode::EveryDay) << stored;
    }
}

TEST_F(ScheduleModelTest, EditsActAtOnceAndAreNotStoredUntilStoreAndTheShowReloads) {
    writeAsOkDid(settings_);
    settings_.writeInteger(kAutorec, "format", 1);
    const QByteArray stored = bytes(settings_);
    Schedule schedule(settings_, kStartUp);
    ASSERT_EQ(schedule.live().mode, ScheduleMode::EveryDay);
    EXPECT_TRUE(schedule.modeRead());

    ScheduleModel edited = schedule.live();
    edited.mode = ScheduleMode::None;
    edited.windows[1].begin = {QTime(5, 0, 0), true};
    schedule.edit(edited);
    EXPECT_EQ(schedule.live(), edited);
    EXPECT_EQ(schedule.acting().mode, ScheduleMode::None);
    EXPECT_EQ(bytes(settings_), stored) << "an edit stores nothing";

    // The show's reload: the stored copy again.
    schedule.reload(kStartUp.addSecs(60));
    EXPECT_EQ(schedule.live().mode, ScheduleMode::EveryDay);
    EXPECT_EQ(schedule.live().windows[1].begin.time, QTime(23, 0, 0));

    // "Ok": stored, and a later start reads it.
    schedule.store(edited);
    EXPECT_EQ(schedule.live(), edited);
    EXPECT_EQ(Schedule(settings_, kStartUp).live(), edited);
}

TEST_F(ScheduleModelTest, ThePowerOffSwitchActsAsStored) {
    Schedule schedule(settings_, kStartUp);
    ScheduleModel edited = schedule.live();
    edited.powerOffOn = true; // the dialog's box, not stored
    schedule.edit(edited);
    EXPECT_TRUE(schedule.live().powerOffOn);
    EXPECT_FALSE(schedule.acting().powerOffOn);
    // Stored by anyone, it acts at once.
    settings_.writeBool("timeclose", "bclose", true);
    EXPECT_TRUE(schedule.acting().powerOffOn);
    // "default".
    schedule.storePowerOffOff();
    EXPECT_FALSE(schedule.acting().powerOffOn);
    EXPECT_FALSE(schedule.live().powerOffOn);
    EXPECT_FALSE(settings_.readBool("timeclose", "bclose", true));
    EXPECT_EQ(settings_.readTime("Time", "Time", QTime()), QTime()) << "only the switch is stored";
}

} // namespace
} // namespace varnelo::testing
