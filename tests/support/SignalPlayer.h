#pragma once

// Plays a test signal (TestSignals.h) into a sink of the sound server from
// its own connection and thread, as another program would, and tells which
// frame is being heard at any moment.

#include <QString>
#include <cstdint>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace varnelo::testing {

class SignalPlayer {
public:
    enum class Signal { Counting, Sweep };
    enum class Buffer {
        Large, // the server's default buffer (two seconds), as a media player keeps
        Short, // 20 ms, as a low-latency player keeps
    };
    // Starts playing at once; throws std::runtime_error when the server refuses.
    SignalPlayer(Signal signal, const QString& sink, Buffer buffer, int sampleRate = 44100);
    ~SignalPlayer();
    SignalPlayer(const SignalPlayer&) = delete;
    SignalPlayer& operator=(const SignalPlayer&) = delete;

    // The position of the frame being played now, from fresh timing
    // information of the server. Any thread.
    int64_t playedFrame();

private:
    void release();
    static void write(pa_stream* stream, size_t bytes, void* self);
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Signal signal_;
    int rate_;
    int64_t written_ = 0; // frames, on the server's thread
};

} // namespace varnelo::testing
