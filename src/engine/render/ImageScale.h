#pragma once
// Shrinking pictures before they are packed, so that pictures drawn at a fraction of their
// size (tile faces) take a fraction of an atlas page. Each target pixel is the area-weighted mean
// of the source pixels it covers, in premultiplied alpha, so transparent edges stay clean.
//
//     RgbaImage small = ImageScale::Shrink(face, 128, 128);

#include "platform/RgbaImage.h"

namespace pv {

struct ImageScale {
    // The picture at width x height. A size that is not smaller on both sides (or not positive),
    // or a malformed picture, gives the picture unchanged.
    static RgbaImage Shrink(const RgbaImage& image, int width, int height);
    // The same, keeping the proportions, with the longer side at most `longest` pixels.
    static RgbaImage ShrinkToFit(const RgbaImage& image, int longest);
};

} // namespace pv
