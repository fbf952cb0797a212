#include "platform/net/CookieStore.h"

#include "platform/net/detail/CurlTransfer.h"

#include <memory>
#include <sstream>

namespace net {

namespace {

// The cookie engine lives in the shared handle; an idle easy handle attached to it reads and
// writes it.
struct CookieHandle {
    CURL* easy = curl_easy_init();
    CookieHandle()
    {
        curl_easy_setopt(easy, CURLOPT_SHARE, CurlTransfer::sharedHandle());
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    }
    ~CookieHandle() { curl_easy_cleanup(easy); }
};

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream stream(line);
    while (std::getline(stream, field, '\t'))
        out.push_back(field);
    return out;
}

} // namespace

CookieStore& CookieStore::shared()
{
    static CookieStore store;
    return store;
}

std::vector<CookieStore::Cookie> CookieStore::cookies() const
{
    CookieHandle handle;
    curl_slist* list = nullptr;
    curl_easy_getinfo(handle.easy, CURLINFO_COOKIELIST, &list);
    std::vector<Cookie> cookies;
    for (curl_slist* item = list; item; item = item->next) {
        // Netscape cookie-file form: domain, subdomains, path, secure, expires, name, value.
        auto parts = fields(item->data);
        if (parts.size() < 7)
            continue;
        std::string domain = parts[0];
        if (domain.starts_with("#HttpOnly_"))
            domain.erase(0, 10);
        Cookie cookie;
        cookie.domain = domain;
        cookie.path = parts[2];
        cookie.secure = parts[3] == "TRUE";
        cookie.expires = std::atoll(parts[4].c_str());
        cookie.name = parts[5];
        cookie.value = parts[6];
        cookies.push_back(std::move(cookie));
    }
    curl_slist_free_all(list);
    return cookies;
}

std::optional<CookieStore::Cookie> CookieStore::cookie(const std::string& domain,
                                                       const std::string& name) const
{
    for (auto& cookie : cookies()) {
        if (cookie.name == name && (cookie.domain == domain || cookie.domain == "." + domain))
            return cookie;
    }
    return std::nullopt;
}

void CookieStore::setCookie(const Cookie& cookie)
{
    std::ostringstream line;
    line << cookie.domain << "\tFALSE\t" << cookie.path << '\t' << (cookie.secure ? "TRUE" : "FALSE")
         << '\t' << cookie.expires << '\t' << cookie.name << '\t' << cookie.value;
    CookieHandle handle;
    curl_easy_setopt(handle.easy, CURLOPT_COOKIELIST, line.str().c_str());
}

void CookieStore::deleteAllCookies()
{
    CookieHandle handle;
    curl_easy_setopt(handle.easy, CURLOPT_COOKIELIST, "ALL");
}

} // namespace net
