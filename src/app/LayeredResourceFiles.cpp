/*
 * Puts several resource sources behind one interface: a read or an existence test stops at the
 * first layer that answers, while a listing has to ask all of them.
 */
#include "app/LayeredResourceFiles.h"

#include <algorithm>

namespace pv {

LayeredResourceFiles::LayeredResourceFiles(std::vector<std::unique_ptr<ResourceFiles>> layers) {
    for (auto& layer : layers)
        if (layer) m_layers.push_back(std::move(layer));
}

std::optional<std::vector<std::uint8_t>> LayeredResourceFiles::Read(std::string_view relativePath) const {
    // An empty file still counts as found, because the test is on the optional and not on its
    // bytes.
    for (const auto& layer : m_layers)
        if (auto bytes = layer->Read(relativePath)) return bytes;
    return std::nullopt;
}

bool LayeredResourceFiles::Exists(std::string_view relativePath) const {
    return std::any_of(m_layers.begin(), m_layers.end(),
                       [relativePath](const auto& layer) { return layer->Exists(relativePath); });
}

std::vector<std::string> LayeredResourceFiles::List(std::string_view folder) const {
    std::vector<std::string> names;
    for (const auto& layer : m_layers) {
        auto more = layer->List(folder);
        names.insert(names.end(), more.begin(), more.end());
    }
    // unique drops only neighbouring repeats, so sorting comes first: b, a, b becomes a, b, b and
    // then a, b.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace pv
