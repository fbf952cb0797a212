#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/jobclient/StandInApplication.h"
#include "tests/support/TestSupport.h"
#include "tools/jobclient/JobClientProgram.h"
#include "tools/jobclient/LiveScreen.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A socket of this test's own, closed when it goes.
class Socket {
public:
    Socket()
        : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
    }
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }

    int fd() const { return fd_; }

    bool connectTo(int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    void send(const std::string& text) { (void)::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

    // Everything the peer sends until it closes the connection; a last guard of a minute
    // ends the wait on a peer that never does.
    std::optional<std::string> readUntilClosed()
    {
        timeval guard { 60, 0 };
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        std::string received;
        char chunk[4096];
        for (;;) {
            const auto count = ::recv(fd_, chunk, sizeof chunk, 0);
            if (count == 0)
                return received;
            if (count < 0)
                return errno == ECONNRESET ? std::optional(received) : std::nullopt;
            received.append(chunk, static_cast<std::size_t>(count));
        }
    }

private:
    int fd_;
};

std::atomic<int> interruptions { 0 };

void noteInterruption(int)
{
    ++interruptions;
}

// Threads of this process asleep in poll() on one descriptor for longer than `least`: the
// serving threads' waits for a head (the server's other waits are shorter, or no poll).
std::vector<pid_t> threadsPollingLongerThan(std::chrono::milliseconds least)
{
    std::vector<pid_t> found;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return found;
    while (const dirent* task = ::readdir(tasks)) {
        const pid_t tid = static_cast<pid_t>(std::atol(task->d_name));
        std::ifstream syscall(std::string("/proc/self/task/") + task->d_name + "/syscall");
        std::string number, fds, count, timeout;
        syscall >> number >> fds >> count >> timeout;
        if (tid > 0 && number == std::to_string(SYS_poll) && std::strtoll(count.c_str(), nullptr, 16) == 1
            && std::strtoll(timeout.c_str(), nullptr, 16) > least.count())
            found.push_back(tid);
    }
    ::closedir(tasks);
    return found;
}

class LiveScreenTest : public testing::Test {
protected:
    void SetUp() override { ui::Application::resetForTesting(); }
    void TearDown() override { ui::Application::resetForTesting(); }

    static std::unique_ptr<LiveScreen> startLive(int port = 0)
    {
        return LiveScreen::start(port, [](const std::string&) { return std::string(); });
    }

    // The body of the page's own request to the live screen, as its page sends it.
    static std::string ask(const LiveScreen& live, const std::string& method, const std::string& path,
                           const std::string& body = {})
    {
        Socket page;
        EXPECT_TRUE(page.connectTo(live.port()));
        page.send(method + " " + path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + live.token()
                  + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(live.port()) + "\r\nConnection: close\r\n"
                  + "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"
                  + body);
        const auto answer = page.readUntilClosed().value_or("");
        const auto head = answer.find("\r\n\r\n");
        return head == std::string::npos ? std::string() : answer.substr(head + 4);
    }

    // What the page learns with the frame after `seen`.
    static fnd::Value frameAfter(const LiveScreen& live, std::uint64_t seen)
    {
        return fnd::parseJson(ask(live, "GET", "/next?said=0&frame=" + std::to_string(seen))).value_or(fnd::Value());
    }
};

// A screen that turns with the phone, with a button near the far end of the long side.
class TurningScreenWithButton : public ui::ViewController {
public:
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return ui::InterfaceOrientationMask::AllButUpsideDown;
    }
    void viewDidLoad() override
    {
        button = ui::Button::create(ui::ButtonType::Custom, { 480, 260, 80, 40 });
        button->addAction([this](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
        view()->addSubview(button);
    }

    std::shared_ptr<ui::Button> button;
    int taps = 0;
};

TEST_F(LiveScreenTest, ThePageFollowsTheTurnedScreenAndNamesTheTabBarsTabs)
{
    auto window = ui::Window::create();
    auto tabs = ui::TabBarController::create();
    std::vector<std::shared_ptr<ui::ViewController>> screens;
    for (const char* name : { "首页", "发现" }) {
        screens.push_back(ui::ViewController::create());
        screens.back()->setTitle(name);
    }
    tabs->setViewControllers(screens);
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    auto live = startLive();
    ASSERT_TRUE(live);

    live->publishFrame(false);
    auto state = frameAfter(*live, 0);
    EXPECT_EQ(state["width"], 320);
    EXPECT_EQ(state["height"], 568);
    EXPECT_EQ(state["tabs"], fnd::Value({ "首页", "发现" }));
    EXPECT_EQ(state["tabsShown"], true);
    EXPECT_NE(ask(*live, "GET", "/").find("<div id=\"tabs\">"), std::string::npos);

    // The screen that turns comes to the front while the phone lies on its side.
    ui::Screen::main().rotate(fnd::Device::Orientation::LandscapeLeft);
    auto turning = std::make_shared<TurningScreenWithButton>();
    tabs->presentViewController(turning, false);
    live->publishFrame(false);
    state = frameAfter(*live, 1);
    EXPECT_EQ(state["width"], 568);
    EXPECT_EQ(state["height"], 320);
    EXPECT_EQ(state["tabs"], fnd::Value({ "首页", "发现" }));
    // The screen over the bar leaves the page's tab buttons nothing to tap.
    EXPECT_EQ(state["tabsShown"], false);
    const auto png = ask(*live, "GET", "/frame.png");
    const auto picture = gfx::Image::decode(std::vector<std::uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 1136);
    EXPECT_EQ(picture->pixelHeight(), 640);
    // A page opened now starts at the turned size.
    EXPECT_NE(ask(*live, "GET", "/").find("width: 568px; height: 320px"), std::string::npos);

    // A click at the turned picture's point lands there.
    for (const char* kind : { "down", "up" })
        ask(*live, "POST", "/input", fnd::jsonText(fnd::Value({ { "type", kind }, { "x", 520 }, { "y", 280 } })));
    EXPECT_TRUE(testing_support::runUntil([&] { return turning->taps == 1; }));
}

TEST_F(LiveScreenTest, APortAnotherProgramListensOnIsRefusedNotShared)
{
    // Another program's listener that allows sharing its port.
    Socket other;
    int yes = 1;
    ::setsockopt(other.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(other.fd(), SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(other.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(other.fd(), 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(other.fd(), reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    EXPECT_FALSE(startLive(port));

    auto script = testing_support::tempDir() / "script.jcs";
    std::ofstream(script) << "texts\n";
    std::ostringstream out;
    std::ostringstream err;
    const int status = JobClientProgram::run(
        { "--home", (testing_support::tempDir() / "home").string(), "--live", std::to_string(port), "--script",
          script.string() },
        [] { return std::make_shared<StandInApplication>(); }, out, err);
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.str().find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos) << err.str();
}

TEST_F(LiveScreenTest, ConnectionsWithoutTheTokenCannotKeepThePageWaiting)
{
    auto live = startLive();
    ASSERT_TRUE(live);
    const int port = live->port();
    const std::string pageHead = "GET /?token=" + live->token() + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
        + "\r\nConnection: close\r\n\r\n";

    {
        // A signal that interrupts the wait for a page's head (as a child's end may) drops no
        // page: its head is waited for still.
        struct sigaction quiet { };
        struct sigaction before { };
        quiet.sa_handler = noteInterruption;
        sigemptyset(&quiet.sa_mask);
        quiet.sa_flags = SA_RESTART;
        ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &before), 0);
        interruptions = 0;
        Socket late;
        ASSERT_TRUE(late.connectTo(port));
        std::vector<pid_t> waiting;
        EXPECT_TRUE(testing_support::runUntil([&] {
            waiting = threadsPollingLongerThan(std::chrono::milliseconds(100));
            return !waiting.empty();
        }, 30)) << "no thread waits for the head";
        for (const pid_t tid : waiting)
            ::syscall(SYS_tgkill, ::getpid(), tid, SIGUSR1);
        EXPECT_TRUE(testing_support::runUntil([&] { return interruptions.load() >= static_cast<int>(waiting.size()); }, 30));
        late.send(pageHead);
        const auto answer = late.readUntilClosed();
        ::sigaction(SIGUSR1, &before, nullptr);
        ASSERT_TRUE(answer) << "the page was not answered";
        EXPECT_TRUE(answer->starts_with("HTTP/1.1 200")) << answer->substr(0, 200);
    }

    // Heads that never end, and connections that never say anything.
    std::vector<Socket> slow(40);
    for (auto& each : slow) {
        ASSERT_TRUE(each.connectTo(port));
        each.send("GET /?tok");
    }
    std::vector<Socket> idle(300);
    for (auto& each : idle)
        ASSERT_TRUE(each.connectTo(port));

    Socket page;
    ASSERT_TRUE(page.connectTo(port));
    page.send(pageHead);
    auto answer = page.readUntilClosed();
    ASSERT_TRUE(answer) << "the page was not answered";
    EXPECT_TRUE(answer->starts_with("HTTP/1.1 200")) << answer->substr(0, 200);
    EXPECT_NE(answer->find("<title>jobclient</title>"), std::string::npos);

    // A head that does not arrive in time is closed unanswered.
    auto dropped = slow.front().readUntilClosed();
    ASSERT_TRUE(dropped) << "the server kept a slow head open";
    EXPECT_EQ(*dropped, "");

    // A head without the token is refused at once and its connection closed.
    Socket stranger;
    ASSERT_TRUE(stranger.connectTo(port));
    stranger.send("GET /next?frame=0 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n");
    auto refused = stranger.readUntilClosed();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("HTTP/1.1 403")) << *refused;
}

} // namespace
