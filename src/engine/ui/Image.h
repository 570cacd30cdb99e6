#pragma once
// A picture on the interface: a sprite tinted by the graphic's colour, drawn whole (Simple), as a
// nine-slice frame (Sliced) or partly filled (Filled: a horizontal or vertical bar, or a radial
// sweep). Without a sprite it draws a plain rectangle of its colour.
//
//     auto* bar = node->AddComponent<Image>();
//     bar->SetSprite(atlas.Find("bar"));
//     bar->SetType(Image::Type::Filled);
//     bar->SetFillMethod(Image::FillMethod::Horizontal);
//     bar->SetFillAmount(0.4f);                           // what fill tweens drive
//     clock->SetFillMethod(Image::FillMethod::Radial360);
//     clock->SetFillOrigin(static_cast<int>(Image::Origin360::Top));
//     clock->SetFillClockwise(true);
//
// Fill origins by method: Horizontal Left 0 / Right 1; Vertical Bottom 0 / Top 1; Radial360 Bottom 0,
// Right 1, Top 2, Left 3. The radial sweep measures its angle in the rect's own proportions, so a
// quarter sweep always ends at an edge midpoint and an eighth at a corner, whatever the rect's shape.
// Every piece is a quad (four vertices, two triangles); radial pieces that need only three corners
// repeat one.

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace pv {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    const std::shared_ptr<const Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<const Sprite> sprite);
    Type GetType() const { return m_type; }
    void SetType(Type type);
    FillMethod GetFillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method);
    int FillOrigin() const { return m_fillOrigin; }
    // Out-of-range origins fall back to 0.
    void SetFillOrigin(int origin);
    bool FillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool clockwise);
    float FillAmount() const { return m_fillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    bool PreserveAspect() const { return m_preserveAspect; }
    // Simple and Filled images keep the sprite's proportions inside the rect, placed by the pivot.
    void SetPreserveAspect(bool preserve);
    bool FillCenter() const { return m_fillCenter; }
    // Sliced images without their middle draw only the frame.
    void SetFillCenter(bool fill);
    // Sizes the node to the sprite's own size.
    void SetNativeSize();

    TextureId MainTexture() const override { return m_sprite ? m_sprite->texture : 0; }
    const std::string* MissingPicture() const override;

protected:
    void OnPopulateMesh(Mesh& mesh) override;

private:
    Rect DrawRect() const;
    UIVertex At(Rect r, Vec2 fraction) const;
    void Simple(Mesh& mesh, Rect r) const;
    void Sliced(Mesh& mesh, Rect r) const;
    void Filled(Mesh& mesh, Rect r) const;
    void Radial(Mesh& mesh, Rect r) const;

    std::shared_ptr<const Sprite> m_sprite;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    int m_fillOrigin = 0;
    bool m_fillClockwise = true;
    float m_fillAmount = 1;
    bool m_preserveAspect = false;
    bool m_fillCenter = true;
};

} // namespace pv
