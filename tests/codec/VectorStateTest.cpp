// The encoder runs libvorbis with the upper halves of the AVX registers
// cleared, whatever ran before it on the thread (painting leaves them in use).
#include "platform/audio/file/VectorState.h"
#include "CodecFixtures.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnelo;
using namespace varnelo::test;

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Leaves the upper half of ymm0 in use, as Qt's AVX2 fill does; the compiler
// adds no vzeroupper after an instruction it did not emit itself.
void useUpperHalves() {
    asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
}
#else
void UseUpperHalves() {}
#endif

class UpperVectorState : public ::testing::Test {
protected:
    void SetUp() override {
        if (!canReadUpperVectorState())
            GTEST_SKIP() << "the processor does not report the AVX state in use";
        writer_.setOggParams(44100, 2, 128, 128, 128, 300);
        writer_.createNewFile(dir_.filePath("out.ogg"));
    }
    // Puts the upper halves in use; true when the processor shows it.
    static bool dirty() {
        useUpperHalves();
        return upperVectorStateInUse();
    }
    QTemporaryDir dir_;
    AudioWriter writer_;
};

TEST_F(UpperVectorState, ClearingLeavesThemUnused) {
    ASSERT_TRUE(dirty());
    clearUpperVectorState();
    EXPECT_FALSE(upperVectorStateInUse());
}

TEST_F(UpperVectorState, WritingClearsThemBeforeTheEncoderRuns) {
    // An empty array runs no libvorbis and no library call that could
    // clear them by chance: only the writer's own clearing does.
    SampleArray empty;
    ASSERT_TRUE(dirty());
    writer_.writeArray(empty);
    EXPECT_FALSE(upperVectorStateInUse());

    ASSERT_TRUE(dirty());
    writer_.writeArray(sineWave(440, 44100, 2, 8820));
    EXPECT_FALSE(upperVectorStateInUse());

    ASSERT_TRUE(dirty());
    writer_.closeFile();
    EXPECT_FALSE(upperVectorStateInUse());
}

} // namespace
