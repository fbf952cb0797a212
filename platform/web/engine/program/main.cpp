// jobclient-page: one page of the client's web views, in a process of its own. It reads the
// client's requests from the socket it was given and answers each; it has no network, and it
// ends when the client does.

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/web/PageChannel.h"
#include "platform/web/PageProcess.h"
#include "platform/web/engine/GlyphWarmUp.h"
#include "platform/web/engine/PageHost.h"
#include "platform/web/engine/PageSandbox.h"
#include "platform/web/engine/WebViewDocument.h"
#include "platform/web/PageSnapshot.h"

#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace {

// The page's only clock is the client's, which every request brings: the page's timers fall due
// as the client's time moves, a test's virtual time included.
class ClientClock final : public fnd::Clock {
public:
    double now() const override { return now_.load(); }
    double monotonic() const override { return monotonic_.load(); }
    void sleepFor(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
    bool isVirtual() const override { return true; }

    void set(const fnd::Value& request)
    {
        if (const auto* now = fnd::member(request, "now"); now && now->is_number())
            now_ = now->get<double>();
        if (const auto* monotonic = fnd::member(request, "monotonic"); monotonic && monotonic->is_number())
            monotonic_ = std::max(monotonic_.load(), monotonic->get<double>());
    }

private:
    std::atomic<double> now_{0};
    std::atomic<double> monotonic_{0};
};

// The page's log lines, each sent to the client as it ends, which writes them in its own log:
// the page has no log of its own to write to.
class LogToClient final : public std::streambuf {
public:
    explicit LogToClient(std::shared_ptr<web::PageChannel> channel)
        : channel_(std::move(channel))
    {
    }

protected:
    int_type overflow(int_type c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        if (c == '\n') {
            channel_->send({{"event", "log"}, {"line", line_}});
            line_.clear();
        } else if (line_.size() < 4096) {
            line_ += static_cast<char>(c);
        }
        return c;
    }

private:
    std::shared_ptr<web::PageChannel> channel_;
    std::string line_;
};

// A page of the program's own, built, laid out, drawn and let go, in a zygote: the engine's first
// use (its user-agent sheet read, the fonts of the sizes pages set text in made, its first
// allocations) is made once for every process it forks rather than on each one's first page.
void buildPageOfOurOwn(double scale)
{
    static constexpr std::string_view kPage = R"(<!DOCTYPE html><html><head><style>
body { margin: 0; font-family: sans-serif; font-size: 15px; line-height: 1.5; color: #333333; }
h1 { font-size: 22px; } h2 { font-size: 17px; } h3 { font-size: 16px; } small { font-size: 12px; }
.box { margin: 8px 16px; padding: 10px 12px; border: 1px solid #eeeeee; border-radius: 6px; background-color: #f7f8fa; }
</style></head><body><h1>页 Page</h1><h2>页 Page</h2><h3>页 Page</h3>
<div class="box"><p>页 Page <a href="#">页 Page</a> <b>页 Page</b> <small>页 Page</small></p>
<ul><li>页 Page</li><li>页 Page</li></ul><table><tr><td>页</td><td>Page</td></tr></table></div>
<p style="font-size: 13px">页 Page</p><p style="font-size: 14px">页 Page</p><p style="font-size: 20px">页 Page</p>
<p style="font-size: 24px">页 Page</p></body></html>)";
    web::WebViewDocument document(kPage, "about:blank", std::make_shared<web::WebViewResources>());
    const double height = document.layout(320, 568);
    gfx::ImageContext context({320, std::max(1.0, std::min(height, 568.0))}, false, scale);
    document.draw(context.painter(), {0, 0, 320, 568});
}

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    // The fonts pages use are found (fontconfig's configuration and caches read, the Latin and the
    // Chinese face opened) before the sandbox, which leaves the page only their folders to read,
    // and before the first page, so that opening one waits for no font search. In a zygote this
    // is done once, for every page process it forks; one prepared ahead of any page also makes
    // what each would make for itself (a spare's glyphs, the engine's first use), nothing of
    // any site's.
    const auto prepare = [](const web::Preparation& preparation) {
        // One heap for every thread: a picture decoded on one worker and freed is there for the
        // next page's, whichever worker decodes it, and a page gone leaves no page's worth free
        // in a heap of its own. Pango reads fontconfig on a thread of its own too.
        ::mallopt(M_ARENA_MAX, 1);
        const auto measure = [] { gfx::TextMeasurer::current()->sizeOfLine("页 Page", gfx::Font{"Helvetica", 14}); };
        if (preparation.ahead) {
            // For pages not yet asked for, on a thread at the lowest priority: lowered, a thread
            // cannot rise again, and the processes forked from this one must not start lowered.
            // The fonts and faces found are the process's; only the text context made with them
            // is the thread's own, and is made again below.
            std::thread([measure] {
                web::lowerThisThreadForGood();
                web::loadFontConfiguration();
                measure();
            }).join();
        } else {
            web::loadFontConfiguration();
        }
        measure();
        // What every page process it forks would each draw ahead as a spare, drawn once: a fixed
        // set the client ships, nothing of any site's.
        if (preparation.drawScale >= 1) {
            web::PageProcess::noteDrawScale(preparation.drawScale);
            web::GlyphWarmUp::drawAhead(web::PageProcess::warmRequest(), web::GlyphWarmUp::kWorkBudget);
            buildPageOfOurOwn(preparation.drawScale);
        }
        // A page's big blocks come from the heap, which keeps what is freed for the next rather
        // than mapping and giving back each (a heavy page's layout would fault them in again and
        // again). Nothing is made ahead: an idle spare holds none of it.
        ::mallopt(M_MMAP_THRESHOLD, 16 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 32 << 20);
    };
    const auto start = web::startPageProgram(argc, argv, exitCode, prepare);
    if (!start)
        return exitCode;
    const int channelFd = start->channel;
    const int frameFd = start->frame;
    auto clock = std::make_shared<ClientClock>();
    fnd::Clock::install(clock);
    [[maybe_unused]] const web::SandboxReport sandbox = web::enterPageSandbox();

    auto channel = std::make_shared<web::PageChannel>(static_cast<int>(channelFd), web::PageChannel::Limits::fromClient());
    // Lines are written by the main thread, where the page is built. Its standard error is the
    // client's only in sanitizer builds, for their reports.
    static LogToClient log(channel);
    std::cerr.rdbuf(&log);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (!sandbox.landlock || !sandbox.seccomp)
        std::cerr << "jobclient-page: " << sandbox.note << "\n";
#endif
    // Its start done: the client counts what it works from here against its requests.
    channel->send({{"event", "ready"}});
    web::PageHost host([channel](const fnd::Value& message) { channel->send(message); });
    if (frameFd >= 0)
        host.adoptFrame(static_cast<int>(frameFd));
    // Requests are answered one at a time in the order sent, as the client takes their replies:
    // a request's work runs the page's tasks, where the next request must not start. They are
    // answered on this, the process's first thread, whose progress alone the client reads as a
    // request's: while it sleeps with a request waiting, the page is hung whatever other threads do.
    // So the reader only reads each message's bytes, as the client sends them: what is made of
    // them is this thread's work on the request.
    struct Inbox {
        std::mutex mutex;
        std::deque<web::PageChannel::Frame> frames;
        bool answering = false;
    };
    auto inbox = std::make_shared<Inbox>();
    auto answer = [channel, clock, &host, inbox] {
        if (std::exchange(inbox->answering, true))
            return;
        for (;;) {
            web::PageChannel::Frame frame;
            {
                std::lock_guard lock(inbox->mutex);
                if (inbox->frames.empty())
                    break;
                frame = std::move(inbox->frames.front());
                inbox->frames.pop_front();
            }
            auto parsed = channel->parse(std::move(frame));
            // The client spoke nonsense: nothing of the page is worth keeping.
            if (!parsed)
                std::_Exit(0);
            web::PageChannel::Message message = std::move(*parsed);
            // A word ahead, which has no reply.
            if (web::messageText(message.value, "op") == "warm") {
                if (message.fd >= 0)
                    ::close(message.fd);
                host.warm(message.value);
                continue;
            }
            clock->set(message.value);
            fnd::Value handled = host.handle(message.value, message.fd);
            // The client takes a reply only as the answer to the request it names, which it names
            // first: what names no request first is an event to the client, read within an
            // event's bound.
            const auto* id = fnd::member(message.value, "id");
            fnd::Value reply{{"reply", id ? *id : handled["reply"]}};
            for (auto& [key, value] : handled.items()) {
                if (key != "reply")
                    reply[key] = std::move(value);
            }
            if (!channel->send(reply))
                std::_Exit(0);
        }
        inbox->answering = false;
    };
    std::thread reader([channel, inbox, answer] {
        for (;;) {
            auto frame = channel->receiveFrame();
            // The client is gone, or broke the framing: nothing of the page is worth keeping.
            if (!frame)
                std::_Exit(0);
            {
                std::lock_guard lock(inbox->mutex);
                inbox->frames.push_back(std::move(*frame));
            }
            fnd::RunLoop::main().post(answer);
        }
    });
    reader.detach();
    for (;;) {
        fnd::RunLoop::main().runUntilIdle();
        fnd::RunLoop::main().waitForPostedTask();
    }
}
