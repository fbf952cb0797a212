#include "platform/ui/WebView.h"

#include "platform/web/PageProcess.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/LogText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/web/PageLimits.h"
#include "platform/web/RemotePage.h"
#include "platform/web/ScriptBusyWindow.h"
#include "platform/web/WebViewPage.h"

#include <iostream>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double resourceTimeOutSeconds = 30;
// A picture is decoded at the size its box shows in device pixels, and at most this big (a few
// screens of a phone; a 3× phone's screen is about 2.7 million pixels): a larger one is shrunk as
// it is decoded, and drawn at its box's size anyway.
constexpr std::uint64_t maxPicturePixels = std::uint64_t{1} << 22;
// A page may take 256 MB for its pictures, its script heap and its layout together; this much
// of it for the pictures: decoded, and their encoded bytes from the moment they arrive.
constexpr std::size_t pagePictureBytes = std::size_t{128} << 20;
// Pictures fetched at once for a page; each may bring at most the room left, up to this.
constexpr std::size_t pictureFetchesAtOnce = 4;
constexpr std::size_t maxPictureFetchBytes = std::size_t{16} << 20;
// Style sheets fetched at once for a page, as a browser's connections to a host: each is read up
// to its own bound, so that a page linking its 64 sheets of comments makes the client hold a few
// of them at a time, not a quarter gigabyte; those waiting that find the page's bytes of sheets
// spent are not fetched.
constexpr std::size_t styleSheetFetchesAtOnce = 6;
// A box this much wider than its picture was decoded for has it decoded again.
constexpr double regrowth = 1.1;
// A touch that moves further than this is a scroll, not a tap on a link.
constexpr double tapSlop = 10;

// Draws the laid-out page and takes taps on its links.
class WebViewContent : public View {
public:
    void drawRect(gfx::Painter& painter, const gfx::Rect&) override
    {
        if (!onDraw)
            return;
        // Only what shows: a long page is drawn a screen at a time, laid out at the view's own
        // width again when it was asked for another in between.
        const auto visible = painter.clipBounds().intersection(bounds());
        if (visible)
            onDraw(painter, *visible, bounds().width(), viewportHeight);
    }

    void touchesBegan(const TouchSet& touches, const Event& event) override
    {
        tapStart_.reset();
        if (touches.size() == 1 && hasLinkAt) {
            const gfx::Point point = (*touches.begin())->locationInView(this);
            if (hasLinkAt(point)) {
                tapStart_ = point;
                return;
            }
        }
        View::touchesBegan(touches, event);
    }

    void touchesMoved(const TouchSet& touches, const Event& event) override
    {
        if (!tapStart_) {
            View::touchesMoved(touches, event);
            return;
        }
        const gfx::Point point = (*touches.begin())->locationInView(this);
        if (std::hypot(point.x - tapStart_->x, point.y - tapStart_->y) > tapSlop)
            tapStart_.reset();
    }

    void touchesEnded(const TouchSet& touches, const Event& event) override
    {
        if (!tapStart_) {
            View::touchesEnded(touches, event);
            return;
        }
        const gfx::Point point = *tapStart_;
        tapStart_.reset();
        if (onLinkTap)
            onLinkTap(point);
    }

    void touchesCancelled(const TouchSet& touches, const Event& event) override
    {
        if (!tapStart_)
            View::touchesCancelled(touches, event);
        tapStart_.reset();
    }

    std::function<void(gfx::Painter&, const gfx::Rect& clip, double width, double viewportHeight)> onDraw;
    std::function<bool(gfx::Point)> hasLinkAt;
    double viewportHeight = 0;
    std::function<void(gfx::Point)> onLinkTap;

private:
    std::optional<gfx::Point> tapStart_;
};

std::string hostOf(const std::string& url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const auto start = scheme + 3;
    const auto end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Addresses set by a script or a link reach the delegate as a browser hands them over: bytes
// outside ASCII percent-encoded, everything else as written.
std::string escapedNonAscii(const std::string& url)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const unsigned char c : url) {
        if (c < 0x80) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 0xF];
        }
    }
    return escaped;
}

const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

} // namespace

std::shared_ptr<WebView> WebView::create(const gfx::Rect& frame)
{
    // Not one block with its count: a page's replies hold the view weakly and may come after it
    // has gone, and a weak pointer to a block made together would keep the whole view's memory.
    return std::shared_ptr<WebView>(new WebView(frame));
}

WebView::WebView(const gfx::Rect& frame)
    : View(frame)
{
    setBackgroundColor(gfx::Color::white());
    scrollView_ = ScrollView::create(bounds());
    scrollView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    content_ = std::make_shared<WebViewContent>();
    scrollView_->addSubview(content_);
}

WebView::~WebView()
{
    cancelNavigation();
    dropPageResources();
}

void WebView::cancelNavigation()
{
    if (navigation_)
        navigation_->cancel();
    navigation_.reset();
}

// What the page shown still fetches or waits to decode is of no use once it is replaced.
void WebView::dropPageResources()
{
    // The page's decodes end with its process.
    decodesDropped_ += picturesDecoding_;
    for (const auto& fetch : resourceFetches_) {
        if (!fetch->isFinished())
            ++fetchesCancelled_;
        fetch->cancel();
    }
    resourceFetches_.clear();
    fetching_.clear();
    pictureQueue_.clear();
    picturesInFlight_ = 0;
    held_.clear();
    keptBytes_.clear();
    settlePosted_ = false;
    picturesDecoding_ = 0;
    picturesUndecoded_ = 0;
    wantedScanned_ = false;
    awaitingLayout_.clear();
    toDecode_.clear();
    waitingForRoom_.clear();
    arrivalsLaidOut_ = 0;
    picturesHandedOver_ = 0;
    layoutsSeen_ = 0;
    pictureBytes_ = 0;
    peakPictureBytes_ = 0;
    styleSheetBytesRead_ = 0;
    sheetPictures_.clear();
    styleSheetsFetched_ = 0;
    styleSheetsInFlight_ = 0;
    styleSheetQueue_.clear();
    styleSheetFetches_ = 0;
}

// MARK: loading

void WebView::loadRequest(URLRequest request)
{
    scheduleNavigation({Entry{std::move(request), std::nullopt}, WebViewNavigationType::Other, HistoryMove::Push});
}

void WebView::loadHTMLString(std::string html, std::optional<std::string> baseURL)
{
    Entry entry{URLRequest::withURL(baseURL.value_or("about:blank")), std::move(html)};
    scheduleNavigation({std::move(entry), WebViewNavigationType::Other, HistoryMove::Push});
}

void WebView::reload()
{
    if (history_.empty())
        return;
    scheduleNavigation({history_[historyIndex_], WebViewNavigationType::Reload, HistoryMove::Stay});
}

void WebView::goBack()
{
    if (canGoBack())
        scheduleNavigation({history_[historyIndex_ - 1], WebViewNavigationType::BackForward, HistoryMove::Back});
}

void WebView::goForward()
{
    if (canGoForward())
        scheduleNavigation({history_[historyIndex_ + 1], WebViewNavigationType::BackForward, HistoryMove::Forward});
}

void WebView::stopLoading()
{
    if (!loading_)
        return;
    auto self = sharedView();
    cancelNavigation();
    ++loadSerial_;
    finishPending_ = false;
    failLoad({WebViewErrorCode::Cancelled, "", "The load was stopped."});
}

void WebView::scheduleNavigation(Navigation navigation)
{
    std::weak_ptr<View> weak = sharedView();
    fnd::RunLoop::main().post([weak, navigation = std::move(navigation)]() mutable {
        if (auto view = std::static_pointer_cast<WebView>(weak.lock()))
            view->navigate(std::move(navigation));
    });
}

void WebView::navigate(Navigation navigation)
{
    auto self = sharedView();
    navigation.entry.request.mainDocumentURL = navigation.entry.request.url;
    if (auto delegate = delegate_.lock();
        delegate && !delegate->webViewShouldStartLoadWithRequestNavigationType(*this, navigation.entry.request, navigation.type))
        return;
    // Only loads count toward a page's rate: the addresses the delegate takes as commands of the
    // client's load nothing.
    if (navigation.byScript && scriptBusy_) {
        scriptBusy_->navigated(fnd::Clock::current().monotonic());
        if (scriptBusy_->unresponsive()) {
            std::cerr << "jobclient: the page " << fnd::addressForTheLog(baseURL()) << " asked for more than " << web::ScriptBusyWindow::kNavigations
                      << " loads within " << web::ScriptBusyWindow::kWindow.count() / 1000
                      << " s; its scripts are stopped and what it asks is dropped\n";
            if (remote_)
                remote_->stopScripts();
            return;
        }
    }
    cancelNavigation();
    const std::uint64_t serial = ++loadSerial_;
    loading_ = true;
    if (auto delegate = delegate_.lock())
        delegate->webViewDidStartLoad(*this);
    if (loadSerial_ != serial)
        return;

    std::weak_ptr<View> weak = self;
    auto viewAt = [weak, serial] {
        auto view = std::static_pointer_cast<WebView>(weak.lock());
        return view && view->loadSerial_ == serial ? view : nullptr;
    };
    navigation_ = WebNavigation::start(
        std::move(navigation),
        [viewAt] {
            if (auto view = viewAt())
                view->commit(std::exchange(view->navigation_, nullptr));
        },
        [viewAt](WebViewError error) {
            if (auto view = viewAt()) {
                view->navigation_.reset();
                view->failLoad(std::move(error));
            }
        });
}

void WebView::commit(std::shared_ptr<WebNavigation> navigation)
{
    auto self = sharedView();
    finishPending_ = false;
    finishTold_ = false;
    dropPageResources();
    // The old page goes from its process first, its timers, decodes and memory with it; a page
    // of the same site is built in that process next.
    remote_.reset();
    pictures_.clear();
    styleSheets_.clear();
    committed_ = navigation;
    const Navigation& asked = navigation->asked();
    page_ = std::make_unique<web::WebViewPage>();
    page_->source = navigation->takeHTML();
    page_->baseURL = navigation->url();
    pageText_.clear();
    switch (asked.move) {
    case HistoryMove::Push:
        if (!history_.empty())
            history_.resize(historyIndex_ + 1);
        history_.push_back(navigation->entry());
        // As a browser's back list: the oldest go, so that a view kept for the whole run holds
        // no more than a bounded list (an entry of loadHTMLString holds its whole page).
        if (history_.size() > kKeptHistoryEntries)
            history_.erase(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(kKeptHistoryEntries));
        historyIndex_ = history_.size() - 1;
        break;
    case HistoryMove::Stay:
        if (history_.empty())
            history_.push_back(navigation->entry());
        else
            history_[historyIndex_] = navigation->entry();
        break;
    case HistoryMove::Back:
        if (historyIndex_ > 0)
            --historyIndex_;
        break;
    case HistoryMove::Forward:
        if (historyIndex_ + 1 < history_.size())
            ++historyIndex_;
        break;
    }

    if (!asked.byScript || !scriptBusy_)
        scriptBusy_ = std::make_shared<web::ScriptBusyWindow>();
    startedByExec_ = false;
    buildPage(navigation, asked);
}

void WebView::buildPage(std::shared_ptr<WebNavigation> navigation, const Navigation& asked)
{
    auto self = sharedView();
    remote_ = navigation->openPage(scriptBusy_);
    if (!remote_) {
        failLoad({WebViewErrorCode::PageProcessGone, asked.entry.request.url, "No page process could be started."});
        return;
    }
    connectPage();
    auto sheets = navigation->takeStyleSheets();
    for (auto& [url, text] : sheets) {
        ++styleSheetsFetched_;
        text = tookSheet(url, std::move(text));
        styleSheets_.insert(url);
    }
    std::weak_ptr<View> weak = self;
    // The page's first screen is drawn with its build where the view shows whole on the screen:
    // of a view sized to its page, only the screen's own draw knows the part that shows.
    const gfx::Size screen = Screen::main().orientedBounds().size;
    const bool showsWhole = bounds().width() <= screen.width && bounds().height() <= screen.height;
    // The view goes on while the page is built; what it showed before stays until then.
    remote_->load({page_->source, page_->baseURL, navigation->location(), net::HttpRequest::userAgent(),
                      scriptsEnabled_, std::move(sheets), bounds().width(), bounds().height(),
                      showsWhole ? Screen::main().scale() : 0},
        [weak, serial = loadSerial_, asked](std::optional<web::WebViewPage> built) {
            auto view = std::static_pointer_cast<WebView>(weak.lock());
            // A process that ended is told of as a failed load.
            if (view && built && view->loadSerial_ == serial)
                view->pageBuilt(asked, std::move(*built));
        });
}

void WebView::pageBuilt(const Navigation& navigation, web::WebViewPage built)
{
    auto self = sharedView();
    const std::uint64_t serial = loadSerial_;
    *page_ = std::move(built);
    wantedScanned_ = false;
    pageText_ = remote_->snapshot().text;
    scrollView_->setContentOffset(scrollView_->minimumContentOffset());
    updateContent();

    const auto frames = page_->frames;
    for (const auto& frame : frames) {
        // A frame's page is not fetched: being asked is all a frame load does here.
        auto request = URLRequest::withURL(frame);
        request.mainDocumentURL = navigation.entry.request.url;
        if (auto delegate = delegate_.lock())
            delegate->webViewShouldStartLoadWithRequestNavigationType(*this, request, WebViewNavigationType::Other);
        if (loadSerial_ != serial)
            return;
    }
    // A page without scripts of its own has none to run: no word to its process for them. The
    // finish waits for what they did.
    if (remote_ && remote_->scripted() && !page_->scripts.empty()) {
        std::weak_ptr<View> weak = self;
        remote_->runScripts([weak, serial] {
            auto view = std::static_pointer_cast<WebView>(weak.lock());
            if (view && view->loadSerial_ == serial)
                view->awaitFinish();
        });
        return;
    }
    awaitFinish();
}

// What the page's process says and does reaches this view only while the view holds that page.
void WebView::connectPage()
{
    std::weak_ptr<View> weak = sharedView();
    auto viewOf = [weak] { return std::static_pointer_cast<WebView>(weak.lock()); };
    remote_->onNavigate = [viewOf](const std::string& url) {
        if (auto view = viewOf())
            view->scriptAskedFor(url);
    };
    remote_->onAlert = [viewOf](const std::string& message) {
        if (auto view = viewOf())
            view->showAlert(message);
    };
    remote_->onDecoded = [viewOf](const std::string& url, std::optional<gfx::Size> pixels) {
        if (auto view = viewOf())
            view->pictureDecoded(url, pixels);
    };
    remote_->onLaidOut = [viewOf] {
        if (auto view = viewOf())
            view->updateContent();
    };
    remote_->onEnded = [viewOf](const std::string& cause) {
        if (auto view = viewOf())
            view->pageProcessEnded(cause);
    };
    auto& content = static_cast<WebViewContent&>(*content_);
    content.onDraw = [viewOf](gfx::Painter& painter, const gfx::Rect& clip, double width, double viewportHeight) {
        auto view = viewOf();
        if (view && view->remote_)
            view->remote_->draw(painter, clip, width, viewportHeight);
    };
    content.hasLinkAt = [viewOf](gfx::Point point) {
        auto view = viewOf();
        return view && view->remote_ && view->remote_->linkAt(point).has_value();
    };
    content.onLinkTap = [viewOf](gfx::Point point) {
        if (auto view = viewOf())
            view->tapLinkAt(point);
    };
}

// The page's process crashed, passed a limit or was killed: the page is gone, and its load (or
// the page shown) fails as a load fails. A reload starts a fresh process.
void WebView::pageProcessEnded(const std::string& cause)
{
    auto self = sharedView();
    const std::string url = request() ? request()->url : std::string();
    std::cerr << "jobclient: the page " << fnd::addressForTheLog(url) << " was stopped: " << cause << "\n";
    // A process that never started ran nothing of the page: the page is built once more, on a
    // process started for it rather than forked or kept.
    if (remote_ && remote_->processNeverStarted() && committed_ && page_ && !startedByExec_) {
        startedByExec_ = true;
        dropPageResources();
        remote_.reset();
        pictures_.clear();
        styleSheets_.clear();
        pageText_.clear();
        finishPending_ = false;
        ++loadSerial_;
        web::PageProcess::startNextTake();
        buildPage(committed_, committed_->asked());
        return;
    }
    cancelNavigation();
    ++loadSerial_;
    finishPending_ = false;
    dropPageResources();
    remote_.reset();
    pictures_.clear();
    styleSheets_.clear();
    pageText_.clear();
    updateContent();
    failLoad({WebViewErrorCode::PageProcessGone, url, "The page stopped: " + cause + "."});
}

// As a phone's web view, the finish waits for the page's pictures and style sheets, but never
// longer than their requests' own time-out.
void WebView::awaitFinish()
{
    finishPending_ = true;
    std::weak_ptr<View> weak = sharedView();
    fnd::RunLoop::main().postAfter(resourceTimeOutSeconds, [weak, serial = loadSerial_] {
        auto view = std::static_pointer_cast<WebView>(weak.lock());
        if (view && view->loadSerial_ == serial)
            view->tellFinish();
    });
    finishWhenSettled();
}

void WebView::finishWhenSettled()
{
    if (finishPending_ && fetching_.empty())
        tellFinish();
}

void WebView::tellFinish()
{
    if (!finishPending_)
        return;
    auto self = sharedView();
    finishPending_ = false;
    loading_ = false;
    finishTold_ = true;
    toldHeight_ = fittedHeight();
    if (auto delegate = delegate_.lock())
        delegate->webViewDidFinishLoad(*this);
}

void WebView::failLoad(WebViewError error)
{
    auto self = sharedView();
    loading_ = false;
    if (auto delegate = delegate_.lock())
        delegate->webViewDidFailLoadWithError(*this, error);
}

void WebView::scriptAskedFor(const std::string& url)
{
    scriptTarget_ = escapedNonAscii(web::resolveURL(url, baseURL()));
    if (scriptTargetPosted_)
        return;
    scriptTargetPosted_ = true;
    std::weak_ptr<View> weak = sharedView();
    fnd::RunLoop::main().post([weak] {
        auto view = std::static_pointer_cast<WebView>(weak.lock());
        if (!view)
            return;
        view->scriptTargetPosted_ = false;
        if (!view->scriptTarget_)
            return;
        std::string target = std::move(*view->scriptTarget_);
        view->scriptTarget_.reset();
        // A page stopped for holding the main thread, or for asking for loads too often, asks
        // for nothing more, another load of itself included: only a person's navigation (or the
        // client's) loads it again.
        if ((view->remote_ && view->remote_->scriptsStopped()) || (view->scriptBusy_ && view->scriptBusy_->unresponsive()))
            return;
        view->navigate({Entry{URLRequest::withURL(std::move(target)), std::nullopt}, WebViewNavigationType::Other,
            HistoryMove::Push, true});
    });
}

void WebView::showAlert(const std::string& message)
{
    // A browser's alert holds the page's script until it is answered, so a page never shows
    // two at once; ours does not hold it, so a page's further alerts wait for nothing and are
    // dropped while one is up (an alert in a loop would otherwise pile up windows).
    if (auto shown = pageAlert_.lock(); shown && shown->isVisible())
        return;
    std::string title;
    if (auto current = request())
        title = hostOf(current->url);
    auto alert = AlertView::create(title, message, {}, std::string("确定"));
    pageAlert_ = alert;
    alert->show();
}

bool WebView::tapLink(std::string_view text)
{
    if (!remote_)
        return false;
    const auto links = remote_->snapshot().links;
    for (const auto& link : links) {
        if (link.text == text) {
            followLink(link.url);
            return true;
        }
    }
    return false;
}

bool WebView::tapLinkAt(gfx::Point point)
{
    if (!remote_)
        return false;
    const auto url = remote_->linkAt(point);
    if (url)
        followLink(*url);
    return url.has_value();
}

void WebView::followLink(const std::string& url)
{
    // A script address runs in the page, as a browser runs it, and loads nothing.
    constexpr std::string_view scriptScheme = "javascript:";
    if (url.starts_with(scriptScheme)) {
        const std::string script = url.substr(scriptScheme.size());
        evaluateScript(fnd::percentDecode(script).value_or(script));
        return;
    }
    scheduleNavigation({Entry{URLRequest::withURL(escapedNonAscii(url)), std::nullopt},
        WebViewNavigationType::LinkClicked, HistoryMove::Push});
}

// MARK: layout, pictures and style sheets

void WebView::fetchResources()
{
    if (!remote_)
        return;
    // What the page wants changes only as it is built: looked at once a build, not once an
    // arrival.
    // Which of them are fetched is the client's to decide, by the page's origin, whatever its
    // process lists: sheets of the page's own origin, pictures of the web.
    if (!wantedScanned_) {
        wantedScanned_ = true;
        const auto sheets = remote_->snapshot().wantedStyleSheets;
        for (const auto& url : sheets) {
            if (committed_->mayFetchStyleSheet(url))
                fetchStyleSheet(url);
        }
        const auto pictures = remote_->snapshot().wantedPictures;
        for (const auto& url : pictures) {
            if (committed_->mayFetchPicture(url, page_->source, sheetPictures_) && fetching_.insert(url).second)
                pictureQueue_.push_back(url);
        }
    }
    startPictureFetches();
    std::erase_if(resourceFetches_, [](const auto& fetch) { return fetch->isFinished(); });
}

void WebView::fetchStyleSheet(const std::string& url)
{
    if (styleSheets_.contains(url) || styleSheetsFetched_ >= web::PageLimits::importedStyleSheets
        || !fetching_.insert(url).second)
        return;
    ++styleSheetsFetched_;
    ++styleSheetsInFlight_;
    styleSheetQueue_.push_back(url);
    startStyleSheetFetches();
}

void WebView::startStyleSheetFetches()
{
    std::weak_ptr<View> weak = sharedView();
    const std::uint64_t serial = loadSerial_;
    while (styleSheetFetches_ < styleSheetFetchesAtOnce && !styleSheetQueue_.empty()) {
        const std::string url = styleSheetQueue_.front();
        styleSheetQueue_.pop_front();
        if (styleSheetBytesRead_ >= web::PageLimits::pageStyleSheetBytes) {
            std::cerr << "jobclient: the page " << fnd::addressForTheLog(baseURL()) << " had its style sheet "
                      << fnd::addressForTheLog(url) << " left out at the bound of "
                      << web::PageLimits::pageStyleSheetBytes << " bytes of its sheets together\n";
            styleSheetArrived(url, {});
            continue;
        }
        ++styleSheetFetches_;
        auto request = WebNavigation::styleSheetRequest(url);
        request->onCompleted = [weak, serial, url](net::HttpRequest& done) {
            if (done.isCancelled())
                return;
            auto view = std::static_pointer_cast<WebView>(weak.lock());
            if (!view || view->loadSerial_ != serial)
                return;
            --view->styleSheetFetches_;
            view->styleSheetArrived(url, WebNavigation::styleSheetText(url, done, view->baseURL()));
            if (view->loadSerial_ == serial)
                view->startStyleSheetFetches();
        };
        resourceFetches_.push_back(request);
        request->startAsynchronous();
    }
}

// The sheets a sheet imports from the page's own site, fetched as soon as it came: an import
// chain then builds the page again once, not once a link.
void WebView::prefetchImports(const std::string& sheetURL, const std::string& text)
{
    if (!committed_)
        return;
    for (const auto& url : committed_->importsOf(sheetURL, text))
        fetchStyleSheet(url);
}

// The pictures a sheet of the page names, which may be of another origin.
void WebView::notePictures(const std::string& sheetURL, const std::string& text)
{
    for (auto& url : WebNavigation::picturesNamedBy(sheetURL, text))
        sheetPictures_.insert(std::move(url));
}

// The page's pictures are fetched a few at a time, each with room for what it may bring taken
// from the page's budget until it is here: what is on its way counts too.
void WebView::startPictureFetches()
{
    if (!waitingForRoom_.empty() && remote_) {
        auto waiting = std::move(waitingForRoom_);
        waitingForRoom_.clear();
        for (const auto& url : waiting)
            decodePicture(url);
    }
    std::weak_ptr<View> weak = sharedView();
    const std::uint64_t serial = loadSerial_;
    while (picturesInFlight_ < pictureFetchesAtOnce && !pictureQueue_.empty()) {
        makePictureRoom(maxPictureFetchBytes);
        const std::size_t left = pagePictureBytes - std::min(pagePictureBytes, pictureBytes_);
        const bool waiting = picturesInFlight_ > 0 || picturesDecoding_ > 0 || picturesUndecoded_ > 0;
        // Room comes back as pictures are decoded: wait for it rather than fetch with less, and
        // let the pictures here be decoded first.
        if ((left < maxPictureFetchBytes || !waitingForRoom_.empty()) && waiting)
            break;
        const std::string url = pictureQueue_.front();
        pictureQueue_.pop_front();
        if (left == 0) {
            // No room left, nor any coming: the picture is not fetched.
            pictureArrived(url, std::nullopt);
            continue;
        }
        const std::size_t room = std::min(left, maxPictureFetchBytes);
        pictureBytes_ += room;
        pictureBytesChanged();
        ++picturesInFlight_;
        auto request = net::HttpRequest::create(url);
        request->addRequestHeader("User-Agent", net::HttpRequest::userAgent());
        request->setTimeOutSeconds(resourceTimeOutSeconds);
        request->setMaxReplyBytes(room);
        // Another site's picture comes without the person's cookies: its bytes go to the page.
        request->setSendsCookies(committed_ && committed_->sendsCookiesTo(url));
        request->onCompleted = [weak, serial, url, room](net::HttpRequest& done) {
            if (done.isCancelled())
                return;
            auto view = std::static_pointer_cast<WebView>(weak.lock());
            if (!view || view->loadSerial_ != serial)
                return;
            std::optional<fnd::Bytes> bytes;
            if (!done.error() && done.responseStatusCode() < 400)
                bytes = done.takeResponseData();
            view->pictureFetched(url, std::move(bytes), room);
        };
        resourceFetches_.push_back(request);
        request->startAsynchronous();
    }
}

// The header tells the picture's size before anything is decoded: the layout gives it its box,
// and the picture is decoded once the box is known, at its size.
void WebView::pictureFetched(const std::string& url, std::optional<std::vector<std::uint8_t>> bytes, std::size_t room)
{
    --picturesInFlight_;
    pictureBytes_ -= room;
    const auto size = bytes ? gfx::Image::pixelSizeOf(*bytes) : std::nullopt;
    if (!size) {
        // A broken picture leaves no box; the page goes on.
        pictureArrived(url, std::nullopt);
    } else if (!makePictureRoom(bytes->size())) {
        // Past the page's bound the picture keeps its box, empty, and the rest is drawn.
        pictureArrived(url, *size);
    } else {
        pictureBytes_ += bytes->size();
        pictureBytesChanged();
        HeldPicture& held = held_[url];
        ++picturesUndecoded_;
        held.bytes = bytes->size();
        held.hasBytes = true;
        held.size = *size;
        pictures_[url] = {*size, std::nullopt};
        std::weak_ptr<View> weak = sharedView();
        ++picturesHandedOver_;
        remote_->pictureArrived(url, *size, &*bytes, [weak, serial = loadSerial_, url](bool awaits) {
            auto view = std::static_pointer_cast<WebView>(weak.lock());
            if (!view || view->loadSerial_ != serial)
                return;
            --view->picturesHandedOver_;
            (awaits ? view->awaitingLayout_ : view->toDecode_).insert(url);
            view->postSettle();
        });
    }
    startPictureFetches();
}

void WebView::postSettle()
{
    if (settlePosted_)
        return;
    settlePosted_ = true;
    std::weak_ptr<View> weak = sharedView();
    fnd::RunLoop::main().post([weak, serial = loadSerial_] {
        auto view = std::static_pointer_cast<WebView>(weak.lock());
        if (view && view->loadSerial_ == serial)
            view->settlePictures();
    });
}

// Pictures that arrive together cost one layout, once per turn of the main loop at most; while
// many keep arriving, the layout waits until they are as many as half those laid out before
// (or none is on its way), so that a page of thousands is laid out a few dozen times, not once each.
// The first to come wait for those already handed to the page, whose boxes its next replies
// tell: a page of a few pictures is laid out once, not once a picture.
void WebView::settlePictures()
{
    settlePosted_ = false;
    if (!remote_)
        return;
    // Also when none is on its way: those here may hold the room the next ones wait for.
    const bool lastCame = picturesInFlight_ == 0;
    const bool othersTold = arrivalsLaidOut_ == 0 && picturesHandedOver_ > 0;
    if (!awaitingLayout_.empty() && !othersTold && (lastCame || 2 * awaitingLayout_.size() >= arrivalsLaidOut_)) {
        arrivalsLaidOut_ += awaitingLayout_.size();
        toDecode_.merge(awaitingLayout_);
        awaitingLayout_.clear();
        remote_->layoutAgain();
    }
    updateContent();
}

// After a layout: the pictures laid out are decoded at their boxes' sizes, and those whose box
// grew past what they were decoded for again.
void WebView::decodePictures()
{
    // Decoded at the boxes the next layout gives them, once it is in.
    if (!remote_ || remote_->layoutPending())
        return;
    const std::size_t layouts = remote_->snapshot().costs.layouts;
    if (layouts == 0)
        return;
    if (layouts != layoutsSeen_) {
        layoutsSeen_ = layouts;
        for (const auto& [url, held] : held_) {
            if (held.everDecoded && !held.decoding && held.hasBytes)
                toDecode_.insert(url);
        }
    }
    const auto pending = std::move(toDecode_);
    toDecode_.clear();
    for (const auto& url : pending)
        decodePicture(url);
}

void WebView::decodePicture(const std::string& url)
{
    const auto found = held_.find(url);
    if (found == held_.end() || found->second.decoding || !found->second.hasBytes)
        return;
    HeldPicture& held = found->second;
    std::uint64_t pixels = maxPicturePixels;
    const auto& boxes = remote_->snapshot().pictureBoxes;
    if (const auto box = boxes.find(url); box != boxes.end() && !box->second.isEmpty()) {
        const double scale = Screen::main().scale();
        pixels = std::min<std::uint64_t>(pixels, static_cast<std::uint64_t>(std::ceil(box->second.width * scale))
            * static_cast<std::uint64_t>(std::ceil(box->second.height * scale)));
    }
    const gfx::Size target = gfx::Image::pixelSizeWithin(held.size, pixels);
    if (held.everDecoded && target.width <= held.decodedAt.width * regrowth && target.height <= held.decodedAt.height * regrowth)
        return;
    const auto cost = static_cast<std::size_t>(target.width * target.height) * sizeof(std::uint32_t);
    if (!makePictureRoom(cost)) {
        // Room comes back as the pictures on their way arrive and those decoding are done.
        const bool roomMayCome = picturesInFlight_ > 0 || picturesDecoding_ > 0;
        if (roomMayCome) {
            waitingForRoom_.insert(url);
            return;
        }
        if (!held.everDecoded) {
            // Past the page's bound the picture keeps its box, empty, and the rest is drawn.
            --picturesUndecoded_;
            dropHeldBytes(url);
            held_.erase(found);
            pictureArrived(url, pictures_[url].size);
        }
        return;
    }
    pictureBytes_ += cost;
    pictureBytesChanged();
    held.decoding = true;
    held.decodingCost = cost;
    ++picturesDecoding_;
    keptBytes_.erase(url);
    fetching_.insert(url);
    remote_->decode(url, static_cast<std::uint64_t>(target.width * target.height));
}

void WebView::pictureDecoded(const std::string& url, std::optional<gfx::Size> pixels)
{
    auto self = sharedView();
    const auto found = held_.find(url);
    if (found == held_.end() || !found->second.decoding)
        return;
    HeldPicture& held = found->second;
    const std::size_t cost = held.decodingCost;
    held.decoding = false;
    --picturesDecoding_;
    if (!held.everDecoded)
        --picturesUndecoded_;
    if (!pixels) {
        pictureBytes_ -= cost;
        dropHeldBytes(url);
        if (held.everDecoded) {
            // Kept at the size it had.
            fetching_.erase(url);
            finishWhenSettled();
        } else {
            held_.erase(found);
            pictureArrived(url, std::nullopt);
        }
        startPictureFetches();
        return;
    }
    pictureBytes_ -= held.decodedCost;
    held.decodedCost = cost;
    held.everDecoded = true;
    held.decodedAt = *pixels;
    // Decoded at its own size, it is never decoded again.
    if (held.decodedAt.width >= held.size.width && held.decodedAt.height >= held.size.height)
        dropHeldBytes(url);
    else if (held.hasBytes)
        keptBytes_.insert(url);
    pictures_[url].decoded = *pixels;
    fetching_.erase(url);
    startPictureFetches();
    finishWhenSettled();
}

// Room for `bytes` more within the page's picture budget, letting go of the encoded bytes of
// pictures already decoded (they are then not decoded again, larger) when it must.
bool WebView::makePictureRoom(std::size_t bytes)
{
    while (pictureBytes_ + bytes > pagePictureBytes && !keptBytes_.empty()) {
        const std::string url = *keptBytes_.begin();
        dropHeldBytes(url);
    }
    return pictureBytes_ + bytes <= pagePictureBytes;
}

void WebView::dropHeldBytes(const std::string& url)
{
    keptBytes_.erase(url);
    const auto found = held_.find(url);
    if (found == held_.end() || !found->second.hasBytes)
        return;
    pictureBytes_ -= found->second.bytes;
    found->second.bytes = 0;
    found->second.hasBytes = false;
    if (remote_)
        remote_->dropBytes(url);
}

void WebView::pictureBytesChanged()
{
    peakPictureBytes_ = std::max(peakPictureBytes_, pictureBytes_);
}

void WebView::pictureArrived(const std::string& url, std::optional<gfx::Size> size)
{
    auto self = sharedView();
    pictures_[url] = {size.value_or(gfx::Size{}), std::nullopt};
    if (!remote_) {
        fetching_.erase(url);
        return;
    }
    // Still fetching until the page has it: the finish waits for the layout with its box.
    std::weak_ptr<View> weak = self;
    remote_->pictureArrived(url, size, nullptr, [weak, serial = loadSerial_, url](bool awaits) {
        auto view = std::static_pointer_cast<WebView>(weak.lock());
        if (!view || view->loadSerial_ != serial)
            return;
        view->fetching_.erase(url);
        if (awaits)
            view->awaitingLayout_.insert(url);
        view->postSettle();
    });
}

void WebView::styleSheetArrived(const std::string& url, std::string text)
{
    auto self = sharedView();
    fetching_.erase(url);
    --styleSheetsInFlight_;
    text = tookSheet(url, std::move(text));
    if (!remote_)
        return;
    styleSheets_.insert(url);
    remote_->addStyleSheet(url, text);
    // The page is built again with the sheet, once the last of them has come.
    if (styleSheetsInFlight_ > 0 || !remote_)
        return;
    for (const auto& wanted : remote_->snapshot().wantedStyleSheets) {
        if (!styleSheets_.contains(wanted))
            return;
    }
    std::weak_ptr<View> weak = sharedView();
    remote_->styleSheetsArrived([weak, serial = loadSerial_] {
        auto view = std::static_pointer_cast<WebView>(weak.lock());
        if (!view || view->loadSerial_ != serial || !view->remote_)
            return;
        view->wantedScanned_ = false;
        view->pageText_ = view->remote_->snapshot().text;
        view->updateContent();
    });
}

std::string WebView::tookSheet(const std::string& url, std::string text)
{
    // The page's sheets together are kept within the bound the layout reads.
    const std::size_t room = web::PageLimits::pageStyleSheetBytes
        - std::min(web::PageLimits::pageStyleSheetBytes, styleSheetBytesRead_);
    if (text.size() > room) {
        std::cerr << "jobclient: the page " << fnd::addressForTheLog(baseURL()) << " had its style sheet "
                  << fnd::addressForTheLog(url) << " cut at the bound of "
                  << web::PageLimits::pageStyleSheetBytes << " bytes of its sheets together\n";
        text.resize(room);
    }
    styleSheetBytesRead_ += text.size();
    prefetchImports(url, text);
    notePictures(url, text);
    return text;
}

WebView::PageCosts WebView::pageCosts() const
{
    PageCosts costs;
    if (remote_)
        static_cast<DrawingCosts&>(costs) = remote_->snapshot().costs;
    costs.styleSheetBytesRead = styleSheetBytesRead_;
    costs.peakPictureBytes = peakPictureBytes_;
    {
        for (const auto& [url, picture] : pictures_) {
            if (picture.decoded)
                ++costs.picturesShown;
            else if (!picture.size.isEmpty() && !held_.contains(url))
                ++costs.picturesEmpty;
        }
    }
    costs.fetchesCancelled = fetchesCancelled_;
    costs.decodesDropped = decodesDropped_;
    return costs;
}

bool WebView::pictureBehind() const
{
    return remote_ && remote_->drawing();
}

std::optional<int> WebView::pageProcessId() const
{
    if (!remote_ || remote_->ended())
        return std::nullopt;
    return remote_->processId();
}

std::optional<gfx::Size> WebView::decodedPictureSize(const std::string& url) const
{
    const auto found = pictures_.find(url);
    if (found == pictures_.end())
        return std::nullopt;
    return found->second.decoded;
}

// MARK: the page

std::string WebView::baseURL() const
{
    return page_ ? page_->baseURL : std::string();
}

std::optional<URLRequest> WebView::request() const
{
    if (history_.empty())
        return std::nullopt;
    return history_[historyIndex_].request;
}

std::string WebView::pageTitle() const
{
    if (remote_)
        return remote_->title();
    return page_ ? page_->title : std::string();
}

const std::string& WebView::pageText() const
{
    return remote_ ? pageText_ : emptyText();
}

const std::string& WebView::pageSource() const
{
    return page_ ? page_->source : emptyText();
}

std::optional<gfx::Rect> WebView::textBox(std::string_view text) const
{
    auto box = remote_ ? remote_->textBox(text) : std::nullopt;
    if (!box)
        return std::nullopt;
    return content_->convertRectToView(*box, scrollView_.get());
}

std::vector<WebView::Link> WebView::links() const
{
    std::vector<Link> result;
    if (remote_) {
        for (const auto& link : remote_->snapshot().links)
            result.push_back({link.text, link.url, link.boxes});
    }
    return result;
}

std::vector<std::string> WebView::frames() const
{
    return page_ ? page_->frames : std::vector<std::string>{};
}

void WebView::setScriptsEnabled(bool enabled)
{
    scriptsEnabled_ = enabled;
    if (!enabled && remote_)
        remote_->dropScripts();
}

std::optional<std::string> WebView::evaluateScript(std::string_view script)
{
    if (!scriptsEnabled_ || !remote_ || !remote_->scripted())
        return std::nullopt;
    auto self = sharedView();
    return remote_->evaluate(script);
}

void WebView::runScript(std::string_view script)
{
    if (scriptsEnabled_ && remote_ && remote_->scripted())
        remote_->evaluateSoon(script);
}

double WebView::fittedHeight() const
{
    return sizeThatFits(bounds().size).height;
}

gfx::Size WebView::sizeThatFits(gfx::Size size) const
{
    if (!remote_)
        return {size.width, 0};
    // At its own width the view goes on with the height it has until the layout is in; asked
    // of another, the answer is waited for, as a script's is.
    const double height = size.width == bounds().width() ? remote_->layoutSoon(size.width, bounds().height())
                                                         : remote_->layout(size.width, bounds().height());
    // A page with nothing to show takes no room, whatever its margins.
    if (pageText_.empty() && pictures_.empty() && remote_->snapshot().wantedPictures.empty())
        return {size.width, 0};
    return {size.width, std::ceil(height)};
}

void WebView::updateContent()
{
    const gfx::Rect area = bounds();
    const double height = fittedHeight();
    static_cast<WebViewContent&>(*content_).viewportHeight = area.height();
    content_->setFrame({0, 0, area.width(), std::max(height, area.height())});
    scrollView_->setContentSize({area.width(), height});
    decodePictures();
    fetchResources();
    if (finishPending_) {
        finishWhenSettled();
    } else if (finishTold_ && height != toldHeight_) {
        toldHeight_ = height;
        if (auto delegate = delegate_.lock())
            delegate->webViewDidChangeContentHeight(*this);
    }
}

void WebView::didMoveToWindow()
{
    if (!window() && remote_)
        remote_->letPictureGo();
}

void WebView::layoutSubviews()
{
    if (scrollView_->superview().get() != this)
        insertSubview(scrollView_, 0);
    scrollView_->setFrame({0, 0, bounds().width(), bounds().height()});
    updateContent();
}

std::string WebView::displayedText() const
{
    return pageTitle();
}

std::vector<std::string> WebView::describedState() const
{
    auto state = View::describedState();
    if (auto current = request())
        state.push_back("url=" + current->url);
    if (loading_)
        state.push_back("loading");
    return state;
}

} // namespace ui

