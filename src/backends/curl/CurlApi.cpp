/*
 * Binds libcurl's functions at run time and keeps the outcome for the rest of the run. The first
 * Get runs Load, which opens the library, fills the table and initialises curl. Later calls read
 * the stored result, a failure included, so a failed load is not tried again.
 */
#include "backends/curl/CurlApi.h"

#include "backends/SharedLibrary.h"

#include <type_traits>

namespace pv {
namespace {

struct Loaded {
    CurlApi api;
    std::string error;
    bool ready = false;
};

Loaded Load() {
    // Static so the library object outlives Load: the function pointers copied into the table
    // point into it.
    static const SharedLibrary library("libcurl.so.4");
    Loaded out;
    if (!library.Loaded()) {
        out.error = library.Error();
        return out;
    }
    CurlApi& c = out.api;
    bool complete = true;
    // Each slot's own pointer type decides the cast, so table and lookup cannot drift apart. A
    // missing name leaves null and is reported after the whole list.
    const auto get = [&complete](auto& slot, const char* name) {
        slot = library.Function<std::remove_reference_t<decltype(slot)>>(name);
        if (!slot) complete = false;
    };
    get(c.easy_init, "curl_easy_init");
    get(c.easy_cleanup, "curl_easy_cleanup");
    get(c.easy_setopt, "curl_easy_setopt");
    get(c.easy_getinfo, "curl_easy_getinfo");
    get(c.easy_perform, "curl_easy_perform");
    get(c.easy_strerror, "curl_easy_strerror");
    get(c.slist_append, "curl_slist_append");
    get(c.slist_free_all, "curl_slist_free_all");
    get(c.multi_init, "curl_multi_init");
    get(c.multi_cleanup, "curl_multi_cleanup");
    get(c.multi_add_handle, "curl_multi_add_handle");
    get(c.multi_remove_handle, "curl_multi_remove_handle");
    get(c.multi_perform, "curl_multi_perform");
    get(c.multi_info_read, "curl_multi_info_read");
    get(c.multi_poll, "curl_multi_poll");
    get(c.multi_wakeup, "curl_multi_wakeup");
    const auto globalInit = library.Function<decltype(&::curl_global_init)>("curl_global_init");
    if (!complete || !globalInit) {
        out.error = "libcurl.so.4 lacks a function the HTTP client needs";
        return out;
    }
    // Not safe to race with other threads' first use: this runs once, under the static's guard.
    if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        out.error = std::string("curl_global_init failed: ") + c.easy_strerror(code);
        return out;
    }
    out.ready = true;
    return out;
}

} // namespace

const CurlApi* CurlApi::Get(std::string* error) {
    // Threads arriving while Load runs wait here for it, then see the same finished result.
    static const Loaded loaded = Load();
    if (!loaded.ready && error) *error = loaded.error;
    return loaded.ready ? &loaded.api : nullptr;
}

} // namespace pv
