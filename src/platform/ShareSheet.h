#pragma once
// The system's share sheet. It reports nothing back: whether the player shared is the system's business.

#include <string>

namespace pv {

struct ShareRequest {
    std::string title;    // the sheet's title ("Share")
    std::string text;     // may be empty
    std::string url;      // may be empty
    std::string filePath; // a file to attach (a screenshot), empty for none
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;

    virtual void Share(const ShareRequest& request) = 0;
};

} // namespace pv
