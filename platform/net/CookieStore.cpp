/*
 * Keeps cookies in an in-memory jar, deciding which ones a reply may set and which ones a request
 * carries. placeOf cuts a URL into host, path and security, and parseHeader cuts up a Set-Cookie
 * value; both run before the mutex is taken. Jar then stores, matches, expires and evicts through
 * several linked indexes, and has no lock of its own, so callers must hold the store's mutex.
 * Hosts go through canonicalHost first because later comparisons are byte for byte. siteOfURL uses
 * the same parsing and site rules without touching a jar.
 */
#include "platform/net/CookieStore.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"

#include <curl/curl.h>
#include <libpsl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <tuple>
#include <unordered_map>

namespace net {

namespace {
namespace jar_rules {

// What one request carries stays within what servers take, however full a site's share is.
constexpr std::size_t kMaxCookiesSent = 150;
// Counts the header's value only: names, values, the equals signs and the "; " separators that
// headerFor adds up.
constexpr std::size_t kMaxHeaderBytes = 8190;
// A Max-Age past this is taken as this; it keeps the sum with the time in range.
constexpr long long kLongestLife = 100LL * 365 * 24 * 3600;

// Where a request goes, as far as cookies care.
struct Place {
    std::string host; // lower case; an IPv6 address keeps its brackets
    std::string path;
    bool secure = false; // https, or this machine itself
};

struct Parsed {
    std::string name;
    std::string value;
    // Unset means a session cookie, while 0 means already expired. Cookie::expires uses 0 for a
    // session cookie instead, so storeFromReply has to translate between the two.
    std::optional<long long> expires; // seconds since 1970, from Max-Age or else Expires
    std::optional<std::string> domain;
    std::optional<std::string> path;
    bool secure = false;
};

// Whole seconds, rounded down, to match the unit of the expiry times. A cookie counts as expired
// once its time is equal to or below this value.
long long nowSeconds()
{
    return static_cast<long long>(std::floor(fnd::Clock::current().now()));
}

// A host or domain as the jar keys it: lower case, and without the one trailing dot that names
// the same host from the root ("127.0.0.2." is the address 127.0.0.2, not a domain "0.2.").
std::string canonicalHost(std::string_view host)
{
    if (host.size() > 1 && host.ends_with('.') && !host.ends_with(".."))
        host.remove_suffix(1);
    return fnd::toLower(host);
}

// REQUIRES: `host` is canonical.
bool isAddress(const std::string& host)
{
    in_addr v4{};
    return host.starts_with('[') || ::inet_pton(AF_INET, host.c_str(), &v4) == 1;
}

bool isThisMachine(const std::string& host)
{
    return host == "localhost" || host.ends_with(".localhost") || host == "127.0.0.1" || host == "[::1]";
}

// An address read into its parts; nothing when it is not one.
class ParsedURL {
public:
    // A URL that curl cannot parse drops the handle, which makes the object test false. Test it
    // before calling part(), which hands the handle straight to curl.
    explicit ParsedURL(const std::string& url)
        : parsed_(curl_url(), curl_url_cleanup)
    {
        if (parsed_ && curl_url_set(parsed_.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
            parsed_.reset();
    }
    explicit operator bool() const { return parsed_ != nullptr; }
    // An absent part and a failed read both give an empty string. The text curl allocates is
    // copied first and then released with curl_free.
    std::string part(CURLUPart which) const
    {
        char* text = nullptr;
        if (curl_url_get(parsed_.get(), which, &text, 0) != CURLUE_OK || !text)
            return {};
        std::string out = text;
        curl_free(text);
        return out;
    }

private:
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed_;
};

// Gives nothing for a URL that does not parse or has no host. The path comes without the query,
// since curl keeps that as a separate part.
std::optional<Place> placeOf(const std::string& url)
{
    const ParsedURL parsed(url);
    if (!parsed)
        return std::nullopt;
    auto part = [&](CURLUPart which) { return parsed.part(which); };
    Place place;
    place.host = canonicalHost(part(CURLUPART_HOST));
    if (place.host.empty())
        return std::nullopt;
    place.path = part(CURLUPART_PATH);
    if (place.path.empty())
        place.path = "/";
    place.secure = fnd::toLower(part(CURLUPART_SCHEME)) == "https" || isThisMachine(place.host);
    return place;
}

// May be null if neither list is available, so both callers check before using it. The static
// local is initialised once, even when several threads arrive together.
const psl_ctx_t* publicSuffixes()
{
    // The system's list when it is newer than the one built into the library; never freed.
    static const psl_ctx_t* const suffixes = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return suffixes;
}

// The jar groups its cookies by this value: "news.example.com" and "example.com" both give
// "example.com". Addresses have no registrable domain, and neither does a name that is itself a
// public suffix, so these stand for themselves.
std::string siteOf(const std::string& domain)
{
    if (isAddress(domain) || !publicSuffixes())
        return domain;
    const char* registrable = psl_registrable_domain(publicSuffixes(), domain.c_str());
    return registrable ? std::string(registrable) : domain;
}

bool isPublicSuffix(const std::string& domain)
{
    return publicSuffixes() && psl_is_public_suffix(publicSuffixes(), domain.c_str()) == 1;
}

// The character just before the suffix must be a dot. For "news.example.com" (16) and
// "example.com" (11) index 4 is '.', so they match; "badexample.com" has 'd' at index 2 and does
// not. Addresses match only when equal, as their parts are not subdomains.
bool domainMatches(const std::string& host, const std::string& domain)
{
    if (host == domain)
        return true;
    return !isAddress(host) && host.size() > domain.size() && host.ends_with(domain)
        && host[host.size() - domain.size() - 1] == '.';
}

// A prefix counts only when it ends at a path boundary: "/docs" covers "/docs" and "/docs/a" but
// not "/docsets", while "/docs/" covers anything that starts with it.
bool pathMatches(std::string_view requestPath, std::string_view cookiePath)
{
    if (!requestPath.starts_with(cookiePath))
        return false;
    return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/')
        || requestPath[cookiePath.size()] == '/';
}

// The path for a cookie that names none: the request path up to, but without, its last slash.
// "/a/b/c" gives "/a/b", while "/a" and a path with no leading slash give "/".
std::string defaultPath(std::string_view requestPath)
{
    auto lastSlash = requestPath.rfind('/');
    if (!requestPath.starts_with('/') || lastSlash == 0 || lastSlash == std::string_view::npos)
        return "/";
    return std::string(requestPath.substr(0, lastSlash));
}

std::string_view trimmedSpace(std::string_view text)
{
    auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Tab is let through. The cast to unsigned char keeps bytes of 0x80 and above from comparing as
// negative, and so as below 0x20, where char is signed.
bool hasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}

// Text that is not an optional minus sign and digits gives nothing, so the attribute is ignored.
// "0" and "-5" give 0, meaning already expired; "60" gives now + 60.
std::optional<long long> maxAgeOf(std::string_view text, long long now)
{
    bool negative = text.starts_with('-');
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long seconds = 0;
    // Clamping at each digit, not once at the end, keeps a very long number from overflowing: the
    // value never exceeds kLongestLife before it is multiplied by ten.
    for (char c : digits)
        seconds = std::min(seconds * 10 + (c - '0'), kLongestLife);
    return negative || seconds == 0 ? 0 : now + seconds;
}

// Splits off "name=value" at the first semicolon, then walks the attributes. Only the first '=' of
// the pair separates, so "a=b=c" has the value "b=c". A missing '=', an empty name, a control
// character anywhere in the header or an oversized pair refuses the whole cookie; a bad attribute
// does not.
std::optional<Parsed> parseHeader(std::string_view header, long long now)
{
    auto semicolon = header.find(';');
    std::string_view pair = header.substr(0, semicolon);
    auto equals = pair.find('=');
    if (equals == std::string_view::npos || hasControlCharacter(header))
        return std::nullopt;
    Parsed cookie;
    cookie.name = trimmedSpace(pair.substr(0, equals));
    cookie.value = trimmedSpace(pair.substr(equals + 1));
    if (cookie.name.empty() || cookie.name.size() + cookie.value.size() > CookieStore::kMaxCookieBytes)
        return std::nullopt;

    std::optional<long long> maxAge;
    std::optional<long long> expires;
    std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
    while (!rest.empty()) {
        auto end = rest.find(';');
        std::string_view attribute = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        auto sign = attribute.find('=');
        std::string name = fnd::toLower(trimmedSpace(attribute.substr(0, sign)));
        std::string_view value = sign == std::string_view::npos ? std::string_view() : trimmedSpace(attribute.substr(sign + 1));
        // Skips just this attribute, whatever its name, and leaves any earlier one of the same
        // name in force.
        if (value.size() > CookieStore::kMaxAttributeBytes)
            continue;
        if (name == "expires") {
            // curl_getdate returns -1 for a date it cannot read, which leaves expires as it was.
            // Dates before 1970 are raised to 0 and so stay in the past.
            std::time_t when = curl_getdate(std::string(value).c_str(), nullptr);
            if (when != -1)
                expires = std::max<long long>(when, 0);
        } else if (name == "max-age") {
            if (auto age = maxAgeOf(value, now))
                maxAge = age;
        } else if (name == "domain") {
            if (value.starts_with('.'))
                value.remove_prefix(1);
            if (!value.empty())
                cookie.domain = canonicalHost(value);
        } else if (name == "path") {
            // A later Path that does not start with a slash clears an earlier valid one, so the
            // default path applies again.
            cookie.path = value.starts_with('/') ? std::optional<std::string>(value) : std::nullopt;
        } else if (name == "secure") {
            cookie.secure = true;
        }
    }
    // Chosen after the loop so that Max-Age wins over Expires in whichever order they came.
    cookie.expires = maxAge ? maxAge : expires;
    return cookie;
}

} // namespace jar_rules
} // namespace

using namespace jar_rules;

// The map `entries` owns the cookies and the other indexes point into it. Every entry stands once
// in `recent` and once in its site's list, and in `expiries` only if its expiry is not 0. Each
// entry keeps its own iterators, so it can be unlinked without a search. Add, change or drop a
// cookie only through put, remove or clear, or the indexes and `bytes` fall out of step.
struct CookieStore::Jar {
    struct Entry;
    using Order = std::list<Entry*>; // least recently used first
    using Key = std::tuple<std::string, std::string, std::string>; // domain, path, name

    struct Entry {
        Cookie cookie;
        bool hostOnly = true;
        // A sequence number, not a time. It orders cookies by age and survives a replacement of
        // the value.
        std::uint64_t created = 0;
        // Stored so that remove and markUsed find the site's list without working the site out
        // again.
        std::string site;
        Order::iterator inJar;
        Order::iterator inSite;
        std::multimap<long long, Entry*>::iterator inExpiries; // only when the cookie expires
    };

    // A std::map leaves its nodes in place as others come and go, which keeps the Entry pointers
    // in the other indexes valid.
    std::map<Key, Entry> entries;
    std::unordered_map<std::string, Order> sites;
    Order recent;
    std::multimap<long long, Entry*> expiries;
    std::uint64_t nextCreated = 0;
    std::size_t bytes = 0;

    static std::size_t sizeOf(const Cookie& cookie)
    {
        return cookie.name.size() + cookie.value.size() + cookie.domain.size() + cookie.path.size();
    }

    // nextCreated is left running, so cookies set later still get higher numbers than any before.
    void clear()
    {
        entries.clear();
        sites.clear();
        recent.clear();
        expiries.clear();
        bytes = 0;
    }

    // Unlinks the entry everywhere before erasing it from the map, since that last step destroys
    // the object `entry` refers to. A site's list is dropped when it empties, so a site present in
    // `sites` always has a cookie.
    void remove(Entry& entry)
    {
        recent.erase(entry.inJar);
        auto site = sites.find(entry.site);
        site->second.erase(entry.inSite);
        if (site->second.empty())
            sites.erase(site);
        if (entry.cookie.expires)
            expiries.erase(entry.inExpiries);
        bytes -= sizeOf(entry.cookie);
        entries.erase(Key{entry.cookie.domain, entry.cookie.path, entry.cookie.name});
    }

    // Splicing moves the existing list nodes to the back, the most recently used end, without
    // allocating, and leaves inJar and inSite valid.
    void markUsed(Entry& entry)
    {
        recent.splice(recent.end(), recent, entry.inJar);
        auto& site = sites[entry.site];
        site.splice(site.end(), site, entry.inSite);
    }

    // The multimap is sorted by expiry, so the walk stops at the first cookie still alive. Session
    // cookies are not in it and are never dropped here.
    void dropExpired(long long now)
    {
        while (!expiries.empty() && expiries.begin()->first <= now)
            remove(*expiries.begin()->second);
    }

    // REQUIRES: `cookie.domain` is canonical (lower case, no leading dot nor trailing one).
    void put(Cookie cookie, bool hostOnly, long long now)
    {
        dropExpired(now);
        Key key{cookie.domain, cookie.path, cookie.name};
        // Looked up only after dropExpired, which could have erased the very entry the iterator
        // points to.
        auto found = entries.find(key);
        // A cookie that arrives already expired is a deletion: it removes the one with the same
        // domain, path and name, if there is one, and is not stored.
        if (cookie.expires != 0 && cookie.expires <= now) {
            if (found != entries.end())
                remove(found->second);
            return;
        }
        if (found != entries.end()) {
            Entry& entry = found->second;
            // The old expiry link and the old size have to go while entry.cookie still holds the
            // old cookie; after the move below both would be read from the new one.
            if (entry.cookie.expires)
                expiries.erase(entry.inExpiries);
            bytes = bytes - sizeOf(entry.cookie) + sizeOf(cookie);
            entry.cookie = std::move(cookie);
            entry.hostOnly = hostOnly;
            if (entry.cookie.expires)
                entry.inExpiries = expiries.emplace(entry.cookie.expires, &entry);
            markUsed(entry);
            return;
        }

        Entry& entry = entries.emplace(std::move(key), Entry{}).first->second;
        // The site and the size are taken from `cookie` before it is moved into the entry.
        entry.site = siteOf(cookie.domain);
        bytes += sizeOf(cookie);
        entry.cookie = std::move(cookie);
        entry.hostOnly = hostOnly;
        entry.created = nextCreated++;
        if (entry.cookie.expires)
            entry.inExpiries = expiries.emplace(entry.cookie.expires, &entry);
        entry.inJar = recent.insert(recent.end(), &entry);
        // This reference outlives the eviction loop below: the new cookie stays in the list, so
        // remove never finds it empty and never erases it from `sites`.
        Order& site = sites[entry.site];
        entry.inSite = site.insert(site.end(), &entry);

        // The cookie just set is the most recently used, so it is never the one to go.
        while (site.size() > kMaxCookiesPerSite)
            remove(*site.front());
        while (entries.size() > kMaxCookies)
            remove(*recent.front());
    }

    // A host-only cookie needs the exact host, any other also goes to subdomains. Path and
    // security must agree as well.
    bool sends(const Entry& entry, const Place& place) const
    {
        const Cookie& cookie = entry.cookie;
        bool hostMatches = entry.hostOnly ? place.host == cookie.domain : domainMatches(place.host, cookie.domain);
        return hostMatches && pathMatches(place.path, cookie.path) && (!cookie.secure || place.secure);
    }

    // A page reached without TLS must not replace or shadow a cookie set over it.
    bool overlaysSecureCookie(const Parsed& parsed, const std::string& domain, const std::string& path) const
    {
        // Only cookies of the same site are examined.
        auto site = sites.find(siteOf(domain));
        if (site == sites.end())
            return false;
        // Domains are compared both ways, so a cookie for a parent domain and one for a subdomain
        // both collide. Paths go one way: with a secure cookie at "/login", a new one at
        // "/login/en" is refused but one at "/" is not.
        return std::any_of(site->second.begin(), site->second.end(), [&](const Entry* entry) {
            const Cookie& old = entry->cookie;
            return old.secure && old.name == parsed.name
                && (domainMatches(old.domain, domain) || domainMatches(domain, old.domain))
                && pathMatches(path, old.path);
        });
    }

    // Applies the rules that depend on where the reply came from, then hands the cookie to put.
    // True means accepted, which includes a cookie whose past expiry only deletes.
    bool storeFromReply(Parsed parsed, const Place& place, long long now)
    {
        std::string domain = place.host;
        // A Domain other than the host must be a parent of it and not a public suffix:
        // "news.example.com" may set cookies for "example.com", but not for "com" or
        // "other.example.com".
        if (parsed.domain && *parsed.domain != place.host) {
            if (isAddress(place.host) || isPublicSuffix(*parsed.domain) || !domainMatches(place.host, *parsed.domain))
                return false;
            domain = *parsed.domain;
        }
        // A Domain naming the host itself still makes the cookie reach its subdomains, unless
        // the host is a public suffix or an address.
        bool hostOnly = !parsed.domain || isAddress(place.host) || isPublicSuffix(domain);
        std::string path = parsed.path.value_or(defaultPath(place.path));

        if (parsed.secure && !place.secure)
            return false;
        // The prefixes are matched without regard to case. "__secure-" requires the Secure
        // attribute; "__host-" also requires that there is no Domain and that the path is "/".
        std::string lowerName = fnd::toLower(parsed.name);
        if (lowerName.starts_with("__secure-") && !parsed.secure)
            return false;
        if (lowerName.starts_with("__host-") && (!parsed.secure || parsed.domain || path != "/"))
            return false;
        if (!place.secure && overlaysSecureCookie(parsed, domain, path))
            return false;

        Cookie cookie;
        cookie.domain = std::move(domain);
        cookie.path = std::move(path);
        cookie.name = std::move(parsed.name);
        cookie.value = std::move(parsed.value);
        cookie.secure = parsed.secure;
        // Raising 0 to 1 matters because 0 marks a session cookie in Cookie. Max-Age=0 thus
        // arrives in put as 1, is seen as expired and deletes the stored cookie.
        if (parsed.expires)
            cookie.expires = std::max<long long>(*parsed.expires, 1); // 1970 itself is long past
        put(std::move(cookie), hostOnly, now);
        return true;
    }

    // Searches only the list of the host's site, then sends longer paths first and, among equal
    // lengths, older cookies first. When a limit is reached, it is the shorter paths and newer
    // cookies that are left out.
    std::string headerFor(const Place& place, long long now)
    {
        dropExpired(now);
        auto site = sites.find(siteOf(place.host));
        if (site == sites.end())
            return {};
        std::vector<Entry*> matching;
        for (Entry* entry : site->second) {
            if (sends(*entry, place))
                matching.push_back(entry);
        }
        std::sort(matching.begin(), matching.end(), [](const Entry* a, const Entry* b) {
            if (a->cookie.path.size() != b->cookie.path.size())
                return a->cookie.path.size() > b->cookie.path.size();
            return a->created < b->created;
        });
        std::string header;
        std::size_t sent = 0;
        for (; sent < matching.size() && sent < kMaxCookiesSent; ++sent) {
            const Cookie& cookie = matching[sent]->cookie;
            // Every cookie but the first also pays 2 bytes for "; ". "a=1" adds 3 and then "b=2"
            // adds 5, giving the 8 bytes of "a=1; b=2".
            std::size_t added = (header.empty() ? 0 : 2) + cookie.name.size() + 1 + cookie.value.size();
            if (header.size() + added > kMaxHeaderBytes)
                break;
            if (!header.empty())
                header += "; ";
            header += cookie.name;
            header += '=';
            header += cookie.value;
        }
        // Only cookies that made it into the header count as used. `matching` is a separate
        // vector, so reordering the lists here does not disturb the loop.
        for (std::size_t i = 0; i < sent; ++i)
            markUsed(*matching[i]);
        return header;
    }
};

CookieStore& CookieStore::shared()
{
    // Never destroyed: transfers on other threads may use it until the process ends.
    static CookieStore* const store = new CookieStore;
    return *store;
}

CookieStore::CookieStore()
    : jar_(std::make_unique<Jar>())
{
}

// Defined here, where Jar is a complete type, because destroying the unique_ptr needs its full
// definition.
CookieStore::~CookieStore() = default;

// Although const, this drops expired cookies from the jar first. The map is ordered by domain,
// path and name, so the entries are sorted by `created` before copying.
std::vector<CookieStore::Cookie> CookieStore::cookies() const
{
    std::lock_guard lock(mutex_);
    jar_->dropExpired(nowSeconds());
    std::vector<const Jar::Entry*> entries;
    entries.reserve(jar_->entries.size());
    for (const auto& [key, entry] : jar_->entries)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->created < b->created; });
    std::vector<Cookie> cookies;
    cookies.reserve(entries.size());
    for (const auto* entry : entries)
        cookies.push_back(entry->cookie);
    return cookies;
}

// Compares the domain exactly, without looking at parent domains; a leading dot is ignored. If
// several paths hold the same name, the oldest cookie is returned. Reading it this way does not
// count as use.
std::optional<CookieStore::Cookie> CookieStore::cookie(const std::string& domain, const std::string& name) const
{
    std::string canonical = canonicalHost(domain.starts_with('.') ? domain.substr(1) : domain);
    std::lock_guard lock(mutex_);
    jar_->dropExpired(nowSeconds());
    auto site = jar_->sites.find(siteOf(canonical));
    if (site == jar_->sites.end())
        return std::nullopt;
    const Jar::Entry* oldest = nullptr;
    for (const Jar::Entry* entry : site->second) {
        if (entry->cookie.domain == canonical && entry->cookie.name == name && (!oldest || entry->created < oldest->created))
            oldest = entry;
    }
    return oldest ? std::optional<Cookie>(oldest->cookie) : std::nullopt;
}

// The leading dot is turned into the hostOnly flag and then removed, because put expects a domain
// without one. A path that does not start with a slash becomes "/". The result is true even when a
// past expiry makes the call a deletion.
bool CookieStore::setCookie(const Cookie& cookie)
{
    if (cookie.name.empty() || cookie.domain.empty() || cookie.name.size() + cookie.value.size() > kMaxCookieBytes
        || hasControlCharacter(cookie.name) || hasControlCharacter(cookie.value))
        return false;
    Cookie stored = cookie;
    bool hostOnly = !stored.domain.starts_with('.');
    stored.domain = canonicalHost(hostOnly ? stored.domain : stored.domain.substr(1));
    if (!stored.path.starts_with('/'))
        stored.path = "/";
    std::lock_guard lock(mutex_);
    jar_->put(std::move(stored), hostOnly, nowSeconds());
    return true;
}

void CookieStore::deleteAllCookies()
{
    std::lock_guard lock(mutex_);
    jar_->clear();
}

// Does not drop expired cookies first, so those still waiting for the next purge are counted.
std::size_t CookieStore::byteCount() const
{
    std::lock_guard lock(mutex_);
    return jar_->bytes;
}

bool CookieStore::storeFromReply(const std::string& url, std::string_view header)
{
    auto place = placeOf(url);
    if (!place)
        return false;
    // One reading of the clock serves both the parsing and the storing, so Max-Age is added to the
    // same time that expiry is checked against.
    long long now = nowSeconds();
    auto parsed = parseHeader(header, now);
    if (!parsed)
        return false;
    std::lock_guard lock(mutex_);
    return jar_->storeFromReply(std::move(*parsed), *place, now);
}

std::string CookieStore::headerForRequest(const std::string& url)
{
    auto place = placeOf(url);
    if (!place)
        return {};
    std::lock_guard lock(mutex_);
    return jar_->headerFor(*place, nowSeconds());
}

// The port is left out, so addresses that differ only in port share a site, while http and https
// stay apart.
std::string siteOfURL(const std::string& url)
{
    const jar_rules::ParsedURL parsed(url);
    if (!parsed)
        return {};
    auto part = [&](CURLUPart which) { return fnd::toLower(parsed.part(which)); };
    const std::string scheme = part(CURLUPART_SCHEME);
    const std::string host = jar_rules::canonicalHost(parsed.part(CURLUPART_HOST));
    if ((scheme != "http" && scheme != "https") || host.empty())
        return {};
    return scheme + "://" + jar_rules::siteOf(host);
}

} // namespace net
