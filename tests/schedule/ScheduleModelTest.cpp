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
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    static QByteArray Bytes(const SettingsFile& file) {
        QFile f(file.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A schedule with every field apart from its default.
    static ScheduleModel Sample() {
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
    static void WriteAsOkDid(SettingsFile& f) {
        f.WriteInteger(kAutorec, "format", 2);
        f.WriteBool(kAutorec, "cb1", true);
        f.WriteBool(kAutorec, "cb2", false);
        f.WriteBool(kAutorec, "cb3", true);
        f.WriteTime(kAutorec, "begintime1", QTime(8, 15, 30));
        f.WriteTime(kAutorec, "begintime2", QTime(23, 0, 0));
        f.WriteTime(kAutorec, "begintime3", QTime(0, 0, 0));
        f.WriteTime(kAutorec, "endtime1", QTime(9, 0, 0));
        f.WriteTime(kAutorec, "endtime2", QTime(1, 30, 5));
        f.WriteTime(kAutorec, "endtime3", QTime(23, 59, 59));
        f.WriteBool(kAutorec, "begintime1c", true);
        f.WriteBool(kAutorec, "begintime2c", false);
        f.WriteBool(kAutorec, "begintime3c", true);
        f.WriteBool(kAutorec, "endtime1c", false);
        f.WriteBool(kAutorec, "endtime2c", true);
        f.WriteBool(kAutorec, "endtime3c", true);
        f.WriteDate(kAutorec, "date", QDate(2027, 2, 3));
        f.WriteBool("timeclose", "bclose", true);
        f.WriteTime("Time", "Time", QTime(22, 45, 10));
    }

    QTemporaryDir dir;
    SettingsFile settings{dir.filePath("Varn.ini")};
};

TEST_F(ScheduleModelTest, SavesTheFileOkAlwaysWrote) {
    Sample().save(settings);
    SettingsFile asOkDid(dir.filePath("ok.ini"));
    WriteAsOkDid(asOkDid);
    EXPECT_EQ(Bytes(settings), Bytes(asOkDid));
    EXPECT_FALSE(Bytes(settings).isEmpty());
}

TEST_F(ScheduleModelTest, ReadsTheFileOkAlwaysWrote) {
    WriteAsOkDid(settings);
    ScheduleModel read;
    EXPECT_TRUE(read.load(settings, kStartUp, ScheduleModel::UnstoredTime::NotSet));
    EXPECT_EQ(read, Sample());
    // What it reads it writes back unchanged.
    const QByteArray before = Bytes(settings);
    read.save(settings);
    EXPECT_EQ(Bytes(settings), before);
}

// A time or date not stored, or stored as text that does not read.
TEST_F(ScheduleModelTest, WhatIsNotStoredOrDoesNotReadIsTheMomentGiven) {
    settings.WriteString(kAutorec, "begintime2", "25:61:00");
    settings.WriteString(kAutorec, "date", "not a date");
    settings.WriteString("Time", "Time", "");
    settings.WriteTime(kAutorec, "endtime3", QTime(6, 0, 0));
    for (const auto unstored :
         {ScheduleModel::UnstoredTime::NotSet, ScheduleModel::UnstoredTime::Now}) {
        const bool set = unstored == ScheduleModel::UnstoredTime::Now;
        ScheduleModel read;
        read.load(settings, kStartUp, unstored);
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
        settings.WriteInteger(kAutorec, "format", stored);
        ScheduleModel read;
        read.mode = ScheduleMode::SpecialDay;
        EXPECT_TRUE(read.load(settings, kStartUp, ScheduleModel::UnstoredTime::Now));
        EXPECT_EQ(read.mode, mode) << stored;
    }
    for (const int stored : {3, 5, -1}) {
        settings.WriteInteger(kAutorec, "format", stored);
        ScheduleModel read;
        read.mode = ScheduleMode::EveryDay;
        EXPECT_FALSE(read.load(settings, kStartUp, ScheduleModel::UnstoredTime::Now));
        EXPECT_EQ(read.mode, ScheduleMode::EveryDay) << stored;
    }
}

TEST_F(ScheduleModelTest, EditsActAtOnceAndAreNotStoredUntilStoreAndTheShowReloads) {
    WriteAsOkDid(settings);
    settings.WriteInteger(kAutorec, "format", 1);
    const QByteArray stored = Bytes(settings);
    Schedule schedule(settings, kStartUp);
    ASSERT_EQ(schedule.live().mode, ScheduleMode::EveryDay);
    EXPECT_TRUE(schedule.modeRead());

    ScheduleModel edited = schedule.live();
    edited.mode = ScheduleMode::None;
    edited.windows[1].begin = {QTime(5, 0, 0), true};
    schedule.edit(edited);
    EXPECT_EQ(schedule.live(), edited);
    EXPECT_EQ(schedule.acting().mode, ScheduleMode::None);
    EXPECT_EQ(Bytes(settings), stored) << "an edit stores nothing";

    // The show's reload: the stored copy again.
    schedule.reload(kStartUp.addSecs(60));
    EXPECT_EQ(schedule.live().mode, ScheduleMode::EveryDay);
    EXPECT_EQ(schedule.live().windows[1].begin.time, QTime(23, 0, 0));

    // "Ok": stored, and a later start reads it.
    schedule.store(edited);
    EXPECT_EQ(schedule.live(), edited);
    EXPECT_EQ(Schedule(settings, kStartUp).live(), edited);
}

TEST_F(ScheduleModelTest, ThePowerOffSwitchActsAsStored) {
    Schedule schedule(settings, kStartUp);
    ScheduleModel edited = schedule.live();
    edited.powerOffOn = true; // the dialog's box, not stored
    schedule.edit(edited);
    EXPECT_TRUE(schedule.live().powerOffOn);
    EXPECT_FALSE(schedule.acting().powerOffOn);
    // Stored by anyone, it acts at once.
    settings.WriteBool("timeclose", "bclose", true);
    EXPECT_TRUE(schedule.acting().powerOffOn);
    // "default".
    schedule.storePowerOffOff();
    EXPECT_FALSE(schedule.acting().powerOffOn);
    EXPECT_FALSE(schedule.live().powerOffOn);
    EXPECT_FALSE(settings.ReadBool("timeclose", "bclose", true));
    EXPECT_EQ(settings.ReadTime("Time", "Time", QTime()), QTime()) << "only the switch is stored";
}

} // namespace
} // namespace varnelo::testing
