#pragma once

// Stand-ins for the other windows the engine talks to (the skin's display
// objects, the join list, the main window's host operations); errors reach
// the engine's own handler through the application, as in the program. The
// audio components are real.

#include "ApplicationErrors.h"
#include "MessageBoxCapture.h"
#include "QStringPrinting.h"
#include "audio/AudioEngine.h"
#include "audio/DisplayObjects.h"
#include "audio/EngineHost.h"
#include "audio/EnginePhases.h"
#include "audio/PlayBarMapping.h"
#include "audio/Playlist.h"
#include "platform/shell/InfoBox.h"
#include "platform/skin/SkinObjects.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace varnelo::testing {

// One display object of the skin: records every text, position, state and redraw.
class FakeSkinObject : public ISkinObject,
                       public ISkinSlider,
                       public ISkinElement,
                       public ISkinLabel {
public:
    explicit FakeSkinObject(QString name) : name_(std::move(name)) {}
    QString getName() const override { return name_; }
    ISkinObject* findObject(const QString&) override { return nullptr; }
    ISkinSlider* querySlider() override { return this; }
    ISkinElement* queryElement() override { return this; }
    ISkinLabel* queryLabel() override { return this; }
    int getPosition() const override { return position; }
    void setPosition(int value) override {
        position = value;
        positions.push_back(value);
    }
    void setEnabled(bool value) override { enabled = value; }
    void redraw() override { ++redraws; }
    void setText(const QString& value) override {
        text = value;
        texts << value;
    }

    QString text;
    QStringList texts;
    int position = 0;
    std::vector<int> positions;
    bool enabled = false;
    int redraws = 0;

private:
    QString name_;
};

// The main window's display objects, bound to fakes.
struct FakeDisplay {
    FakeDisplay();
    FakeSkinObject timeText{"s_time"}, playBar{"play_bar"}, fileSizeText{"s_sizeson"},
        fileNameText{"s_filename"}, formatText{"s_mono"};
    DisplayObjects objects;
    bool allTextsEmpty() const;
};

// The join list as playback sees it.
class FakePlaylist : public IPlaylist {
public:
    int count() const override { return static_cast<int>(paths.size()); }
    int firstSelectedIndex() const override { return selected; }
    void selectItem(int index) override {
        if (selected < 0 || index < selected)
            selected = index;
    }
    QString itemPath(int index) const override { return paths.at(static_cast<size_t>(index)); }

    std::vector<QString> paths;
    int selected = -1;
};

// The host operations: records what the engine asked for (the takes it
// listed); messages become information boxes, as the main window shows them.
// The stored tags are `storedTags` unless `onStoredTags` answers (e.g. the
// real stored tags, a refusal or a failure). `joinRunning` and `dragged`
// stand for a join and a drag of the main window.
class FakeHost : public IEngineHost {
public:
    void saveSettingsDialog() override { ++settingsSaved; }
    void addRecordingToJoinList(const QString& path) override { listed << path; }
    bool joinRuns() const override { return joinRunning; }
    bool mainWindowDragged() const override { return dragged; }
    std::optional<FileComments> storedTagComments(QString& refusal) override;
    void showMessage(const QString& text) override { showInfoBox(nullptr, text); }
    void finishJoin() override { joinRunning = false; }

    int settingsSaved = 0;
    QStringList listed;
    bool joinRunning = false;
    bool dragged = false;
    FileComments storedTags{{QStringLiteral("TITLE"), QStringLiteral("Stored title")}};
    std::function<std::optional<FileComments>(QString& refusal)> onStoredTags;
};

// A take or a playback is open (running or paused).
inline bool takeOpen(const IEnginePhases& engine) {
    return engine.takePhase() != TakePhase::Idle;
}
inline bool playbackOpen(const IEnginePhases& engine) {
    return engine.playbackPhase() != PlaybackPhase::Idle;
}

// Everything the engine talks to besides its audio components, for an engine
// fixture to inherit (bases are built before the fixture's own engine member).
struct EngineStandIns {
    FakeDisplay display;
    FakePlaylist playlist;
    FakeHost host;
    MessageBoxCapture boxes;
    // The messages that reached the application's error handler.
    QStringList errors;
    ApplicationErrorRoute errorRoute;
};

// What the application's error handler does with an error.
enum class HandlerBox {
    // The program's handler: the engine's handleError ends what runs, then
    // shows the message.
    ClosedAtOnce,
    // A handler that ends nothing and shows nothing, as if its box were still
    // open while the components' events go on arriving: what ends the failing
    // activity is the engine itself.
    StaysOpen,
};

// A test name for each kind of handler.
inline std::string handlerBoxName(const ::testing::TestParamInfo<HandlerBox>& info) {
    return info.param == HandlerBox::ClosedAtOnce ? "ProgramsHandler" : "BoxStaysOpen";
}

// Errors that escape an event handler go to `engine`'s handler (or, for
// StaysOpen, nowhere), each message added to `errors` first.
void routeErrorsToEngine(ApplicationErrorRoute& route, AudioEngine& engine, QStringList& errors,
                         HandlerBox box = HandlerBox::ClosedAtOnce);

} // namespace varnelo::testing

namespace varnelo {
class IAudioReader;
class IAudioWriter;
} // namespace varnelo

namespace varnelo::testing {

// Writes `seconds` of a sine of `frequency` Hz as an OGG file (quality mode)
// through the real file component.
void makeToneOgg(IAudioWriter& writer, const QString& path, double seconds, double frequency,
                 int sampleRate = 44100, int channels = 2);

// The dominant frequency of a file's first channel, from its zero crossings,
// and its length in sample positions, decoded by the real file component.
struct DecodedTone {
    int64_t frames = 0;
    int sampleRate = 0;
    double frequency = 0;
    double peak = 0;
};
DecodedTone decodeTone(IAudioReader& reader, const QString& path);

} // namespace varnelo::testing
