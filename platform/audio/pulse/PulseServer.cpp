/*
 * Connects to the sound server on a threaded main loop of its own and gives other threads blocking
 * round trips to it. `connect` builds the loop and the context, starts the loop's thread and waits
 * until the context is either ready or dead. `waitFor` is the one waiting step: it sleeps on the
 * loop's condition until a predicate holds or a kAnswerMs timer fires. `wait` uses it for an
 * operation. Each query hands its callback a struct on the caller's stack, holding the loop, so
 * that the callback, run on the server's thread, can fill the struct and wake the waiter.
 */
#include "platform/audio/pulse/PulseServer.h"

#include "platform/audio/pulse/PulseHandles.h"
#include "platform/core/AppError.h"

#include <pulse/rtclock.h>

namespace varnelo {

namespace {

// The list callback adds one entry per source.
struct SourceQuery {
    pa_threaded_mainloop* loop;
    std::vector<PulseServer::Source> sources;
};

struct ServerQuery {
    pa_threaded_mainloop* loop;
    QString name, defaultSource;
};

// The answer of a request that only succeeds or fails.
struct SuccessQuery {
    pa_threaded_mainloop* loop;
    bool success = false;
};

// Wakes the waiter in `wait`, which ends on the operation's state and not on this flag; `success`
// only says whether the server did it.
void answered(pa_context*, int success, void* data) {
    auto* q = static_cast<SuccessQuery*>(data);
    q->success = success != 0;
    pa_threaded_mainloop_signal(q->loop, 0);
}

} // namespace

// Each failure returns nullptr and the shared_ptr destroys what was built. `lock` is declared
// after `server`, so it is released before the destructor runs, which must run without the lock.
std::shared_ptr<PulseServer> PulseServer::connect() {
    std::shared_ptr<PulseServer> server(new PulseServer);
    server->loop_ = pa_threaded_mainloop_new();
    if (!server->loop_)
        return nullptr;
    server->context_ = pa_context_new(pa_threaded_mainloop_get_api(server->loop_), "Varnelo");
    if (!server->context_)
        return nullptr;
    // Set before connecting, so every state change wakes the `waitFor` below.
    pa_context_set_state_callback(server->context_, &PulseServer::contextState, server.get());
    PulseLock lock(server->loop_);
    if (pa_threaded_mainloop_start(server->loop_) < 0)
        return nullptr;
    // PA_CONTEXT_NOAUTOSPAWN: when no server runs, the connection fails instead of starting one.
    if (pa_context_connect(server->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    // Settled once the context is READY, or FAILED or TERMINATED (not GOOD). Anything short of
    // READY yields nullptr.
    const bool settled = server->waitFor([&server] {
        const pa_context_state_t state = pa_context_get_state(server->context_);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (!settled || pa_context_get_state(server->context_) != PA_CONTEXT_READY)
        return nullptr;
    return server;
}

// Returns at once, with no timer, when `done` already holds. Otherwise a timer on the context sets
// `expired` after kAnswerMs (1500 ms, that is 1,500,000 µs on the rt clock). Any signal from the
// server wakes the loop, and `done` is checked again.
bool PulseServer::waitFor(const std::function<bool()>& done) {
    if (done())
        return true;
    struct Deadline {
        pa_threaded_mainloop* loop;
        bool expired = false;
    } deadline{loop_};
    pa_time_event* timeout = pa_context_rttime_new(
        context_, pa_rtclock_now() + kAnswerMs * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
            auto* d = static_cast<Deadline*>(data);
            d->expired = true;
            pa_threaded_mainloop_signal(d->loop, 0);
        },
        &deadline);
    // `held` keeps the last check: when `done` comes true in the same wake that the deadline
    // expires, the result is still true.
    bool held = false;
    while (!(held = done()) && !deadline.expired)
        pa_threaded_mainloop_wait(loop_);
    // Freed before `deadline`, which lives on this stack, goes out of scope, so the timer's
    // callback can no longer reach it.
    if (timeout)
        pa_threaded_mainloop_get_api(loop_)->time_free(timeout);
    return held;
}

// Stopping joins the server's thread first, so no callback runs while the context is taken apart.
PulseServer::~PulseServer() {
    if (loop_)
        pa_threaded_mainloop_stop(loop_);
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_)
        pa_threaded_mainloop_free(loop_);
}

// Fires on every state change, so a waiter sees READY, FAILED or TERMINATED without polling.
void PulseServer::contextState(pa_context* c, void* self) {
    // Streams see a lost connection through their own state; this only wakes waiters.
    (void)c;
    auto* server = static_cast<PulseServer*>(self);
    pa_threaded_mainloop_signal(server->loop_, 0);
}

// pa_threaded_mainloop_lock is recursive, so callers that already hold the lock may call this too.
bool PulseServer::alive() const {
    PulseLock lock(loop_);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

QString PulseServer::lastError() const {
    return QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
}

// A null operation means libpulse did not send the request; the error text comes from the context.
void PulseServer::wait(pa_operation* request) {
    const PulseOperation op(request);
    if (!op)
        throw AppError(QStringLiteral("The sound server refused a request: %1").arg(lastError()));
    // Done once the operation is no longer RUNNING, whether DONE or CANCELLED.
    const bool finished =
        waitFor([&op] { return pa_operation_get_state(op.get()) != PA_OPERATION_RUNNING; });
    if (!finished) {
        pa_operation_cancel(op.get()); // its answer must not reach the caller's gone data
        throw AppError(noAnswerText());
    }
}

// The server's name and its default source, in one round trip.
static ServerQuery queryServer(PulseServer& server) {
    // Both fields stay empty when the server's answer carries no info. serverName and
    // defaultSource each make their own round trip.
    ServerQuery q{server.loop(), {}, {}};
    PulseLock lock(server.loop());
    server.wait(pa_context_get_server_info(
        server.context(),
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* query = static_cast<ServerQuery*>(data);
            if (info) {
                // For example, server_name "pulseaudio" and host_name "box" give "pulseaudio on
                // box".
                query->name = QString::fromUtf8(info->server_name) + QStringLiteral(" on ") +
                              QString::fromUtf8(info->host_name);
                if (info->default_source_name)
                    query->defaultSource = QString::fromUtf8(info->default_source_name);
            }
            pa_threaded_mainloop_signal(query->loop, 0);
        },
        &q));
    return q;
}

QString PulseServer::serverName() {
    return queryServer(*this).name;
}

QString PulseServer::defaultSource() {
    return queryServer(*this).defaultSource;
}

// The callback runs once for each source and then once more with `eol` set; only that last call
// wakes the waiter.
std::vector<PulseServer::Source> PulseServer::sources() {
    SourceQuery q{loop_, {}};
    PulseLock lock(loop_);
    wait(pa_context_get_source_info_list(
        context_,
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* query = static_cast<SourceQuery*>(data);
            // A nonzero `eol` (the end of the list, or an error when negative) or a null `info`
            // adds nothing and ends the wait.
            if (eol || !info) {
                pa_threaded_mainloop_signal(query->loop, 0);
                return;
            }
            Source s;
            s.name = QString::fromUtf8(info->name);
            s.description = QString::fromUtf8(info->description);
            s.volume = info->volume;
            // Ports are copied in the server's order; `activePort` stays empty when the source has
            // no active port.
            for (uint32_t i = 0; i < info->n_ports; ++i)
                s.ports.push_back({QString::fromUtf8(info->ports[i]->name),
                                   QString::fromUtf8(info->ports[i]->description)});
            if (info->active_port)
                s.activePort = QString::fromUtf8(info->active_port->name);
            query->sources.push_back(std::move(s));
        },
        &q));
    return q.sources;
}

// A server that does not answer throws from `wait`. One that answers but refuses leaves `success`
// false and throws here, with the context's error.
void PulseServer::setDefaultSource(const QString& source) {
    SuccessQuery q{loop_};
    PulseLock lock(loop_);
    wait(pa_context_set_default_source(context_, source.toUtf8().constData(), answered, &q));
    if (!q.success)
        throw AppError(QStringLiteral("The sound server cannot record from \"%1\": %2")
                           .arg(source, lastError()));
}

// Same pattern as setDefaultSource: the source and the port are looked up by name on the server.
void PulseServer::setSourcePort(const QString& source, const QString& port) {
    SuccessQuery q{loop_};
    PulseLock lock(loop_);
    wait(pa_context_set_source_port_by_name(context_, source.toUtf8().constData(),
                                            port.toUtf8().constData(), answered, &q));
    if (!q.success)
        throw AppError(QStringLiteral("The sound server cannot switch \"%1\" to the input "
                                      "\"%2\": %3")
                           .arg(source, port, lastError()));
}

// `volume` carries one value per channel, as pa_cvolume does; the server applies it to the named
// source.
void PulseServer::setSourceVolume(const QString& source, const pa_cvolume& volume) {
    SuccessQuery q{loop_};
    PulseLock lock(loop_);
    wait(pa_context_set_source_volume_by_name(context_, source.toUtf8().constData(), &volume,
                                              answered, &q));
    if (!q.success)
        throw AppError(QStringLiteral("The sound server cannot set the volume of \"%1\": %2")
                           .arg(source, lastError()));
}

} // namespace varnelo
