// jobclient-page: one page of the client's web views, in a process of its own. It reads the
// client's requests from the socket it was given and answers each; it has no network, and it
// ends when the client does.

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/web/PageChannel.h"
#include "platform/web/engine/PageHost.h"
#include "platform/web/engine/PageSandbox.h"
#include "platform/web/PageSnapshot.h"
#include "platform/web/engine/ScriptContext.h"
#include "platform/web/engine/WebViewDocument.h"

#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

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

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The five hundred characters Chinese text uses most, its punctuation, digits and Latin letters:
// the bulk of what any page shows.
constexpr std::string_view kCommonCharacters = "的一是了不在有人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严，。、：；？！“”（）《》0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// What every page needs first, done before any page: the fonts found and opened at the sizes and
// weights pages mostly use, the text most pages are written in, and the layout engine's own
// start, so that the first screen of a page costs what it costs in a process that has shown
// pages before.
void warmUp()
{
    const std::string common(kCommonCharacters);
    const std::string page = std::string("<html><body style=\"font-family:sans-serif\"><h1>页面 Page</h1><h2>标题 Title</h2>"
        "<h3>小标题</h3><p style=\"font-size:12px\">12 日期 2026-12-14 阅读</p><p style=\"font-size:14px\">14 返回 关闭</p>"
        "<p>正文 Text <b>粗体 Bold</b> <i>斜体 Italic</i> <a href=\"#\">链接</a></p><ul><li>一</li></ul>"
        "<table><tr><td>表</td></tr></table><p style=\"font-family:serif\">衬线</p><p style=\"font-family:monospace\">等宽</p>"
        "<p>") + common + "</p><p><b>" + common + "</b></p></body></html>";
    web::WebViewDocument document(page, "about:blank", std::make_shared<web::WebViewResources>());
    const double height = document.layout(320, 568);
    gfx::ImageContext screen({320, height}, true, 2);
    document.draw(screen.painter(), {0, 0, 320, height});
    // A script context made and used once: the script engine's code is read in, not at the
    // first page.
    web::ScriptContext({}, "about:blank", "", "").evaluate("document.title = String(1 + 1);");
    // The sizes and weights text is mostly set in.
    const auto measurer = gfx::TextMeasurer::current();
    for (const char* family : {"Helvetica", "Helvetica-Bold"}) {
        for (int size = 10; size <= 28; ++size) {
            const gfx::Font font{family, static_cast<double>(size)};
            measurer->lineHeight(font);
            measurer->sizeOfLine("页面 Page 12", font);
        }
    }
}

// A page's memory comes from the heap, which keeps what is freed instead of giving it back, and
// its first megabytes are made now: a page of the client's size needs no new memory from the
// system while it is built and drawn, as it would not in a process that had shown pages before.
void keepHeap()
{
    constexpr std::size_t kept = std::size_t{16} << 20;
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kept));
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kept));
    auto* block = static_cast<volatile char*>(std::malloc(kept - (1 << 20)));
    if (!block)
        return;
    for (std::size_t offset = 0; offset < kept - (1 << 20); offset += 4096)
        block[offset] = 0;
    std::free(const_cast<char*>(block));
}
#endif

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

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    const auto start = web::startPageProgram(argc, argv, exitCode);
    if (!start)
        return exitCode;
    const int channelFd = start->channel;
    const int frameFd = start->frame;
    auto clock = std::make_shared<ClientClock>();
    fnd::Clock::install(clock);
    // Fonts are found before the first page, so that opening one waits for no font search, and
    // before the sandbox, which leaves the page only their folders to read.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Under a sanitizer the warming costs a second or more, more than it saves: tests open pages
    // back to back, each waiting for its process to be ready.
    gfx::TextMeasurer::current()->sizeOfLine("页 Page", gfx::Font{"Helvetica", 14});
#else
    warmUp();
    keepHeap();
#endif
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
    // a request's work runs the page's tasks, where the next request must not start.
    struct Inbox {
        std::mutex mutex;
        std::deque<web::PageChannel::Message> messages;
        bool answering = false;
    };
    auto inbox = std::make_shared<Inbox>();
    auto answer = [channel, clock, &host, inbox] {
        if (std::exchange(inbox->answering, true))
            return;
        for (;;) {
            web::PageChannel::Message message;
            {
                std::lock_guard lock(inbox->mutex);
                if (inbox->messages.empty())
                    break;
                message = std::move(inbox->messages.front());
                inbox->messages.pop_front();
            }
            // A word ahead, which has no reply.
            if (web::messageText(message.value, "op") == "warm") {
                if (message.fd >= 0)
                    ::close(message.fd);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
                host.warm(message.value);
#endif
                continue;
            }
            clock->set(message.value);
            fnd::Value reply = host.handle(message.value, message.fd);
            // The client takes a reply only as the answer to the request it names.
            if (const auto* id = fnd::member(message.value, "id"))
                reply["reply"] = *id;
            if (!channel->send(reply))
                std::_Exit(0);
        }
        inbox->answering = false;
    };
    std::thread reader([channel, inbox, answer] {
        for (;;) {
            auto message = channel->receive();
            // The client is gone, or spoke nonsense: nothing of the page is worth keeping.
            if (!message)
                std::_Exit(0);
            {
                std::lock_guard lock(inbox->mutex);
                inbox->messages.push_back(std::move(*message));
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
