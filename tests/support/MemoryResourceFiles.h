#pragma once
// Resource files held in memory, by path: a test puts in whatever tables or levels it needs.

#include "platform/ResourceFiles.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::test {

class MemoryResourceFiles final : public ResourceFiles {
public:
    std::map<std::string, std::string, std::less<>> files;

    std::optional<std::vector<std::uint8_t>> Read(std::string_view path) const override {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
    }
    bool Exists(std::string_view path) const override { return files.find(path) != files.end(); }
    std::vector<std::string> List(std::string_view) const override { return {}; }
};

} // namespace pv::test
