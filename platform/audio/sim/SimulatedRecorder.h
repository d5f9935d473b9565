#pragma once

#include "platform/audio/api/IRecorder.h"
#include "platform/audio/blocks/BlockQueue.h"

#include <memory>

namespace varnelo {

class SimulatedSoundServer;

// The recorder on the simulated server: captures its active line. GUI thread
// only.
class SimulatedRecorder : public IRecorder {
    Q_OBJECT
public:
    explicit SimulatedRecorder(std::shared_ptr<SimulatedSoundServer> server,
                               QObject* parent = nullptr);

    void setRecordFormat(int sampleRate, int channels) override;
    int64_t msToSamples(int64_t ms) override { return ms * rate_ / 1000; }
    int64_t samplesToMs(int64_t samples) override { return samples * 1000 / rate_; }
    void setBlockSize(int samples) override { blocks_.setBlockFrames(samples); }
    void startRecord() override;
    void stopRecord() override;
    void flushRecord() override;
    SampleArray getRecordArray() override;

private:
    // The server's clock ticked. Its receivers' errors go to the error
    // policy: the tick's work goes on after each signal.
    void onTick(qint64 now);
    void tick(qint64 now);
    void offerBlocks();

    std::shared_ptr<SimulatedSoundServer> server_;
    int rate_ = 44100;
    int channels_ = 2;
    bool capturing_ = false;
    bool silent_ = false;     // the server or the line is away: silence is captured
    int run_ = 0;             // counts startRecord calls
    int64_t startedAt_ = 0;   // server time of the last startRecord
    int64_t sinceStart_ = 0;  // frames captured since the last startRecord
    int64_t position_ = 0;    // frames captured over all runs (signal phase)
    int64_t nextTimerAt_ = 0; // frames since start at which onTimer is due
    int blocksDelivered_ = 0;
    BlockQueue blocks_;
    std::vector<float> chunk_; // rendered frames on their way into blocks_
};

} // namespace varnelo
