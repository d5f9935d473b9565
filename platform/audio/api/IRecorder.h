#pragma once

#include "platform/audio/api/SampleArray.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace varnelo {

// The capture: records the line its line mixer (ILineMixer) chose, in blocks
// of a set size. Methods are called on the GUI thread only; signals are
// always delivered on the GUI thread (queued from the sound server's thread).
// Failures throw AppError.
class IRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IRecorder() override = default;

    // What went away while a capture ran.
    enum class SoundLoss { Server, Line };
    Q_ENUM(SoundLoss)

    virtual void setRecordFormat(int sampleRate, int channels) = 0;
    virtual int64_t msToSamples(int64_t ms) = 0;
    virtual int64_t samplesToMs(int64_t samples) = 0;
    virtual void setBlockSize(int samples) = 0;
    // Starts or resumes capture; currentSamples counts from 0 after every start.
    // Throws AppError saying why when the capture cannot start.
    virtual void startRecord() = 0;
    // Starts capture again after the computer slept, as startRecord: a stream
    // that may not have survived the sleep is connected anew, and a sound
    // server or line not back yet is waited for as after a loss (soundLost).
    virtual void startRecordAfterSleep() { startRecord(); }
    // Stops capture (also a pause). Before it returns, every sample captured
    // up to the call is handed on through onEndArrayRecord, the last block
    // shorter than the block size when the stop falls inside it.
    virtual void stopRecord() = 0;
    // Hands on every sample captured up to the call, as stopRecord does, while
    // capture goes on: the next block starts with the very next sample.
    virtual void flushRecord() = 0;
    // The oldest completed block; called inside onEndArrayRecord.
    virtual SampleArray getRecordArray() = 0;

signals:
    void blockRecorded(int blockIndex);
    void progressed(qint64 currentSamples, int levelLeft, int levelRight);
    // Capture ended by a failure that waiting cannot mend. (A lost server or
    // line is waited out instead: onSoundLost.)
    void failed(const QString& message);
    // The sound server or the recorded line went away while capturing. The
    // capture goes on without it: the recorder hands on silence at the
    // clock's pace (blocks and onTimer go on, so time counts on) and connects
    // again by itself once they are back (the same line by its name, else the
    // server's default source). Every sample captured before the loss was
    // handed on before this signal; a second loss while one lasts says what
    // is away now.
    void soundLost(varnelo::IRecorder::SoundLoss loss);
    // The sound is back: every silent sample was handed on before this signal.
    void soundBack();
};

} // namespace varnelo
