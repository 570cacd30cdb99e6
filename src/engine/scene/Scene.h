#pragma once
// A named scene: an invisible root under which the scene's top-level nodes live.

#include "engine/scene/Node.h"

#include <memory>
#include <string>

namespace pv {

class Scene {
public:
    explicit Scene(std::string name);
    const std::string& Name() const { return m_name; }
    // The invisible root; its children are the scene's top-level nodes.
    Node& Root() const { return *m_root; }
    std::shared_ptr<Node> RootShared() const { return m_root; }

private:
    std::string m_name;
    std::shared_ptr<Node> m_root;
};

} // namespace pv
