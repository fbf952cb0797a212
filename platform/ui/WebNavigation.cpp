#include "platform/ui/WebNavigation.h"

#include "platform/foundation/LogText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpRequest.h"
#include "platform/web/PageLimits.h"
#include "platform/web/RemotePage.h"
#include "platform/web/WebViewPage.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace ui {

namespace {

constexpr double sheetTimeOutSeconds = 30;
// How long a page waits for its own sheets before it is built without them.
constexpr double sheetsAheadWaitSeconds = 0.5;
// Sheets read ahead at once, as many as a page's sheets are fetched at once.
constexpr std::size_t sheetsAhead = 6;

bool isBlankAddress(const std::string& url)
{
    return fnd::toLower(url) == "about:blank";
}

// Whether `text` (a page's markup, or its sheet) writes `url`, which may be written without its
// scheme and with its ampersands escaped as markup escapes them.
bool writes(std::string_view text, const std::string& url)
{
    const auto schemeEnd = url.find("//");
    if (schemeEnd == std::string::npos)
        return false;
    const std::string_view written = std::string_view(url).substr(schemeEnd);
    if (text.find(written) != std::string_view::npos)
        return true;
    std::string escaped;
    for (const char c : written)
        escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
    return escaped.size() != written.size() && text.find(escaped) != std::string_view::npos;
}

// The value of each attribute of a tag's text (from after its name to its '>'), by lower-case
// name; the first of a name counts, as in a parse.
std::map<std::string, std::string> tagAttributes(std::string_view tag)
{
    std::map<std::string, std::string> attributes;
    std::size_t at = 0;
    const auto skipSpace = [&] {
        while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at])))
            ++at;
    };
    while (at < tag.size()) {
        skipSpace();
        const std::size_t nameStart = at;
        while (at < tag.size() && !std::isspace(static_cast<unsigned char>(tag[at])) && tag[at] != '=' && tag[at] != '/')
            ++at;
        std::string name = fnd::toLower(std::string(tag.substr(nameStart, at - nameStart)));
        skipSpace();
        std::string value;
        if (at < tag.size() && tag[at] == '=') {
            ++at;
            skipSpace();
            const char quote = at < tag.size() && (tag[at] == '"' || tag[at] == '\'') ? tag[at] : '\0';
            const std::size_t valueStart = quote ? at + 1 : at;
            std::size_t valueEnd = quote ? tag.find(quote, valueStart) : valueStart;
            if (!quote) {
                while (valueEnd < tag.size() && !std::isspace(static_cast<unsigned char>(tag[valueEnd])))
                    ++valueEnd;
            }
            valueEnd = std::min(valueEnd, tag.size());
            value = std::string(tag.substr(valueStart, valueEnd - valueStart));
            at = quote && valueEnd < tag.size() ? valueEnd + 1 : valueEnd;
        } else if (at == nameStart) {
            ++at;
        }
        if (!name.empty())
            attributes.emplace(std::move(name), std::move(value));
    }
    return attributes;
}

// The first 64 KB of a page's markup in lower case, where its head's tags are looked for.
std::string markupHead(std::string_view markup)
{
    return fnd::toLower(std::string(markup.substr(0, std::min<std::size_t>(markup.size(), 64 << 10))));
}

// The origin of the page's <base href>, which its relative addresses resolve against; empty
// when it has none.
std::string baseOriginIn(std::string_view markup, const std::string& pageURL)
{
    const std::string lower = markupHead(markup);
    const auto base = lower.find("<base");
    const auto end = base == std::string::npos ? base : lower.find('>', base);
    if (end == std::string::npos)
        return {};
    const auto attributes = tagAttributes(markup.substr(base + 5, end - base - 5));
    const auto href = attributes.find("href");
    if (href == attributes.end())
        return {};
    return web::originOf(web::resolveURL(fnd::trim(href->second), pageURL));
}

// The style sheets of the page's own origin its markup links, in order, as the page will ask for
// them: fetched while the page's process is told of the page, they are in its first build. None
// when the page names a <base>, against which the page resolves them.
std::vector<std::string> linkedStyleSheets(std::string_view markup, const std::string& pageURL, std::size_t most)
{
    std::vector<std::string> sheets;
    const std::string lower = markupHead(markup);
    if (lower.find("<base") != std::string::npos)
        return sheets;
    const std::string origin = web::originOf(pageURL);
    for (auto link = lower.find("<link"); link != std::string::npos && sheets.size() < most;
         link = lower.find("<link", link + 5)) {
        const auto end = lower.find('>', link);
        if (end == std::string::npos)
            break;
        const auto attributes = tagAttributes(markup.substr(link + 5, end - link - 5));
        const auto rel = attributes.find("rel");
        const auto href = attributes.find("href");
        if (rel == attributes.end() || href == attributes.end())
            continue;
        const std::string relation = fnd::toLower(rel->second);
        if (relation.find("stylesheet") == std::string::npos || relation.find("alternate") != std::string::npos)
            continue;
        std::string written = fnd::trim(href->second);
        for (auto amp = written.find("&amp;"); amp != std::string::npos; amp = written.find("&amp;", amp + 1))
            written.replace(amp, 5, "&");
        std::string url = web::resolveURL(written, pageURL);
        if (web::isWebAddress(url) && web::originOf(url) == origin && std::find(sheets.begin(), sheets.end(), url) == sheets.end())
            sheets.push_back(std::move(url));
    }
    return sheets;
}

// The web addresses a sheet writes after `keyword` ("@import", "url("), quoted or not, resolved
// against the sheet's own.
std::vector<std::string> sheetAddresses(const std::string& text, std::string_view keyword, const std::string& sheetURL)
{
    std::vector<std::string> addresses;
    for (std::size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + keyword.size())) {
        std::size_t start = text.find_first_not_of(" \t\r\n", at + keyword.size());
        if (start != std::string::npos && text.compare(start, 4, "url(") == 0)
            start = text.find_first_not_of(" \t\r\n", start + 4);
        if (start == std::string::npos)
            break;
        const char quote = text[start] == '"' || text[start] == '\'' ? text[start] : '\0';
        if (quote)
            ++start;
        const std::size_t end = quote ? text.find(quote, start) : text.find_first_of(") \t\r\n;", start);
        if (end == std::string::npos)
            break;
        std::string url = web::resolveURL(fnd::trim(text.substr(start, end - start)), sheetURL);
        if (web::isWebAddress(url))
            addresses.push_back(std::move(url));
    }
    return addresses;
}

} // namespace

std::shared_ptr<WebNavigation> WebNavigation::start(Asked asked, std::function<void()> ready,
    std::function<void(WebViewError)> failed)
{
    std::shared_ptr<WebNavigation> navigation(new WebNavigation(std::move(asked), std::move(ready), std::move(failed)));
    navigation->begin();
    return navigation;
}

WebNavigation::WebNavigation(Asked asked, std::function<void()> ready, std::function<void(WebViewError)> failed)
    : asked_(std::move(asked))
    , ready_(std::move(ready))
    , failed_(std::move(failed))
{
}

WebNavigation::~WebNavigation()
{
    cancel();
}

void WebNavigation::cancel()
{
    ready_ = nullptr;
    failed_ = nullptr;
    if (fetch_)
        fetch_->cancel();
    fetch_.reset();
    for (const auto& fetch : sheetFetches_)
        fetch->cancel();
    sheetFetches_.clear();
    // Its wait goes from the loop, which would otherwise count it as work close at hand.
    fnd::RunLoop::main().cancelPerforms(alive_.get());
    alive_ = std::make_shared<int>(0);
}

void WebNavigation::begin()
{
    const std::string& url = asked_.entry.request.url;
    std::weak_ptr<WebNavigation> weak = weak_from_this();
    if (asked_.entry.html || isBlankAddress(url)) {
        fnd::RunLoop::main().post([weak, alive = std::weak_ptr<int>(alive_)] {
            auto navigation = weak.lock();
            if (!navigation || !alive.lock())
                return;
            const std::string& asked = navigation->asked_.entry.request.url;
            navigation->readAhead(navigation->asked_.entry.html.value_or(""), isBlankAddress(asked) ? "" : asked);
        });
        return;
    }
    if (!web::isWebAddress(url)) {
        fnd::RunLoop::main().post([weak, alive = std::weak_ptr<int>(alive_)] {
            auto navigation = weak.lock();
            if (navigation && alive.lock())
                navigation->fail({WebViewErrorCode::UnsupportedURL, navigation->asked_.entry.request.url,
                    "The address cannot be loaded."}, "only http and https addresses are loaded");
        });
        return;
    }
    fetch();
}

void WebNavigation::fetch()
{
    const URLRequest& wanted = asked_.entry.request;
    auto request = net::HttpRequest::create(wanted.url);
    request->setRequestMethod(wanted.body.empty() && wanted.method == "GET" ? "" : wanted.method);
    bool hasAgent = false;
    for (const auto& [name, value] : wanted.headers) {
        hasAgent = hasAgent || fnd::toLower(name) == "user-agent";
        request->addRequestHeader(name, value);
    }
    if (!hasAgent)
        request->addRequestHeader("User-Agent", net::HttpRequest::userAgent());
    if (!wanted.body.empty())
        request->setPostBody(wanted.body);
    request->setTimeOutSeconds(wanted.timeoutSeconds);
    std::weak_ptr<WebNavigation> weak = weak_from_this();
    request->onCompleted = [weak, alive = std::weak_ptr<int>(alive_)](net::HttpRequest& done) {
        auto navigation = weak.lock();
        if (navigation && alive.lock() && !done.isCancelled())
            navigation->fetched(done);
    };
    fetch_ = request;
    request->startAsynchronous();
}

void WebNavigation::fetched(net::HttpRequest& done)
{
    auto keep = fetch_;
    fetch_.reset();
    if (done.error()) {
        // A redirect away from the web leads where the view cannot go, as if it had been asked.
        const bool awayFromTheWeb = done.error()->code == net::ErrorCode::RedirectRefused;
        fail({awayFromTheWeb ? WebViewErrorCode::UnsupportedURL : WebViewErrorCode::CannotConnect, asked_.entry.request.url,
            done.error()->message});
        return;
    }
    // The page is where its fetch ended: its redirects decide its address, its base and its site.
    readAhead(done.responseString(), done.responseURL());
}

// The page's own sheets are fetched before its process is told of it, as a browser's preload
// scanner finds them: the page is built with them once, not built and then built again. It waits
// for them a moment at most; what comes later is fetched again as the page asks for it.
void WebNavigation::readAhead(std::string html, std::string url)
{
    url_ = std::move(url);
    origin_ = web::originOf(url_);
    baseOrigin_ = baseOriginIn(html, url_);
    html_ = std::move(html);
    const auto sheets = linkedStyleSheets(html_, url_, sheetsAhead);
    if (sheets.empty()) {
        aheadDone();
        return;
    }
    sheetsWaiting_ = sheets.size();
    std::weak_ptr<WebNavigation> weak = weak_from_this();
    const std::weak_ptr<int> alive = alive_;
    for (const auto& sheet : sheets) {
        auto request = styleSheetRequest(sheet);
        request->onCompleted = [weak, alive, sheet](net::HttpRequest& done) {
            auto navigation = weak.lock();
            if (done.isCancelled() || !navigation || !alive.lock())
                return;
            navigation->sheets_[sheet] = styleSheetText(sheet, done, navigation->url_);
            if (--navigation->sheetsWaiting_ == 0)
                navigation->aheadDone();
        };
        sheetFetches_.push_back(request);
        request->startAsynchronous();
    }
    fnd::RunLoop::main().performAfter(sheetsAheadWaitSeconds, alive_, [weak, alive] {
        auto navigation = weak.lock();
        if (navigation && alive.lock())
            navigation->aheadDone();
    });
}

void WebNavigation::aheadDone()
{
    auto ready = std::move(ready_);
    // What is still on its way is of no use to the page now: it asks again for what it wants.
    cancel();
    if (ready)
        ready();
}

void WebNavigation::fail(WebViewError error, std::string_view cause)
{
    std::cerr << "jobclient: the page " << fnd::addressForTheLog(asked_.entry.request.url) << " could not be loaded: "
              << (cause.empty() ? std::string_view(error.message) : cause) << "\n";
    auto failed = std::move(failed_);
    cancel();
    if (failed)
        failed(std::move(error));
}

WebNavigation::Entry WebNavigation::entry() const
{
    Entry entry = asked_.entry;
    // Redirected, the page is kept under the address it came from, fetched again as a browser
    // fetches a history entry: a GET with the request's own headers.
    if (!entry.html && !url_.empty() && url_ != entry.request.url) {
        entry.request.url = url_;
        entry.request.method = "GET";
        entry.request.body.clear();
        entry.request.mainDocumentURL = url_;
    }
    return entry;
}

std::string WebNavigation::location() const
{
    return url_.empty() ? asked_.entry.request.url : url_;
}

std::string WebNavigation::site() const
{
    return net::siteOfURL(url_);
}

std::unique_ptr<web::RemotePage> WebNavigation::openPage(std::shared_ptr<web::ScriptBusyWindow> busy) const
{
    return web::RemotePage::open(std::move(busy), site());
}

bool WebNavigation::mayFetchStyleSheet(const std::string& url) const
{
    return web::isWebAddress(url) && web::originOf(url) == origin_;
}

bool WebNavigation::mayFetchPicture(const std::string& url, std::string_view markup, const std::set<std::string>& sheetPictures) const
{
    if (!web::isWebAddress(url))
        return false;
    const std::string origin = web::originOf(url);
    return origin == origin_ || origin == baseOrigin_ || writes(markup, url) || sheetPictures.contains(url);
}

bool WebNavigation::sendsCookiesTo(const std::string& url) const
{
    return web::originOf(url) == origin_;
}

std::vector<std::string> WebNavigation::importsOf(const std::string& sheetURL, const std::string& text) const
{
    auto imports = sheetAddresses(text, "@import", sheetURL);
    std::erase_if(imports, [&](const std::string& url) { return web::originOf(url) != origin_; });
    return imports;
}

std::vector<std::string> WebNavigation::picturesNamedBy(const std::string& sheetURL, const std::string& text)
{
    return sheetAddresses(text, "url(", sheetURL);
}

std::shared_ptr<net::HttpRequest> WebNavigation::styleSheetRequest(const std::string& url)
{
    // Nothing of the page's request goes along: a foreign site sees no ticket of ours.
    auto request = net::HttpRequest::create(url);
    request->addRequestHeader("User-Agent", net::HttpRequest::userAgent());
    request->setTimeOutSeconds(sheetTimeOutSeconds);
    // A longer sheet is read up to the bound; the page cuts what it uses at a rule's end.
    request->setMaxReplyBytes(web::PageLimits::styleSheetBytes);
    request->setCutsReplyAtMax(true);
    return request;
}

std::string WebNavigation::styleSheetText(const std::string& url, net::HttpRequest& done, const std::string& pageURL)
{
    std::string text;
    if (!done.error() && done.responseStatusCode() < 400)
        text = done.responseString();
    if (done.replyWasCut())
        std::cerr << "jobclient: the page " << fnd::addressForTheLog(pageURL) << " had its style sheet "
                  << fnd::addressForTheLog(url) << " cut at the bound of "
                  << web::PageLimits::styleSheetBytes << " bytes\n";
    return text;
}

} // namespace ui
