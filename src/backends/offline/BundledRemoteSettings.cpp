/*
 * Answers a settings fetch from a bundled resource: ForceUpdate queues one task, and Read then
 * passes the text to Accept or reports a missing file through Fail.
 */
#include "backends/offline/BundledRemoteSettings.h"

#include "engine/base/Log.h"
#include "engine/res/Resources.h"
#include "engine/scene/Engine.h"
#include "engine/time/MainThreadQueue.h"

#include <utility>

namespace pv {
namespace {

constexpr Logger kLog{"BundledRemoteSettings"};
constexpr int kAnswered = 200;

} // namespace

BundledRemoteSettings::BundledRemoteSettings(const Resources& resources, MainThreadQueue* queue,
                                             std::string key)
    : m_resources(resources), m_queue(queue), m_key(std::move(key)) {}

void BundledRemoteSettings::ForceUpdate() {
    // Requests made while one is queued collapse into it.
    if (m_pending) return;
    MainThreadQueue* queue = m_queue;
    if (!queue) {
        if (Engine* engine = Engine::TryCurrent()) queue = &engine->Queue();
    }
    if (!queue) {
        kLog.Error("fetch refused: no main-thread queue runs to answer on");
        return;
    }
    m_pending = true;
    // The task may run after this object is gone, so it checks the m_alive token before using the
    // pointer.
    queue->Post([this, alive = std::weak_ptr<char>(m_alive)] {
        if (!alive.expired()) Read();
    });
}

void BundledRemoteSettings::Read() {
    // Cleared first, so a ForceUpdate made during Accept or Fail is queued, not ignored.
    m_pending = false;
    const auto text = m_resources.LoadText(m_key);
    if (!text) {
        Fail(0, "the bundled file '" + m_key + "' is missing");
        return;
    }
    Accept(*text, kAnswered);
}

} // namespace pv
