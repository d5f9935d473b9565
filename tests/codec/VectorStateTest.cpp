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
void UseUpperHalves() {
    asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
}
#else
void UseUpperHalves() {}
#endif

class UpperVectorState : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CanReadUpperVectorState())
            GTEST_SKIP() << "the processor does not report the AVX state in use";
        writer.SetOggParams(44100, 2, 128, 128, 128, 300);
        writer.CreateNewFile(dir.filePath("out.ogg"));
    }
    // Puts the upper halves in use; true when the processor shows it.
    static bool Dirty() {
        UseUpperHalves();
        return UpperVectorStateInUse();
    }
    QTemporaryDir dir;
    AudioWriter writer;
};

TEST_F(UpperVectorState, ClearingLeavesThemUnused) {
    ASSERT_TRUE(Dirty());
    ClearUpperVectorState();
    EXPECT_FALSE(UpperVectorStateInUse());
}

TEST_F(UpperVectorState, WritingClearsThemBeforeTheEncoderRuns) {
    // An empty array runs no libvorbis and no library call that could
    // clear them by chance: only the writer's own clearing does.
    SampleArray empty;
    ASSERT_TRUE(Dirty());
    writer.WriteArray(empty);
    EXPECT_FALSE(UpperVectorStateInUse());

    ASSERT_TRUE(Dirty());
    writer.WriteArray(Sine(440, 44100, 2, 8820));
    EXPECT_FALSE(UpperVectorStateInUse());

    ASSERT_TRUE(Dirty());
    writer.CloseFile();
    EXPECT_FALSE(UpperVectorStateInUse());
}

} // namespace
