#pragma once
// The demo scene the program shows until the game's own scenes take over.

namespace pv {

class Engine;

void RegisterDemoScene(Engine& engine);

} // namespace pv
