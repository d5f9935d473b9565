#pragma once

// The real program's windows on the simulated sound server, with a settings
// file and an output folder of their own. Information boxes are recorded in
// boxes_ instead of being shown. Needs varnelo_app and the skin file.
#include "MessageBoxCapture.h"
#include "app/CommandRouter.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/core/ErrorReport.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsFile.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace varnelo::test {

class ProgramRig : public ::testing::Test {
protected:
    void SetUp() override {
        if (simulatedServer_)
            qputenv("VARNELO_SOUND_SERVER", "simulated");
        else
            qunsetenv("VARNELO_SOUND_SERVER"); // the real sound server's components
        ASSERT_TRUE(dir_.isValid());
        settings_ = std::make_unique<SettingsFile>(dir_.filePath("Varn.ini"));
        settings_->writeString("output", "path", dir_.filePath("out"));
        settings_->writeString("output", "dir", dir_.filePath("out"));
        start();
    }
    // The program's start: every window, then the show sequence to its end.
    // A test may reset program_ and start again on the same settings file.
    void start() {
        program_ = std::make_unique<Program>(*settings_, AudioComponentSet::createDefault(),
                                             QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        QSignalSpy ended(&mainWindow(), &MainWindow::showSequenceEnded);
        show();
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.first().first().toBool()) << boxes_.join('\n').toStdString();
    }
    void TearDown() override { program_.reset(); }
    // Shows the windows; the main window's first show runs its show sequence.
    virtual void show() { mainWindow().show(); }

    MainWindow& mainWindow() { return *program_->mainWindow; }

    Program& prog() { return *program_; }

    // A click on the skin object `name` of `window` (the main window by default).
    void click(const char* name, QWidget* window = nullptr) {
        ISkinObject* form = mainWindow().skin.getSkinObject(window ? window : &mainWindow());
        ISkinObject* object = form->findObject(QLatin1String(name));
        ASSERT_NE(object, nullptr) << name;
        mainWindow().onSkinClick(object);
    }

    // Records until the recorder has delivered `blocks` blocks.
    void recordBlocks(int blocks) {
        QSignalSpy delivered(prog().components.recorder.get(), &IRecorder::blockRecorded);
        click("vavudizu");
        ASSERT_TRUE(prog().engine->takeRuns()) << boxes_.join('\n').toStdString();
        while (delivered.size() < blocks)
            ASSERT_TRUE(delivered.wait(5000));
    }

    bool simulatedServer_ = true; // set before SetUp
    QTemporaryDir dir_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<Program> program_;
    testing::MessageBoxCapture boxCapture_;
    QStringList& boxes_ = boxCapture_.texts;
};

} // namespace varnelo::test
