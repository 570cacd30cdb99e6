#pragma once
// Screenshots compared where a step changes them: the share of a region's pixels that look
// different in two pictures, so a test names what must change without fixing the whole look.
//
//     const auto before = ScreenPicture::Load("before.png"), after = ScreenPicture::Load("after.png");
//     EXPECT_GT(ScreenPicture::ChangedShare(*before, *after, board), 0.3);

#include "platform/RgbaImage.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace pv::test {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0; // from the top-left corner, y down
};

class ScreenPicture {
public:
    static std::optional<RgbaImage> Load(const std::filesystem::path& file);
    // The `rect` of an `inspect` answer; empty when it has none.
    static PixelRect RectOf(const nlohmann::json& inspected);
    // The share (0 to 1) of the pixels inside `region` (clipped to both pictures) whose colour
    // differs by more than `tolerance` on some channel; 0 for an empty region.
    static double ChangedShare(const RgbaImage& a, const RgbaImage& b, PixelRect region, int tolerance = 40);
    // The same outside `hole`, over the whole picture.
    static double ChangedShareOutside(const RgbaImage& a, const RgbaImage& b, PixelRect hole,
                                      int tolerance = 40);
};

} // namespace pv::test
