#pragma once
// The scene the program shows until the game's own scenes take over. It exercises every part of the
// engine the game leans on: numbered tiles flying in with an overshoot, a button whose click shows a
// toast, English and Chinese text with a colour span, a radial fill that sweeps round, and the four
// recycling scroll lists with a few hundred cells each (see DemoLists.h). The back key hides the
// toast, or quits when nothing is showing.
//
//     RegisterDemoScene(engine.Scenes(), {atlas, font, Random::Shared(), host, audio});
//     engine.Scenes().LoadScene(kDemoScene);

#include <memory>

namespace pv {

class AudioDevice;
class Font;
class HostFacilities;
class Random;
class SceneManager;
class TextureAtlas;

inline constexpr const char* kDemoScene = "Demo";

struct DemoSceneAssets {
    TextureAtlas& atlas; // the scene's pictures are drawn into it once
    std::shared_ptr<Font> font;
    Random& random;       // picks the tiles' numbers and where they fly in from
    HostFacilities& host; // quits on the back key
    AudioDevice& audio;   // the button's click
};

void RegisterDemoScene(SceneManager& scenes, const DemoSceneAssets& assets);

} // namespace pv
