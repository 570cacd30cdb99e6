#pragma once
// One level cell of the level browser, recycled by its list: the level's number, and either its
// stars (a level the player may play) or a lock. A tap on a playable cell plays that level; a
// locked one only clicks.

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace pv {

class Button;
class Image;
class Text;

class ExploreChildItem : public Component {
public:
    // Set by the template.
    ComponentRef<Button> LevelButton;
    ComponentRef<Text> LevelText;
    NodeRef LockParent;   // shown on a playable cell
    NodeRef NoLockParent; // shown on a locked cell
    ComponentRef<Image> Background;
    std::shared_ptr<const Sprite> LockSprite;   // playable
    std::shared_ptr<const Sprite> NoLockSprite; // locked
    std::vector<NodeRef> StarList;

    int Level = 0;
    // True when the level may be played.
    bool IsLock = false;

    void Refresh(int Index, int CurLevel);

    void Start() override;

private:
    void OnClick();
};

} // namespace pv
