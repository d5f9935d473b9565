#pragma once

#include "platform/audio/api/SampleArray.h"

#include <QObject>
#include <cstdint>

namespace varnelo {

// The player. Methods are called on the GUI thread only, also from inside its
// own signals; signals are always delivered on the GUI thread.
class IPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IPlayer() override = default;

    virtual void setPlayFormat(int sampleRate, int channels) = 0;
    // Starts or resumes output; currentSamples counts from 0 after every start.
    virtual void startPlay() = 0;
    // Stops output and drops what is queued, so a seek is heard at once.
    virtual void stopPlay() = 0;
    // Queues the samples; an empty array marks the end (onEndPlay follows
    // once everything before it has been heard).
    virtual void playArray(const SampleArray& array) = 0;
    virtual int64_t samplesToMs(int64_t samples) = 0;

signals:
    void blockWanted();
    void blockPlayed();
    void progressed(qint64 currentSamples, int levelLeft, int levelRight);
    void playEnded();
    void failed(const QString& message);
};

} // namespace varnelo
