/*
 * Accounts for main-thread time per frame and turns it into counts, percentiles and a line of
 * text. During a frame NoteStep collects named durations; Record then files the total in the
 * histogram and empties the steps, so DescribeSteps has to be called before it. There is no lock,
 * so all calls belong on one thread.
 */
#include "engine/scene/FrameStats.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pv {

FrameStats& FrameStats::Process() {
    static FrameStats stats;
    return stats;
}

void FrameStats::Record(double workMs, bool drawn) {
    if (!(workMs >= 0)) workMs = 0;
    // A 0.125 ms frame falls in bin 12, and a 250 ms frame is held to the last bin, 9999.
    const auto bin = std::min<std::size_t>(static_cast<std::size_t>(workMs / kBinMs), kBins - 1);
    ++m_bins[bin];
    ++m_frames;
    if (drawn) ++m_drawn;
    if (workMs > kSlowFrameMs) ++m_slow;
    m_maxMs = std::max(m_maxMs, workMs);
    if (m_firstFrameMs < 0) m_firstFrameMs = SinceStartMs();
    if (drawn && m_firstDrawnMs < 0) m_firstDrawnMs = SinceStartMs();
    m_stepCount = 0;
}

// Names are matched by address, not text, and kept as pointers, so they must outlive the frame.
// Past 16 different steps, new ones are dropped.
void FrameStats::NoteStep(const char* step, double ms) {
    // A step noted twice in a frame (two renders, say) adds up under its first entry.
    for (std::size_t i = 0; i < m_stepCount; ++i)
        if (m_steps[i].first == step) {
            m_steps[i].second += ms;
            return;
        }
    if (m_stepCount < kMostSteps) m_steps[m_stepCount++] = {step, ms};
}

std::string FrameStats::DescribeSteps() const {
    std::string text;
    for (std::size_t i = 0; i < m_stepCount; ++i)
        text += fmt::format("{}{} {:.1f}", i ? ", " : "", m_steps[i].first, m_steps[i].second);
    return text;
}

void FrameStats::MarkStart() {
    m_start = std::chrono::steady_clock::now();
}

double FrameStats::SinceStartMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
}

void FrameStats::NoteSceneFrame(const std::string& scene) {
    if (!m_sceneFrames.empty() && m_sceneFrames.back().first == scene) return;
    for (const auto& [name, ms] : m_sceneFrames)
        if (name == scene) return;
    m_sceneFrames.emplace_back(scene, SinceStartMs());
}

// For frames of 0.125, 0.255 and 0.405 ms and a fraction of 0.5, ceil(1.5) asks for 2 frames; the
// second lies in bin 25, whose upper edge is 0.26 ms. The cap at m_maxMs keeps a percentile from
// exceeding the slowest frame.
double FrameStats::Percentile(double fraction) const {
    if (m_frames == 0) return 0;
    // The smallest bin edge with at least `fraction` of the frames at or below it.
    const auto wanted = static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(m_frames)));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBins; ++i) {
        seen += m_bins[i];
        if (seen >= wanted) return std::min(static_cast<double>(i + 1) * kBinMs, m_maxMs);
    }
    return m_maxMs;
}

FrameStatsSummary FrameStats::Summary() const {
    // Filled by position, so the order must match the fields of FrameStatsSummary.
    return {m_frames, m_drawn,        Percentile(0.5), Percentile(0.99), m_maxMs,
            m_slow,   m_firstFrameMs, m_firstDrawnMs,  m_sceneFrames};
}

// The start time survives, so first-frame times recorded afterwards still count from it.
void FrameStats::Reset() {
    const auto start = m_start;
    *this = FrameStats();
    m_start = start;
}

std::string DescribeFrameStats(const FrameStatsSummary& s, long peakRssKiB) {
    std::string text = fmt::format(
        "frames {}, drawn {}, frame p50 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms, over 16.7 ms {}, "
        "peak RSS {:.1f} MiB",
        s.frames, s.drawn, s.p50Ms, s.p99Ms, s.maxMs, s.slowFrames, static_cast<double>(peakRssKiB) / 1024.0);
    if (s.firstFrameMs < 0) return text;
    text += fmt::format(", first frame {:.1f} ms after main", s.firstFrameMs);
    if (s.firstDrawnMs >= 0) text += fmt::format(" (drawn {:.1f} ms)", s.firstDrawnMs);
    for (std::size_t i = 1; i < s.sceneFirstFrameMs.size(); ++i)
        text += fmt::format(", {} {:.1f} ms", s.sceneFirstFrameMs[i].first, s.sceneFirstFrameMs[i].second);
    return text;
}

} // namespace pv
