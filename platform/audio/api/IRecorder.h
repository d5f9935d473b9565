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

    virtual void SetRecordFormat(int sampleRate, int channels) = 0;
    virtual int64_t MsToSamples(int64_t ms) = 0;
    virtual int64_t SamplesToMs(int64_t samples) = 0;
    virtual void SetBlockSize(int samples) = 0;
    // Starts or resumes capture; CurrentSamples counts from 0 after every start.
    // Throws AppError saying why when the capture cannot start.
    virtual void StartRecord() = 0;
    // Stops capture (also a pause). Before it returns, every sample captured
    // up to the call is handed on through OnEndArrayRecord, the last block
    // shorter than the block size when the stop falls inside it.
    virtual void StopRecord() = 0;
    // Hands on every sample captured up to the call, as StopRecord does, while
    // capture goes on: the next block starts with the very next sample.
    virtual void FlushRecord() = 0;
    // The oldest completed block; called inside OnEndArrayRecord.
    virtual SampleArray GetRecordArray() = 0;

signals:
    void OnEndArrayRecord(int nBlock);
    void OnTimer(qint64 currentSamples, int levelLeft, int levelRight);
    // Capture ended by a failure that waiting cannot mend. (A lost server or
    // line is waited out instead: OnSoundLost.)
    void OnError(const QString& message);
    // The sound server or the recorded line went away while capturing. The
    // capture goes on without it: the recorder hands on silence at the
    // clock's pace (blocks and OnTimer go on, so time counts on) and connects
    // again by itself once they are back (the same line by its name, else the
    // server's default source). Every sample captured before the loss was
    // handed on before this signal; a second loss while one lasts says what
    // is away now.
    void OnSoundLost(varnelo::IRecorder::SoundLoss loss);
    // The sound is back: every silent sample was handed on before this signal.
    void OnSoundBack();
};

} // namespace varnelo
