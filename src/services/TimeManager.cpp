#include "services/TimeManager.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {
constexpr Logger kLog{"TimeManager"};
} // namespace

double TimeManager::Now() {
    return Engine::Current().GetClock().RealTime();
}

Routine TimeManager::AfterSeconds(float seconds, std::function<void()> callback) {
    // Even a zero wait ends on a later frame: the scheduler never resumes in the pass it suspended.
    co_await WaitForSeconds(seconds);
    callback();
}

Routine TimeManager::AfterFrames(unsigned frames, std::function<void()> callback) {
    for (unsigned i = 0; i < frames; ++i)
        co_await WaitForEndOfFrame();
    callback();
}

TimeManager::WaitHandle TimeManager::WaitForAction(float time, std::function<void()> callback) {
    if (!callback) {
        kLog.Debug("WaitForAction without a callback ignored");
        return {};
    }
    if (!(time >= 0) || std::isinf(time)) {
        kLog.Debug("WaitForAction: delay {} treated as the next frame", time);
        time = 0;
    }
    return StartCoroutine(AfterSeconds(time, std::move(callback)));
}

TimeManager::WaitHandle TimeManager::WaitForFrameAction(unsigned frame, std::function<void()> callback) {
    if (!callback) {
        kLog.Debug("WaitForFrameAction without a callback ignored");
        return {};
    }
    if (frame == 0) {
        callback();
        return {};
    }
    return StartCoroutine(AfterFrames(frame, std::move(callback)));
}

void TimeManager::StopWait(WaitHandle& handle) {
    if (handle.IsRunning()) StopCoroutine(handle);
    handle = {};
}

bool TimeManager::IsLeaving(const TimeItem& item) const {
    return std::any_of(m_delete.begin(), m_delete.end(),
                       [&item](const std::shared_ptr<TimeItem>& gone) { return gone.get() == &item; });
}

void TimeManager::StartTimer(float time, TimerCallback callback, int num) {
    if (!(time > 0) || !callback) {
        kLog.Debug("StartTimer ignored: {}", callback ? "period not above 0" : "no callback");
        return;
    }
    // A timer already cleared is on its way out and does not hold the callback back: Clear then
    // StartTimer restarts it instead of leaving none.
    const bool running = std::any_of(items.begin(), items.end(), [&](const std::shared_ptr<TimeItem>& item) {
        return item->callback == callback && !IsLeaving(*item);
    });
    if (running) return;
    auto item = std::make_shared<TimeItem>();
    item->intervalTime = time;
    item->totalNum = num;
    item->callback = std::move(callback);
    item->startTime = Now();
    items.push_back(std::move(item));
}

void TimeManager::Clear(const TimerCallback& callback) {
    if (!callback) return;
    auto it = std::find_if(items.begin(), items.end(), [&](const std::shared_ptr<TimeItem>& item) {
        return item->callback == callback && !IsLeaving(*item);
    });
    if (it != items.end()) m_delete.push_back(*it);
}

void TimeManager::ClearAll() {
    items.clear();
    m_delete.clear();
}

void TimeManager::Update() {
    // By index, reading the length each step: a timer started by a callback is visited this pass.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::shared_ptr<TimeItem> item = items[i]; // a callback may clear the lists
        if (Now() - item->startTime < item->intervalTime) continue;
        const TimerCallback callback = item->callback;
        if (callback) callback();
        item->startTime = Now();
        ++item->useNum;
        if (item->totalNum > 0 && item->useNum >= item->totalNum) m_delete.push_back(item);
    }
    for (const auto& gone : m_delete) {
        auto it = std::find(items.begin(), items.end(), gone);
        if (it != items.end()) items.erase(it);
    }
    m_delete.clear();
    // A loop that sleeps while nothing moves still wakes for the next timer.
    double next = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double left = items[i]->intervalTime - (Now() - items[i]->startTime);
        if (i == 0 || left < next) next = left;
    }
    if (!items.empty()) Engine::Current().WakeWithin(std::max(0.0, next));
}

} // namespace pv
