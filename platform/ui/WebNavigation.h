#pragma once

#include "platform/ui/URLRequest.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/ui/WebViewError.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace net {
class HttpRequest;
}

namespace web {
class RemotePage;
class ScriptBusyWindow;
}

namespace ui {

// One load of a web view's main page, as a browser's navigation request is: from the delegate's
// yes to the page's markup in hand at the address where its fetch ended, with the style sheets of
// its own origin that its markup links read ahead. That address is the page's: its base, its
// history entry, and its site, which picks the page process it is built in. The page's origin then
// decides what else may be fetched for it, whatever its process lists. Main thread only.
class WebNavigation : public std::enable_shared_from_this<WebNavigation> {
public:
    enum class HistoryMove { Push, Stay, Back, Forward };
    struct Entry {
        URLRequest request;
        std::optional<std::string> html;
    };
    struct Asked {
        Entry entry;
        WebViewNavigationType type = WebViewNavigationType::Other;
        HistoryMove move = HistoryMove::Push;
        // Asked for by the page's scripts rather than by a person or the client.
        bool byScript = false;
    };

    // Starts the load: its fetch now, anything else at a later turn of the main run loop. Either
    // `ready` or `failed` is heard once, at a later turn, unless it is cancelled first.
    static std::shared_ptr<WebNavigation> start(Asked asked, std::function<void()> ready,
        std::function<void(WebViewError)> failed);
    ~WebNavigation();
    WebNavigation(const WebNavigation&) = delete;
    WebNavigation& operator=(const WebNavigation&) = delete;

    // Ends its fetches; it tells nothing more.
    void cancel();

    const Asked& asked() const { return asked_; }
    // Once ready: the page's address (empty for a page of no address), where its fetch ended.
    const std::string& url() const { return url_; }
    // The entry the page is kept under in the history: its address where the fetch ended.
    Entry entry() const;
    // The address the page's scripts see: its own, or what was asked for a page of no address.
    std::string location() const;
    // Once ready, handed over once: the page's markup, and its sheets read ahead, by address.
    std::string takeHTML() { return std::move(html_); }
    std::map<std::string, std::string> takeStyleSheets() { return std::move(sheets_); }

    // The page's site (its scheme and registrable domain), empty for an address of no site.
    std::string site() const;
    // The page, in the process that holds its site's pages or in a fresh one; another site's
    // process never. Nothing when no page process could be started.
    std::unique_ptr<web::RemotePage> openPage(std::shared_ptr<web::ScriptBusyWindow> busy) const;

    // What may be fetched for the page, by its origin. Sheets of its own origin only.
    bool mayFetchStyleSheet(const std::string& url) const;
    // Pictures of the web; another origin's only where the page's own words name it: its markup,
    // its <base>, or a sheet of its own (`sheetPictures`).
    bool mayFetchPicture(const std::string& url, std::string_view markup, const std::set<std::string>& sheetPictures) const;
    // The person's cookies go only to the page's own origin.
    bool sendsCookiesTo(const std::string& url) const;
    // The sheets a sheet of the page imports from the page's own origin.
    std::vector<std::string> importsOf(const std::string& sheetURL, const std::string& text) const;
    // The pictures a sheet names, which may be of another origin.
    static std::vector<std::string> picturesNamedBy(const std::string& sheetURL, const std::string& text);

    // A request for a sheet of the page: nothing of the page's request goes along.
    static std::shared_ptr<net::HttpRequest> styleSheetRequest(const std::string& url);
    // A sheet's text as fetched: empty when it failed.
    static std::string styleSheetText(const std::string& url, net::HttpRequest& done, const std::string& pageURL);

private:
    WebNavigation(Asked asked, std::function<void()> ready, std::function<void(WebViewError)> failed);
    void begin();
    void fetch();
    void fetched(net::HttpRequest& done);
    // The page's markup is in hand: its own sheets are read ahead, then it is ready.
    void readAhead(std::string html, std::string url);
    void aheadDone();
    // Tells the failure, and logs its cause (`error`'s message unless told apart).
    void fail(WebViewError error, std::string_view cause = {});

    Asked asked_;
    std::function<void()> ready_;
    std::function<void(WebViewError)> failed_;
    std::string url_;
    std::string origin_;
    // The origin of the page's <base>, against which its relative addresses resolve.
    std::string baseOrigin_;
    std::string html_;
    std::map<std::string, std::string> sheets_;
    std::shared_ptr<net::HttpRequest> fetch_;
    std::vector<std::shared_ptr<net::HttpRequest>> sheetFetches_;
    std::size_t sheetsWaiting_ = 0;
    // Held while the navigation may still be told anything: the token of its posted turns.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace ui
