/*
 * Turns a small JSON text into a ServicesConfig one setting at a time, so a bad entry costs only
 * its own value. LoadFile bounds and reads the bytes, then hands them to Parse, which walks the
 * root object through ReadObject and the kFields table; the "ads" row leads back into ReadObject
 * with kAdsFields. A reader answers false and a reason when it refuses a value, and the refusals
 * gather in one list that ends as a single log line. Server addresses pass through
 * IsAcceptedServerUrl before they are stored.
 */
#include "backends/offline/ServicesConfig.h"

#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pv {
namespace {

constexpr Logger kLog{"ServicesConfig"};

// A services file is a few lines; anything far larger is not one.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
// The longest load a stand-in may be told to take.
constexpr double kMaxLoadSeconds = 600;

using nlohmann::json;

// One setting: reads `value` into the config, or answers why it cannot. A nested object adds its
// own entries to `problems`.
template <class Config> struct Field {
    const char* key;
    // A plain function pointer, which lets the tables be constexpr. A reader that returns false
    // must fill `why`, because ReadObject builds the problem entry from it.
    bool (*read)(const json& value, Config& into, std::string& why, std::vector<std::string>& problems);
};

bool ReadFill(const json& value, AdsServiceConfig& into, std::string& why,
              std::vector<std::string>& /*problems*/) {
    if (value.is_string()) {
        const auto& word = value.get_ref<const std::string&>();
        if (word == "always") return into.fill = 1.0, true;
        if (word == "never") return into.fill = 0.0, true;
        why = "is neither \"always\", \"never\" nor a number from 0 to 1";
        return false;
    }
    // Integers count as numbers here, so 1 and 0.25 both pass, while true and false do not.
    if (value.is_number()) {
        const double fill = value.get<double>();
        if (std::isfinite(fill) && fill >= 0 && fill <= 1) return into.fill = fill, true;
    }
    why = "is neither \"always\", \"never\" nor a number from 0 to 1";
    return false;
}

bool ReadLoadSeconds(const json& value, AdsServiceConfig& into, std::string& why,
                     std::vector<std::string>& /*problems*/) {
    if (value.is_number()) {
        const double seconds = value.get<double>();
        // Both ends are allowed: 0 reports at once and 600 is still taken, but 600.5 is refused.
        if (std::isfinite(seconds) && seconds >= 0 && seconds <= kMaxLoadSeconds)
            return into.loadSeconds = seconds, true;
    }
    why = fmt::format("is not a number of seconds from 0 to {}", kMaxLoadSeconds);
    return false;
}

bool ReadDisplayFails(const json& value, AdsServiceConfig& into, std::string& why,
                      std::vector<std::string>& /*problems*/) {
    if (value.is_boolean()) return into.displayFails = value.get<bool>(), true;
    why = "is not true or false";
    return false;
}

constexpr Field<AdsServiceConfig> kAdsFields[] = {
    {"fill", ReadFill},
    {"loadSeconds", ReadLoadSeconds},
    {"displayFails", ReadDisplayFails},
};

// N comes from the table itself, so a new row needs no count changed anywhere.
template <class Config, std::size_t N>
void ReadObject(const json& object, const Field<Config> (&fields)[N], Config& into, const std::string& where,
                std::vector<std::string>& problems);

// Declared ahead because kFields needs its address, while its body comes after ReadObject.
bool ReadAds(const json& value, ServicesConfig& into, std::string& why, std::vector<std::string>& problems);

bool ReadCollector(const json& value, ServicesConfig& into, std::string& why,
                   std::vector<std::string>& /*problems*/) {
    if (!value.is_string()) {
        why = "is not an address";
        return false;
    }
    const auto& url = value.get_ref<const std::string&>();
    // The empty text skips the check, since it is the valid way to say that batches are posted
    // nowhere.
    if (!url.empty() && !IsAcceptedServerUrl(url)) {
        // The address itself stays out of the log: it may carry a key.
        why = "is neither https:// nor http:// to this machine; analytics go nowhere else";
        return false;
    }
    into.analyticsCollector = url;
    return true;
}

// A server's base address: https, or http to this machine; the empty text turns the service off.
template <std::string ServicesConfig::*Member>
bool ReadServer(const json& value, ServicesConfig& into, std::string& why,
                std::vector<std::string>& /*problems*/) {
    if (!value.is_string()) {
        why = "is not an address";
        return false;
    }
    const auto& url = value.get_ref<const std::string&>();
    if (!url.empty() && !IsAcceptedServerUrl(url)) {
        why = "is neither https:// nor http:// to this machine; that service stays off";
        return false;
    }
    // The member is a template argument, so every instance is an ordinary function with the
    // signature Field::read expects, and one body serves several rows.
    into.*Member = url;
    return true;
}

// Takes any string as it stands, the empty one included; the content is not parsed here, so a
// malformed text is not reported at this point.
template <std::string ServicesConfig::*Member>
bool ReadText(const json& value, ServicesConfig& into, std::string& why,
              std::vector<std::string>& /*problems*/) {
    if (!value.is_string()) {
        why = "is not a text";
        return false;
    }
    into.*Member = value.get<std::string>();
    return true;
}

constexpr Field<ServicesConfig> kFields[] = {
    {"ads", ReadAds},
    {"analyticsCollector", ReadCollector},
    {"attributionServer", ReadServer<&ServicesConfig::attributionServer>},
    {"consentServer", ReadServer<&ServicesConfig::consentServer>},
    {"attribution", ReadText<&ServicesConfig::attribution>},
    {"pushMessages", ReadText<&ServicesConfig::pushMessages>},
};

// Looks up each key of `object` in `fields` and lets the matching reader work on a copy. `where`
// is the prefix for messages: with "ads." a bad fill is reported as ads."fill".
template <class Config, std::size_t N>
void ReadObject(const json& object, const Field<Config> (&fields)[N], Config& into, const std::string& where,
                std::vector<std::string>& problems) {
    for (const auto& [key, value] : object.items()) {
        // The init-capture gives the structured binding a name of its own, as C++17 lambdas cannot
        // capture such a binding directly.
        const auto field = std::find_if(std::begin(fields), std::end(fields),
                                        [&k = key](const Field<Config>& f) { return k == f.key; });
        // Keys are the file's own text: quoted as JSON, so no control character reaches the log.
        const std::string name = where + json(key).dump(-1, ' ', true, json::error_handler_t::replace);
        if (field == std::end(fields)) {
            problems.push_back("unknown key " + name + " skipped");
            continue;
        }
        std::string why;
        // Readers write to a copy that replaces `into` only on success, so a refused value leaves
        // nothing half written and earlier settings stay.
        Config candidate = into;
        if (field->read(value, candidate, why, problems)) {
            into = candidate;
        } else {
            problems.push_back(name + " " + why + "; its default stays");
        }
    }
}

bool ReadAds(const json& value, ServicesConfig& into, std::string& why, std::vector<std::string>& problems) {
    if (!value.is_object()) {
        why = "is not an object";
        return false;
    }
    // Entries refused inside go straight to `problems`, and the object as a whole still succeeds.
    // With {"fill": "never", "loadSeconds": 900} fill becomes 0, loadSeconds stays 1.5 and one
    // problem is added.
    ReadObject(value, kAdsFields, into.ads, "ads.", problems);
    return true;
}

bool IsLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 written as four decimal parts, nothing more.
    int parts = 0;
    std::size_t i = 0;
    // The bound is <= so that a trailing dot is seen: "127.0.0.1." gives a fifth, empty part and
    // is refused.
    while (i <= host.size()) {
        const std::size_t dot = std::min(host.find('.', i), host.size());
        const std::string part = host.substr(i, dot - i);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            return false;
        // At most three digits reach this point, so stoi can neither throw nor overflow.
        if (std::stoi(part) > 255) return false;
        if (parts == 0 && part != "127") return false;
        ++parts;
        i = dot + 1;
        if (dot == host.size()) break;
    }
    // Short forms such as "127.1" end with two parts and are refused.
    return parts == 4;
}

} // namespace

bool IsAcceptedServerUrl(std::string_view url) {
    // The unsigned char matters: with a signed char, bytes from 0x80 up would be negative and fall
    // under the <= ' ' test. A backslash is refused because some URL readers treat it as a slash
    // and would see another host.
    if (std::any_of(url.begin(), url.end(),
                    [](unsigned char c) { return c <= ' ' || c == 0x7F || c == '\\'; }))
        return false;
    const auto sep = url.find("://");
    if (sep == std::string_view::npos) return false;
    std::string scheme(url.substr(0, sep));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string_view rest = url.substr(sep + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // user:password@ in an address is refused: a secret has no place there, and it can hide the host.
    if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    // A bracketed IPv6 host has colons of its own, so it is cut at the bracket instead of the
    // first colon: "[::1]:8080" gives "[::1]", brackets kept as IsLoopbackHost expects.
    if (host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && after.front() != ':') return false;
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.empty()) return false;
    if (scheme == "https") return true;
    return scheme == "http" && IsLoopbackHost(std::string(host));
}

ServicesConfig ServicesConfig::Parse(std::string_view text, std::string_view source,
                                     std::vector<std::string>* problems) {
    ServicesConfig config;
    std::vector<std::string> found;
    try {
        // The final false turns parse exceptions off; malformed or empty text comes back as a
        // discarded value instead.
        const json root = json::parse(text.begin(), text.end(), nullptr, false);
        if (root.is_discarded()) {
            found.emplace_back("it is not JSON");
        } else if (!root.is_object()) {
            found.emplace_back("it is not one JSON object");
        } else {
            ReadObject(root, kFields, config, "", found);
        }
    } catch (const std::exception& e) {
        // The reader itself should never throw; should it, the defaults still hold.
        config = ServicesConfig{};
        found.push_back(std::string("it could not be read (") + e.what() + ")");
    }
    if (!found.empty()) {
        std::string joined;
        for (const auto& p : found)
            joined += (joined.empty() ? "" : "; ") + p;
        kLog.Error("{}: {}; the game goes on with the defaults for these", source, joined);
    }
    // Replaces whatever the caller's list held, also with an empty list when all went well. The
    // move comes last because the log line above still reads `found`.
    if (problems) *problems = std::move(found);
    return config;
}

ServicesConfig ServicesConfig::LoadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // On some platforms a directory opens like a file, hence the second test; the error_code
    // overload keeps it from throwing.
    if (!in || std::filesystem::is_directory(path, ec)) {
        kLog.Error("{} cannot be read; the game goes on with the default services", path.string());
        return {};
    }
    std::string text;
    // One byte more than allowed is enough to tell: exactly 65536 bytes pass, 65537 are refused,
    // and a huge file is never read whole.
    text.resize(kMaxFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short read sets the stream's fail bit, which is normal here; gcount says how many bytes
    // arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
        kLog.Error("{} is larger than {} bytes; the game goes on with the default services", path.string(),
                   kMaxFileBytes);
        return {};
    }
    return Parse(text, path.string());
}

} // namespace pv
