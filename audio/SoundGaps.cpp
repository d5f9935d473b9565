#include "audio/SoundGaps.h"

namespace varnelo {

void SoundGaps::reset() {
    marks_.clear();
}

bool SoundGaps::inGap() const {
    return !marks_.empty() && marks_.back().name != backName();
}

void SoundGaps::begin(int64_t position, const QString& name) {
    if (inGap())
        return;
    // Sound that was back for no sample at all was not back: the new gap
    // follows the one before without a return between them.
    if (!marks_.empty() && marks_.back().position == position)
        marks_.pop_back();
    marks_.push_back({position, name});
}

void SoundGaps::end(int64_t position) {
    if (!inGap())
        return;
    // A gap that ends where it began left nothing silent.
    if (marks_.back().position == position)
        marks_.pop_back();
    else
        marks_.push_back({position, backName()});
}

void SoundGaps::markUnrecorded(int64_t position, const QString& name) {
    if (inGap())
        return;
    marks_.push_back({position, name});
    marks_.push_back({position, backName()});
}

std::vector<SoundGaps::Mark> SoundGaps::finishPart(int64_t partFrames) {
    std::vector<Mark> finished;
    std::vector<Mark> next;
    // Silent at the cut: the last mark before it begins a gap (a part that
    // begins silent has a mark at its start).
    const Mark* atCut = nullptr;
    for (const Mark& mark : marks_) {
        if (mark.position < partFrames) {
            finished.push_back(mark);
            atCut = &mark;
        } else {
            next.push_back({mark.position - partFrames, mark.name});
        }
    }
    if (atCut && atCut->name != backName()) {
        if (!next.empty() && next.front().position == 0)
            next.erase(next.begin()); // the gap ends right at the cut
        else
            next.insert(next.begin(), {0, atCut->name});
    }
    marks_ = std::move(next);
    return finished;
}

} // namespace varnelo
