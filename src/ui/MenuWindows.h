#pragma once
// Registers the menu windows' templates: settings, themes, the level browser and the consent
// dialog. The game's composition root and the game tests call this same function.

#include <memory>

namespace pv {

class Font;
class Templates;

void RegisterMenuWindows(Templates& templates, const std::shared_ptr<Font>& font);

} // namespace pv
