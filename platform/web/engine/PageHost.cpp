#include "platform/web/engine/PageHost.h"

#include "platform/foundation/DispatchQueue.h"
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

PageHost::PageHost(std::function<void(const fnd::Value&)> send)
    : send_(std::move(send))
{
}

PageHost::~PageHost()
{
    if (frame_)
        ::munmap(frame_, frameBytes_);
}

fnd::Value PageHost::handle(const fnd::Value& request, int fd)
{
    const std::string op = messageText(request, "op");
    // The process is a page's now: what is left of the warm-up would only hold it back.
    if (warmUp_ && op == "ping")
        warmUp_->finish();
    else if (warmUp_)
        warmUp_->stop();
    if (busy_) {
        if (const auto* busy = fnd::member(request, "busy"))
            busy_->restore(*busy);
    }
    fnd::Value reply = fnd::Value::object();
    if (op == "draw") {
        reply = draw(request, fd);
        fd = -1;
    } else if (op == "load") {
        reply = load(request);
    } else if (op == "ping") {
        reply["warmed"] = warmUp_ ? warmUp_->drawn() : 0;
    } else if (!document_) {
        reply["error"] = "no page";
    } else if (op == "runScripts") {
        const auto scripts = document_->page().scripts;
        for (const auto& script : scripts) {
            if (!script_)
                break;
            // Scripts named by address are not fetched: those written in the page run.
            if (script.src.empty())
                script_->evaluate(script.text);
        }
    } else if (op == "evaluate") {
        const auto result = script_ ? script_->evaluate(messageText(request, "script")) : std::nullopt;
        reply["result"] = result ? fnd::Value(*result) : fnd::Value();
    } else if (op == "layout") {
        if (messageFlag(request, "again"))
            document_->layoutAgain();
        document_->layout(messageNumber(request, "width"), messageNumber(request, "viewportHeight"));
        toldLayouts_ = static_cast<std::size_t>(-1);
    } else if (op == "picture") {
        reply = picture(request, fd);
        fd = -1;
    } else if (op == "decode") {
        decode(request);
    } else if (op == "dropBytes") {
        held_.erase(messageText(request, "url"));
    } else if (op == "styleSheet") {
        resources_->styleSheets[messageText(request, "url")] = messageText(request, "text");
    } else if (op == "styleSheetsArrived") {
        document_->styleSheetsArrived();
        toldBuild_ = false;
    } else if (op == "stopScripts") {
        if (script_)
            script_->stop();
    } else if (op == "dropScripts") {
        script_.reset();
    } else if (op == "extent") {
        reply["extent"] = extentValue(document_->extent());
    }
    if (fd >= 0)
        ::close(fd);
    // The page's timers on the client's clock, which the request brought.
    fnd::RunLoop::main().runUntilIdle();

    reply["reply"] = true;
    reply["events"] = std::exchange(events_, fnd::Value::array());
    reply["title"] = script_ ? script_->title() : title_;
    reply["scripted"] = script_ != nullptr;
    reply["stopped"] = script_ && script_->stopped();
    if (busy_)
        reply["busy"] = busy_->state();
    if (const double next = fnd::RunLoop::main().nextFireTime(); std::isfinite(next))
        reply["nextTimer"] = next;
    if (document_) {
        reply["costs"] = costsValue(document_->costs());
        if (!toldBuild_ || document_->costs().layouts != toldLayouts_)
            reply["snapshot"] = snapshot();
    }
    return reply;
}

fnd::Value PageHost::load(const fnd::Value& request)
{
    script_.reset();
    document_.reset();
    held_.clear();
    pageWork_ = std::make_shared<const int>(0);
    resources_ = std::make_shared<WebViewResources>();
    if (const auto* sheets = fnd::member(request, "styleSheets"); sheets && sheets->is_object()) {
        for (const auto& [url, text] : sheets->items())
            resources_->styleSheets[url] = text.is_string() ? text.get<std::string>() : std::string();
    }
    document_ = std::make_shared<WebViewDocument>(messageText(request, "html"), messageText(request, "baseURL"), resources_);
    toldBuild_ = false;
    toldSnapshotCut_ = false;
    const WebViewPage& page = document_->page();
    title_ = page.title;
    busy_ = std::make_shared<ScriptBusyWindow>();
    if (const auto* busy = fnd::member(request, "busy"))
        busy_->restore(*busy);
    if (messageFlag(request, "scripts")) {
        ScriptContext::Host host;
        // The client follows the last address a turn of scripts asks for and shows one alert at a
        // time: a script that asks a million times sends one of each.
        host.navigate = [this](const std::string& url) {
            if (url.size() > kMaxEventBytes)
                return;
            std::erase_if(events_.get_ref<fnd::Value::array_t&>(), [](const fnd::Value& event) { return event.contains("navigate"); });
            events_.push_back({{"navigate", url}});
        };
        host.alert = [this](const std::string& message) {
            const auto& events = events_.get_ref<const fnd::Value::array_t&>();
            if (std::none_of(events.begin(), events.end(), [](const fnd::Value& event) { return event.contains("alert"); }))
                events_.push_back({{"alert", fnd::utf16Prefix(message, kMaxEventBytes / 4)}});
        };
        script_ = std::make_unique<ScriptContext>(std::move(host), messageText(request, "location"), page.title,
            messageText(request, "userAgent"), busy_);
    }
    // Laid out where it shows, so that the reply tells that layout and no request asks for it.
    if (const double width = messageNumber(request, "width"); width >= 1)
        document_->layout(width, messageNumber(request, "viewportHeight"));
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
    // Each of its pages written once now, while the process starts, rather than one by one as
    // the first screen is drawn; what it holds (the client cleared it) is left as it is.
    if (!mapFrame(fd))
        return;
    auto* bytes = static_cast<volatile std::uint8_t*>(frame_);
    for (std::size_t offset = 0; offset < frameBytes_; offset += 4096)
        bytes[offset] = bytes[offset];
}

bool PageHost::mapFrame(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size <= 0) {
        ::close(fd);
        return false;
    }
    void* mapped = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping keeps the memory; the descriptor is of no further use.
    ::close(fd);
    if (mapped == MAP_FAILED)
        return false;
    if (frame_)
        ::munmap(frame_, frameBytes_);
    frame_ = mapped;
    frameBytes_ = static_cast<std::size_t>(status.st_size);
    return true;
}

fnd::Value PageHost::draw(const fnd::Value& request, int fd)
{
    if (fd >= 0 && !mapFrame(fd))
        return {{"error", "no frame"}};
    if (!document_ || !frame_)
        return {{"error", "no page"}};
    const gfx::Rect clip = rectFrom(request.contains("clip") ? request["clip"] : fnd::Value());
    const double scale = std::max(messageNumber(request, "scale"), 1.0);
    if (clip.isEmpty())
        return {{"error", "nothing to draw"}};
    const auto [width, height] = gfx::ImageContext::pixelSizeFor(clip.size, scale);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels * sizeof(std::uint32_t) > frameBytes_)
        return {{"error", "the frame is too small"}};
    document_->layout(messageNumber(request, "width"), messageNumber(request, "viewportHeight"));
    {
        // Drawn where the client reads it.
        gfx::ImageContext context(clip.size, false, scale, {static_cast<std::uint32_t*>(frame_), pixels});
        gfx::Painter& painter = context.painter();
        painter.translate(-clip.origin.x, -clip.origin.y);
        document_->draw(painter, clip);
    }
    fnd::Value reply{{"pixelWidth", width}, {"pixelHeight", height}};
    if (const std::size_t drawn = document_->drawnCount(); drawn != toldDrawn_) {
        toldDrawn_ = drawn;
        fnd::Value fonts = fnd::Value::array();
        for (const auto& text : document_->drawnText())
            fonts.push_back({{"font", text.font.familyName}, {"size", text.font.pointSize}, {"characters", text.characters}});
        reply["drawn"] = std::move(fonts);
    }
    return reply;
}

void PageHost::warm(const fnd::Value& request)
{
    warmUp_ = std::make_unique<GlyphWarmUp>(request);
}

fnd::Value PageHost::picture(const fnd::Value& request, int fd)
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
        held_[url] = std::make_shared<const std::vector<std::uint8_t>>(std::move(*shared));
    else if (const auto* bytes = fnd::member(request, "bytes"); bytes && bytes->is_binary())
        held_[url] = std::make_shared<const std::vector<std::uint8_t>>(bytes->get_binary().begin(), bytes->get_binary().end());
    else
        held_.erase(url);
    resources_->pictures[url] = std::move(picture);
    return {{"awaits", document_->pictureArrived(url)}};
}

void PageHost::decode(const fnd::Value& request)
{
    const std::string url = messageText(request, "url");
    const double pixels = messageNumber(request, "maxPixels");
    const auto found = held_.find(url);
    auto tell = [this, url](std::optional<gfx::Image> image) {
        fnd::Value event{{"event", "decoded"}, {"url", url}};
        if (image) {
            event["size"] = {image->pixelWidth(), image->pixelHeight()};
            resources_->pictures[url].image = std::move(*image);
        } else {
            event["size"] = nullptr;
        }
        send_(event);
    };
    if (found == held_.end() || pixels < 1) {
        fnd::RunLoop::main().post([tell] { tell(std::nullopt); });
        return;
    }
    PictureDecoder::shared().decode(found->second, static_cast<std::uint64_t>(std::min(pixels, 1e15)), pageWork_, tell);
}

fnd::Value PageHost::snapshot()
{
    toldBuild_ = true;
    toldLayouts_ = document_->costs().layouts;
    PageSnapshot snapshot;
    const double height = std::min(document_->height(), PageSnapshot::kMaxExtent);
    snapshot.width = document_->laidOutWidth();
    snapshot.height = height;
    snapshot.text = document_->text();
    snapshot.links = document_->links();
    snapshot.placed = document_->placedText();
    snapshot.pictureBoxes = document_->pictureBoxes();
    snapshot.wantedPictures = document_->wantedPictures();
    snapshot.wantedStyleSheets = document_->wantedStyleSheets();
    snapshot.costs = document_->costs();
    if (snapshot.cutTo(PageSnapshot::kMaxBytes) && !toldSnapshotCut_) {
        toldSnapshotCut_ = true;
        std::cerr << "jobclient: the page " << document_->page().baseURL << " told the client only "
                  << (PageSnapshot::kMaxBytes >> 20) << " MB of its text and links\n";
    }
    return snapshot.toValue();
}

} // namespace web
