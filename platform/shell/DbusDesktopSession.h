#pragma once

#include "platform/shell/BusInhibition.h"
#include "platform/shell/DesktopSession.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace varnelo {

// The desktop session on D-Bus, as Debian 12's desktops honour it:
// - the automatic sleep is held off through the session manager's Inhibit
//   (GNOME: org.gnome.SessionManager, flag 4, suspend, never 8, the idle,
//   which would stop the screen lock too), else PowerManagement's
//   (KDE Plasma, XFCE: org.freedesktop.PowerManagement.Inhibit);
// - the logout is held off through the session manager's Inhibit, flag 1;
// - a sleep or power-off that comes anyway waits for the program through
//   logind's delay inhibitor ("sleep:shutdown"), whose PrepareForSleep and
//   PrepareForShutdown announce it.
// Every inhibitor dies with the program's bus connections. The session's
// end is GNOME's session manager's EndSession (the program is its client
// once it holds something there), SIGTERM, SIGHUP or SIGINT (the program
// then quits, its windows closed as by the user), or the program's exit
// with work running (the X connection gone). Where nothing answers, the program works without
// and says once in its log why. GUI thread only.
class DbusDesktopSession final : public IDesktopSession {
    Q_OBJECT
public:
    // The buses as the environment names them (DBUS_SESSION_BUS_ADDRESS,
    // DBUS_SYSTEM_BUS_ADDRESS), read once here.
    // `appId` names the program's desktop entry (without ".desktop"), by
    // which the desktop shows its name and icon beside the reason.
    explicit DbusDesktopSession(const QString& appId, QObject* parent = nullptr);
    ~DbusDesktopSession() override;

    void holdOffSleep(const QString& reason) override;
    void holdOffLogout(const QString& reason) override;
    void delaySleepAndShutdown(bool on) override;

private slots:
    void onPrepareForSleep(bool start);
    void onPrepareForShutdown(bool start);
    // GNOME's session manager to its registered clients.
    void onQueryEndSession(uint flags);
    void onEndSession(uint flags);
    void onStop();

private:
    QDBusConnection& sessionBus();
    QDBusConnection& systemBus();
    // The inhibitions on the session bus, made once the first is wanted.
    void chooseSessionService();
    void settleDelay();
    // Registers the program as a client of GNOME's session manager, which
    // then tells it of the session's end (EndSession) and waits for its
    // answer.
    void registerWithSessionManager();
    void answerSessionManager();
    void watchTermination();
    static void atProcessExit();

    QString appId_;
    QDBusConnection sessionBus_;
    QDBusConnection systemBus_;
    bool sessionOpened_ = false;
    bool systemOpened_ = false;
    bool chosen_ = false;
    std::unique_ptr<BusInhibition> sleepHold_;
    std::unique_ptr<BusInhibition> logoutHold_;
    QString clientPath_; // the program's client object at the session manager

    bool delayWanted_ = false;
    bool delayAsking_ = false;
    bool delayRefused_ = false;
    // Between an announced sleep or power-off and its end, no delay is taken.
    bool announced_ = false;
    std::optional<QDBusUnixFileDescriptor> delay_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::unique_ptr<QSocketNotifier> termination_;
};

} // namespace varnelo
