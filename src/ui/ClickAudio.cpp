#include "ui/ClickAudio.h"

#include "audio/AudioModule.h"
#include "engine/ui/Button.h"

namespace pv {

ClickAudio::ClickAudio() {
    ListenPointer({PointerEventType::Click});
}

void ClickAudio::OnPointerClick(PointerEventData& /*data*/) {
    // A button that cannot be pressed now (a cooling wheel) makes no sound either.
    if (const Button* button = GetNode()->GetComponent<Button>(); button && !button->IsInteractable()) return;
    if (playAudio) AudioModule::Instance().PlayAudioEffect(ClickName);
}

} // namespace pv
