#pragma once
// One tile-set cell of the theme window: the set's preview and the mark of the selected set. A tap
// picks the set for the player; every cell then moves its mark through "UI_THEME_REFRESH".

#include "engine/scene/Component.h"

namespace pv {

class Button;
class Image;
struct EventInfo;

class ThemeChildItem : public Component {
public:
    static constexpr const char* RefreshEvent = "UI_THEME_REFRESH";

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
