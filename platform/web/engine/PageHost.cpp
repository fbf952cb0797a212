#include "platform/web/engine/PageHost.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/LogText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/web/engine/GlyphWarmUp.h"
#include "platform/web/engine/PageExtent.h"
#include "platform/web/PageProcess.h"
#include "platform/web/engine/PictureDecoder.h"
#include "platform/web/RemotePage.h"
#include "platform/web/ScriptBusyWindow.h"
#include "platform/web/engine/ScriptContext.h"
#include "platform/web/engine/WebViewDocument.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>

namespace web {

namespace {

// What a page tells of the characters it drew is what the client keeps of them.
static_assert(WebViewDocument::kDrawnCharacters == PageProcess::kWarmCharacters);

// What one event may carry: an address, or an alert's text.
constexpr std::size_t kMaxEventBytes = 64 << 10;

// A picture handed over is at most what one fetch may bring.
constexpr std::size_t kMaxPictureBytes = std::size_t{64} << 20;

} // namespace

// Shared memory mapped whole, and which memory it is.
struct PageHost::Mapping {
    void* memory = nullptr;
    std::size_t bytes = 0;
    dev_t device = 0;
    ino_t inode = 0;

    Mapping() = default;
    Mapping(Mapping&& other) noexcept { *this = std::move(other); }
    Mapping& operator=(Mapping&& other) noexcept
    {
        if (this != &other) {
            release();
            memory = std::exchange(other.memory, nullptr);
            bytes = other.bytes;
            device = other.device;
            inode = other.inode;
        }
        return *this;
    }
    ~Mapping() { release(); }

    void release()
    {
        if (memory)
            ::munmap(memory, bytes);
        memory = nullptr;
    }

    // The whole of the memory `fd` names, the descriptor closed; `kept` itself when it maps that
    // memory already, so that a frame handed over again costs no new mapping to fault in.
    static std::optional<Mapping> of(int fd, Mapping& kept)
    {
        struct stat status {};
        if (::fstat(fd, &status) != 0 || status.st_size <= 0) {
            ::close(fd);
            return std::nullopt;
        }
        const auto bytes = static_cast<std::size_t>(status.st_size);
        if (kept.memory && kept.device == status.st_dev && kept.inode == status.st_ino && kept.bytes == bytes) {
            ::close(fd);
            return std::move(kept);
        }
        void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // The mapping keeps the memory; the descriptor is of no further use.
        ::close(fd);
        if (mapped == MAP_FAILED)
            return std::nullopt;
        Mapping mapping;
        mapping.memory = mapped;
        mapping.bytes = bytes;
        mapping.device = status.st_dev;
        mapping.inode = status.st_ino;
        return mapping;
    }
};

namespace {

// Whether the page of memory holding that byte is in memory.
bool residentAt(void* memory, std::size_t offset)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    auto* at = static_cast<std::uint8_t*>(memory) + offset / page * page;
    unsigned char resident = 0;
    return ::mincore(at, page, &resident) == 0 && (resident & 1) != 0;
}

} // namespace

// One page of the site. Its scripts end before its document, which they reach.
struct PageHost::Page {
    std::uint64_t id = 0;
    std::shared_ptr<WebViewResources> resources = std::make_shared<WebViewResources>();
    std::shared_ptr<WebViewDocument> document;
    std::unique_ptr<ScriptContext> script;
    // Makes the page's script context as its scripts first run or are asked for: a page of no
    // scripts costs no script engine. Empty once made, or where scripts are off.
    std::function<std::unique_ptr<ScriptContext>()> makeScript;
    std::shared_ptr<ScriptBusyWindow> busy;
    std::string title;
    // What the page's scripts asked of the client since the last reply, in order.
    fnd::Value events = fnd::Value::array();
    // The encoded bytes of pictures the client handed over, until decoded at their size.
    std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> held;
    // The page's decodes end with it.
    std::shared_ptr<const int> work = std::make_shared<const int>(0);
    // The frame the page draws into, shared with the client.
    Mapping frame;
    // What the client was last told of the layout, to tell it again only when it changed.
    std::size_t toldLayouts = static_cast<std::size_t>(-1);
    bool toldBuild = false;
    bool toldSnapshotCut = false;
    // How many characters the page had drawn when the client was last told.
    std::size_t toldDrawn = 0;

    ~Page()
    {
        script.reset();
        document.reset();
    }

    ScriptContext* scripts()
    {
        if (!script && makeScript)
            script = std::exchange(makeScript, {})();
        return script.get();
    }
    bool scripted() const { return script || makeScript; }
};

PageHost::PageHost(std::function<void(const fnd::Value&)> send)
    : send_(std::move(send))
    , leftFrame_(std::make_unique<Mapping>())
{
}

PageHost::~PageHost() = default;

void PageHost::dropPage(std::uint64_t id)
{
    const auto found = pages_.find(id);
    if (found == pages_.end())
        return;
    // Its frame, mapped, for the page the client hands it to next.
    if (found->second->frame.memory)
        *leftFrame_ = std::move(found->second->frame);
    pages_.erase(found);
}

fnd::Value PageHost::handle(const fnd::Value& request, int fd)
{
    const std::string op = messageText(request, "op");
    const auto* named = fnd::member(request, "page");
    const std::uint64_t id = named && named->is_number_unsigned() ? named->get<std::uint64_t>() : 0;
    // The process is a page's now: what is left of the warm-up would only hold it back.
    if (warmUp_ && op == "ping")
        warmUp_->finish();
    else if (warmUp_)
        warmUp_->stop();
    fnd::Value reply = fnd::Value::object();
    if (op == "drop") {
        dropPage(id);
        // What the page held goes back to the system while other pages stay, so that the
        // process's size tells whether it takes the site's next; a process left with no page
        // either ends or builds the web view's next page at once, in the same memory.
        if (!pages_.empty())
            ::malloc_trim(0);
    } else if (op == "load") {
        // A page loaded again under its number is a new page.
        dropPage(id);
        auto page = std::make_unique<Page>();
        page->id = id;
        reply = load(*page, request);
        pages_[id] = std::move(page);
    }
    const auto found = pages_.find(id);
    Page* page = found != pages_.end() ? found->second.get() : nullptr;
    if (page && page->busy && op != "load") {
        if (const auto* busy = fnd::member(request, "busy"))
            page->busy->restore(*busy);
    }
    if (op == "load" || op == "drop") {
        // Answered above.
    } else if (op == "ping") {
        reply["warmed"] = warmUp_ ? warmUp_->drawn() : 0;
        reply["warmWorkMs"] = warmUp_ ? std::chrono::duration<double, std::milli>(warmUp_->work()).count() : 0.0;
    } else if (op == "draw") {
        reply = page ? draw(*page, request, fd) : fnd::Value{{"error", "no page"}};
        fd = page ? -1 : fd;
    } else if (!page || !page->document) {
        if (op != "tick")
            reply["error"] = "no page";
    } else if (op == "runScripts") {
        const auto scripts = page->document->page().scripts;
        for (const auto& script : scripts) {
            auto* context = page->scripts();
            if (!context)
                break;
            // Scripts named by address are not fetched: those written in the page run.
            if (script.src.empty())
                context->evaluate(script.text);
        }
    } else if (op == "evaluate") {
        auto* context = page->scripts();
        const auto result = context ? context->evaluate(messageText(request, "script")) : std::nullopt;
        reply["result"] = result ? fnd::Value(*result) : fnd::Value();
    } else if (op == "layout") {
        if (messageFlag(request, "again"))
            page->document->layoutAgain();
        page->document->layout(messageNumber(request, "width"), messageNumber(request, "viewportHeight"));
        page->toldLayouts = static_cast<std::size_t>(-1);
    } else if (op == "picture") {
        reply = picture(*page, request, fd);
        fd = -1;
    } else if (op == "decode") {
        decode(*page, request);
    } else if (op == "dropBytes") {
        page->held.erase(messageText(request, "url"));
    } else if (op == "styleSheet") {
        page->resources->styleSheets[messageText(request, "url")] = messageText(request, "text");
    } else if (op == "styleSheetsArrived") {
        // Laid out again where it was, so that the reply tells that layout and no request asks.
        const int width = page->document->laidOutWidth();
        const double viewportHeight = page->document->viewportHeight();
        page->document->styleSheetsArrived();
        if (width >= 1)
            page->document->layout(width, viewportHeight);
        page->toldBuild = false;
    } else if (op == "stopScripts") {
        if (auto* context = page->scripts())
            context->stop();
    } else if (op == "dropScripts") {
        page->script.reset();
        page->makeScript = nullptr;
    } else if (op == "extent") {
        reply["extent"] = extentValue(page->document->extent());
    }
    if (fd >= 0)
        ::close(fd);
    // The timers of the site's pages on the client's clock, which the request brought: a page's
    // run when they fall due, whichever page's request brought the time.
    fnd::RunLoop::main().runUntilIdle();

    reply["reply"] = true;
    // A timer may have run a page's script that took the page's place (a page ends only by the
    // client's word, but a page loaded again is another).
    page = nullptr;
    if (const auto again = pages_.find(id); again != pages_.end())
        page = again->second.get();
    if (!page) {
        reply["events"] = fnd::Value::array();
        return reply;
    }
    reply["events"] = std::exchange(page->events, fnd::Value::array());
    reply["title"] = page->script ? page->script->title() : page->title;
    reply["scripted"] = page->scripted();
    reply["stopped"] = page->script && page->script->stopped();
    if (page->busy)
        reply["busy"] = page->busy->state();
    if (page->script) {
        if (const double next = page->script->nextTimerDue(); std::isfinite(next))
            reply["nextTimer"] = next;
    }
    if (page->document) {
        reply["costs"] = costsValue(page->document->costs());
        if (!page->toldBuild || page->document->costs().layouts != page->toldLayouts)
            reply["snapshot"] = snapshot(*page);
    }
    return reply;
}

fnd::Value PageHost::load(Page& made, const fnd::Value& request)
{
    if (const auto* sheets = fnd::member(request, "styleSheets"); sheets && sheets->is_object()) {
        for (const auto& [url, text] : sheets->items())
            made.resources->styleSheets[url] = text.is_string() ? text.get<std::string>() : std::string();
    }
    made.document = std::make_shared<WebViewDocument>(messageText(request, "html"), messageText(request, "baseURL"), made.resources);
    const WebViewPage& page = made.document->page();
    made.title = page.title;
    made.busy = std::make_shared<ScriptBusyWindow>();
    if (const auto* busy = fnd::member(request, "busy"))
        made.busy->restore(*busy);
    if (messageFlag(request, "scripts")) {
        ScriptContext::Host host;
        // The client follows the last address a turn of scripts asks for and shows one alert at a
        // time: a script that asks a million times sends one of each.
        host.navigate = [events = &made.events](const std::string& url) {
            if (url.size() > kMaxEventBytes)
                return;
            std::erase_if(events->get_ref<fnd::Value::array_t&>(), [](const fnd::Value& event) { return event.contains("navigate"); });
            events->push_back({{"navigate", url}});
        };
        host.alert = [events = &made.events](const std::string& message) {
            const auto& told = events->get_ref<const fnd::Value::array_t&>();
            if (std::none_of(told.begin(), told.end(), [](const fnd::Value& event) { return event.contains("alert"); }))
                events->push_back({{"alert", fnd::utf16Prefix(message, kMaxEventBytes / 4)}});
        };
        made.makeScript = [host = std::move(host), location = messageText(request, "location"), title = page.title,
                              userAgent = messageText(request, "userAgent"), busy = made.busy]() mutable {
            return std::make_unique<ScriptContext>(std::move(host), std::move(location), title, userAgent, busy);
        };
        // A page loaded by a page that was stopped is told so with its build.
        if (made.busy->unresponsive())
            made.scripts();
    }
    // Laid out where it shows, so that the reply tells that layout and no request asks for it.
    if (const double width = messageNumber(request, "width"); width >= 1)
        made.document->layout(width, messageNumber(request, "viewportHeight"));
    fnd::Value frames = fnd::Value::array();
    // The client asks its delegate of each: a page of thousands names the first.
    for (const auto& frame : page.frames) {
        if (frames.size() == RemotePage::kMaxFrames)
            break;
        frames.push_back(frame);
    }
    fnd::Value scripts = fnd::Value::array();
    for (const auto& script : page.scripts)
        scripts.push_back({{"text", script.text}, {"src", script.src}});
    return {{"page", {{"title", page.title}, {"frames", std::move(frames)}, {"scripts", std::move(scripts)}}}};
}

void PageHost::adoptFrame(int fd)
{
    auto mapped = Mapping::of(fd, *leftFrame_);
    if (!mapped)
        return;
    // Kept mapped for the first page's first draw, which brings it again; its memory is taken
    // only as that page draws, so that a spare holds none of a page's.
    *leftFrame_ = std::move(*mapped);
}

fnd::Value PageHost::draw(Page& page, const fnd::Value& request, int fd)
{
    if (fd >= 0) {
        auto mapped = Mapping::of(fd, *leftFrame_);
        if (!mapped)
            return {{"error", "no frame"}};
        page.frame = std::move(*mapped);
    }
    if (!page.document)
        return {{"error", "no page"}};
    if (!page.frame.memory)
        return {{"error", "no frame"}};
    const gfx::Rect clip = rectFrom(request.contains("clip") ? request["clip"] : fnd::Value());
    const double scale = std::max(messageNumber(request, "scale"), 1.0);
    if (clip.isEmpty())
        return {{"error", "nothing to draw"}};
    const auto [width, height] = gfx::ImageContext::pixelSizeFor(clip.size, scale);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels * sizeof(std::uint32_t) > page.frame.bytes)
        return {{"error", "the frame is too small"}};
    page.document->layout(messageNumber(request, "width"), messageNumber(request, "viewportHeight"));
    // A frame holds no memory until drawn into, nor once the client let it go (its page off the
    // screen, or no page's): faulted in here in one call (Linux 5.14 on), where a fault a page
    // costs many times more. Its first and last pages tell, as it is let go whole.
    if (!residentAt(page.frame.memory, 0) || !residentAt(page.frame.memory, pixels * sizeof(std::uint32_t) - 1))
        ::madvise(page.frame.memory, pixels * sizeof(std::uint32_t), MADV_POPULATE_WRITE);
    {
        // Drawn where the client reads it.
        gfx::ImageContext context(clip.size, false, scale, {static_cast<std::uint32_t*>(page.frame.memory), pixels});
        gfx::Painter& painter = context.painter();
        painter.translate(-clip.origin.x, -clip.origin.y);
        page.document->draw(painter, clip);
    }
    fnd::Value reply{{"pixelWidth", width}, {"pixelHeight", height}};
    if (const std::size_t drawn = page.document->drawnCount(); drawn != page.toldDrawn) {
        page.toldDrawn = drawn;
        fnd::Value fonts = fnd::Value::array();
        for (const auto& text : page.document->drawnText())
            fonts.push_back({{"font", text.font.familyName}, {"size", text.font.pointSize}, {"characters", text.characters}});
        reply["drawn"] = std::move(fonts);
    }
    return reply;
}

void PageHost::warm(const fnd::Value& request)
{
    warmUp_ = std::make_unique<GlyphWarmUp>(request);
}

fnd::Value PageHost::picture(Page& page, const fnd::Value& request, int fd)
{
    const std::string url = messageText(request, "url");
    // The bytes, from the shared memory they came in.
    std::optional<std::vector<std::uint8_t>> shared;
    if (fd >= 0) {
        struct stat status {};
        if (::fstat(fd, &status) == 0 && status.st_size > 0 && static_cast<std::size_t>(status.st_size) <= kMaxPictureBytes) {
            shared.emplace(static_cast<std::size_t>(status.st_size));
            if (::pread(fd, shared->data(), shared->size(), 0) != static_cast<ssize_t>(shared->size()))
                shared.reset();
        }
        ::close(fd);
    }
    WebViewPicture picture;
    if (const auto* size = fnd::member(request, "size"); size && size->is_array() && size->size() == 2
        && (*size)[0].is_number() && (*size)[1].is_number())
        picture.size = {std::max(0.0, (*size)[0].get<double>()), std::max(0.0, (*size)[1].get<double>())};
    if (shared)
        page.held[url] = std::make_shared<const std::vector<std::uint8_t>>(std::move(*shared));
    else if (const auto* bytes = fnd::member(request, "bytes"); bytes && bytes->is_binary())
        page.held[url] = std::make_shared<const std::vector<std::uint8_t>>(bytes->get_binary().begin(), bytes->get_binary().end());
    else
        page.held.erase(url);
    page.resources->pictures[url] = std::move(picture);
    return {{"awaits", page.document->pictureArrived(url)}};
}

void PageHost::decode(Page& page, const fnd::Value& request)
{
    const std::string url = messageText(request, "url");
    const double pixels = messageNumber(request, "maxPixels");
    const auto found = page.held.find(url);
    auto tell = [this, &page, url, id = page.id](std::optional<gfx::Image> image) {
        fnd::Value event{{"event", "decoded"}, {"page", id}, {"url", url}};
        if (image) {
            event["size"] = {image->pixelWidth(), image->pixelHeight()};
            page.resources->pictures[url].image = std::move(*image);
        } else {
            event["size"] = nullptr;
        }
        send_(event);
    };
    if (found == page.held.end() || pixels < 1) {
        fnd::RunLoop::main().post([tell, work = std::weak_ptr<const int>(page.work)] {
            if (work.lock())
                tell(std::nullopt);
        });
        return;
    }
    // A page dropped while its picture was decoded hears nothing of it.
    PictureDecoder::shared().decode(found->second, static_cast<std::uint64_t>(std::min(pixels, 1e15)), page.work,
        [tell, work = std::weak_ptr<const int>(page.work)](std::optional<gfx::Image> image) {
            if (work.lock())
                tell(std::move(image));
        });
}

fnd::Value PageHost::snapshot(Page& page)
{
    page.toldBuild = true;
    page.toldLayouts = page.document->costs().layouts;
    PageSnapshot snapshot;
    const double height = std::min(page.document->height(), PageSnapshot::kMaxExtent);
    snapshot.width = page.document->laidOutWidth();
    snapshot.height = height;
    snapshot.text = page.document->text();
    snapshot.links = page.document->links();
    snapshot.placed = page.document->placedText();
    snapshot.pictureBoxes = page.document->pictureBoxes();
    snapshot.wantedPictures = page.document->wantedPictures();
    snapshot.wantedStyleSheets = page.document->wantedStyleSheets();
    snapshot.costs = page.document->costs();
    if (snapshot.cutTo(PageSnapshot::kMaxBytes) && !page.toldSnapshotCut) {
        page.toldSnapshotCut = true;
        std::cerr << "jobclient: the page " << fnd::addressForTheLog(page.document->page().baseURL) << " told the client only "
                  << (PageSnapshot::kMaxBytes >> 20) << " MB of its text and links\n";
    }
    return snapshot.toValue();
}

} // namespace web
