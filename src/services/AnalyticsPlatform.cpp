/*
 * Turns event values into text for services that take only text: AsText calls TextCopy once some
 * value is not text, and TextCopy converts each entry, keeping the order.
 */
#include "services/AnalyticsPlatform.h"

#include <fmt/format.h>

namespace pv {

std::string AnalyticsValueText(const AnalyticsValue& value) {
    struct Text {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        // Gives the shortest text that reads back as the same double: "2.5", where std::to_string
        // would give "2.500000".
        std::string operator()(double d) const { return fmt::format("{}", d); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
    };
    return std::visit(Text{}, value);
}

AnalyticsParams AnalyticsPlatform::TextCopy(const AnalyticsParams& parameters) {
    AnalyticsParams text;
    text.reserve(parameters.size());
    for (const auto& [key, value] : parameters)
        text.emplace_back(key, AnalyticsValueText(value));
    return text;
}

} // namespace pv
