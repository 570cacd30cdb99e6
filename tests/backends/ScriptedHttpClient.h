#pragma once
// An HttpClient whose answers the test gives by hand, in the order the requests came, as the main
// thread would receive them from a real client.

#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv::test {

class ScriptedHttpClient final : public HttpClient {
public:
    struct Request {
        HttpRequestId id;
        std::string url;
        HttpCallback done;
    };

    HttpRequestId Get(const std::string& url, HttpCallback done) override {
        requests.push_back({m_next, url, std::move(done)});
        return m_next++;
    }
    HttpRequestId PostForm(const std::string&, const HttpForm&, HttpCallback) override {
        ADD_FAILURE() << "no form posts expected";
        return 0;
    }
    void Cancel(HttpRequestId request) override { cancelled.push_back(request); }

    // Answers the oldest open request.
    void Answer(const HttpResponse& response) {
        ASSERT_FALSE(requests.empty()) << "no request to answer";
        auto request = std::move(requests.front());
        requests.erase(requests.begin());
        request.done(response);
    }

    std::vector<Request> requests;
    std::vector<HttpRequestId> cancelled;

private:
    HttpRequestId m_next = 1;
};

} // namespace pv::test
