#pragma once

// The join list window on the real file component and the default skin
// beside the executable. Its file dialog answers with `chosen` and counts its
// runs; message boxes are captured. Needs varnelo_joiner and the skin file.

#include "MessageBoxCapture.h"
#include "StandInPhases.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/skin/Skin.h"
#include "settings/SettingsFile.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace varnelo::testing {

class ListWindowRig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        skin_.loadSkin(QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        main_.setGeometry(100, 80, 400, 150);
        list_ = std::make_unique<JoinListWindow>(
            reader_, [] { return std::make_unique<AudioReader>(); }, skin_, &main_);
        list_->setJoinParts(phases_, listSettings_, listWriter_, {},
                            [] { return std::make_unique<AudioReader>(); });
        list_->setFileChooser([this]() -> std::optional<QStringList> {
            ++dialogRuns_;
            return chosen_;
        });
    }
    void TearDown() override { list_.reset(); }

    QTemporaryDir dir_;
    MessageBoxCapture boxes_;
    QStringList& messages_ = boxes_.texts;
    // What the list reads of the engine, set by hand.
    StandInPhases phases_;
    SettingsFile listSettings_{dir_.filePath("Varn.ini")};
    AudioReader reader_;
    AudioWriter listWriter_;
    Skin skin_;
    QWidget main_;
    std::unique_ptr<JoinListWindow> list_;
    std::optional<QStringList> chosen_;
    int dialogRuns_ = 0;
};

} // namespace varnelo::testing
