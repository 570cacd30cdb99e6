#pragma once
// Where a character of a text element is drawn, in world space: for pointing a hand, a coin or a
// sparkle at one word of a sentence.
//
//     Vec3 at = TextCalPositionUtil::GetPosAtText(canvas, label, 3);       // the third character
//     Vec3 word = TextCalPositionUtil::GetPosAtText(canvas, label, "$1.50"); // middle of the amount

#include "engine/base/Math.h"

#include <string_view>

namespace pv {

class Canvas;
class Text;

class TextCalPositionUtil {
public:
    // The centre of character `charIndex` (counting from 1); the element's origin when the index is
    // 0, negative, past the end, or the character draws nothing (a space, a line feed, cut off).
    static Vec3 GetPosAtText(Canvas* canvas, Text* text, int charIndex);
    // The middle between the first and last character of the first occurrence of `strFragment`;
    // the element's origin when the text does not contain it.
    static Vec3 GetPosAtText(Canvas* canvas, Text* text, std::string_view strFragment);
};

} // namespace pv
