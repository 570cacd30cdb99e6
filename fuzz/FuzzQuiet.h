// Every fuzz target feeds the game millions of bad inputs, each of which the game rightly logs;
// the targets call Quiet() first so the log sink drops those lines instead of flooding the run.

#pragma once

#include "engine/base/Log.h"

#include <string_view>

namespace pv::fuzz {

inline void Quiet() {
    static const bool quiet = [] {
        pv::Log::SetSink([](pv::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
}

} // namespace pv::fuzz
