#include "app/DemoScene.h"

#include "engine/scene/Engine.h"

namespace pv {

void RegisterDemoScene(Engine& engine) {
    engine.Scenes().Register("Demo", [](Scene&) {});
}

} // namespace pv
