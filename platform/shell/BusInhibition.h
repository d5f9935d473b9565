#pragma once

#include <QDBusPendingCall>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace varnelo {

// One inhibition held by a desktop service through a cookie (the session
// manager's or PowerManagement's Inhibit): held with a reason, replaced when
// the reason changes (the new one is granted before the old one goes, so
// nothing falls through between), released when the reason is empty. The
// calls never wait: a change that comes while one is on its way is made once
// it is answered. A reason the service refused is not asked again. GUI
// thread only.
class BusInhibition {
public:
    using Ask = std::function<QDBusPendingCall(const QString& reason)>;
    using Release = std::function<void(uint cookie)>;
    using Refused = std::function<void(const QString& reason)>;

    BusInhibition(Ask ask, Release release, Refused refused);
    BusInhibition(const BusInhibition&) = delete;
    BusInhibition& operator=(const BusInhibition&) = delete;
    ~BusInhibition();

    void want(const QString& reason);
    // Granted and held, with this reason; empty when none is.
    const QString& heldReason() const { return held_; }

private:
    void settle();
    void answered(const QDBusPendingCall& call, const QString& reason);

    Ask ask_;
    Release release_;
    Refused refused_;
    QString wanted_;
    QString held_;
    QString refusedReason_;
    std::optional<uint> cookie_;
    bool asking_ = false;
    // Set while alive: an answer that comes after the destructor is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace varnelo
