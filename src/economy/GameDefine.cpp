#include "economy/GameDefine.h"

namespace pv {
namespace {

struct Paths {
    std::filesystem::path Data;
    std::filesystem::path Database;
    std::filesystem::path ScreenShot;
};

Paths& Current() {
    static Paths paths;
    return paths;
}

} // namespace

void GameDefine::SetPersistentDataPath(const std::filesystem::path& folder) {
    Paths& paths = Current();
    paths.Data = folder;
    if (folder.empty()) {
        paths.Database.clear();
        paths.ScreenShot.clear();
        return;
    }
    // The trailing separator is part of the name the game has always used for this folder.
    paths.Database = folder / "DatabasePath" / "";
    paths.ScreenShot = folder / "Texture" / "Screenshot.jpg";
}

const std::filesystem::path& GameDefine::PersistentDataPath() {
    return Current().Data;
}

const std::filesystem::path& GameDefine::DatabasePath() {
    return Current().Database;
}

const std::filesystem::path& GameDefine::AskScreenShot() {
    return Current().ScreenShot;
}

} // namespace pv
