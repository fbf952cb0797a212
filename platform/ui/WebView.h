#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/URLRequest.h"
#include "platform/ui/View.h"
#include "platform/ui/WebNavigation.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/web/DrawingCosts.h"

#include <cstdint>
#include <deque>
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

namespace ui {

class AlertView;
class ScrollView;

}

namespace web {
class RemotePage;
class ScriptBusyWindow;
struct WebViewPage;
}

namespace ui {

// A page of the web, laid out and drawn as a browser does it (HTML and CSS, in the inner
// scroll view, at the view's width), with its title, its links where the layout put them and
// its scripts. Everything the page is runs in a page process, its site's (see web::RemotePage
// and web::PageProcess for its limits): a page that crashes it, or passes a limit, fails as a
// load fails, and the view goes on. Pages come over the platform's HTTP client, each load a
// WebNavigation whose page stands where its fetch ended, after redirects, or as HTML text with an
// optional base address; their pictures and same-origin style sheets come over the HTTP client too,
// with nothing of the page's request (neither its headers nor its address, where a ticket may
// ride), pictures decoded off the main thread and drawn as each arrives. Every load, of the main page or of a frame
// named in it, is first put to the delegate with its exact address and how it came about;
// the main page's loads then start, finish (after the page's inline scripts ran in the
// page's own JavaScript context and its pictures and style sheets came, or their time-out
// passed) or fail, each told to the delegate. Loads, and the
// navigations scripts ask for, happen at later turns of the main run loop; when a script
// asks several times in one turn, the last address counts. Main thread only.
class WebView : public View {
public:
    struct Link {
        std::string text;
        std::string url;
        // Where it shows in the scroll view's content, one box a line.
        std::vector<gfx::Rect> boxes;
    };

    static std::shared_ptr<WebView> create(const gfx::Rect& frame = {});
    explicit WebView(const gfx::Rect& frame = {});
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadRequest(URLRequest request);
    // The page's links and frames resolve against the base address; the delegate is asked
    // about the base address (or "about:blank").
    void loadHTMLString(std::string html, std::optional<std::string> baseURL = std::nullopt);
    // Loads the page shown again.
    void reload();
    // Ends the load under way, which fails as cancelled.
    void stopLoading();
    // Back and forward walk at most this many entries, the oldest dropped first.
    static constexpr std::size_t kKeptHistoryEntries = 50;
    bool canGoBack() const { return historyIndex_ > 0; }
    bool canGoForward() const { return historyIndex_ + 1 < history_.size(); }
    void goBack();
    void goForward();
    bool isLoading() const { return loading_; }

    // The request of the page shown; nothing before the first page.
    std::optional<URLRequest> request() const;
    // document.title as the page's scripts left it; runs no script.
    std::string pageTitle() const;
    // The page's text in document order, a line for each block.
    const std::string& pageText() const;
    const std::string& pageSource() const;
    // Where the first line of pageText() holding `text` shows in the scroll view's content;
    // nothing when no line holds it.
    std::optional<gfx::Rect> textBox(std::string_view text) const;
    std::vector<Link> links() const;
    std::vector<std::string> frames() const;

    // Runs the script in the page's context. The result as text; nothing when there is no
    // page, the script fails or scripts are off.
    std::optional<std::string> evaluateScript(std::string_view script);
    // The same, for a script whose result is not wanted (a bridge's definitions): it runs before
    // whatever the page is asked next, and nothing waits for it.
    void runScript(std::string_view script);
    // Off: no page script and no evaluated script runs, and no page has a script context.
    // On by default; applies from the next load on.
    bool scriptsEnabled() const { return scriptsEnabled_; }
    void setScriptsEnabled(bool enabled);

    // Holds the drawn page; its content is as tall as the laid-out page.
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
    // The height the page needs at the view's width, in points. It may grow after the finish
    // (webViewDidChangeContentHeight).
    double fittedHeight() const;
    // What the page's pictures take, in bytes: decoded, decoding, their encoded bytes held and
    // the room of those on their way; never more than 128 MB of the page's 256 MB (pictures,
    // script heap and layout together). A picture is decoded at the size it is drawn in device
    // pixels (again, larger, when its box grows), at most 2^22 pixels; one past the total is
    // left empty, at its size.
    std::size_t pictureBytes() const { return pictureBytes_; }

    using DrawingCosts = web::DrawingCosts;
    // What the page shown has cost so far, against the bounds every page is kept within.
    struct PageCosts : DrawingCosts {
        // Style-sheet bytes kept from fetches.
        std::size_t styleSheetBytesRead = 0;
        // The most pictureBytes() has been.
        std::size_t peakPictureBytes = 0;
        // Pictures drawn, and those with a size but left empty.
        std::size_t picturesShown = 0;
        std::size_t picturesEmpty = 0;
        // Over the view's life: fetches of replaced pages cancelled, their waiting decodes
        // dropped.
        std::size_t fetchesCancelled = 0;
        std::size_t decodesDropped = 0;
    };
    PageCosts pageCosts() const;
    // The pixel size the picture at that address is kept decoded at; nothing when it is not.
    std::optional<gfx::Size> decodedPictureSize(const std::string& url) const;
    // The page's process has not yet drawn what was last asked of it: a screen shows its last.
    bool pictureBehind() const;
    // The process of the page shown; nothing when none runs (no page, or it ended).
    std::optional<int> pageProcessId() const;

    // A person's tap on the link with that text (LinkClicked). False when there is none.
    bool tapLink(std::string_view text);
    // The same for the link at a point of the scroll view's content.
    bool tapLinkAt(gfx::Point point);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    // Off the screen, the page's picture is not kept in the client; it is drawn again as the
    // view shows.
    void didMoveToWindow() override;
    std::string displayedText() const override;
    std::vector<std::string> describedState() const override;

private:
    using Entry = WebNavigation::Entry;
    using HistoryMove = WebNavigation::HistoryMove;
    using Navigation = WebNavigation::Asked;

    void scheduleNavigation(Navigation navigation);
    void navigate(Navigation navigation);
    void cancelNavigation();
    // The navigation has the page in hand: it replaces the page shown, in its site's process.
    void commit(std::shared_ptr<WebNavigation> navigation);
    // Builds the committed page in a process of its site, or a new one.
    void buildPage(std::shared_ptr<WebNavigation> navigation, const Navigation& asked);
    void pageBuilt(const Navigation& navigation, web::WebViewPage built);
    void failLoad(WebViewError error);
    void connectPage();
    void pageProcessEnded(const std::string& cause);
    void scriptAskedFor(const std::string& url);
    void showAlert(const std::string& message);
    void updateContent();
    std::string baseURL() const;
    void followLink(const std::string& url);
    void fetchResources();
    void fetchStyleSheet(const std::string& url);
    void startStyleSheetFetches();
    void prefetchImports(const std::string& sheetURL, const std::string& text);
    void notePictures(const std::string& sheetURL, const std::string& text);
    void startPictureFetches();
    void pictureFetched(const std::string& url, std::optional<std::vector<std::uint8_t>> bytes, std::size_t room);
    // The picture failed (no size), or is left empty at its size.
    void pictureArrived(const std::string& url, std::optional<gfx::Size> size);
    void postSettle();
    void settlePictures();
    void decodePictures();
    void decodePicture(const std::string& url);
    void pictureDecoded(const std::string& url, std::optional<gfx::Size> pixels);
    bool makePictureRoom(std::size_t bytes);
    void dropHeldBytes(const std::string& url);
    void pictureBytesChanged();
    void dropPageResources();
    void awaitFinish();
    void finishWhenSettled();
    void tellFinish();
    void styleSheetArrived(const std::string& url, std::string text);
    // Counts a sheet the page takes against the page's bounds; its text within them.
    std::string tookSheet(const std::string& url, std::string text);

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<View> content_;
    std::unique_ptr<web::WebViewPage> page_;
    // The page shown, in its process; nothing before the first page and after its process ended.
    std::unique_ptr<web::RemotePage> remote_;
    // The page's pictures as the client knows them: the size each states (empty when it failed),
    // and the pixel size it was decoded at.
    struct PagePicture {
        gfx::Size size;
        std::optional<gfx::Size> decoded;
    };
    std::map<std::string, PagePicture> pictures_;
    // Style sheets handed to the page.
    std::set<std::string> styleSheets_;
    // Pictures the page's sheets name: what the page may have of another origin besides what
    // its markup names.
    std::set<std::string> sheetPictures_;
    std::string pageText_;
    // Pictures and style sheets on their way, for the page shown.
    std::vector<std::shared_ptr<net::HttpRequest>> resourceFetches_;
    std::set<std::string> fetching_;
    // A picture of the page, from its fetch until decoded at its box's size.
    struct HeldPicture {
        // The encoded bytes, held by the page's process (and counted here) while they may still be
        // decoded: until the picture is decoded at its own size, or room is wanted.
        std::size_t bytes = 0;
        bool hasBytes = false;
        // What the decode under way will hold.
        std::size_t decodingCost = 0;
        // In pixels: as it states, and as decoded (empty while not).
        gfx::Size size;
        gfx::Size decodedAt;
        std::size_t decodedCost = 0;
        bool decoding = false;
        bool everDecoded = false;
    };
    std::map<std::string, HeldPicture> held_;
    // Pictures waiting for a fetch of their own; a few are fetched at once.
    std::deque<std::string> pictureQueue_;
    std::size_t picturesInFlight_ = 0;
    // Arrived with a size the layout waits for.
    std::set<std::string> awaitingLayout_;
    std::size_t arrivalsLaidOut_ = 0;
    // Pictures handed to the page whose box it has not yet told.
    std::size_t picturesHandedOver_ = 0;
    // Arrived, laid out, not yet handed to the decoder.
    std::set<std::string> toDecode_;
    // Laid out, waiting for room in the budget that pictures on their way or decoding give back.
    std::set<std::string> waitingForRoom_;
    // Decoded smaller than they state, with their encoded bytes kept: let go first when room is
    // wanted.
    std::set<std::string> keptBytes_;
    std::size_t picturesDecoding_ = 0;
    // Held with their encoded bytes, never decoded yet.
    std::size_t picturesUndecoded_ = 0;
    bool wantedScanned_ = false;
    std::size_t layoutsSeen_ = 0;
    bool settlePosted_ = false;
    // What the page's pictures take; see pictureBytes().
    std::size_t pictureBytes_ = 0;
    std::size_t peakPictureBytes_ = 0;
    std::size_t styleSheetBytesRead_ = 0;
    std::size_t styleSheetsFetched_ = 0;
    // Sheets asked for and not yet handed to the page, those waiting among them included.
    std::size_t styleSheetsInFlight_ = 0;
    // Sheets waiting for a fetch of their own; a few are fetched at once.
    std::deque<std::string> styleSheetQueue_;
    std::size_t styleSheetFetches_ = 0;
    std::size_t fetchesCancelled_ = 0;
    std::size_t decodesDropped_ = 0;
    // The page's scripts have run; the delegate hears of the finish once nothing is fetching.
    bool finishPending_ = false;
    // The delegate heard the finish of the page shown, at this height.
    bool finishTold_ = false;
    double toldHeight_ = 0;
    // How long the pages' scripts held the main thread lately: a page that loads itself again
    // keeps its window, a person's (or the client's) navigation starts a new one.
    std::shared_ptr<web::ScriptBusyWindow> scriptBusy_;
    // The page's alert on the screen, if any.
    std::weak_ptr<AlertView> pageAlert_;
    std::vector<Entry> history_;
    std::size_t historyIndex_ = 0;
    bool loading_ = false;
    // The load under way, from the delegate's yes until its page is in hand.
    std::shared_ptr<WebNavigation> navigation_;
    // The navigation of the page shown: its address and origin, which decide what is fetched for it.
    std::shared_ptr<WebNavigation> committed_;
    // The committed page's process was started for it, after one that never started.
    bool startedByExec_ = false;
    // Bumped by every load that starts, so that a late reply of an earlier one is dropped.
    std::uint64_t loadSerial_ = 0;
    std::optional<std::string> scriptTarget_;
    bool scriptTargetPosted_ = false;
    bool scriptsEnabled_ = true;
};

} // namespace ui
