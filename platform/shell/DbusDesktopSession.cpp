/*
 * Ties the program to the desktop session over D-Bus. Both buses open on first use, and the
 * session-manager or PowerManagement inhibitions are built once, on the first non-empty request.
 * settleDelay takes or drops logind's delay inhibitor as the wanted state, logind's announcements
 * and its refusals change. Each asynchronous answer checks the shared alive_ flag, so one that
 * arrives after destruction does nothing. Termination signals become a byte on a socket pair, read
 * on the event loop, which emits sessionEnding and quits; an atexit hook emits it when the process
 * exits while the first session still lives.
 */
#include "platform/shell/DbusDesktopSession.h"

#include "platform/core/ErrorReport.h"
#include "platform/shell/PowerOff.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace varnelo {

namespace {

const QString kGnomeService = QStringLiteral("org.gnome.SessionManager");
const QString kPowerManagementService = QStringLiteral("org.freedesktop.PowerManagement");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

// The session manager's inhibit flags: 1 the logout, 4 the suspend.
constexpr uint kInhibitLogout = 1;
constexpr uint kInhibitSuspend = 4;

// The session whose end the process's exit and the termination signals tell.
DbusDesktopSession* endingSession = nullptr;
// Written by the signal handler and read by the notifier; made once per process, so a session
// built after the first one is gone reuses it.
int terminationPipe[2] = {-1, -1};
// Filled index by index in step with kTerminationSignals, and put back by the destructor of the
// session that installed the handlers.
struct sigaction previousActions[3];
constexpr int kTerminationSignals[3] = {SIGTERM, SIGHUP, SIGINT};

// Signal handler: only what is async-signal-safe.
void onTerminationSignal(int) {
    // One byte per signal; the written count is ignored, as nothing more can be done inside a
    // handler.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}

// The counter is shared by both buses: a first session bus is varnelo-session-1 and a system bus
// opened next is varnelo-system-2. connectToBus returns the existing connection for a name in use,
// so distinct names keep one session's disconnect from closing another's.
int connectionCount = 0;
QString connectionName(const char* bus) {
    return QStringLiteral("varnelo-%1-%2").arg(QLatin1String(bus)).arg(++connectionCount);
}

// Read anew for each session: libdbus keeps the first address it read.
QString sessionBusAddress() {
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

// logindTold serves both the unreachable system bus and logind's refusal, so at most one of those
// two lines appears per process.
void logOnce(bool& told, const QString& line) {
    if (!told)
        writeProgramLog(line);
    told = true;
}

bool sleepHoldTold = false;
bool logindTold = false;

} // namespace

// Both buses start as unconnected placeholders with an empty name; sessionBus() and systemBus()
// replace them.
DbusDesktopSession::DbusDesktopSession(const QString& appId, QObject* parent)
    : IDesktopSession(parent), appId_(appId.isEmpty() ? QStringLiteral("varnelo") : appId),
      sessionBus_(QString()), systemBus_(QString()) {
    watchTermination();
}

// The buses are connected when first needed: a program that records nothing
// never waits for them at its start.
QDBusConnection& DbusDesktopSession::sessionBus() {
    if (!sessionOpened_) {
        // Set before connecting, so a failed connection is never retried; later callers get the
        // same unconnected object and check isConnected.
        sessionOpened_ = true;
        const QString address = sessionBusAddress();
        sessionBus_ = address.isEmpty()
                          ? QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                          connectionName("session"))
                          : QDBusConnection::connectToBus(address, connectionName("session"));
    }
    return sessionBus_;
}

QDBusConnection& DbusDesktopSession::systemBus() {
    if (!systemOpened_) {
        systemOpened_ = true;
        systemBus_ = QDBusConnection::connectToBus(systemBusAddress(), connectionName("system"));
        // The && chain stops at the first step that fails, and that failure is logged once with
        // the bus's last error.
        const bool watched = systemBus_.isConnected() &&
                             systemBus_.connect(kLogindService, kLogindPath, kLogindManager,
                                                QStringLiteral("PrepareForSleep"), this,
                                                SLOT(onPrepareForSleep(bool))) &&
                             systemBus_.connect(kLogindService, kLogindPath, kLogindManager,
                                                QStringLiteral("PrepareForShutdown"), this,
                                                SLOT(onPrepareForShutdown(bool)));
        if (!watched)
            logOnce(logindTold,
                    QStringLiteral("a sleep or power-off cannot be waited for: the system bus "
                                   "does not answer (%1)")
                        .arg(systemBus_.lastError().message()));
    }
    return systemBus_;
}

DbusDesktopSession::~DbusDesktopSession() {
    *alive_ = false;
    if (endingSession == this) {
        endingSession = nullptr;
        for (int i = 0; i < 3; ++i)
            ::sigaction(kTerminationSignals[i], &previousActions[i], nullptr);
    }
    // The inhibitions go while sessionBus_ is still the live connection their release callbacks
    // use; resetting delay_ closes logind's descriptor.
    termination_.reset();
    sleepHold_.reset();
    logoutHold_.reset();
    delay_.reset();
    // Each member's reference is dropped before its name is released; a bus never opened keeps the
    // empty placeholder name and is skipped.
    for (QDBusConnection* bus : {&sessionBus_, &systemBus_}) {
        const QString name = bus->name();
        *bus = QDBusConnection(QString());
        if (!name.isEmpty())
            QDBusConnection::disconnectFromBus(name);
    }
}

// Runs once per session: GNOME's session manager wins, then PowerManagement, which gives only a
// sleep hold, so logoutHold_ stays null and holdOffLogout does nothing there.
void DbusDesktopSession::chooseSessionService() {
    if (chosen_)
        return;
    chosen_ = true;
    const auto refused = [](const QString& reason) {
        writeProgramLog(
            QStringLiteral("the desktop refused to hold off its sleep: %1").arg(reason));
    };
    QDBusConnectionInterface* bus = sessionBus().isConnected() ? sessionBus_.interface() : nullptr;
    if (bus && bus->isServiceRegistered(kGnomeService)) {
        // One BusInhibition per flag; Inhibit carries the app id, a zero, the reason and the flag,
        // and its pending reply goes back to the BusInhibition.
        const auto gnomeInhibition = [this, refused](uint flags) {
            return std::make_unique<BusInhibition>(
                [this, flags](const QString& reason) {
                    QDBusMessage call = QDBusMessage::createMethodCall(
                        kGnomeService, QStringLiteral("/org/gnome/SessionManager"), kGnomeService,
                        QStringLiteral("Inhibit"));
                    call << appId_ << uint(0) << reason << flags;
                    return QDBusPendingCall(sessionBus_.asyncCall(call));
                },
                [this](uint cookie) {
                    QDBusMessage call = QDBusMessage::createMethodCall(
                        kGnomeService, QStringLiteral("/org/gnome/SessionManager"), kGnomeService,
                        QStringLiteral("Uninhibit"));
                    call << cookie;
                    sessionBus_.asyncCall(call);
                },
                refused);
        };
        sleepHold_ = gnomeInhibition(kInhibitSuspend);
        logoutHold_ = gnomeInhibition(kInhibitLogout);
        // Only the GNOME path registers, so EndSession, QueryEndSession and Stop reach this
        // session only there.
        registerWithSessionManager();
    } else if (bus && bus->isServiceRegistered(kPowerManagementService)) {
        const QString path = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
        const QString interface = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
        sleepHold_ = std::make_unique<BusInhibition>(
            [this, path, interface](const QString& reason) {
                QDBusMessage call = QDBusMessage::createMethodCall(
                    kPowerManagementService, path, interface, QStringLiteral("Inhibit"));
                call << appId_ << reason;
                return QDBusPendingCall(sessionBus_.asyncCall(call));
            },
            [this, path, interface](uint cookie) {
                QDBusMessage call = QDBusMessage::createMethodCall(
                    kPowerManagementService, path, interface, QStringLiteral("UnInhibit"));
                call << cookie;
                sessionBus_.asyncCall(call);
            },
            refused);
    } else {
        // The bus's error is appended only when the bus is not connected; a connected bus without
        // either service ends the line after "session bus".
        logOnce(sleepHoldTold,
                QStringLiteral("the desktop's sleep cannot be held off while recording: neither "
                               "%1 nor %2 answers on the session bus%3")
                    .arg(kGnomeService, kPowerManagementService,
                         sessionBus_.isConnected()
                             ? QString()
                             : QStringLiteral(" (%1)").arg(sessionBus_.lastError().message())));
    }
}

void DbusDesktopSession::registerWithSessionManager() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kGnomeService, QStringLiteral("/org/gnome/SessionManager"),
                                       kGnomeService, QStringLiteral("RegisterClient"));
    call << appId_ << qEnvironmentVariable("DESKTOP_AUTOSTART_ID");
    // The unparented watcher deletes itself once answered and, as context object, takes the lambda
    // with it; the lambda's own copy of alive_ outlives this object.
    auto* watcher = new QDBusPendingCallWatcher(sessionBus_.asyncCall(call));
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [this, alive = alive_](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *answered;
                if (!*alive || reply.isError())
                    return; // the signals and the display's end still tell
                // Kept for answerSessionManager; the three signals are subscribed on this client
                // object only.
                clientPath_ = reply.value().path();
                const QString client = QStringLiteral("org.gnome.SessionManager.ClientPrivate");
                sessionBus_.connect(kGnomeService, clientPath_, client,
                                    QStringLiteral("QueryEndSession"), this,
                                    SLOT(onQueryEndSession(uint)));
                sessionBus_.connect(kGnomeService, clientPath_, client,
                                    QStringLiteral("EndSession"), this, SLOT(onEndSession(uint)));
                sessionBus_.connect(kGnomeService, clientPath_, client, QStringLiteral("Stop"),
                                    this, SLOT(onStop()));
            });
}

void DbusDesktopSession::answerSessionManager() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kGnomeService, clientPath_, QStringLiteral("org.gnome.SessionManager.ClientPrivate"),
        QStringLiteral("EndSessionResponse"));
    // Answers yes with an empty reason, so the program itself never refuses the end.
    call << true << QString();
    sessionBus_.asyncCall(call);
}

// The logout inhibitor lists the program in the end-session dialog; the
// answer here lets the user decide there.
void DbusDesktopSession::onQueryEndSession(uint) {
    answerSessionManager();
}

void DbusDesktopSession::onEndSession(uint) {
    // The answer goes out only after sessionEnding's receivers return, so the session manager
    // waits while they finish writing.
    catchErrors([this] { emit sessionEnding(); });
    answerSessionManager();
}

void DbusDesktopSession::onStop() {
    QCoreApplication::quit();
}

void DbusDesktopSession::holdOffSleep(const QString& reason) {
    // An empty reason before any service was chosen has nothing to release, and returning keeps
    // the session bus unopened.
    if (reason.isEmpty() && !chosen_)
        return;
    chooseSessionService();
    if (sleepHold_)
        sleepHold_->want(reason);
}

void DbusDesktopSession::holdOffLogout(const QString& reason) {
    if (reason.isEmpty() && !chosen_)
        return;
    chooseSessionService();
    if (logoutHold_)
        logoutHold_->want(reason);
}

void DbusDesktopSession::delaySleepAndShutdown(bool on) {
    // Only a change from off to on clears a refusal: on, refused, on again asks nothing; off then
    // on asks logind anew.
    if (on && !delayWanted_)
        delayRefused_ = false; // asked anew
    delayWanted_ = on;
    settleDelay();
}

void DbusDesktopSession::settleDelay() {
    // The pending request's answer calls settleDelay again and brings the state up to date.
    if (delayAsking_)
        return;
    // PrepareForSleep(true) sets announced_, so wanted is false and the descriptor goes, letting
    // the sleep proceed; PrepareForSleep(false) clears it, and a new delay is taken if still
    // wanted.
    const bool wanted = delayWanted_ && !announced_ && !delayRefused_;
    if (!wanted) {
        delay_.reset(); // the descriptor closed: logind goes on
        return;
    }
    // systemBus() never retries a failed connection, so an unreachable bus means no delay for this
    // session.
    if (delay_ || !systemBus().isConnected())
        return;
    delayAsking_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager,
                                                       QStringLiteral("Inhibit"));
    // The "delay" mode makes logind wait for the descriptor's close, for a few seconds at most,
    // rather than block the sleep or power-off.
    call << QStringLiteral("sleep:shutdown") << QStringLiteral("Varnelo")
         << QStringLiteral("A recording's file is finished before the computer sleeps or "
                           "powers off")
         << QStringLiteral("delay");
    auto* watcher = new QDBusPendingCallWatcher(systemBus_.asyncCall(call));
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [this, alive = alive_](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (!*alive)
                    return;
                // Cleared before settleDelay, or it would return at once. delayRefused_ stops a
                // loop of new requests. A descriptor that arrives after the delay was switched off
                // is stored, then dropped by that same call.
                delayAsking_ = false;
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answered;
                if (reply.isError()) {
                    delayRefused_ = true;
                    logOnce(logindTold, QStringLiteral("a sleep or power-off cannot be waited "
                                                       "for: logind refused (%1: %2)")
                                            .arg(reply.error().name(), reply.error().message()));
                } else {
                    delay_ = reply.value();
                }
                settleDelay();
            });
}

// Set before the emission, with settleDelay after it, so the descriptor is held while
// sleepComing's receivers work and released only once they return.
void DbusDesktopSession::onPrepareForSleep(bool start) {
    announced_ = start;
    if (start)
        catchErrors([this] { emit sleepComing(); });
    else
        catchErrors([this] { emit wokeUp(); });
    settleDelay();
}

void DbusDesktopSession::onPrepareForShutdown(bool start) {
    // The end of a power-off (false) emits nothing but clears announced_, so a delay can be taken
    // again.
    announced_ = start;
    if (start)
        catchErrors([this] { emit shutdownComing(); });
    settleDelay();
}

void DbusDesktopSession::watchTermination() {
    if (endingSession)
        return; // the first session of the process tells it
    // A failed socketpair leaves endingSession null, so the next session constructed tries again.
    if (terminationPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, terminationPipe) != 0)
        return;
    endingSession = this;
    termination_ = std::make_unique<QSocketNotifier>(terminationPipe[0], QSocketNotifier::Read);
    connect(termination_.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(terminationPipe[0], &byte, 1);
        catchErrors([this] { emit sessionEnding(); });
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kTerminationSignals[i], &action, &previousActions[i]);
    // The static makes the registration happen once per process, even when a later session
    // installs the handlers again.
    static const bool kExitWatched = std::atexit(&DbusDesktopSession::atProcessExit) == 0;
    (void)kExitWatched;
}

// An exit while the session lives: the display connection broke (the
// display server went with the session) and Qt ends the process.
void DbusDesktopSession::atProcessExit() {
    // Finds nothing once the session's destructor has cleared endingSession, so an orderly
    // shutdown emits nothing here.
    if (DbusDesktopSession* session = endingSession) {
        endingSession = nullptr;
        // No box can show any more: an error goes to the log.
        installErrorPolicy([](const QString& message) { writeProgramLog(message); });
        catchErrors([session] { emit session->sessionEnding(); });
    }
}

} // namespace varnelo
