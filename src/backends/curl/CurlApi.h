#pragma once
// The functions of libcurl the HTTP client and the analytics collector use, from the library opened
// the first time a request is made: a run that talks to no server (the default services file names
// none) never loads libcurl and the two dozen libraries behind it (TLS, HTTP/2, LDAP, Kerberos...),
// some 6 to 8 ms of every start before main. curl_global_init runs once, when it is loaded.
//
//     const CurlApi* curl = CurlApi::Get();   // null (with the reason) when libcurl is missing
//     CURL* easy = curl->easy_init();

#include <curl/curl.h>

#include <string>

namespace pv {

struct CurlApi {
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    // Variadic: one value after the option, as with curl_easy_setopt itself.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;

    // Loaded and initialised once for the run (thread-safe); null when libcurl, one of these
    // functions or its initialisation is missing, with the reason in `error`.
    static const CurlApi* Get(std::string* error = nullptr);
};

// The functions once Get() has answered them: reaching them before is a fault of the caller.
inline const CurlApi& Curl() {
    return *CurlApi::Get();
}

} // namespace pv
