#pragma once
// Finds font files on the desktop. A font is asked for by its file name and family
// ("DejaVuSans.ttf", "DejaVu Sans"); the answer comes, in this order, from the game's own fonts
// folder, from fontconfig (only when it really knows that family: fc-match always answers with
// *some* font), and from the usual system font folders searched by file name.
//
//   SdlFontLocator fonts{resourceRoot / "Fonts"};
//   if (auto path = fonts.Find("wqy-microhei.ttc", "WenQuanYi Micro Hei")) ...

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class SdlFontLocator {
public:
    // `fontsFolder` may be empty or missing: then only the system is asked.
    explicit SdlFontLocator(std::filesystem::path fontsFolder = {},
                            std::vector<std::filesystem::path> systemFolders = DefaultSystemFolders());

    // Null when no such font is found anywhere (the caller falls back and says so). A file name
    // with a folder part is refused, so a name from outside cannot reach beyond the fonts folder.
    std::optional<std::filesystem::path> Find(std::string_view fileName, std::string_view family) const;

    // Asks fontconfig for a family; null when fc-match is missing, slow, or answers another family.
    static std::optional<std::filesystem::path> AskFontconfig(std::string_view family);
    static std::vector<std::filesystem::path> DefaultSystemFolders();

private:
    std::filesystem::path m_fontsFolder;
    std::vector<std::filesystem::path> m_systemFolders;
};

} // namespace pv
