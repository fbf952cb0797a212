#include "platform/web/RemotePage.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Heap.h"
#include "platform/foundation/LogText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/web/PageProcess.h"
#include "platform/web/ScriptBusyWindow.h"
#include "platform/web/WebViewPage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <vector>

namespace web {

namespace {

// A frame the page draws into is at most this big; a taller area is drawn in bands.
constexpr std::size_t kMaxFrameBytes = std::size_t{16} << 20;
// How long a screen waits for the page's new picture before it shows the last one.
constexpr std::chrono::milliseconds kFrameWait{500};
// What a page's copy in the client holds for the heap to be given back as it goes: an
// article holds tens of kilobytes.
constexpr std::size_t kHeapGiveBackBytes = std::size_t{1} << 20;
// A picture is decoded at most this many pixels across or down (it has 2^22 pixels at most).
constexpr std::uint64_t kMaxDecodedSide = std::uint64_t{1} << 22;
// What the log shows of one line a page process writes.
constexpr std::size_t kPageLogLineBytes = 1000;

// What of `clip` a draw at `scale` shows: within the frame's bound, a taller area keeping its top.
gfx::Rect areaWithinFrame(const gfx::Rect& clip, double scale)
{
    const double rows = std::max(1.0, std::floor(kMaxFrameBytes / (4 * std::max(1.0, std::ceil(clip.width() * scale) + 1))) - 1);
    return {clip.minX(), clip.minY(), clip.width(), std::min(clip.height(), rows / scale)};
}

std::atomic<std::size_t>& decodesUnderWayCount()
{
    static std::atomic<std::size_t> count{0};
    return count;
}

} // namespace

bool RemotePage::workUnderWay()
{
    return PageProcess::workUnderWay() || decodesUnderWayCount().load() > 0;
}

struct RemotePage::Share {
    std::shared_ptr<PageProcess> process;
    // Empty for a page of no site, which no other page shares.
    std::string site;
    std::uint64_t nextPage = 1;
    std::map<std::uint64_t, RemotePage*> pages;
    // Memory for a page's copy of its picture, left by the last page that went.
    PixelMemory pixels;

    // Whether a page more may go in: the process has not ended, and its pages stay within
    // what the site's share of the limits allows.
    bool takesAnother() const
    {
        return !process->ended() && pages.size() < kMaxPagesShared && process->residentBytes() < kShareResidentLimit;
    }

    static std::shared_ptr<Share> make(std::shared_ptr<PageProcess> process)
    {
        auto share = std::make_shared<Share>();
        share->process = std::move(process);
        std::weak_ptr<Share> weak = share;
        share->process->onEvent = [weak](const fnd::Value& event) {
            auto share = weak.lock();
            if (!share)
                return;
            if (messageText(event, "event") == "log") {
                // The page's own lines, told in the client's log as the page's: each in one line of
                // its own, escaped, so that a page can neither write a line of the client's nor
                // reach the terminal.
                std::cerr << "jobclient: page process " << share->process->pid() << " says: "
                          << fnd::oneLogLine(messageText(event, "line"), kPageLogLineBytes) << "\n";
                return;
            }
            const auto* named = fnd::member(event, "page");
            const std::uint64_t id = named && named->is_number_unsigned() ? named->get<std::uint64_t>() : 0;
            if (id == 0 || id >= share->nextPage) {
                share->process->kill("it sent a decode for no page");
                return;
            }
            // The end of a decode for a page that went since: nothing waits for it.
            if (const auto page = share->pages.find(id); page != share->pages.end())
                page->second->decoded(event);
        };
        share->process->onEnded = [weak](const std::string& cause) {
            auto share = weak.lock();
            if (!share)
                return;
            if (kept() == share)
                kept().reset();
            // Each page told in turn, one hearing of it may end another (a view that goes).
            std::vector<std::uint64_t> ids;
            for (const auto& [id, page] : share->pages)
                ids.push_back(id);
            for (const auto id : ids) {
                if (const auto page = share->pages.find(id); page != share->pages.end())
                    page->second->processEnded(cause);
            }
        };
        return share;
    }
};

std::map<std::string, std::weak_ptr<RemotePage::Share>>& RemotePage::sharesBySite()
{
    static auto* shares = new std::map<std::string, std::weak_ptr<Share>>;
    return *shares;
}

std::shared_ptr<RemotePage::Share>& RemotePage::kept()
{
    static auto* share = new std::shared_ptr<Share>;
    return *share;
}

void RemotePage::letKeptGo()
{
    // Its process is killed and reaped as its share goes.
    kept().reset();
}

std::optional<int> RemotePage::keptProcessId()
{
    if (!kept())
        return std::nullopt;
    return kept()->process->pid();
}

std::unique_ptr<RemotePage> RemotePage::open(std::shared_ptr<ScriptBusyWindow> busy, const std::string& site)
{
    // On a virtual clock time stands still while a page works, as it did with the page in this
    // process: a timer's run, answered later, still falls within the same instant.
    static const bool heard = (fnd::RunLoop::main().setOutsideWork(&RemotePage::workUnderWay), true);
    (void)heard;
    // The person has gone on to another site: the last one's process would only hold memory.
    if (kept() && !site.empty() && kept()->site != site)
        letKeptGo();
    auto& shares = sharesBySite();
    std::erase_if(shares, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<Share> share;
    if (!site.empty()) {
        if (const auto found = shares.find(site); found != shares.end())
            share = found->second.lock();
        if (share && !share->takesAnother())
            share = nullptr;
    }
    if (!share) {
        auto process = PageProcess::take();
        if (!process)
            return nullptr;
        share = Share::make(std::move(process));
        share->site = site;
        if (!site.empty())
            shares[site] = share;
    }
    if (kept() == share)
        kept().reset();
    return std::unique_ptr<RemotePage>(new RemotePage(std::move(share), std::move(busy)));
}

RemotePage::RemotePage(std::shared_ptr<Share> share, std::shared_ptr<ScriptBusyWindow> busy)
    : share_(std::move(share))
    , process_(share_->process)
    , id_(share_->nextPage++)
    , busy_(std::move(busy))
{
    share_->pages[id_] = this;
    // The last page's copy of its picture, as memory for this one's.
    picture_ = std::move(share_->pixels);
    // The process's frame, or the one its last page drew into: the page's first draw hands it
    // over, mapped already on this side.
    frame_ = process_->takeFrame();
}

void RemotePage::decoded(const fnd::Value& event)
{
    // One decoded picture for each decode asked, of at most the pixels any decode is asked.
    const auto* size = fnd::member(event, "size");
    const bool sized = size && size->is_array() && size->size() == 2 && (*size)[0].is_number_unsigned()
        && (*size)[1].is_number_unsigned() && (*size)[0].get<std::uint64_t>() <= kMaxDecodedSide
        && (*size)[1].get<std::uint64_t>() <= kMaxDecodedSide;
    if (decodesAsked_ == 0 || !fnd::member(event, "url") || !fnd::member(event, "url")->is_string()
        || !(sized || (size && size->is_null()))) {
        fault("a decode out of its form");
        return;
    }
    // The end of a decode of this picture, at no more pixels than that decode was asked for.
    const auto asked = decodeBounds_.find(messageText(event, "url"));
    if (asked == decodeBounds_.end()
        || (sized && (*size)[0].get<std::uint64_t>() * (*size)[1].get<std::uint64_t>() > std::max<std::uint64_t>(asked->second, 1))) {
        fault("a decode out of its bounds");
        return;
    }
    decodeBounds_.erase(asked);
    --decodesAsked_;
    --decodesUnderWayCount();
    ++generation_;
    if (!onDecoded)
        return;
    std::optional<gfx::Size> pixels;
    if (sized)
        pixels = gfx::Size{(*size)[0].get<double>(), (*size)[1].get<double>()};
    onDecoded(messageText(event, "url"), pixels);
}

void RemotePage::processEnded(const std::string& cause)
{
    timer_.reset();
    decodesUnderWayCount() -= decodesAsked_;
    decodesAsked_ = 0;
    decodeBounds_.clear();
    if (onEnded)
        onEnded(cause);
}

RemotePage::~RemotePage()
{
    decodesUnderWayCount() -= decodesAsked_;
    // What a big page's copy held (its text, links and where each shows, in small blocks) goes
    // back to the system with it, whatever the heap still holds around it. Not after every page:
    // the trim gives back the free top of the heap too, where the screen's picture of the next
    // page would have been drawn, and each page then faulted its megabytes in anew (several
    // milliseconds a page on a virtual machine, more than the page's own work). Its picture is
    // apart from the heap (PixelMemory) and stays for the site's next page.
    if (snapshot_.bytes() >= kHeapGiveBackBytes || process_->ended())
        fnd::giveBackHeapSoon();
    share_->pages.erase(id_);
    // The memory of its picture, in the client and in the process, is kept for the site's next
    // page: the memory a page leaves costs more to make again than to keep, above all in a
    // virtual machine. A process whose other pages stay holds it only for a page that follows
    // within this turn (the next of this web view), so that a site's pages hold at most one
    // page's worth beyond their own.
    share_->pixels = std::move(picture_);
    if (frame_)
        process_->giveBackFrame(*frame_);
    if (!share_->pages.empty()) {
        fnd::RunLoop::main().post([weak = std::weak_ptr<Share>(share_)] {
            auto share = weak.lock();
            if (!share || share->pages.empty())
                return;
            share->pixels.release();
            share->process->emptyFrameLeft();
        });
    }
    if (process_->ended())
        return;
    // The page goes from its process, which stays for the site's next page, in this web view or
    // another, while it is within the site's share.
    process_->requestAsync({{"op", "drop"}, {"page", id_}}, -1, [](std::optional<fnd::Value>) {});
    if (share_->pages.empty() && !share_->site.empty() && share_->takesAnother())
        kept() = share_;
}

std::optional<fnd::Value> RemotePage::ask(fnd::Value request, int fd)
{
    request["page"] = id_;
    auto reply = process_->request(std::move(request), fd);
    if (reply && !apply(*reply))
        return std::nullopt;
    return reply;
}

bool RemotePage::apply(const fnd::Value& reply)
{
    // Checked whole before any of it is taken: a reply out of its form is the process's fault.
    const auto* title = fnd::member(reply, "title");
    const auto* snapshotField = fnd::member(reply, "snapshot");
    const auto* next = fnd::member(reply, "nextTimer");
    const auto* events = fnd::member(reply, "events");
    if (!reply.is_object() || (title && (!title->is_string() || title->get_ref<const std::string&>().size() > kMaxTitleBytes))
        || (next && (!next->is_number() || !std::isfinite(next->get<double>())))
        || (events && (!events->is_array() || events->size() > kMaxEvents)))
        return fault("a reply out of its form");
    std::optional<PageSnapshot> snapshot;
    if (snapshotField && !(snapshot = PageSnapshot::fromValue(*snapshotField)))
        return fault("a snapshot out of its form");
    if (events) {
        for (const auto& event : *events) {
            const auto* url = fnd::member(event, "navigate");
            const auto* message = fnd::member(event, "alert");
            if (!event.is_object() || event.size() != 1 || (url && !url->is_string()) || (message && !message->is_string())
                || (!url && !message))
                return fault("an event out of its form");
        }
    }

    title_ = title ? title->get<std::string>() : std::string();
    scripted_ = messageFlag(reply, "scripted");
    stopped_ = messageFlag(reply, "stopped");
    // The time its scripts ran is the page's to tell; the loads it asked for the client counts.
    if (const auto* busy = fnd::member(reply, "busy"); busy && busy_)
        busy_->restoreRuns(*busy);
    if (snapshot) {
        snapshot_ = std::move(*snapshot);
        ++generation_;
        if (snapshot_.width >= 1)
            heightAt_[static_cast<int>(snapshot_.width)] = snapshot_.height;
    }
    else if (const auto* costs = fnd::member(reply, "costs"))
        snapshot_.costs = costsFrom(*costs);
    if (next)
        scheduleTimer(next->get<double>());
    else
        timer_.reset();
    if (!events)
        return true;
    for (const auto& event : *events) {
        if (const auto* url = fnd::member(event, "navigate"); url && onNavigate)
            onNavigate(url->get<std::string>());
        else if (const auto* message = fnd::member(event, "alert"); message && onAlert)
            onAlert(message->get<std::string>());
    }
    return true;
}

bool RemotePage::fault(const std::string& what)
{
    process_->kill("it sent " + what);
    return false;
}

void RemotePage::scheduleTimer(double at)
{
    if (timer_ && timerAt_ == at)
        return;
    timer_ = std::make_shared<int>(0);
    timerAt_ = at;
    const double delay = std::max(0.0, at - fnd::Clock::current().monotonic());
    fnd::RunLoop::main().performAfter(delay, timer_, [this] { tick(); });
}

void RemotePage::tick()
{
    timer_.reset();
    tell({{"op", "tick"}});
}

fnd::Value RemotePage::loadRequest(const Load& load)
{
    fnd::Value sheets = fnd::Value::object();
    for (const auto& [url, text] : load.styleSheets)
        sheets[url] = text;
    site_ = originOf(load.location.empty() ? load.baseURL : load.location);
    return {{"op", "load"}, {"html", fnd::makeData(fnd::Bytes(load.html.begin(), load.html.end()))},
        {"baseURL", load.baseURL}, {"location", load.location}, {"userAgent", load.userAgent}, {"scripts", load.scripts},
        {"styleSheets", std::move(sheets)}, {"width", load.width}, {"viewportHeight", load.viewportHeight},
        {"busy", busy_ ? busy_->state() : fnd::Value::object()}};
}

std::optional<WebViewPage> RemotePage::builtPage(const Load& load, const fnd::Value& reply)
{
    WebViewPage page;
    page.source = load.html;
    page.baseURL = load.baseURL;
    const auto* read = fnd::member(reply, "page");
    if (!read)
        return page;
    const auto* title = fnd::member(*read, "title");
    const auto* frames = fnd::member(*read, "frames");
    const auto* scripts = fnd::member(*read, "scripts");
    if (!read->is_object() || (title && !title->is_string()) || (frames && (!frames->is_array() || frames->size() > kMaxFrames))
        || (scripts && !scripts->is_array())) {
        fault("a page out of its form");
        return std::nullopt;
    }
    page.title = title ? title->get<std::string>() : std::string();
    static const auto* none = new fnd::Value(fnd::Value::array());
    for (const auto& frame : frames ? *frames : *none) {
        if (!frame.is_string()) {
            fault("a page out of its form");
            return std::nullopt;
        }
        page.frames.push_back(frame.get<std::string>());
    }
    for (const auto& script : scripts ? *scripts : *none)
        page.scripts.push_back({messageText(script, "text"), messageText(script, "src")});
    return page;
}

std::optional<WebViewPage> RemotePage::load(const Load& load)
{
    auto reply = ask(loadRequest(load));
    if (!reply)
        return std::nullopt;
    return builtPage(load, *reply);
}

void RemotePage::load(const Load& load, std::function<void(std::optional<WebViewPage>)> built)
{
    ++building_;
    askThen(loadRequest(load), -1, [this, load, built = std::move(built)](const fnd::Value* reply) {
        --building_;
        built(reply ? builtPage(load, *reply) : std::nullopt);
    });
    // The screen that shows the page asks for its top next; asked now, it is drawn right after
    // the build, while the client takes the build in.
    if (load.scale >= 1 && load.width >= 1 && load.viewportHeight >= 1 && !drawAsked_) {
        askDraw({areaWithinFrame({0, 0, load.width, load.viewportHeight}, load.scale), load.scale, load.width, load.viewportHeight});
        askedAhead_ = drawAsked_;
    }
}

void RemotePage::tell(fnd::Value request)
{
    askThen(std::move(request), -1, [](const fnd::Value*) {});
}

void RemotePage::askThen(fnd::Value request, int fd, std::function<void(const fnd::Value*)> then, bool whileDrawing)
{
    request["page"] = id_;
    process_->requestAsync(std::move(request), fd,
        [this, alive = std::weak_ptr<int>(alive_), then = std::move(then), whileDrawing](std::optional<fnd::Value> reply) {
            if (!alive.lock())
                return;
            if (reply && !apply(*reply))
                reply.reset();
            // A reply taken while the screen is drawn changes what the page holds; what follows
            // it for the view (a build told, a layout in) waits for the drawing to end.
            if (drawing_ && !whileDrawing) {
                fnd::RunLoop::main().post([alive, then, reply = std::move(reply)] {
                    if (alive.lock())
                        then(reply ? &*reply : nullptr);
                });
                return;
            }
            then(reply ? &*reply : nullptr);
        });
}

void RemotePage::runScripts()
{
    ask({{"op", "runScripts"}});
}

void RemotePage::runScripts(std::function<void()> ran)
{
    askThen({{"op", "runScripts"}}, -1, [ran = std::move(ran)](const fnd::Value*) { ran(); });
}

std::optional<std::string> RemotePage::evaluate(std::string_view script)
{
    auto reply = ask({{"op", "evaluate"}, {"script", std::string(script)}});
    if (!reply)
        return std::nullopt;
    const auto* result = fnd::member(*reply, "result");
    if (!result || !result->is_string())
        return std::nullopt;
    return result->get<std::string>();
}

void RemotePage::evaluateSoon(std::string_view script)
{
    tell({{"op", "evaluate"}, {"script", std::string(script)}});
}

void RemotePage::stopScripts()
{
    tell({{"op", "stopScripts"}});
}

void RemotePage::dropScripts()
{
    tell({{"op", "dropScripts"}});
}

double RemotePage::layout(double width, double viewportHeight)
{
    if (layoutNeeded(width)) {
        const bool again = std::exchange(layoutWanted_, false);
        ask({{"op", "layout"}, {"width", width}, {"viewportHeight", viewportHeight}, {"again", again}});
    }
    return snapshot_.height;
}

double RemotePage::layoutSoon(double width, double viewportHeight)
{
    // A page being built is laid out at the width it shows at as it is built.
    if (building_ == 0 && !layoutAsked_ && layoutNeeded(width)) {
        const bool again = std::exchange(layoutWanted_, false);
        layoutAsked_ = true;
        askThen({{"op", "layout"}, {"width", width}, {"viewportHeight", viewportHeight}, {"again", again}}, -1,
            [this](const fnd::Value* reply) {
                layoutAsked_ = false;
                if (reply && onLaidOut)
                    onLaidOut();
            });
    }
    // The height last laid out at that width, while the page is laid out at another.
    const auto known = heightAt_.find(std::max(1, static_cast<int>(std::floor(width))));
    return known != heightAt_.end() ? known->second : snapshot_.height;
}

bool RemotePage::layoutPending() const
{
    return building_ > 0 || layoutAsked_ || layoutWanted_;
}

bool RemotePage::layoutNeeded(double width) const
{
    const int pixels = std::max(1, static_cast<int>(std::floor(width)));
    return snapshot_.width != pixels || layoutWanted_;
}

bool RemotePage::ensureFrame(std::size_t bytes)
{
    if (frame_ && frame_->bytes >= bytes)
        return true;
    if (frame_)
        frame_->drop();
    frame_ = PageProcess::Frame::make(bytes);
    if (!frame_)
        return false;
    // The next process comes with one of this size.
    PageProcess::noteFrameBytes(bytes);
    frameSent_ = false;
    return true;
}

void RemotePage::draw(gfx::Painter& painter, const gfx::Rect& clip, double width, double viewportHeight)
{
    if (ended() || clip.isEmpty())
        return;
    // The screen's pixels, not the points the page is laid out in: a page drawn at fewer and
    // stretched would blur.
    const double scale = std::max(1.0, painter.pixelsPerPoint().width);
    const Shown wanted{areaWithinFrame(clip, scale), scale, width, viewportHeight, generation_};
    // A screen is shown at once: the page's new picture is waited for a glance at most, and the
    // last one stands in until it comes.
    const auto awaitDraw = [this] {
        drawing_ = true;
        process_->awaitReplies(kFrameWait);
        drawing_ = false;
    };
    const auto shows = [&] { return shown_.pixelWidth > 0 && shown_.same(wanted); };
    // The first screen asked with the build is waited for as a screen's own, whichever area it
    // shows: the frame holds one picture at a time.
    if (!shows() && drawAsked_ && std::exchange(askedAhead_, false))
        awaitDraw();
    if (!shows() && !drawAsked_) {
        askDraw(wanted);
        awaitDraw();
    }
    if (shown_.pixelWidth == 0)
        return;
    painter.drawPixels(picture_.data(), shown_.pixelWidth, shown_.pixelHeight,
        gfx::Rect{shown_.area.minX(), shown_.area.minY(), shown_.pixelWidth / shown_.scale, shown_.pixelHeight / shown_.scale});
}

void RemotePage::letPictureGo()
{
    ++picturesLetGo_;
    shown_ = {};
    picture_.release();
    if (frame_)
        frame_->empty();
}

void RemotePage::askDraw(const Shown& wanted)
{
    const auto [pw, ph] = gfx::ImageContext::pixelSizeFor(wanted.area.size, wanted.scale);
    const std::size_t bytes = static_cast<std::size_t>(pw + 1) * static_cast<std::size_t>(ph + 1) * 4;
    if (!ensureFrame(std::max(bytes, frame_ ? frame_->bytes : 0)))
        return;
    drawAsked_ = true;
    const int fd = frameSent_ ? -1 : frame_->fd;
    frameSent_ = true;
    askThen({{"op", "draw"}, {"clip", rectValue(wanted.area)}, {"scale", wanted.scale}, {"width", wanted.width},
                {"viewportHeight", wanted.viewportHeight}},
        fd, [this, wanted, pw = pw, ph = ph, letGo = picturesLetGo_](const fnd::Value* reply) {
            drawAsked_ = false;
            askedAhead_ = false;
            if (!reply)
                return;
            // What it drew stays the site's: the next spare draws ahead the client's own set, at
            // the screen's scale.
            PageProcess::noteDrawScale(wanted.scale);
            // An area it could not draw (its page went, say) is left as it was; a frame it does
            // not hold goes with the next draw.
            if (reply->contains("error")) {
                if (messageText(*reply, "error") == "no frame")
                    frameSent_ = false;
                return;
            }
            // The size the page drew is the one asked, which the frame holds: anything else is the
            // page process's fault, never a size the client reads its memory by.
            const auto* w = fnd::member(*reply, "pixelWidth");
            const auto* h = fnd::member(*reply, "pixelHeight");
            if (!w || !h || !w->is_number_integer() || !h->is_number_integer() || w->get<long long>() != pw
                || h->get<long long>() != ph || static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 4 > frame_->bytes) {
                fault("a frame out of its form");
                return;
            }
            // Drawn, maybe in part, into a frame emptied since.
            if (letGo != picturesLetGo_)
                return;
            // Read out of the memory the process shares, which it may write again at any time,
            // into the memory of the last copy: a screen's worth made anew for each picture costs
            // more in page faults than the copy.
            const std::size_t count = static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph);
            shown_ = {};
            if (!picture_.reserve(count) || !frame_->read(picture_.data(), count * 4))
                return;
            shown_ = wanted;
            // The layout its reply told is the one drawn.
            shown_.generation = generation_;
            shown_.pixelWidth = pw;
            shown_.pixelHeight = ph;
        },
        true);
}

std::optional<std::string> RemotePage::linkAt(gfx::Point point) const
{
    for (const auto& link : snapshot_.links) {
        for (const auto& box : link.boxes) {
            if (box.contains(point))
                return link.url;
        }
    }
    return std::nullopt;
}

fnd::Value RemotePage::pictureRequest(const std::string& url, std::optional<gfx::Size> size, const std::vector<std::uint8_t>* bytes, int& fd)
{
    fnd::Value request{{"op", "picture"}, {"url", url}};
    if (size)
        request["size"] = {size->width, size->height};
    // The bytes go over in shared memory, not through the message's encoding: a page's pictures
    // may come to a hundred megabytes.
    fd = -1;
    if (bytes) {
        fd = ::memfd_create("page-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        std::size_t written = 0;
        while (fd >= 0 && written < bytes->size()) {
            const ssize_t wrote = ::write(fd, bytes->data() + written, bytes->size() - written);
            if (wrote <= 0) {
                ::close(fd);
                fd = -1;
                break;
            }
            written += static_cast<std::size_t>(wrote);
        }
        // The page reads it as it stands: nobody may change it once handed over.
        if (fd >= 0 && ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0)
            request["bytes"] = fnd::makeData(*bytes);
    }
    return request;
}

bool RemotePage::pictureArrived(const std::string& url, std::optional<gfx::Size> size, const std::vector<std::uint8_t>* bytes)
{
    int fd = -1;
    auto request = pictureRequest(url, size, bytes, fd);
    auto reply = ask(std::move(request), fd);
    if (fd >= 0)
        ::close(fd);
    return reply && messageFlag(*reply, "awaits");
}

void RemotePage::pictureArrived(const std::string& url, std::optional<gfx::Size> size, const std::vector<std::uint8_t>* bytes,
    std::function<void(bool awaits)> then)
{
    int fd = -1;
    auto request = pictureRequest(url, size, bytes, fd);
    askThen(std::move(request), fd, [then = std::move(then)](const fnd::Value* reply) {
        then(reply && messageFlag(*reply, "awaits"));
    });
    if (fd >= 0)
        ::close(fd);
}

void RemotePage::decode(const std::string& url, std::uint64_t maxPixels)
{
    ++decodesAsked_;
    ++decodesUnderWayCount();
    decodeBounds_.emplace(url, maxPixels);
    tell({{"op", "decode"}, {"url", url}, {"maxPixels", maxPixels}});
}

void RemotePage::dropBytes(const std::string& url)
{
    tell({{"op", "dropBytes"}, {"url", url}});
}

void RemotePage::addStyleSheet(const std::string& url, const std::string& text)
{
    tell({{"op", "styleSheet"}, {"url", url}, {"text", fnd::makeData(fnd::Bytes(text.begin(), text.end()))}});
}

void RemotePage::styleSheetsArrived(std::function<void()> rebuilt)
{
    askThen({{"op", "styleSheetsArrived"}}, -1, [rebuilt = std::move(rebuilt)](const fnd::Value* reply) {
        if (reply)
            rebuilt();
    });
}

std::optional<fnd::Value> RemotePage::extent()
{
    auto reply = ask({{"op", "extent"}});
    const auto* extent = reply ? fnd::member(*reply, "extent") : nullptr;
    if (!extent)
        return std::nullopt;
    return *extent;
}

bool RemotePage::ended() const
{
    return process_->ended();
}

std::size_t RemotePage::residentBytes() const
{
    return process_->residentBytes();
}

int RemotePage::processId() const
{
    return process_->pid();
}

bool RemotePage::processNeverStarted() const
{
    return process_->neverStarted();
}

void RemotePage::kill(const std::string& cause)
{
    process_->kill(cause);
}

} // namespace web
