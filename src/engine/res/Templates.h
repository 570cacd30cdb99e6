#pragma once
// The templates registry: every window and scene object the game makes "by path"
// ("Prefabs/ShopPanel", "Prefabs/MessagePanel", tile and group templates) is a builder registered
// here under its path. A builder makes a fresh node tree under the parent it is given, so every
// instance starts from the template's own layout; the layout constants live in the builder.
//
//     Templates::Current().Register("Prefabs/MessagePanel", [](Node* parent) {
//         Node* panel = Node::Create("MessagePanel", parent);
//         ...
//         return panel;
//     });
//     Node* toast = Templates::Current().Instantiate("Prefabs/MessagePanel", root);

#include "engine/scene/Node.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class Templates {
public:
    using Builder = std::function<Node*(Node* parent)>;

    // The registry the game uses: the one set by the composition root or a test, else a
    // process-wide one.
    static Templates& Current();
    static void SetCurrent(Templates* templates);

    // Registers or replaces the builder of `path`. An empty path or builder is refused (false, one
    // log line).
    bool Register(std::string path, Builder builder);
    bool Unregister(std::string_view path);
    bool Has(std::string_view path) const;
    std::vector<std::string> Paths() const;

    // A fresh instance under `parent` (the active scene's root when null); null and one log line when
    // the path is unknown or its builder made nothing.
    Node* Instantiate(std::string_view path, Node* parent = nullptr) const;

private:
    std::map<std::string, Builder, std::less<>> m_builders;
};

} // namespace pv
