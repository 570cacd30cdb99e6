#pragma once
// The game scene until the level screen with its tools and windows is in: the board and the tray
// of the first level on a portrait canvas, played with the finger like the real one.

namespace pv {

class SceneManager;

void RegisterInterimGameScene(SceneManager& scenes);

} // namespace pv
