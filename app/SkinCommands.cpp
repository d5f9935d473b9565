#include "app/SkinCommands.h"

#include <QStringList>
#include <array>

namespace varnelo {

namespace {
using Command = void (*)(const SkinCommandState&, SkinCommandTargets&);

struct CommandEntry {
    const char* name;
    Command act;
};

// In the order they are compared; the first match acts.
const std::array<CommandEntry, 17> kCommands{{
    {"vavudizu", [](const SkinCommandState&, SkinCommandTargets& t) { t.StartRecording(); }},
    {"pause",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         if (s.take != TakePhase::Idle)
             t.PauseResumeRecording();
         if (s.playback != PlaybackPhase::Idle)
             t.PauseResumePlayback();
     }},
    {"stop",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         if (s.take != TakePhase::Idle)
             t.StopRecording();
         if (s.playback != PlaybackPhase::Idle)
             t.StopPlayback();
         if (s.listShown)
             t.FocusJoinList();
     }},
    {"add",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         if (s.playback == PlaybackPhase::Idle && !s.joinRuns)
             t.AddFiles();
     }},
    {"play", [](const SkinCommandState&, SkinCommandTargets& t) { t.StartPlayback(); }},
    {"list",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         if (s.listShown)
             t.CloseJoinList();
         else
             t.ShowJoinList();
     }},
    {"schedule", [](const SkinCommandState&, SkinCommandTargets& t) { t.ShowScheduleDialog(); }},
    {"scource", [](const SkinCommandState&, SkinCommandTargets& t) { t.ShowSourceDialog(); }},
    {"set",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         if (s.playback == PlaybackPhase::Idle && s.take == TakePhase::Idle)
             t.ShowSettingsDialog();
     }},
    {"tag",
     [](const SkinCommandState& s, SkinCommandTargets& t) {
         if (s.playback == PlaybackPhase::Idle && !s.joinRuns)
             t.ShowTagEditor();
     }},
    {"list_add", [](const SkinCommandState&, SkinCommandTargets& t) { t.AddFiles(); }},
    {"del", [](const SkinCommandState&, SkinCommandTargets& t) { t.RemoveSelected(); }},
    {"up", [](const SkinCommandState&, SkinCommandTargets& t) { t.MoveSelectedUp(); }},
    {"down", [](const SkinCommandState&, SkinCommandTargets& t) { t.MoveSelectedDown(); }},
    {"join", [](const SkinCommandState&, SkinCommandTargets& t) { t.JoinFiles(); }},
    {"stopj", [](const SkinCommandState&, SkinCommandTargets& t) { t.stopJoin(); }},
    {"help", [](const SkinCommandState&, SkinCommandTargets& t) { t.OpenHelp(); }},
}};

// Presses on these are presses on a command ("list_add" and "stopj" are not).
const QStringList& PressMarkingNames() {
    static const QStringList names{
        QStringLiteral("vavudizu"), QStringLiteral("pause"),    QStringLiteral("stop"),
        QStringLiteral("add"),      QStringLiteral("play"),     QStringLiteral("list"),
        QStringLiteral("schedule"), QStringLiteral("scource"),  QStringLiteral("set"),
        QStringLiteral("tag"),      QStringLiteral("play_bar"), QStringLiteral("help"),
        QStringLiteral("min"),      QStringLiteral("close"),    QStringLiteral("del"),
        QStringLiteral("up"),       QStringLiteral("down"),     QStringLiteral("bar"),
        QStringLiteral("join")};
    return names;
}
} // namespace

const std::vector<RequiredSkinForm>& RequiredSkinObjects() {
    // The window objects "min" and "bar" may be left out (the window is then
    // not minimised or dragged by its skin); so may the optional labels.
    static const std::vector<RequiredSkinForm> forms{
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
    return forms;
}

void DispatchSkinClick(const QString& name, const SkinCommandState& state,
                       SkinCommandTargets& targets) {
    for (const CommandEntry& entry : kCommands) {
        if (name == QLatin1String(entry.name)) {
            entry.act(state, targets);
            return;
        }
    }
}

SkinPress MarkSkinPress(const QString& name) {
    if (!PressMarkingNames().contains(name, Qt::CaseSensitive))
        return {};
    return {true, name == QLatin1String("play_bar")};
}

void HandleSkinRelease(const QString& name, const SkinCommandState& state,
                       SkinCommandTargets& targets) {
    if (name == QLatin1String("play_bar") && state.playback != PlaybackPhase::Idle)
        targets.SeekPlayback();
}

} // namespace varnelo
