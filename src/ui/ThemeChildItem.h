#pragma once
// One tile-set cell of the theme window: the set's preview and the mark of the selected set. A tap
// picks the set for the player; every cell then moves its mark through "UI_THEME_REFRESH".

#include "engine/scene/Component.h"

#include <string>

namespace pv {

class Button;
class Image;
struct EventInfo;

class ThemeChildItem : public Component {
public:
    static constexpr const char* RefreshEvent = "UI_THEME_REFRESH";
    // A tile set's preview is packed at most this many pixels on its longer side.
    static constexpr int kPreviewPixels = 320;
    // The preview picture of tile set `themeId`.
    static std::string PreviewKey(int themeId);

    // Set by the template.
    ComponentRef<Button> LevelButton;
    ComponentRef<Image> LevelIcon;
    ComponentRef<Image> LevelSelect;
    int themeId = 0;

    void Init(int themeId);

    void Start() override;
    void OnDestroy() override;

private:
    void OnClick();
    void OnRefresh(const EventInfo& info);
    void ShowSelected();

    bool m_registered = false;
    bool m_wired = false;
};

} // namespace pv
