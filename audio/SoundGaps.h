#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace varnelo {

// Where a recording went without sound (the sound server or the recorded line
// away), as marks for each part's file: a mark where a gap begins, named for
// what was away, and one where the sound is back. Positions count sample
// positions of the captured stream from the current part's first sample.
// GUI thread only.
class SoundGaps {
public:
    struct Mark {
        int64_t position;
        QString name;
    };

    static QString backName() { return QStringLiteral("Sound again"); }

    // A new recording: no marks, no gap.
    void reset();
    // A gap begins at `position`; nothing when one lasts already. A return
    // of the sound at the same position is dropped.
    void begin(int64_t position, const QString& name);
    // The gap that lasts ends at `position`.
    void end(int64_t position);

    // A span the recording did not take in at all (the computer asleep):
    // its mark and the sound's return, both at `position`. Nothing while a
    // gap lasts.
    void markUnrecorded(int64_t position, const QString& name);

    // The current part ends after `partFrames`: its marks, in order. Marks
    // beyond it move on to the next part; a next part that begins inside a
    // gap begins with that gap's mark.
    std::vector<Mark> finishPart(int64_t partFrames);

private:
    // The marks alternate, a gap's begin and the sound's return: the last one
    // says whether a gap lasts.
    bool inGap() const;

    std::vector<Mark> marks_;
};

} // namespace varnelo
