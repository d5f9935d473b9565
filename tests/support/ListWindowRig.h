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
        ASSERT_TRUE(dir.isValid());
        skin.LoadSkin(QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        main.setGeometry(100, 80, 400, 150);
        list = std::make_unique<JoinListWindow>(
            reader, [] { return std::make_unique<AudioReader>(); }, skin, &main);
        list->SetJoinParts(phases, listSettings, listWriter, {},
                           [] { return std::make_unique<AudioReader>(); });
        list->SetFileChooser([this]() -> std::optional<QStringList> {
            ++dialogRuns;
            return chosen;
        });
    }
    void TearDown() override { list.reset(); }

    QTemporaryDir dir;
    MessageBoxCapture boxes;
    QStringList& messages = boxes.texts;
    // What the list reads of the engine, set by hand.
    StandInPhases phases;
    SettingsFile listSettings{dir.filePath("Varn.ini")};
    AudioReader reader;
    AudioWriter listWriter;
    Skin skin;
    QWidget main;
    std::unique_ptr<JoinListWindow> list;
    std::optional<QStringList> chosen;
    int dialogRuns = 0;
};

} // namespace varnelo::testing
