#pragma once
// The theme window, reached from the settings window: two tabs, the backgrounds of the game screen
// (skins) with a frame around the chosen one, and the tile picture sets (themes), whose cells are
// built one a frame. A pick takes effect on the board and the game screen at once, through the
// player data's change events, and is kept with the player's data.

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "ui/UIBase.h"

#include <functional>
#include <memory>
#include <vector>

namespace pv {

class Button;
class Font;
class Image;
struct Sprite;
class Templates;
class Text;
class ThemeChildItem;

class ThemePanel : public UIBase {
public:
    // The background pictures the skins tab offers.
    static constexpr int kBackgroundCells = 8;

    // Set by the template.
    NodeRef SkinScroll;
    NodeRef ThemeScroll;
    ComponentRef<ThemeChildItem> ThemeItemObj;
    NodeRef ThemeParent;
    ComponentRef<Button> BackBtn, SkinsBtn, ThemeBtn;
    ComponentRef<Text> SkinsText, ThemeText;
    ComponentRef<Image> SkinsImage, ThemeImage;
    std::shared_ptr<const Sprite> SelectSprite, NoSelectSprite;
    ComponentRef<Image> SelectFrame;
    std::vector<NodeRef> BackgroundThememItemList;
    Color NoSelectColor = Color::Rgba8(95, 53, 14, 255);
    Color SelectColor = Color::Rgba8(74, 41, 6, 255);
    // Makes one more tile-set cell like ThemeItemObj under the given parent.
    std::function<Node*(Node* parent)> ThemeItemBuilder;

    void Start() override;

    void SelectBackGroundTheme(int BackgroundIndex);

    static void Register(Templates& templates, std::shared_ptr<Font> font);
    // Starts decoding the window's pictures (tile-set previews, background thumbnails) off the main
    // thread, for a window about to offer it: opened then, it finds them packed.
    static void PrefetchPictures();

private:
    void RefreshThemeState(bool State);
    void MoveFrameTo(int index);
    Routine BuildThemeItems();
};

} // namespace pv
