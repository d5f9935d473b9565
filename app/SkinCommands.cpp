/*
 * Turns skin object names into program commands. A click is looked up by exact, case-sensitive
 * name in a fixed table, and the first entry that matches calls its function on the targets,
 * guarded by the state passed in. A separate name list decides which presses count as presses on a
 * command. A release acts only on the "play_bar" object. requiredSkinObjects() lists, per skin
 * form, the objects a skin must have.
 */
#include "app/SkinCommands.h"

#include <QStringList>
#include <array>

namespace varnelo {

namespace {
using Command = void (*)(const SkinCommandState&, SkinCommandTargets&);

// `act` is a plain function pointer, which works because the table's lambdas capture nothing.
struct CommandEntry {
    const char* name;
    Command act;
};

// In the order they are compared; the first match acts.
const std::array<CommandEntry, 17> kCommands{{
    {"vavudizu", [](const SkinCommandState&, SkinCommandTargets& t) { t.startRecording(); }},
    {"pause",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         // Both checks run, so with a take and a playback both active a single click pauses or
         // resumes both.
         if (s.take != TakePhase::Idle)
             t.pauseResumeRecording();
         if (s.playback != PlaybackPhase::Idle)
             t.pauseResumePlayback();
     }},
    {"stop",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         // Whatever stops, a shown join list also takes the focus.
         if (s.take != TakePhase::Idle)
             t.stopRecording();
         if (s.playback != PlaybackPhase::Idle)
             t.stopPlayback();
         if (s.listShown)
             t.focusJoinList();
     }},
    {"add",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         // "add" is ignored while a playback is active or a join runs.
         if (s.playback == PlaybackPhase::Idle && !s.joinRuns)
             t.addFiles();
     }},
    {"play", [](const SkinCommandState&, SkinCommandTargets& t) { t.startPlayback(); }},
    {"list",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         // Toggles the list: a shown list is closed and a hidden one is shown.
         if (s.listShown)
             t.closeJoinList();
         else
             t.showJoinList();
     }},
    {"schedule", [](const SkinCommandState&, SkinCommandTargets& t) { t.showScheduleDialog(); }},
    {"scource", [](const SkinCommandState&, SkinCommandTargets& t) { t.showSourceDialog(); }},
    {"set",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         // The settings dialog opens only when neither a take nor a playback is active.
         if (s.playback == PlaybackPhase::Idle && s.take == TakePhase::Idle)
             t.showSettingsDialog();
     }},
    {"tag",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         if (s.playback == PlaybackPhase::Idle && !s.joinRuns)
             t.showTagEditor();
     }},
    {"list_add", [](const SkinCommandState&, SkinCommandTargets& t) { t.addFiles(); }},
    {"del", [](const SkinCommandState&, SkinCommandTargets& t) { t.removeSelected(); }},
    {"up", [](const SkinCommandState&, SkinCommandTargets& t) { t.moveSelectedUp(); }},
    {"down", [](const SkinCommandState&, SkinCommandTargets& t) { t.moveSelectedDown(); }},
    {"join", [](const SkinCommandState&, SkinCommandTargets& t) { t.joinFiles(); }},
    {"stopj", [](const SkinCommandState&, SkinCommandTargets& t) { t.stopJoin(); }},
    {"help", [](const SkinCommandState&, SkinCommandTargets& t) { t.openHelp(); }},
}};

// Presses on these are presses on a command ("list_add" and "stopj" are not).
const QStringList& pressMarkingNames() {
    // Several of these names have no entry in kCommands, for example "play_bar", "min", "close"
    // and "bar", yet a press on them still counts as a press on a command.
    static const QStringList kNames{
        QStringLiteral("vavudizu"), QStringLiteral("pause"),    QStringLiteral("stop"),
        QStringLiteral("add"),      QStringLiteral("play"),     QStringLiteral("list"),
        QStringLiteral("schedule"), QStringLiteral("scource"),  QStringLiteral("set"),
        QStringLiteral("tag"),      QStringLiteral("play_bar"), QStringLiteral("help"),
        QStringLiteral("min"),      QStringLiteral("close"),    QStringLiteral("del"),
        QStringLiteral("up"),       QStringLiteral("down"),     QStringLiteral("bar"),
        QStringLiteral("join")};
    return kNames;
}
} // namespace

// Each form name is paired with the object names a skin must hold for it; requireSkinObjects
// refuses a skin that lacks any of them.
const std::vector<RequiredSkinForm>& requiredSkinObjects() {
    // The window objects "min" and "bar" may be left out (the window is then
    // not minimised or dragged by its skin); so may the optional labels.
    static const std::vector<RequiredSkinForm> kForms{
        {QStringLiteral("ve3zod"),
         {QStringLiteral("vavudizu"), QStringLiteral("pause"), QStringLiteral("stop"),
          QStringLiteral("add"), QStringLiteral("play"), QStringLiteral("list"),
          QStringLiteral("schedule"), QStringLiteral("scource"), QStringLiteral("set"),
          QStringLiteral("tag"), QStringLiteral("help"), QStringLiteral("close"),
          QStringLiteral("s_time"), QStringLiteral("play_bar"), QStringLiteral("s_filename"),
          QStringLiteral("s_mono"), QStringLiteral("s_sizeson")}},
        {QStringLiteral("listwin"),
         {QStringLiteral("list_add"), QStringLiteral("del"), QStringLiteral("up"),
          QStringLiteral("down"), QStringLiteral("join"), QStringLiteral("stopj")}}};
    return kForms;
}

void dispatchSkinClick(const QString& name, const SkinCommandState& state,
                       SkinCommandTargets& targets) {
    // The search is linear over 17 entries; a name with no match does nothing.
    for (const CommandEntry& entry : kCommands) {
        if (name == QLatin1String(entry.name)) {
            entry.act(state, targets);
            return;
        }
    }
}

// A name not in the list gets a value-initialised SkinPress.
SkinPress markSkinPress(const QString& name) {
    if (!pressMarkingNames().contains(name, Qt::CaseSensitive))
        return {};
    // The first flag is always set for a listed name; the second is set only for "play_bar".
    return {true, name == QLatin1String("play_bar")};
}

void handleSkinRelease(const QString& name, const SkinCommandState& state,
                       SkinCommandTargets& targets) {
    // Releasing "play_bar" seeks only while a playback is active; any other release does nothing.
    if (name == QLatin1String("play_bar") && state.playback != PlaybackPhase::Idle)
        targets.seekPlayback();
}

} // namespace varnelo
