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
        settings_->WriteString("output", "path", dir_.filePath("out"));
        settings_->WriteString("output", "dir", dir_.filePath("out"));
        Start();
    }
    // The program's start: every window, then the show sequence to its end.
    // A test may reset program_ and start again on the same settings file.
    void Start() {
        program_ = std::make_unique<Program>(*settings_, AudioComponentSet::CreateDefault(),
                                             QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        QSignalSpy ended(&Main(), &MainWindow::ShowSequenceEnded);
        Show();
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.first().first().toBool()) << boxes_.join('\n').toStdString();
    }
    void TearDown() override { program_.reset(); }
    // Shows the windows; the main window's first show runs its show sequence.
    virtual void Show() { Main().show(); }

    MainWindow& Main() { return *program_->mainWindow; }

    Program& Prog() { return *program_; }

    // A click on the skin object `name` of `window` (the main window by default).
    void Click(const char* name, QWidget* window = nullptr) {
        ISkinObject* form = Main().skin.GetSkinObject(window ? window : &Main());
        ISkinObject* object = form->FindObject(QLatin1String(name));
        ASSERT_NE(object, nullptr) << name;
        Main().OnSkinClick(object);
    }

    // Records until the recorder has delivered `blocks` blocks.
    void RecordBlocks(int blocks) {
        QSignalSpy delivered(Prog().components.recorder.get(), &IRecorder::OnEndArrayRecord);
        Click("vavudizu");
        ASSERT_TRUE(Prog().engine->takeRuns()) << boxes_.join('\n').toStdString();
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
