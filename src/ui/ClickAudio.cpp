#include "ui/ClickAudio.h"

#include "audio/AudioModule.h"

namespace pv {

ClickAudio::ClickAudio() {
    ListenPointer({PointerEventType::Click});
}

void ClickAudio::OnPointerClick(PointerEventData& /*data*/) {
    if (playAudio) AudioModule::Instance().PlayAudioEffect(ClickName);
}

} // namespace pv
