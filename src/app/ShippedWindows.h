#pragma once
// Every card and window template the game ships, registered in one place so the host and the
// tests build the same set.

#include <memory>

namespace pv {

class Font;
class Templates;

void RegisterShippedWindows(Templates& templates, const std::shared_ptr<Font>& font);

} // namespace pv
