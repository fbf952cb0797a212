#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The cookies that every request of the process shares, kept in memory for the run and
// bounded as browsers bound their jars:
// - a cookie whose name and value together pass kMaxCookieBytes is refused, and a Domain or
//   Path attribute longer than kMaxAttributeBytes is ignored as if absent;
// - a site (the registrable domain of the cookie's domain; an address or a lone host name is a
//   site of its own) keeps at most kMaxCookiesPerSite, and the jar at most kMaxCookies;
// - past a bound, expired cookies go first, then the least recently used: a cookie is used
//   when it is set or sent.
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

    static constexpr std::size_t kMaxCookieBytes = 4096;
    static constexpr std::size_t kMaxAttributeBytes = 1024;
    static constexpr std::size_t kMaxCookiesPerSite = 180;
    static constexpr std::size_t kMaxCookies = 3000;

    static CookieStore& shared();

    CookieStore();
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    // The cookies that have not expired, oldest first.
    std::vector<Cookie> cookies() const;
    std::optional<Cookie> cookie(const std::string& domain, const std::string& name) const;
    // For `domain` alone, or for it and its subdomains when it starts with a dot. A cookie that
    // has already expired removes the one it names. False when refused.
    bool setCookie(const Cookie& cookie);
    void deleteAllCookies();
    // Bytes of the names, values, domains and paths kept.
    std::size_t byteCount() const;

    // For the transport. `header` is the value of one Set-Cookie header of a reply from `url`;
    // false when the cookie was refused.
    bool storeFromReply(const std::string& url, std::string_view header);
    // The value of the Cookie header for a request to `url`, empty for none; the cookies it
    // names count as used.
    std::string headerForRequest(const std::string& url);

private:
    struct Jar;
    mutable std::mutex mutex_;
    std::unique_ptr<Jar> jar_;
};

// The site of a web address as pages and cookies are kept apart: its scheme and registrable
// domain ("https://example.com" for https://news.example.com:8443/a; a host's trailing dot names
// the same host, so "http://127.0.0.2" for http://127.0.0.2./); empty for one that is not http or
// https, or has no host.
std::string siteOfURL(const std::string& url);

} // namespace net
