#pragma once

#include "platform/audio/pulse/PulseServer.h"

#include <memory>
#include <pulse/pulseaudio.h>
#include <utility>

namespace varnelo {

// Owns one reference to a libpulse operation. Fire-and-forget requests pass
// through a temporary; a waited-for one lives for the wait. Created and
// destroyed with the server's loop locked.
class PulseOperation {
public:
    explicit PulseOperation(pa_operation* op) : op_(op) {}
    ~PulseOperation() {
        if (op_)
            pa_operation_unref(op_);
    }
    PulseOperation(const PulseOperation&) = delete;
    PulseOperation& operator=(const PulseOperation&) = delete;

    pa_operation* get() const { return op_; }
    explicit operator bool() const { return op_ != nullptr; }

private:
    pa_operation* op_;
};

// Owns one stream on a server and keeps that server alive while it lives.
// Letting it go silences the stream's callbacks before it is disconnected, so
// none reaches an owner that is going away. GUI thread only: it takes the
// server's loop lock itself (the lock nests, so it may already be held).
class PulseStream {
public:
    PulseStream() = default;
    PulseStream(std::shared_ptr<PulseServer> server, pa_stream* stream)
        : server_(std::move(server)), stream_(stream) {}
    ~PulseStream() { reset(); }
    PulseStream(PulseStream&& other) noexcept
        : server_(std::move(other.server_)), stream_(std::exchange(other.stream_, nullptr)) {}
    PulseStream& operator=(PulseStream&& other) noexcept {
        if (this != &other) {
            reset();
            server_ = std::move(other.server_);
            stream_ = std::exchange(other.stream_, nullptr);
        }
        return *this;
    }
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    pa_stream* get() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }

    void reset() {
        if (!stream_)
            return;
        {
            PulseLock lock(server_->loop());
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        server_.reset(); // outside the lock: it may be the last owner of the loop
    }

private:
    std::shared_ptr<PulseServer> server_;
    pa_stream* stream_ = nullptr;
};

} // namespace varnelo
