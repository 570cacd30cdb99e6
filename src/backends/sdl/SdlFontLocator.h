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

struct FontRequest {
    std::string fileName; // "DejaVuSans.ttf"
    std::string family;   // "DejaVu Sans"
    // Where the distribution's package puts the file, looked at before fontconfig is asked (each
    // question to fontconfig costs a process).
    std::vector<std::filesystem::path> usualPaths = {};
};

class SdlFontLocator {
public:
    // `fontsFolder` may be empty or missing: then only the system is asked.
    explicit SdlFontLocator(std::filesystem::path fontsFolder = {},
                            std::vector<std::filesystem::path> systemFolders = DefaultSystemFolders());

    // Null when no such font is found anywhere (the caller falls back and says so). A file name
    // with a folder part is refused, so a name from outside cannot reach beyond the fonts folder.
    std::optional<std::filesystem::path>
    Find(std::string_view fileName, std::string_view family,
         const std::vector<std::filesystem::path>& usualPaths = {}) const;

    // The files of several fonts, in the order asked, for one fallback chain. Each font that is not
    // found costs one log line and is left out; when none is found, fontconfig's default sans-serif
    // face stands in (empty only when there is no font on the system at all).
    std::vector<std::filesystem::path> FindFaces(const std::vector<FontRequest>& fonts) const;

    // Asks fontconfig for a family; null when fc-match is missing, slow, or answers another family.
    static std::optional<std::filesystem::path> AskFontconfig(std::string_view family);
    // fontconfig's choice for a pattern such as "sans-serif", whatever family it is.
    static std::optional<std::filesystem::path> AnyFontconfig(std::string_view pattern);
    static std::vector<std::filesystem::path> DefaultSystemFolders();

private:
    std::filesystem::path m_fontsFolder;
    std::vector<std::filesystem::path> m_systemFolders;
};

} // namespace pv
