#pragma once
// Named animation clips on one node, played by state name the way a template's animator is: a
// clip is a recipe that builds a sequence for the node when it starts, so each play begins from
// the node's state at that moment.
//
//     auto* clips = box->AddComponent<ClipPlayer>();
//     clips->AddClip("gift_daily_open_anim", [](Node* n) {
//         auto s = Tweens::Sequence();
//         s->Append(Tweens::Scale(n, 1.2f, 0.2f));
//         return s;
//     });
//     clips->Play("gift_daily_open_anim");   // false, with a log line, for a name it does not have
//
// Playing a clip stops the one that was playing (it stays where it was). The clip ends with the
// component: destroying the node kills it without running its end.

#include "engine/scene/Component.h"
#include "engine/tween/Sequence.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace pv {

class ClipPlayer : public Component {
public:
    using Clip = std::function<SequencePtr(Node*)>;

    // A second clip under the same name replaces the first.
    void AddClip(std::string name, Clip clip);
    bool HasClip(std::string_view name) const;

    // Starts the clip; false when there is no clip of that name (nothing else changes then).
    bool Play(std::string_view name);
    // The clip playing now, empty when none is.
    std::string Playing() const;
    // Stops the clip where it is; with `complete` it jumps to its end first.
    void Stop(bool complete = false);

    void OnDestroy() override;

private:
    std::map<std::string, Clip, std::less<>> m_clips;
    SequencePtr m_current;
    std::string m_currentName;
};

} // namespace pv
