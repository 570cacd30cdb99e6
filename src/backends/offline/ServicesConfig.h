#pragma once
// Which outside servers the game talks to and how the stand-in SDKs behave: one small JSON object,
// bundled as assets/config/services.json, or another file named on the command line.
//
//     {"ads": {"fill": "always", "loadSeconds": 1.5, "displayFails": false},
//      "analyticsCollector": "https://collect.example.org/batch"}
//
// Reading never stops the game: a missing, unreadable or malformed file gives the defaults; an
// unknown key is skipped and a value of the wrong type (or out of range) keeps that value's
// default. Whatever went wrong is said in one log line per file. A server address is taken only
// when it is https://, or plain http:// to this machine (loopback); anything else leaves the
// service off.
//
// A new setting is one field below and one row in the reader's table (ServicesConfig.cpp).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

struct AdsServiceConfig {
    // Share of loads that bring an advertisement, 0..1 ("always" is 1, "never" is 0).
    double fill = 1.0;
    // Seconds a load takes before it reports.
    double loadSeconds = 1.5;
    // Every show fails to display (to try the game's failure paths).
    bool displayFails = false;
};

struct ServicesConfig {
    AdsServiceConfig ads;
    // Where analytics batches are also posted; empty: nowhere (the local sinks only).
    std::string analyticsCollector;
    // The attribution server's base address (installs are posted to its /r/attr/); empty: off.
    std::string attributionServer;
    // The consent-configuration server's base address; empty: off, the player is not asked.
    std::string consentServer;
    // What the desktop attribution SDK answers (JSON text); empty: no attribution yet.
    std::string attribution;
    // A JSON file of push messages the desktop push service delivers; empty: none.
    std::string pushMessages;

    // Reads `text`; `source` names it in the log line. `problems` (when given) receives one entry
    // per thing that was skipped, in file order.
    static ServicesConfig Parse(std::string_view text, std::string_view source,
                                std::vector<std::string>* problems = nullptr);
    // Reads the file at `path`; a missing or unreadable one gives the defaults.
    static ServicesConfig LoadFile(const std::filesystem::path& path);
};

// True for https:// addresses with a host, and for http:// ones whose host is loopback
// (localhost, 127.x.x.x, [::1]).
bool IsAcceptedServerUrl(std::string_view url);

} // namespace pv
