#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <pulse/pulseaudio.h>
#include <vector>

namespace varnelo {

// One connection to the sound server (PulseAudio, or PipeWire's pulse
// server) with its own thread. Each method says which thread may call it and
// what it needs of the loop lock (recursive: a thread holding it may take it
// again, but a wait does not release a lock taken twice). Callbacks run on
// the server's thread with the loop lock held by libpulse.
class PulseServer {
public:
    struct Port {
        QString name;
        QString description;
    };
    struct Source {
        QString name;
        QString description;
        std::vector<Port> ports;
        QString activePort;
        pa_cvolume volume{};
    };

    // nullptr when no server can be reached or it does not answer in time.
    // Any thread but a server's; takes the new loop's lock itself.
    static std::shared_ptr<PulseServer> connect();

    // How long any wait on the server lasts at most: a stopped server must
    // not freeze the program.
    static constexpr int kAnswerMs = 1500;
    static QString noAnswerText() { return QStringLiteral("The sound server does not answer."); }
    // Any thread but the server's, without the loop lock: it stops and joins
    // the server's thread.
    ~PulseServer();

    // GUI thread (never the server's, which answers them); blocking round
    // trips to the server. Each takes the loop lock itself: call them without
    // it, as their waits would not release a lock taken twice.
    QString serverName();
    std::vector<Source> sources();
    QString defaultSource();
    void setDefaultSource(const QString& source);
    void setSourcePort(const QString& source, const QString& port);
    void setSourceVolume(const QString& source, const pa_cvolume& volume);

    // Any thread; fixed once Connect returns. Using the context needs the
    // loop lock everywhere but on the server's thread.
    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }
    // Any thread, also the server's and with the loop lock held: takes it itself.
    bool alive() const;
    // Any thread with the loop lock held (the server's thread holds it): the
    // context's last error.
    QString lastError() const;

    // Runs an operation under the loop lock and waits for it to finish;
    // throws AppError (cancelling it) when the server does not answer in time.
    // Any thread but the server's, with the loop lock held exactly once.
    void wait(pa_operation* op);
    // Waits until `done` holds, woken by the server's signals; false when
    // kAnswerMs passed first. Any thread but the server's, with the loop lock
    // held exactly once (the wait releases it while it sleeps).
    bool waitFor(const std::function<bool()>& done);

private:
    PulseServer() = default;
    // The server's thread, loop lock held: wakes the waiters.
    static void contextState(pa_context* c, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

// Locks the server's loop for the scope. Any thread; on the server's thread
// (inside a callback) the lock is held already and taken once more.
class PulseLock {
public:
    explicit PulseLock(pa_threaded_mainloop* loop) : loop_(loop) {
        pa_threaded_mainloop_lock(loop_);
    }
    ~PulseLock() { pa_threaded_mainloop_unlock(loop_); }
    PulseLock(const PulseLock&) = delete;
    PulseLock& operator=(const PulseLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

} // namespace varnelo
