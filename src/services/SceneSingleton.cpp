/*
 * Turns a class's type information into the readable name for its singleton node and writes the
 * singletons' debug lines.
 */
#include "services/SceneSingleton.h"

#include <cstdlib>
#include <memory>

#if defined(__GNUG__) || defined(__clang__)
#include <cxxabi.h>
#endif

namespace pv::detail {

std::string SingletonNodeName(const std::type_info& type) {
    std::string name = type.name();
#if defined(__GNUG__) || defined(__clang__)
    int status = 0;
    // __cxa_demangle allocates the text with malloc, so std::free has to release it.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled) name = demangled.get();
#endif
    // Only the namespaces in front go; a template argument list keeps its own qualifiers.
    const std::size_t args = name.find('<');
    // The search ends at the first '<': "pv::Pool<pv::Item>" becomes "Pool<pv::Item>".
    const std::size_t scope = name.rfind("::", args);
    if (scope != std::string::npos && (args == std::string::npos || scope < args)) name.erase(0, scope + 2);
    return name;
}

void LogSingleton(const std::string& message) {
    constexpr Logger log{"SceneSingleton"};
    log.Debug("{}", message);
}

} // namespace pv::detail
