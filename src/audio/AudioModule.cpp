#include "audio/AudioModule.h"

#include "engine/base/Log.h"

namespace pv {
namespace {
constexpr Logger kLog{"AudioModule"};
} // namespace

void AudioModule::PlayAudioEffect(std::string_view AudioName) {
    if (AudioName.empty()) return;
    kLog.Debug("effect {}", AudioName);
    if (m_recent.size() >= kRecent) m_recent.pop_front();
    m_recent.emplace_back(AudioName);
}

} // namespace pv
