/*
 * Builds a scene's hidden root, whose label needs m_name initialised first.
 */
#include "engine/scene/Scene.h"

namespace pv {

Scene::Scene(std::string name) : m_name(std::move(name)), m_root(Node::MakeShared("<" + m_name + ">")) {
    m_root->m_hiddenRoot = true;
}

} // namespace pv
