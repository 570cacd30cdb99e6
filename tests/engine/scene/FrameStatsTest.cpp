// The frame account the benchmarks and the slow-frame log lines read.

#include "engine/scene/FrameStats.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

TEST(FrameStatsTest, PercentilesSlowFramesAndTheSlowestOne) {
    FrameStats stats;
    for (int i = 0; i < 98; ++i)
        stats.Record(1.0, i % 2 == 0);
    stats.Record(16.0, true); // within a 60 Hz frame
    stats.Record(42.5, true);
    const FrameStatsSummary s = stats.Summary();
    EXPECT_EQ(s.frames, 100u);
    EXPECT_EQ(s.drawn, 51u);
    EXPECT_NEAR(s.p50Ms, 1.0, FrameStats::kBinMs * 1.01);
    EXPECT_NEAR(s.p99Ms, 16.0, FrameStats::kBinMs * 1.01);
    EXPECT_DOUBLE_EQ(s.maxMs, 42.5);
    EXPECT_EQ(s.slowFrames, 1u);
}

TEST(FrameStatsTest, StepsOfTheFrameInOrderUntilItIsRecorded) {
    FrameStats stats;
    stats.NoteStep("update", 0.25);
    stats.NoteStep("raster whole", 9.0);
    stats.NoteStep("update", 0.5); // a second pass adds to the first
    EXPECT_EQ(stats.DescribeSteps(), "update 0.8, raster whole 9.0");
    stats.Record(9.75, true);
    EXPECT_EQ(stats.DescribeSteps(), "");
    stats.NoteStep("present", 1.0);
    EXPECT_EQ(stats.DescribeSteps(), "present 1.0");
}

} // namespace
} // namespace pv
