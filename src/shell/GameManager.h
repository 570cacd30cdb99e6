#pragma once
// The run-wide component of the start-up scene. For now it carries the one flag the play needs:
// whether this run is the first launch, which plays the guided first level.

#include "engine/scene/Component.h"

namespace pv {

class GameManager : public Component {
public:
    // The live instance, or null before one is made (and after it is gone).
    static GameManager* Instance();

    // True on the first launch of the game on this device; the guided first level runs while set.
    bool IsGuide = false;

    void Awake() override;
    void OnDestroy() override;

private:
    static inline ComponentRef<GameManager> s_instance;
};

} // namespace pv
