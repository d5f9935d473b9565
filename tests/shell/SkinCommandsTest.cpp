// The skin's click dispatch, press marking and seek on release, as tables of
// object names, engine states and the calls they make.
#include "app/SkinCommands.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace varnelo {
namespace {

// Stands in for the program's targets: each override appends one fixed name to calls, so a row's
// expectation is the exact ordered list of calls a dispatch made, and a repeated call shows up as
// a repeated entry.
class RecordingTargets : public SkinCommandTargets {
public:
    // Calls in the order the code under test made them; it stays empty when a click is refused or
    // names no command.
    QStringList calls;
    void startRecording() override { calls << "StartRecording"; }
    void stopRecording() override { calls << "StopRecording"; }
    void pauseResumeRecording() override { calls << "PauseResumeRecording"; }
    void startPlayback() override { calls << "StartPlayback"; }
    void stopPlayback() override { calls << "StopPlayback"; }
    void pauseResumePlayback() override { calls << "PauseResumePlayback"; }
    void seekPlayback() override { calls << "SeekPlayback"; }
    void addFiles() override { calls << "AddFiles"; }
    void removeSelected() override { calls << "RemoveSelected"; }
    void moveSelectedUp() override { calls << "MoveSelectedUp"; }
    void moveSelectedDown() override { calls << "MoveSelectedDown"; }
    void joinFiles() override { calls << "JoinFiles"; }
    // This one records "stopJoin" with a lowercase first letter, and the stop-join test below
    // compares against exactly that spelling.
    void stopJoin() override { calls << "stopJoin"; }
    void focusJoinList() override { calls << "FocusJoinList"; }
    void showJoinList() override { calls << "ShowJoinList"; }
    void closeJoinList() override { calls << "CloseJoinList"; }
    void showScheduleDialog() override { calls << "ShowScheduleDialog"; }
    void showSourceDialog() override { calls << "ShowSourceDialog"; }
    void showSettingsDialog() override { calls << "ShowSettingsDialog"; }
    void showTagEditor() override { calls << "ShowTagEditor"; }
    void openHelp() override { calls << "OpenHelp"; }
};

using StateSetup = std::function<void(SkinCommandState&)>;
// Each setup edits a default-constructed SkinCommandState, so kIdle means every field keeps the
// value the default constructor gives it.
const StateSetup kIdle = [](SkinCommandState&) {};
const StateSetup kRecording = [](SkinCommandState& s) { s.take = TakePhase::Recording; };
const StateSetup kRecordingPaused = [](SkinCommandState& s) { s.take = TakePhase::Paused; };
const StateSetup kPlaying = [](SkinCommandState& s) { s.playback = PlaybackPhase::Playing; };
const StateSetup kPlaybackPaused = [](SkinCommandState& s) { s.playback = PlaybackPhase::Paused; };
// Recording and playback at once, so one click can trigger both actions, as the PauseBoth and
// StopBoth rows expect.
const StateSetup kBoth = [](SkinCommandState& s) {
    s.take = TakePhase::Recording;
    s.playback = PlaybackPhase::Playing;
};
// Only joinRuns is set; take and playback keep their defaults.
const StateSetup kJoining = [](SkinCommandState& s) { s.joinRuns = true; };
const StateSetup kListShown = [](SkinCommandState& s) { s.listShown = true; };
// Stale pause flags with nothing active (a paused state left behind).

struct ClickCase {
    // Returned unchanged as the generated test name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* what;
    const char* name;
    // Applied to a fresh state before the click.
    StateSetup setup;
    // Expected calls in order; an empty list means the click must do nothing.
    QStringList calls;
};

class SkinClick : public ::testing::TestWithParam<ClickCase> {};

// A fresh state and RecordingTargets per row keep calls from carrying over between rows.
TEST_P(SkinClick, CallsWhatTheNameAndStateAskFor) {
    const ClickCase& c = GetParam();
    SkinCommandState state;
    c.setup(state);
    RecordingTargets targets;
    // The name is passed exactly as written; the UpperStop, MixedJoin and TrailingSpace rows show
    // that a different case or a trailing space matches no command.
    dispatchSkinClick(QString::fromUtf8(c.name), state, targets);
    EXPECT_EQ(targets.calls, c.calls);
}

// Order is part of each expectation: PauseBoth wants the recording paused before playback, and
// StopBoth wants recording stopped, then playback stopped, then the list focused. Rows such as
// min, close, bar and play_bar name objects a click dispatch ignores, even though pressing them is
// marked.
INSTANTIATE_TEST_SUITE_P(
    Table, SkinClick,
    ::testing::Values(
        ClickCase{"Record", "vavudizu", kIdle, {"StartRecording"}},
        ClickCase{"RecordWhilePlaying", "vavudizu", kPlaying, {"StartRecording"}},
        ClickCase{"PauseIdle", "pause", kIdle, {}},
        ClickCase{"PauseRecording", "pause", kRecording, {"PauseResumeRecording"}},
        ClickCase{"PausePlayback", "pause", kPlaying, {"PauseResumePlayback"}},
        ClickCase{"PauseBoth", "pause", kBoth, {"PauseResumeRecording", "PauseResumePlayback"}},
        ClickCase{"StopIdleListHidden", "stop", kIdle, {}},
        ClickCase{"StopIdleFocusesList", "stop", kListShown, {"FocusJoinList"}},
        ClickCase{"StopRecording", "stop", kRecording, {"StopRecording"}},
        ClickCase{"StopBoth",
                  "stop",
                  [](SkinCommandState& s) {
                      // Reuses kBoth and adds the shown list, so one row covers all three stop
                      // effects.
                      kBoth(s);
                      s.listShown = true;
                  },
                  {"StopRecording", "StopPlayback", "FocusJoinList"}},
        ClickCase{"AddIdle", "add", kIdle, {"AddFiles"}},
        ClickCase{"AddWhileRecording", "add", kRecording, {"AddFiles"}},
        ClickCase{"AddRefusedWhilePlaying", "add", kPlaying, {}},
        ClickCase{"AddRefusedWhileJoining", "add", kJoining, {}},
        ClickCase{"Play", "play", kIdle, {"StartPlayback"}},
        ClickCase{"PlayWhileRecording", "play", kRecording, {"StartPlayback"}},
        ClickCase{"ListShows", "list", kIdle, {"ShowJoinList"}},
        ClickCase{"ListCloses", "list", kListShown, {"CloseJoinList"}},
        ClickCase{"Schedule", "schedule", kRecording, {"ShowScheduleDialog"}},
        ClickCase{"Source", "scource", kPlaying, {"ShowSourceDialog"}},
        ClickCase{"SetIdle", "set", kIdle, {"ShowSettingsDialog"}},
        ClickCase{"SetRefusedRecording", "set", kRecording, {}},
        ClickCase{"SetRefusedRecordingPaused", "set", kRecordingPaused, {}},
        ClickCase{"SetRefusedPlaying", "set", kPlaying, {}},
        ClickCase{"SetRefusedPlaybackPaused", "set", kPlaybackPaused, {}},
        ClickCase{"SetWhileJoining", "set", kJoining, {"ShowSettingsDialog"}},
        ClickCase{"TagIdle", "tag", kIdle, {"ShowTagEditor"}},
        ClickCase{"TagWhileRecording", "tag", kRecording, {"ShowTagEditor"}},
        ClickCase{"TagRefusedPlaying", "tag", kPlaying, {}},
        ClickCase{"TagRefusedJoining", "tag", kJoining, {}},
        // The list window's objects act whatever runs.
        ClickCase{"ListAdd", "list_add", kPlaying, {"AddFiles"}},
        ClickCase{"ListAddWhileJoining", "list_add", kJoining, {"AddFiles"}},
        ClickCase{"Delete", "del", kJoining, {"RemoveSelected"}},
        ClickCase{"Up", "up", kIdle, {"MoveSelectedUp"}},
        ClickCase{"Down", "down", kIdle, {"MoveSelectedDown"}},
        ClickCase{"Join", "join", kRecording, {"JoinFiles"}},
        ClickCase{"Help", "help", kIdle, {"OpenHelp"}},
        // Names that differ only in case, and objects that are no command.
        ClickCase{"UpperRecord", "Vavudizu", kIdle, {}},
        ClickCase{"UpperStop", "STOP", kRecording, {}},
        ClickCase{"MixedListAdd", "List_add", kIdle, {}}, ClickCase{"MixedHelp", "Help", kIdle, {}},
        ClickCase{"MixedJoin", "joiN", kIdle, {}}, ClickCase{"TrailingSpace", "play ", kIdle, {}},
        ClickCase{"Min", "min", kIdle, {}}, ClickCase{"Close", "close", kIdle, {}},
        ClickCase{"Bar", "bar", kIdle, {}}, ClickCase{"PlayBar", "play_bar", kPlaying, {}},
        ClickCase{"Label", "s_time", kIdle, {}}, ClickCase{"ListForm", "listwin", kIdle, {}},
        ClickCase{"Empty", "", kIdle, {}}),
    [](const auto& instance) { return std::string(instance.param.what); });

// With a recording take running as well, only the exact name stopj yields a single stopJoin call
// and no StopRecording, while the StopJ and stop_j variants yield no call at all.
TEST(SkinClickState, StopJoinAsksTheJoinToStopAndNothingElse) {
    for (const char* name : {"stopj", "StopJ", "stop_j"}) {
        SkinCommandState state;
        state.joinRuns = true;
        state.take = TakePhase::Recording;
        RecordingTargets targets;
        dispatchSkinClick(name, state, targets);
        // The expectation is chosen by an exact byte comparison with "stopj"; streaming the name
        // labels which loop pass failed.
        EXPECT_EQ(targets.calls,
                  QByteArray(name) == "stopj" ? QStringList{"stopJoin"} : QStringList{})
            << name;
    }
}

struct PressCase {
    const char* name;
    // Whether markSkinPress must report the press as landing on a command object.
    bool marks;
};

class SkinPresses : public ::testing::TestWithParam<PressCase> {};

// Every row also checks holdsPlayBar, which is true only for the exact name play_bar, so Play_bar
// is neither marked nor holding.
TEST_P(SkinPresses, MarksCommandObjectsOnly) {
    const PressCase& c = GetParam();
    const SkinPress press = markSkinPress(QString::fromUtf8(c.name));
    EXPECT_EQ(press.onCommand, c.marks);
    EXPECT_EQ(press.holdsPlayBar, QByteArray(c.name) == "play_bar");
}

// The marked set is not the clickable set: min, close, bar and play_bar are marked though clicks
// on them call nothing, while list_add and stopj act on click yet are not marked.
INSTANTIATE_TEST_SUITE_P(
    Table, SkinPresses,
    ::testing::Values(PressCase{"vavudizu", true}, PressCase{"pause", true},
                      PressCase{"stop", true}, PressCase{"add", true}, PressCase{"play", true},
                      PressCase{"list", true}, PressCase{"schedule", true},
                      PressCase{"scource", true}, PressCase{"set", true}, PressCase{"tag", true},
                      PressCase{"play_bar", true}, PressCase{"help", true}, PressCase{"min", true},
                      PressCase{"close", true}, PressCase{"del", true}, PressCase{"up", true},
                      PressCase{"down", true}, PressCase{"bar", true}, PressCase{"join", true},
                      // not marked: list_add and stopj, labels, other cases
                      PressCase{"list_add", false}, PressCase{"stopj", false},
                      PressCase{"s_time", false}, PressCase{"Play_bar", false},
                      PressCase{"PLAY", false}, PressCase{"ve3zod", false}, PressCase{"", false}),
    [](const auto& instance) {
        // The row index keeps each generated name unique, e.g. row 0 becomes "vavudizu_0"; an
        // empty name cannot be a test name, so that row is called Empty.
        const std::string name = instance.param.name;
        return name.empty() ? std::string("Empty") : name + "_" + std::to_string(instance.index);
    });

struct ReleaseCase {
    const char* what;
    const char* name;
    StateSetup setup;
    bool seeks;
};

class SkinRelease : public ::testing::TestWithParam<ReleaseCase> {};

// A seek needs both the exact name play_bar and a playback phase of Playing or Paused; a recording
// take alone, or any other object, gives no call.
TEST_P(SkinRelease, SeeksOnlyOnThePlayBarDuringPlayback) {
    const ReleaseCase& c = GetParam();
    SkinCommandState state;
    c.setup(state);
    RecordingTargets targets;
    handleSkinRelease(QString::fromUtf8(c.name), state, targets);
    EXPECT_EQ(targets.calls, c.seeks ? QStringList{"SeekPlayback"} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Table, SkinRelease,
                         ::testing::Values(ReleaseCase{"Playing", "play_bar", kPlaying, true},
                                           ReleaseCase{"Paused", "play_bar", kPlaybackPaused, true},
                                           ReleaseCase{"Idle", "play_bar", kIdle, false},
                                           ReleaseCase{"Recording", "play_bar", kRecording, false},
                                           ReleaseCase{"OtherObject", "play", kPlaying, false},
                                           ReleaseCase{"OtherCase", "Play_Bar", kPlaying, false}),
                         [](const auto& instance) { return std::string(instance.param.what); });

// A press on the play bar then a release elsewhere holds the bar and seeks
// nowhere: it stays held until the next seek.
TEST(SkinPressRelease, PlayBarPressReleasedElsewhereHoldsTheBar) {
    // The press result is only inspected and never passed to handleSkinRelease, so the release
    // decides from name and state alone: s_time during playback calls nothing.
    SkinCommandState state;
    state.playback = PlaybackPhase::Playing;
    RecordingTargets targets;
    EXPECT_TRUE(markSkinPress("play_bar").holdsPlayBar);
    handleSkinRelease("s_time", state, targets);
    EXPECT_TRUE(targets.calls.isEmpty());
}

// Form name -> object names; shown as "form: names sorted; ..." to compare.
using FormObjects = std::map<QString, QStringList>;

// Takes each entry by value, so sorting its names leaves the caller's map untouched; std::map
// orders forms by key, so the text ignores insertion order, e.g. {main: [stop, add]} gives "main:
// add stop", and several forms are joined with "; ".
std::string describe(const FormObjects& forms) {
    QStringList parts;
    for (auto [form, names] : forms) {
        names.sort();
        parts << form + QStringLiteral(": ") + names.join(u' ');
    }
    return parts.join(QStringLiteral("; ")).toStdString();
}

// Builds the comparison text from the program's own requiredSkinObjects(); a form listed twice
// keeps only its last object list.
std::string programsRequiredObjects() {
    FormObjects forms;
    for (const RequiredSkinForm& required : requiredSkinObjects())
        forms[required.form] = required.objects;
    return describe(forms);
}

// Paths are relative to VARNELO_SOURCE_DIR; a failed open records a failure but still returns the
// (empty) contents, so the caller's later checks fail too.
QString readSource(const char* path) {
    QFile file(QStringLiteral(VARNELO_SOURCE_DIR "/") + QLatin1String(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

// What skin authors are told they must provide is what the program refuses
// a skin without.
TEST(SkinGuide, RequiredObjectsTableIsTheProgramsOwn) {
    const QString readme = readSource("skins/README.md");
    // The section runs from this heading to the next "\n## "; if there is none, indexOf gives -1,
    // the length turns negative, and QString::mid then takes the rest of the file.
    const qsizetype section = readme.indexOf(QStringLiteral("## Objects a skin must have"));
    ASSERT_GE(section, 0);
    const QString text =
        readme.mid(section, readme.indexOf(QStringLiteral("\n## "), section + 1) - section);
    FormObjects documented;
    // Matches whole lines shaped like "| `form` | ... |": capture 1 is the form, capture 2 the
    // rest of the row, in which every backticked word is an object name; header and separator rows
    // lack a backticked first cell and do not match.
    static const QRegularExpression kRow(QStringLiteral("^\\| `(\\w+)` \\|(.*)\\|$"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression kName(QStringLiteral("`(\\w+)`"));
    for (const auto& match : kRow.globalMatch(text)) {
        QStringList names;
        for (const auto& n : kName.globalMatch(match.captured(2)))
            names << n.captured(1);
        // A form appearing in two rows keeps only the later row's names.
        documented[match.captured(1)] = names;
    }
    EXPECT_EQ(describe(documented), programsRequiredObjects());
}

// The guide's minimal skin holds exactly the required objects: complete, and
// nothing an author would wonder about.
TEST(SkinGuide, MinimalSkinHoldsExactlyTheRequiredObjects) {
    const QString svg = readSource("skins/minimal/varnelo-minimal.svg");
    static const QRegularExpression kForm(QStringLiteral("skin:form=\"(\\w+)\""));
    static const QRegularExpression kObject(QStringLiteral("skin:object=\"(\\w+)\""));
    std::vector<QRegularExpressionMatch> forms;
    for (const auto& f : kForm.globalMatch(svg))
        forms.push_back(f);
    FormObjects found;
    // Each object is credited to the nearest preceding skin:form attribute by scanning from the
    // end of one form match to the start of the next, or to the end of the file; objects before
    // the first form are not counted, and a repeated form appends to the same list.
    for (size_t i = 0; i < forms.size(); ++i) {
        const qsizetype from = forms[i].capturedEnd();
        const qsizetype to = i + 1 < forms.size() ? forms[i + 1].capturedStart() : svg.size();
        QStringList& names = found[forms[i].captured(1)];
        for (const auto& o : kObject.globalMatch(svg.mid(from, to - from)))
            names << o.captured(1);
    }
    EXPECT_EQ(describe(found), programsRequiredObjects());
}

} // namespace
} // namespace varnelo
