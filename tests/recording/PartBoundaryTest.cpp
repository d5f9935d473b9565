#include "audio/PartBoundary.h"

#include <gtest/gtest.h>
#include <numeric>

namespace varnelo {
namespace {

// A block of mono frames numbered from `first`.
SampleArray frames(int first, int count) {
    SampleArray block;
    block.channels = 1;
    block.samples.resize(size_t(count));
    std::iota(block.samples.begin(), block.samples.end(), float(first));
    return block;
}

// The numbers of the frames of blocks, one after the other.
std::vector<int> numbers(const std::vector<SampleArray>& blocks) {
    std::vector<int> numbers;
    for (const SampleArray& block : blocks)
        for (float v : block.samples)
            numbers.push_back(int(v));
    return numbers;
}

std::vector<int> range(int first, int end) {
    std::vector<int> numbers(size_t(end - first));
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

TEST(PartBoundary, WithoutACutEveryBlockGoesIntoThePart) {
    PartBoundary parts;
    EXPECT_EQ(numbers({parts.admit(frames(0, 5)), parts.admit(frames(5, 5))}), range(0, 10));
    EXPECT_EQ(parts.partFrames(), 10);
    EXPECT_EQ(parts.capturedFrames(), 10);
}

// Blocks of 4 frames, cut after 10: the third block is split, the fourth waits
// whole, and the next part begins with frame 10.
TEST(PartBoundary, SplitsTheBlockInWhichTheCutFalls) {
    PartBoundary parts;
    parts.setCut(10);
    std::vector<SampleArray> first;
    for (int at = 0; at < 16; at += 4)
        first.push_back(parts.admit(frames(at, 4)));
    EXPECT_EQ(numbers(first), range(0, 10));
    EXPECT_EQ(parts.partFrames(), 10);
    EXPECT_EQ(parts.capturedFrames(), 16);
    EXPECT_EQ(numbers(parts.beginNextPart()), range(10, 16));
    EXPECT_EQ(parts.partFrames(), 6);
    // The next part has the same cut.
    EXPECT_EQ(numbers({parts.admit(frames(16, 8))}), range(16, 20));
    EXPECT_EQ(numbers(parts.beginNextPart()), range(20, 24));
}

TEST(PartBoundary, CutBelowWhatWasWrittenTakesNothingMore) {
    PartBoundary parts;
    parts.admit(frames(0, 8));
    parts.setCut(3);
    EXPECT_TRUE(parts.admit(frames(8, 4)).empty());
    EXPECT_EQ(parts.partFrames(), 8);
    EXPECT_EQ(numbers(parts.beginNextPart()), range(8, 11)); // the new part's cut is 3
    EXPECT_EQ(parts.capturedFrames(), 4);
}

// A limit switched off or raised before the roll-over: what waited goes into
// the part after all, in its order.
TEST(PartBoundary, ReleasesWhatWaitedWhenTheCutMoves) {
    PartBoundary parts;
    parts.setCut(6);
    parts.admit(frames(0, 4));
    parts.admit(frames(4, 4));
    parts.admit(frames(8, 4));
    parts.setCut(9);
    EXPECT_EQ(numbers(parts.release()), range(6, 9));
    parts.setCut(std::nullopt);
    EXPECT_EQ(numbers(parts.release()), range(9, 12));
    EXPECT_EQ(parts.partFrames(), 12);
    EXPECT_EQ(numbers({parts.admit(frames(12, 2))}), range(12, 14));
}

TEST(PartBoundary, StereoFramesStayWhole) {
    PartBoundary parts;
    parts.setCut(3);
    SampleArray block;
    block.channels = 2;
    block.samples = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f};
    EXPECT_EQ(parts.admit(block).samples, (std::vector<float>{0, 0.5f, 1, 1.5f, 2, 2.5f}));
    const std::vector<SampleArray> next = parts.beginNextPart();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].samples, (std::vector<float>{3, 3.5f, 4, 4.5f}));
    EXPECT_EQ(next[0].channels, 2);
}

TEST(PartBoundary, ResetForgetsCutAndWaitingSamples) {
    PartBoundary parts;
    parts.setCut(2);
    parts.admit(frames(0, 4));
    parts.reset();
    EXPECT_EQ(parts.capturedFrames(), 0);
    EXPECT_TRUE(parts.beginNextPart().empty());
    EXPECT_EQ(numbers({parts.admit(frames(0, 4))}), range(0, 4));
}

} // namespace
} // namespace varnelo
