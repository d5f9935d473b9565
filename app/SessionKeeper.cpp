#include "app/SessionKeeper.h"

#include "platform/core/ErrorReport.h"
#include "platform/shell/DesktopSession.h"

#include <QFileInfo>

namespace varnelo {

SessionHolds holdsFor(const SessionWork& work, const QDateTime& now) {
    SessionHolds holds;
    holds.delay = work.take != TakePhase::Idle;
    if (work.take == TakePhase::Recording) {
        holds.awake = QStringLiteral("Recording to %1").arg(QFileInfo(work.takeFile).fileName());
        holds.logout = holds.awake;
    } else if (work.take == TakePhase::Paused) {
        // Paused, the take waits for the user, who is not there when the
        // desktop sleeps by itself.
    } else if (work.joinFiles > 0) {
        holds.awake = work.joinFiles == 1 ? QStringLiteral("Joining 1 file")
                                          : QStringLiteral("Joining %1 files").arg(work.joinFiles);
    } else if (work.scheduled) {
        holds.awake = scheduledEventText(*work.scheduled, now);
    }
    return holds;
}

SessionKeeper::SessionKeeper(IDesktopSession& session, WorkReader readWork, QObject* parent)
    : QObject(parent), session_(session), readWork_(std::move(readWork)),
      clock_([] { return QDateTime::currentDateTime(); }) {
    clockWatch_.setInterval(1000);
    connect(&clockWatch_, &QTimer::timeout, this, guarded([this] { update(); }));
    clockWatch_.start();
}

void SessionKeeper::update() {
    const QDateTime now = clock_();
    const SessionHolds holds = holdsFor(readWork_(now), now);
    if (told_ == holds)
        return;
    // The new holds are taken before the old ones go: a take that ends as the
    // schedule's next window becomes the reason leaves no moment unheld.
    session_.holdOffSleep(holds.awake);
    session_.holdOffLogout(holds.logout);
    session_.delaySleepAndShutdown(holds.delay);
    told_ = holds;
}

} // namespace varnelo
