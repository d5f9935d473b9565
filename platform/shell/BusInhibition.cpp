/*
 * Holds at most one bus inhibition for the wanted reason: want() records it and settle() asks,
 * replaces or releases through the ask and release callbacks. Only one request is outstanding at a
 * time; answered() stores the cookie or remembers a refused reason, which is not asked again until
 * another reason is wanted, then settles again for anything wanted meanwhile. The alive flag,
 * captured by copy, lets an answer arriving after destruction be ignored.
 */
#include "platform/shell/BusInhibition.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace varnelo {

BusInhibition::BusInhibition(Ask ask, Release release, Refused refused)
    : ask_(std::move(ask)), release_(std::move(release)), refused_(std::move(refused)) {}

BusInhibition::~BusInhibition() {
    *alive_ = false;
    if (cookie_)
        release_(*cookie_);
}

void BusInhibition::want(const QString& reason) {
    wanted_ = reason;
    if (reason != refusedReason_)
        refusedReason_.clear();
    settle();
}

void BusInhibition::settle() {
    if (asking_ || wanted_ == held_ || (!wanted_.isEmpty() && wanted_ == refusedReason_))
        return;
    if (wanted_.isEmpty()) {
        if (cookie_)
            release_(*cookie_);
        cookie_.reset();
        held_.clear();
        return;
    }
    asking_ = true;
    const QString reason = wanted_;
    auto* watcher = new QDBusPendingCallWatcher(ask_(reason));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, alive = alive_, reason](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         if (*alive)
                             answered(*call, reason);
                     });
}

void BusInhibition::answered(const QDBusPendingCall& call, const QString& reason) {
    asking_ = false;
    const QDBusPendingReply<uint> reply = call;
    if (reply.isError()) {
        refusedReason_ = reason;
        refused_(QStringLiteral("%1: %2").arg(reply.error().name(), reply.error().message()));
    } else {
        // The old cookie is released only once a new one is granted, so the inhibition holds
        // without a gap.
        if (cookie_)
            release_(*cookie_);
        cookie_ = reply.value();
        held_ = reason;
    }
    settle();
}

} // namespace varnelo
