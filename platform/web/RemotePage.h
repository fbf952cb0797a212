#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/web/PageProcess.h"
#include "platform/web/PageSnapshot.h"
#include "platform/web/PixelMemory.h"
#include "platform/web/WebViewPage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {
class Painter;
}

namespace web {

class PageProcess;
class ScriptBusyWindow;

// A page in a page process, as the client's web view holds it: each call a request to the
// process (which may hold other pages of its site), but what is read of the laid-out page (its
// text, links, where a text shows, what it wants), kept from the process's last word. Once the
// process has ended (it crashed, passed a limit, or was killed, whichever of its pages caused
// it) every call does nothing and onEnded has been, or is about to be, heard. Main thread only.
class RemotePage {
public:
    // What a reply may hold: a title's bytes, events (the page sends its last navigation and its
    // first alert of a turn), frames named by a page.
    static constexpr std::size_t kMaxTitleBytes = 64 << 10;
    static constexpr std::size_t kMaxEvents = 16;
    static constexpr std::size_t kMaxFrames = 100;

    struct Load {
        std::string html;
        std::string baseURL;
        // What the page's scripts see as their address.
        std::string location;
        std::string userAgent;
        bool scripts = true;
        // Style sheets the page is built with from the start, by address.
        std::map<std::string, std::string> styleSheets = {};
        // Where the page shows, when known: it is laid out there as it is built, and the first
        // layout() at that width asks nothing more.
        double width = 0;
        double viewportHeight = 0;
        // The screen's pixels a point, where the page is to be shown: its first screen (the
        // area of the width and viewport height at the top) is asked with the build, and drawn
        // as soon as it is built, so that the screen that shows it waits for no further word.
        double scale = 0;
    };

    // Whether a page process has work the client waits on and cannot see otherwise: a word not
    // yet taken in, an end not yet told (PageProcess::workUnderWay), or a decode asked and not
    // yet answered. Any thread.
    static bool workUnderWay();

    // A process holds the pages of one site, as browsers keep a site's pages: what its fonts and
    // glyphs cost is paid once, and its pages share its limits. A page takes another process
    // once its site's holds kMaxPagesShared pages, or holds more than kShareResidentLimit.
    static constexpr std::size_t kMaxPagesShared = 8;
    static constexpr std::size_t kShareResidentLimit = (std::size_t{128} << 20) * PageProcess::kSanitizerMemory;

    // In the process of `site` (its scheme and registrable domain) where one holds its pages and
    // takes another, else in a fresh one; a page of no site (empty) always in a fresh one.
    // Nothing when no page process could be started. `busy` is the page's busy window, which a
    // load takes along and its replies bring back.
    //
    // The process of the site whose last page went is kept for the site's next page, in
    // whichever web view it opens: a person who closes an article and opens the next pays no
    // fresh process. One site's at most, and only while within its share: it goes when a page
    // of another site opens, when another site's is kept, and at letKeptGo().
    static std::unique_ptr<RemotePage> open(std::shared_ptr<ScriptBusyWindow> busy, const std::string& site = {});
    // Ends the process kept for a site's next page (memory is short); none when none is kept.
    static void letKeptGo();
    // The process kept for a site's next page, if any.
    static std::optional<int> keptProcessId();
    ~RemotePage();
    RemotePage(const RemotePage&) = delete;
    RemotePage& operator=(const RemotePage&) = delete;

    // Builds the page; its title, frames and scripts. Nothing when the process ended. Waits for
    // the process: for tests and measures; the web view asks with `built`, which hears at a
    // later turn of the main run loop. Callbacks given to a page are dropped with it.
    std::optional<WebViewPage> load(const Load& load);
    void load(const Load& load, std::function<void(std::optional<WebViewPage>)> built);
    // Runs the page's inline scripts in order: waits for the process (for tests and measures),
    // or `ran` hears at a later turn of the main run loop, their effects taken in.
    void runScripts();
    void runScripts(std::function<void()> ran);
    std::optional<std::string> evaluate(std::string_view script);
    // Runs it without waiting for its result: what the page is asked next waits behind it, and its
    // effects are taken in as its reply comes.
    void evaluateSoon(std::string_view script);
    // Ends the page's scripts as its busy window would; or drops its script context.
    void stopScripts();
    void dropScripts();

    // As WebViewDocument's (see there); the height from the process's last layout when the width
    // is the same and nothing came since.
    double layout(double width, double viewportHeight);
    // The height from the process's last layout, a layout at `width` asked when it was at
    // another (onLaidOut hears when it is in).
    double layoutSoon(double width, double viewportHeight);
    // A draw is asked and not yet in.
    bool drawing() const { return drawAsked_; }
    // A build or layout is asked and not yet in: what the page's boxes are is about to change.
    bool layoutPending() const;
    void layoutAgain() { layoutWanted_ = true; }
    // Draws what meets `clip` (page points) at the painter's scale, with the page's top left at
    // the painter's origin, from the picture the process drew into the shared frame.
    void draw(gfx::Painter& painter, const gfx::Rect& clip, double width, double viewportHeight);
    // The view left the screen: its picture goes, from the client and from the frame the
    // process drew it in, and the next draw asks again.
    void letPictureGo();

    const PageSnapshot& snapshot() const { return snapshot_; }
    std::optional<std::string> linkAt(gfx::Point point) const;
    std::optional<gfx::Rect> textBox(std::string_view text) const { return findTextBox(snapshot_.placed, text); }
    const std::string& title() const { return title_; }
    bool scripted() const { return scripted_; }
    bool scriptsStopped() const { return stopped_; }

    // A picture came: its encoded bytes and the size it states, or only its size (left empty),
    // or neither (it failed). True when the layout waits for it.
    bool pictureArrived(const std::string& url, std::optional<gfx::Size> size, const std::vector<std::uint8_t>* bytes);
    void pictureArrived(const std::string& url, std::optional<gfx::Size> size, const std::vector<std::uint8_t>* bytes,
        std::function<void(bool awaits)> then);
    // Decodes the picture's bytes at most `maxPixels` large; onDecoded hears how it went.
    void decode(const std::string& url, std::uint64_t maxPixels);
    void dropBytes(const std::string& url);
    void addStyleSheet(const std::string& url, const std::string& text);
    // `rebuilt` hears once the page is built again with them.
    void styleSheetsArrived(std::function<void()> rebuilt);

    // What the built page holds and what its layout cost (see web::extentFrom); nothing once the
    // process ended.
    std::optional<fnd::Value> extent();

    bool ended() const;
    std::size_t residentBytes() const;
    int processId() const;
    // Its process was ended at its start's bound, never having started.
    bool processNeverStarted() const;
    // Ends the process now, as a limit would; `cause` is what onEnded hears.
    void kill(const std::string& cause);

    // What the page's scripts ask of the client, in order, on the main thread.
    std::function<void(const std::string& url)> onNavigate;
    std::function<void(const std::string& message)> onAlert;
    // A decode ended: the pixel size it was decoded at, or nothing when it failed.
    std::function<void(const std::string& url, std::optional<gfx::Size> pixels)> onDecoded;
    // A layout asked by layoutSoon is in.
    std::function<void()> onLaidOut;
    // The process ended, and with it the page: why.
    std::function<void(const std::string& cause)> onEnded;

private:
    // A page process and the pages it holds.
    struct Share;
    // The process holding each site's pages, while it holds any or is kept.
    static std::map<std::string, std::weak_ptr<Share>>& sharesBySite();
    // The process of the site whose last page went.
    static std::shared_ptr<Share>& kept();
    RemotePage(std::shared_ptr<Share> share, std::shared_ptr<ScriptBusyWindow> busy);
    // A decode's end, which the process sent for this page.
    void decoded(const fnd::Value& event);
    void processEnded(const std::string& cause);
    // Sends the request; applies what its reply says of the page and tells its events. Nothing
    // when the process ended, or its reply was out of its form (the process is then ended).
    std::optional<fnd::Value> ask(fnd::Value request, int fd = -1);
    // False, with the process ended, when the reply is out of its form.
    bool apply(const fnd::Value& reply);
    // Sends the request; `then` hears its reply, applied (nothing when there is none), at a later
    // turn of the main run loop, unless the page went first.
    void askThen(fnd::Value request, int fd, std::function<void(const fnd::Value*)> then, bool whileDrawing = false);
    // Sends the request, its reply applied as it comes: what the client need not wait for.
    void tell(fnd::Value request);
    fnd::Value loadRequest(const Load& load);
    std::optional<WebViewPage> builtPage(const Load& load, const fnd::Value& reply);
    fnd::Value pictureRequest(const std::string& url, std::optional<gfx::Size> size, const std::vector<std::uint8_t>* bytes,
        int& fd);
    bool layoutNeeded(double width) const;
    // What the page last drew, as the client keeps it: the area, in page points, at a scale, of
    // a layout at a width, as the page stood (generation_).
    struct Shown {
        gfx::Rect area;
        double scale = 0;
        double width = 0;
        double viewportHeight = 0;
        std::uint64_t generation = 0;
        // None while nothing is shown.
        int pixelWidth = 0;
        int pixelHeight = 0;

        bool same(const Shown& other) const
        {
            return area == other.area && scale == other.scale && width == other.width
                && viewportHeight == other.viewportHeight && generation == other.generation;
        }
    };
    void askDraw(const Shown& wanted);
    // Ends the process for what it sent; always false.
    bool fault(const std::string& what);
    void scheduleTimer(double at);
    void tick();
    bool ensureFrame(std::size_t bytes);

    std::shared_ptr<Share> share_;
    std::shared_ptr<PageProcess> process_;
    // What the page's requests name it by in its process.
    std::uint64_t id_ = 0;
    std::shared_ptr<ScriptBusyWindow> busy_;
    PageSnapshot snapshot_;
    // The origin of the page loaded, whose characters drawn are told on to the next process.
    std::string site_;
    bool layoutWanted_ = false;
    bool layoutAsked_ = false;
    // The height of the last layout at each width the page was laid out at.
    std::map<int, double> heightAt_;
    // Bumped as what the page shows changes: a layout told, a picture decoded.
    std::uint64_t generation_ = 0;
    Shown shown_;
    // The client's copy of it: the process may write the frame again at any time.
    PixelMemory picture_;
    // Counts the times the picture was let go: a draw asked before is not kept.
    std::uint64_t picturesLetGo_ = 0;
    bool drawAsked_ = false;
    // The draw asked is the first screen, asked with the build rather than by a screen.
    bool askedAhead_ = false;
    // Within draw's wait for its picture.
    bool drawing_ = false;
    // Loads asked and not yet answered.
    int building_ = 0;
    // Held while the page is: what a callback of it checks.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::string title_;
    bool scripted_ = false;
    bool stopped_ = false;
    // The page's next timer: a perform on the client's run loop, dropped with its token.
    std::shared_ptr<int> timer_;
    double timerAt_ = 0;
    // The frame shared with the process; sent again when it grows.
    std::optional<PageProcess::Frame> frame_;
    bool frameSent_ = false;
    // Decodes asked and not yet answered; and each one's picture and the most pixels it may hold.
    std::size_t decodesAsked_ = 0;
    std::multimap<std::string, std::uint64_t> decodeBounds_;
};

} // namespace web
