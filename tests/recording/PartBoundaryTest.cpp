#include "audio/PartBoundary.h"

#include <gtest/gtest.h>
#include <numeric>

namespace varnelo {
namespace {

// A block of mono frames numbered from `first`.
SampleArray Frames(int first, int count) {
    SampleArray block;
    block.channels = 1;
    block.samples.resize(size_t(count));
    std::iota(block.samples.begin(), block.samples.end(), float(first));
    return block;
}

// The numbers of the frames of blocks, one after the other.
std::vector<int> Numbers(const std::vector<SampleArray>& blocks) {
    std::vector<int> numbers;
    for (const SampleArray& block : blocks)
        for (float v : block.samples)
            numbers.push_back(int(v));
    return numbers;
}

std::vector<int> Range(int first, int end) {
    std::vector<int> numbers(size_t(end - first));
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

TEST(PartBoundary, WithoutACutEveryBlockGoesIntoThePart) {
    PartBoundary parts;
    EXPECT_EQ(Numbers({parts.Admit(Frames(0, 5)), parts.Admit(Frames(5, 5))}), Range(0, 10));
    EXPECT_EQ(parts.PartFrames(), 10);
    EXPECT_EQ(parts.CapturedFrames(), 10);
}

// Blocks of 4 frames, cut after 10: the third block is split, the fourth waits
// whole, and the next part begins with frame 10.
TEST(PartBoundary, SplitsTheBlockInWhichTheCutFalls) {
    PartBoundary parts;
    parts.SetCut(10);
    std::vector<SampleArray> first;
    for (int at = 0; at < 16; at += 4)
        first.push_back(parts.Admit(Frames(at, 4)));
    EXPECT_EQ(Numbers(first), Range(0, 10));
    EXPECT_EQ(parts.PartFrames(), 10);
    EXPECT_EQ(parts.CapturedFrames(), 16);
    EXPECT_EQ(Numbers(parts.BeginNextPart()), Range(10, 16));
    EXPECT_EQ(parts.PartFrames(), 6);
    // The next part has the same cut.
    EXPECT_EQ(Numbers({parts.Admit(Frames(16, 8))}), Range(16, 20));
    EXPECT_EQ(Numbers(parts.BeginNextPart()), Range(20, 24));
}

TEST(PartBoundary, CutBelowWhatWasWrittenTakesNothingMore) {
    PartBoundary parts;
    parts.Admit(Frames(0, 8));
    parts.SetCut(3);
    EXPECT_TRUE(parts.Admit(Frames(8, 4)).empty());
    EXPECT_EQ(parts.PartFrames(), 8);
    EXPECT_EQ(Numbers(parts.BeginNextPart()), Range(8, 11)); // the new part's cut is 3
    EXPECT_EQ(parts.CapturedFrames(), 4);
}

// A limit switched off or raised before the roll-over: what waited goes into
// the part after all, in its order.
TEST(PartBoundary, ReleasesWhatWaitedWhenTheCutMoves) {
    PartBoundary parts;
    parts.SetCut(6);
    parts.Admit(Frames(0, 4));
    parts.Admit(Frames(4, 4));
    parts.Admit(Frames(8, 4));
    parts.SetCut(9);
    EXPECT_EQ(Numbers(parts.Release()), Range(6, 9));
    parts.SetCut(std::nullopt);
    EXPECT_EQ(Numbers(parts.Release()), Range(9, 12));
    EXPECT_EQ(parts.PartFrames(), 12);
    EXPECT_EQ(Numbers({parts.Admit(Frames(12, 2))}), Range(12, 14));
}

TEST(PartBoundary, StereoFramesStayWhole) {
    PartBoundary parts;
    parts.SetCut(3);
    SampleArray block;
    block.channels = 2;
    block.samples = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f};
    EXPECT_EQ(parts.Admit(block).samples, (std::vector<float>{0, 0.5f, 1, 1.5f, 2, 2.5f}));
    const std::vector<SampleArray> next = parts.BeginNextPart();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].samples, (std::vector<float>{3, 3.5f, 4, 4.5f}));
    EXPECT_EQ(next[0].channels, 2);
}

TEST(PartBoundary, ResetForgetsCutAndWaitingSamples) {
    PartBoundary parts;
    parts.SetCut(2);
    parts.Admit(Frames(0, 4));
    parts.Reset();
    EXPECT_EQ(parts.CapturedFrames(), 0);
    EXPECT_TRUE(parts.BeginNextPart().empty());
    EXPECT_EQ(Numbers({parts.Admit(Frames(0, 4))}), Range(0, 4));
}

} // namespace
} // namespace varnelo
