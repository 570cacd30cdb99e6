#pragma once
// The reward and shop windows' templates: the gift list, the daily gift, the shop and the
// advertisement prop offer and the spin wheel, each under its UIPath. The composition root registers them once;
// tests that play the game screen register the same ones.
//
//     RegisterRewardWindows(Templates::Current(), font);

#include <memory>

namespace pv {

class Font;
class Templates;

void RegisterRewardWindows(Templates& templates, const std::shared_ptr<Font>& font);

} // namespace pv
