#pragma once

#include <optional>
#include <string>
#include <vector>

namespace net {

// The cookies that every request of the process shares, kept in memory for the run.
// Safe from any thread.
class CookieStore {
public:
    struct Cookie {
        std::string domain;
        std::string path = "/";
        std::string name;
        std::string value;
        bool secure = false;
        long long expires = 0; // seconds since 1970; 0 for a session cookie
    };

    static CookieStore& shared();

    std::vector<Cookie> cookies() const;
    std::optional<Cookie> cookie(const std::string& domain, const std::string& name) const;
    void setCookie(const Cookie& cookie);
    void deleteAllCookies();
};

} // namespace net
