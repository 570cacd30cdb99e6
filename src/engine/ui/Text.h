#pragma once
// A text element laid out by the engine from glyph metrics (see render/TextLayout.h): one quad per
// visible glyph in text order, so effects and helpers can read where every character is drawn.
//
//     auto* label = node->AddComponent<Text>();
//     label->SetFont(font);                       // render/Font.h
//     label->SetFontSize(56);
//     label->SetAlignment(TextAnchor::MiddleCenter);
//     label->SetText("+ <color=#1FC721>$1.50</color>");
//     int q = label->QuadOfChar(17);              // the '$': tags count as characters, drawn or not
//     Rect r = label->Layout().quads[q].rect;     // local canvas units
//
// Characters are counted in code points of the text as set, tags included. The layout follows the
// node's rect and is redone only when the text, a setting or the rect changes; a colour change only
// recolours. A text without a font draws nothing and says so once in the log.

#include "engine/render/TextLayout.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace pv {

class Font;

class Text : public Graphic {
public:
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text);
    const std::shared_ptr<Font>& GetFont() const { return m_settings.font; }
    void SetFont(std::shared_ptr<Font> font);
    int FontSize() const { return m_settings.fontSize; }
    // At least 1.
    void SetFontSize(int size);
    TextAnchor Alignment() const { return m_settings.alignment; }
    void SetAlignment(TextAnchor anchor);
    float LineSpacing() const { return m_settings.lineSpacing; }
    void SetLineSpacing(float spacing);
    HorizontalWrapMode HorizontalOverflow() const { return m_settings.horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode VerticalOverflow() const { return m_settings.verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode);
    bool RichText() const { return m_settings.richText; }
    void SetRichText(bool on);
    const TextSettings& Settings() const { return m_settings; }

    // The layout for the node's current rect.
    const TextLayout& Layout();
    // The quad drawing a character, or -1 (tags, spaces, line breaks, text cut off).
    int QuadOfChar(std::size_t charIndex);
    float PreferredWidth() { return Layout().preferredWidth; }
    float PreferredHeight() { return Layout().preferredHeight; }

    TextureId MainTexture() const override { return m_layout.texture; }

protected:
    void OnPopulateMesh(Mesh& mesh) override;

private:
    void Changed();

    std::string m_text;
    TextSettings m_settings;
    TextLayout m_layout;
    Rect m_layoutRect;
    bool m_layoutDirty = true;
    bool m_warnedNoFont = false;
};

} // namespace pv
