#pragma once
// A fresh folder under the system's temporary folder for one benchmark's data, removed with
// everything in it at the end. Empty Path() when it could not be made.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace pv {

class BenchTempDir {
public:
    explicit BenchTempDir(const char* stem) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~BenchTempDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    BenchTempDir(const BenchTempDir&) = delete;
    BenchTempDir& operator=(const BenchTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace pv
