#pragma once
// Resource files looked up in several folders, first match wins: the build tree's generated
// pictures and sounds lie over the committed source content, so a key that both hold answers
// the generated file and everything else still comes from the source folder.

#include "platform/ResourceFiles.h"

#include <memory>
#include <vector>

namespace pv {

class LayeredResourceFiles final : public ResourceFiles {
public:
    // Earlier layers win. Null layers are skipped.
    explicit LayeredResourceFiles(std::vector<std::unique_ptr<ResourceFiles>> layers);

    std::optional<std::vector<std::uint8_t>> Read(std::string_view relativePath) const override;
    bool Exists(std::string_view relativePath) const override;
    // The names of every layer, merged, sorted and without repeats.
    std::vector<std::string> List(std::string_view folder) const override;

private:
    std::vector<std::unique_ptr<ResourceFiles>> m_layers;
};

} // namespace pv
