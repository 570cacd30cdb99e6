#pragma once
// Collects the log lines written while it lives, so a test can see that a failure said so.

#include "engine/base/Log.h"

#include <string>
#include <vector>

namespace pv::test {

class LogCapture {
public:
    LogCapture() {
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) m_errors.emplace_back(line);
        });
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { Log::SetSink({}); }

    const std::vector<std::string>& Errors() const { return m_errors; }
    void Clear() { m_errors.clear(); }

private:
    std::vector<std::string> m_errors;
};

} // namespace pv::test
