#include "engine/res/Templates.h"

#include "engine/base/Log.h"

namespace pv {
namespace {

constexpr Logger kLog{"Templates"};
Templates* g_current = nullptr;

} // namespace

Templates& Templates::Current() {
    if (g_current) return *g_current;
    static Templates shared;
    return shared;
}

void Templates::SetCurrent(Templates* templates) {
    g_current = templates;
}

bool Templates::Register(std::string path, Builder builder) {
    if (path.empty() || !builder) {
        kLog.Error("refused template '{}': {}", path, path.empty() ? "no path" : "no builder");
        return false;
    }
    if (m_builders.count(path)) kLog.Debug("template '{}' replaced", path);
    m_builders[std::move(path)] = std::move(builder);
    return true;
}

bool Templates::Unregister(std::string_view path) {
    auto it = m_builders.find(path);
    if (it == m_builders.end()) return false;
    m_builders.erase(it);
    return true;
}

bool Templates::Has(std::string_view path) const {
    return m_builders.find(path) != m_builders.end();
}

std::vector<std::string> Templates::Paths() const {
    std::vector<std::string> out;
    out.reserve(m_builders.size());
    for (const auto& entry : m_builders)
        out.push_back(entry.first);
    return out;
}

Node* Templates::Instantiate(std::string_view path, Node* parent) const {
    auto it = m_builders.find(path);
    if (it == m_builders.end()) {
        kLog.Error("no template '{}'", path);
        return nullptr;
    }
    // Copy the builder: it may register templates itself and so reshape the map while it runs.
    const Builder builder = it->second;
    Node* node = builder(parent);
    if (!node) {
        kLog.Error("template '{}' built nothing", path);
        return nullptr;
    }
    // A builder that made its root elsewhere still hands the caller an instance where it asked.
    if (parent && node->Parent() != parent) node->SetParent(parent);
    return node;
}

} // namespace pv
