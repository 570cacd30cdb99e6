/*
 * Serves file bytes, existence checks and folder listings from below one root folder. The
 * constructor fixes the root in resolved form, and each lookup then sends its path through Resolve
 * before it touches the file, so the spelling check and the containment check sit in one place. A
 * refused path or a failed read comes back as an empty result, and callers must test for that.
 */
#include "backends/headless/DirectoryResourceFiles.h"

#include "engine/base/Log.h"
#include "engine/res/ResourcePath.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace pv {
namespace {

constexpr Logger kLog{"DirectoryResourceFiles"};
namespace fs = std::filesystem;

// Compares whole path elements, so with the root /data/res the path /data/res2/a fails at res2,
// where a plain string prefix test would accept it. Both paths must already be in the same normal
// form.
bool IsInside(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        // A trailing separator shows up as an empty last element of the root.
        if (r->empty() && std::next(r) == root.end()) return true;
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

} // namespace

DirectoryResourceFiles::DirectoryResourceFiles(const fs::path& root) {
    std::error_code ec;
    m_root = fs::weakly_canonical(fs::absolute(root, ec), ec);
    // weakly_canonical gives an empty path on an error, so the given spelling is kept instead.
    if (ec) m_root = root.lexically_normal();
    if (!fs::is_directory(m_root, ec)) kLog.Error("resource root '{}' is not a folder", m_root.string());
}

std::optional<fs::path> DirectoryResourceFiles::Resolve(std::string_view relativePath, bool allowRoot) const {
    if (!ResourcePath::IsSafe(relativePath, allowRoot)) return std::nullopt;
    std::error_code ec;
    // Links are followed for the part of the path that exists and the rest is only normalised, so
    // a missing file still resolves and is turned down later by the regular-file tests.
    fs::path real = fs::weakly_canonical(m_root / fs::path(relativePath), ec);
    if (ec || !IsInside(m_root, real)) return std::nullopt;
    return real;
}

std::optional<std::vector<std::uint8_t>> DirectoryResourceFiles::Read(std::string_view relativePath) const {
    const auto real = Resolve(relativePath, false);
    if (!real) {
        kLog.Error("refused '{}': not a path inside the resource root", relativePath);
        return std::nullopt;
    }
    std::error_code ec;
    if (!fs::is_regular_file(*real, ec)) return std::nullopt;
    std::ifstream in(*real, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    const auto size = fs::file_size(*real, ec);
    if (!ec) {
        // One read of the whole file; a file that changed size meanwhile gives what was there.
        bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // If the file shrank from 100 to 60 bytes after its size was taken, gcount is 60 and the
        // 40 unused bytes are cut off.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        if (in.eof() && !in.bad()) in.clear();
    } else {
        // With no size to go by, the stream is read piece by piece to its end.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (in.bad()) {
        kLog.Error("reading '{}' failed", relativePath);
        return std::nullopt;
    }
    return bytes;
}

bool DirectoryResourceFiles::Exists(std::string_view relativePath) const {
    const auto real = Resolve(relativePath, false);
    std::error_code ec;
    return real && fs::is_regular_file(*real, ec);
}

std::vector<std::string> DirectoryResourceFiles::List(std::string_view folder) const {
    std::vector<std::string> names;
    const auto real = Resolve(folder, true);
    if (!real) {
        kLog.Error("refused folder '{}': not a path inside the resource root", folder);
        return names;
    }
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty list; an error midway ends the
    // loop with the names found so far. Subfolders are listed too.
    for (fs::directory_iterator it(*real, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory iteration has no specified order, so sorting makes the listing repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pv
