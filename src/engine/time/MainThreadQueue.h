#pragma once
// Worker threads (HTTP, sound loading, SDK stand-ins) hand their results to the game through this
// queue; the frame loop runs them on the main thread at the start of the next frame.
//
// A loop that sleeps while nothing happens learns of a post through the wake hook (SetWakeHook): it
// runs on the posting thread after every post, so it must be thread-safe and quick.
//
// A worker that may outlive the queue's owner (an engine torn down while a load is in flight) posts
// through a Poster: once the queue is gone, its posts are dropped instead of touching freed memory.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pv {

class MainThreadQueue {
    struct State {
        std::mutex mutex;
        std::vector<std::function<void()>> tasks;
        bool closed = false;
    };

public:
    // A handle a worker thread may keep; it never dangles.
    class Poster {
    public:
        Poster() = default;
        // False when the queue is gone (the task is dropped then).
        bool Post(std::function<void()> task) const {
            if (!m_state) return false;
            {
                std::lock_guard lock(m_state->mutex);
                if (m_state->closed) return false;
                m_state->tasks.push_back(std::move(task));
            }
            if (auto wake = WakeHook().load()) wake();
            return true;
        }

    private:
        friend class MainThreadQueue;
        explicit Poster(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;
    ~MainThreadQueue() {
        std::vector<std::function<void()>> dropped;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->closed = true;
            dropped.swap(m_state->tasks);
        }
    }

    Poster GetPoster() const { return Poster(m_state); }

    // One hook for every queue of the process (null: none).
    static void SetWakeHook(void (*wake)()) { WakeHook().store(wake); }

    void Post(std::function<void()> task) { GetPoster().Post(std::move(task)); }

    // Runs what was posted before this call; tasks posted while draining wait for the next frame.
    std::size_t Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(m_state->mutex);
            batch.swap(m_state->tasks);
        }
        for (auto& task : batch)
            if (task) task();
        return batch.size();
    }

    // As Drain, but stops once the tasks run have taken `budgetMs` (at least one runs): the rest
    // stay, in order, ahead of later posts, for the next frame. For results that each cost the main
    // thread some work (pictures to pack), so a burst of them spreads over frames.
    std::size_t Drain(double budgetMs) {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(m_state->mutex);
            batch.swap(m_state->tasks);
        }
        using WallClock = std::chrono::steady_clock;
        const auto until = WallClock::now() + std::chrono::duration<double, std::milli>(budgetMs);
        std::size_t run = 0;
        while (run < batch.size()) {
            if (batch[run]) batch[run]();
            ++run;
            if (WallClock::now() >= until) break;
        }
        if (run < batch.size()) {
            std::lock_guard lock(m_state->mutex);
            m_state->tasks.insert(m_state->tasks.begin(), std::make_move_iterator(batch.begin() + run),
                                  std::make_move_iterator(batch.end()));
        }
        return run;
    }
    std::size_t Pending() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->tasks.size();
    }

private:
    static std::atomic<void (*)()>& WakeHook() {
        static std::atomic<void (*)()> hook{nullptr};
        return hook;
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace pv
