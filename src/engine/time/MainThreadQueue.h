#pragma once
// Worker threads (HTTP, sound loading, SDK stand-ins) hand their results to the game through this
// queue; the frame loop runs them on the main thread at the start of the next frame.

#include <functional>
#include <mutex>
#include <vector>

namespace pv {

class MainThreadQueue {
public:
    void Post(std::function<void()> task) {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }

    // Runs what was posted before this call; tasks posted while draining wait for the next frame.
    std::size_t Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(m_mutex);
            batch.swap(m_tasks);
        }
        for (auto& task : batch)
            if (task) task();
        return batch.size();
    }

    std::size_t Pending() const {
        std::lock_guard lock(m_mutex);
        return m_tasks.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
};

} // namespace pv
