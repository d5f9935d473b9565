/*
 * Takes file paths from add() calls and from drops on the windows given to acceptDropsOn, and
 * hands them to the join list. Paths that arrive before ready() wait in waiting_ and are added
 * when it is called. While a recording, playback or join runs, the files are refused with a
 * message box instead. Drag feedback uses the same refusal test, and a dropped set of files is
 * added through a queued call so that it runs after the drop has returned.
 */
#include "app/FileIntake.h"

#include "audio/EnginePhases.h"
#include "joiner/JoinListWindow.h"
#include "platform/shell/InfoBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace varnelo {

namespace {
// Why the list takes no files now; empty when it does.
QString refusalOf(const IEnginePhases& phases, const JoinListWindow& listWindow) {
    // Checked in this order, so with a recording and a join both running the recording message is
    // shown.
    if (phases.takeRuns())
        return QStringLiteral("Please stop recording first.");
    if (phases.playbackRuns())
        return QStringLiteral("Please stop playing first.");
    if (const JoinEngine* join = listWindow.joinEngine(); join && join->joinRuns())
        return QStringLiteral("Please wait until the join has finished.");
    return {};
}
} // namespace

FileIntake::FileIntake(const IEnginePhases& phases, JoinListWindow& listWindow, QObject* parent)
    : QObject(parent), phases_(phases), listWindow_(listWindow) {}

void FileIntake::acceptDropsOn(QWidget* window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

void FileIntake::add(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    // Before ready(), paths pile up in call order and no refusal is checked yet.
    if (!ready_) {
        waiting_ += paths;
        return;
    }
    if (const QString refusal = refusalOf(phases_, listWindow_); !refusal.isEmpty()) {
        showInfoBox(&listWindow_, refusal);
        return;
    }
    listWindow_.addPaths(paths);
}

void FileIntake::ready() {
    ready_ = true;
    // std::exchange empties waiting_ before add runs, and ready_ is already true, so the waiting
    // paths are checked and added once rather than queued again; an empty list returns at once.
    add(std::exchange(waiting_, {}));
}

QStringList FileIntake::localFiles(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

bool FileIntake::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag that cannot be added now shows the "no" pointer.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Unlike add(), a drag before ready() is rejected rather than held.
        if (ready_ && refusalOf(phases_, listWindow_).isEmpty() &&
            !localFiles(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localFiles(drop->mimeData());
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // After the drop has ended: the source's drag must not wait on the
        // message boxes that reading the files may show.
        QMetaObject::invokeMethod(
            this, [this, paths] { add(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace varnelo
