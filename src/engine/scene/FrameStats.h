#pragma once
// How the frames of this process went: how many ran, how many were drawn, and how long the main
// thread worked on each (update and draw; the loop's sleeping and pacing excluded). One account for
// the whole process, kept across engines, so a run with restarts adds up in one place.
//
//     FrameStats::Process().Record(workMs, drawn);    // the engine does this every frame
//     const FrameStatsSummary s = FrameStats::Process().Summary();
//
// Times are kept in a histogram of 10 µs bins up to 100 ms (longer frames land in the last bin, the
// slowest one is kept exactly), so a run of any length needs the same small memory and the
// percentiles are good to 10 µs.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pv {

struct FrameStatsSummary {
    std::uint64_t frames = 0;
    std::uint64_t drawn = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
    std::uint64_t slowFrames = 0; // frames of more main-thread work than one 60 Hz frame (16.7 ms)
    // Milliseconds from the start of main (MarkStart) to the end of the first frame, of the first
    // drawn frame, and of the first frame of each scene in the order they came; -1: none yet.
    double firstFrameMs = -1;
    double firstDrawnMs = -1;
    std::vector<std::pair<std::string, double>> sceneFirstFrameMs;
};

class FrameStats {
public:
    static constexpr double kSlowFrameMs = 1000.0 / 60.0;
    static constexpr double kBinMs = 0.01;
    static constexpr std::size_t kBins = 10000;

    static FrameStats& Process();

    void Record(double workMs, bool drawn);
    // The start the first-frame times count from: main calls it first thing (else the first use).
    void MarkStart();
    // A frame of scene `scene` has just ended: the first one of each scene name is kept.
    void NoteSceneFrame(const std::string& scene);
    // Milliseconds since MarkStart.
    double SinceStartMs() const;
    FrameStatsSummary Summary() const;
    void Reset();

    // Where a frame's time went, for the log line of a slow frame: the engine and the renderer note
    // their steps as they end (a fixed name and its milliseconds), Record starts the next frame's.
    void NoteStep(const char* step, double ms);
    // "update 0.4, walk 1.2, raster 9.8, present 0.3": the steps noted so far this frame.
    std::string DescribeSteps() const;

private:
    // The upper edge of the bin that holds the given fraction of the frames.
    double Percentile(double fraction) const;

    std::array<std::uint32_t, kBins> m_bins{};
    std::uint64_t m_frames = 0;
    std::uint64_t m_drawn = 0;
    std::uint64_t m_slow = 0;
    double m_maxMs = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    double m_firstFrameMs = -1;
    double m_firstDrawnMs = -1;
    std::vector<std::pair<std::string, double>> m_sceneFrames;
    static constexpr std::size_t kMostSteps = 16;
    std::array<std::pair<const char*, double>, kMostSteps> m_steps{};
    std::size_t m_stepCount = 0;
};

// "frames 3600, drawn 12, frame p50 0.21 ms, p99 0.80 ms, max 4.10 ms, over 16.7 ms 0, peak RSS 31.2 MiB,
// first frame 9.8 ms after main (drawn 9.8 ms), Game 60.2 ms": the scenes after the first one.
std::string DescribeFrameStats(const FrameStatsSummary& stats, long peakRssKiB);

} // namespace pv
