#pragma once
// The shell's part of the composition: the start-up scene "Loading" (the GameManager, the asset
// catalogue, the sound players and the loading screen) and the message toast template. The sound
// output is handed to AudioManager::SetDevice before the scene loads.
//
//     RegisterShellScenes(engine.Scenes(), Templates::Current(), {host, font});
//     engine.Scenes().LoadScene(GameSceneManager::LoadingScene);
//
// The game scene "Game" is registered by the level screen; the loading bar switches to it.

#include <memory>

namespace pv {

class Font;
class HostFacilities;
class SceneManager;
class Templates;

struct ShellAssets {
    HostFacilities& host;       // frame pacing, the version, the system language, quitting
    std::shared_ptr<Font> font; // the loading screen's title and the toasts
};

void RegisterShellScenes(SceneManager& scenes, Templates& templates, const ShellAssets& assets);

} // namespace pv
