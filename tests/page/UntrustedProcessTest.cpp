#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/WebView.h"
#include "platform/web/PageProcess.h"
#include "platform/web/RemotePage.h"
#include "platform/web/ScriptBusyWindow.h"
#include "tests/page/PageLoads.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

using testing_support::runUntil;

namespace {

// How a page process's misbehaviour may end, besides the client standing through it.
enum class Ends {
    // The page fails as a crashed page does: a fault of its process.
    Fails,
    // The page fails, or the client leaves out what was past its bound and says so in its log.
    FailsOrCut,
    // The client need not notice: what the page did reaches nothing of the client's.
    Either,
};

struct Misbehaviour {
    const char* name;
    // What the stand-in is told in the page it loads ("stand-in:<mode> <argument>").
    const char* mode;
    Ends ends;
    // What the log holds of the page's own line, as the client writes it; empty for nothing.
    std::string logs = {};
};

const Misbehaviour misbehaviours[] = {
    // Sealed, the frame cannot be cut and the page draws; checked, the cut is a fault.
    {"a frame cut short", "frame-cut", Ends::Either},
    {"a length past the decoder's maximum", "length-past-max", Ends::Fails},
    {"90 MB of one-byte items", "item-flood", Ends::Fails},
    {"nesting 100,000 deep", "depth-flood", Ends::Fails},
    // A snapshot past its total in bytes may be cut rather than refused.
    {"2 M links of five boxes", "huge-snapshot", Ends::FailsOrCut},
    {"heights and widths past any page", "huge-numbers", Ends::Fails},
    // Events past their bound may be dropped rather than refused.
    {"a million events in one reply", "events-in-reply", Ends::FailsOrCut},
    {"a million events between replies", "events-between", Ends::FailsOrCut},
    // Another origin's addresses are not the page's to ask for: left alone, or a fault.
    {"addresses of another origin listed for fetching", "other-origin", Ends::Either},
    // The client's own count stops the page's navigations, which are dropped with a log line.
    {"a navigation counter reset in every reply", "navigation-reset", Ends::FailsOrCut},
    // Each one past the client's bound on a reply.
    {"a title of 64 KB and a byte", "long-title", Ends::Fails},
    {"17 events in one reply", "events-past-bound", Ends::Fails},
    {"101 frames named by a page", "frames-past-bound", Ends::Fails},
    {"a picture told taller than its frame", "frame-oversize", Ends::Fails},
    {"a reply to another request", "stale-reply", Ends::Fails},
    {"never reading", "never-reading", Ends::Fails},
    {"never answering", "never-answering", Ends::Fails},
    {"stopping itself", "stopping", Ends::Fails},
    // The client cannot see what the page reads; the page must have nothing of the client's.
    {"reading standard input", "reading-stdin", Ends::Either},
    {"forking a child that holds the channel", "forking", Ends::Fails},
    // Its line stays one line of the log, marked as the page's, escaped and cut between characters.
    {"a log line forging the client's", "log-forging", Ends::Either,
        "says: FORGED BY THE PAGE\\njobclient: the page program's zygote is given up: FORGED BY THE PAGE\\x1b[2J\\x07\u4e2d"},
};

void PrintTo(const Misbehaviour& row, std::ostream* out)
{
    *out << row.name;
}


// The processes running the stand-in for this client and not yet dead: its page processes and
// whatever they started, wherever they were moved since. Those of another test program running
// beside this one (the page tests run as several) are its own.
std::vector<int> standInsAlive()
{
    const std::string ours = "--parent=" + std::to_string(::getpid());
    std::vector<int> alive;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (std::filesystem::read_symlink(entry.path() / "exe", error) != JOBCLIENT_PAGE_STAND_IN || error)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        bool started = false;
        for (std::string argument; std::getline(cmdline, argument, '\0');)
            started = started || argument == ours;
        if (!started)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto state = line.rfind(") ");
        if (state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z')
            alive.push_back(std::stoi(name));
    }
    return alive;
}

// A wait on the main run loop that also tells the longest the loop went without looking at its
// condition: how long the client's main thread was held by anything it ran meanwhile.
struct Watched {
    bool met = false;
    std::chrono::steady_clock::duration longestHeld{};
};

// A page process that holds the client holds its work under way too: the wait ends at its own
// bound, not at the harness's last guard.
Watched watchedWait(const std::function<bool()>& condition, double seconds)
{
    const testing_support::WorkHold bounded;
    Watched watched;
    auto last = std::chrono::steady_clock::now();
    watched.met = runUntil(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            watched.longestHeld = std::max(watched.longestHeld, now - last);
            last = now;
            return condition();
        },
        seconds);
    watched.longestHeld = std::max(watched.longestHeld, std::chrono::steady_clock::now() - last);
    return watched;
}

// What `work` held the calling thread for: its time by the clock, less the thread's waits in line
// for a processor, which a loaded machine makes whatever the client does.
template <class Work>
std::chrono::steady_clock::duration timed(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    const auto inLineBefore = testing_support::threadTimes().inLine;
    work();
    const auto inLine = testing_support::threadTimes().inLine - inLineBefore;
    return std::chrono::steady_clock::now() - start - std::chrono::duration_cast<std::chrono::steady_clock::duration>(inLine);
}

double seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

std::string identity(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return "none";
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

bool isDevNull(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
}

class UntrustedProcessTest : public UiTest, public testing::WithParamInterface<Misbehaviour> {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(site.start());
        ASSERT_TRUE(other.start());
        // What a person types into the client waits in its standard input from before any page
        // process starts.
        int typed[2];
        ASSERT_EQ(::pipe2(typed, O_CLOEXEC), 0);
        ASSERT_EQ(::write(typed[1], kTyped.data(), kTyped.size()), static_cast<ssize_t>(kTyped.size()));
        ::close(typed[1]);
        input = ::dup(0);
        ::dup2(typed[0], 0);
        typedEnd = typed[0];
        ::setenv("JOBCLIENT_PAGE_PROGRAM", JOBCLIENT_PAGE_STAND_IN, 1);
        // A spare started before is the real program's: let go, so that every page from here on
        // is the stand-in's.
        web::PageProcess::letSpareGo();
    }

    void TearDown() override
    {
        ::dup2(input, 0);
        ::close(input);
        ::close(typedEnd);
        web::PageProcess::letSpareGo();
        web::RemotePage::letKeptGo();
        watchedWait([] { return web::PageProcess::liveCount() == 0; }, 30);
        // A row that failed leaves nothing running for the next.
        for (const int pid : standInsAlive())
            ::kill(pid, SIGKILL);
        ::unsetenv("JOBCLIENT_PAGE_PROGRAM");
        UiTest::TearDown();
    }

    static constexpr std::string_view kTyped = "password hunter2\n";
    loopback::LoopbackService site{"page-test-key"};
    // Another origin on this machine, with something of its own the page must never get.
    loopback::LoopbackService other{"page-test-key"};
    int input = -1;
    int typedEnd = -1;
};

} // namespace

// Whatever a page process sends, or holds back, the client answers its next command within a
// second, keeps its memory, tells the page's end as a failed load with a log line, fetches
// nothing of another origin for it, and leaves no process behind.
TEST_P(UntrustedProcessTest, TheClientStandsWhateverThePageProcessDoes)
{
    const Misbehaviour& row = GetParam();
    constexpr auto kAnswer = std::chrono::seconds(1);
    auto loads = std::make_shared<page_test::PageLoads>();
    auto web = ui::WebView::create({0, 20, 320, 548});
    web->setDelegate(loads);
    window->addSubview(web);
    // A page of the site first: the page that misbehaves is built in its process.
    web->loadHTMLString("<p>idle</p>", site.url("/idle.html"));
    ASSERT_TRUE(runUntil([&] { return loads->finishes == 1 || !loads->failures.empty(); }, 60));
    ASSERT_TRUE(loads->failures.empty()) << loads->failures.front().message;
    ASSERT_EQ(web->pageText(), "stand-in page") << "the stand-in draws ordinary pages";
    web->snapshot(2);
    const std::optional<int> shared = web->pageProcessId();
    const std::size_t idle = page_test::residentBytes();

    other.onPath("/private", loopback::Reply::raw("the other origin's secret", "text/plain"));
    const std::string argument = std::string(row.mode) == "other-origin" ? other.url("/private") : site.url("/again.html");
    site.onPath("/page.html",
        loopback::Reply::raw("<html><body><!-- stand-in:" + std::string(row.mode) + " " + argument + " --><p>page</p></body></html>",
            "text/html"));
    site.onPath("/again.html", loopback::Reply::raw("<html><body><!-- stand-in:" + std::string(row.mode) + " " + argument
                                                       + " --><p>again</p></body></html>",
                                   "text/html"));
    // Loads the page asks for itself: at most the client's own count, and the page's first.
    const std::size_t mostFetches = static_cast<std::size_t>(web::ScriptBusyWindow::kNavigations) + 2;
    page_test::LogCapture log;
    web->loadRequest(ui::URLRequest::withURL(site.url("/page.html")));
    const Watched load = watchedWait(
        [&] { return (loads->finishes > 1 && !web->isLoading()) || !loads->failures.empty() || site.requestCount() > mostFetches; },
        60);
    EXPECT_TRUE(load.met) << "the load neither finished nor failed";
    EXPECT_LE(load.longestHeld, kAnswer) << "the main thread was held " << seconds(load.longestHeld) << " s while the page loaded";
    // A process ended by now (its first screen, drawn right after the build, may end it) tells
    // its end as a failure next.
    if (loads->failures.empty() && web->pageProcessId()) {
        EXPECT_EQ(web->pageProcessId(), shared) << "the site's page built in a process of its own";
    }

    // The next commands, whatever the page's process does meanwhile.
    std::optional<gfx::Image> shot;
    const auto shooting = timed([&] { shot = web->snapshot(2); });
    EXPECT_LE(shooting, kAnswer) << "a screenshot took " << seconds(shooting) << " s";
    EXPECT_EQ(shot->pixelWidth(), 640);
    const auto reading = timed([&] { (void)web->pageText(), (void)web->links(), (void)web->pageTitle(); });
    EXPECT_LE(reading, kAnswer) << "the page's texts took " << seconds(reading) << " s";
    bool ran = false;
    fnd::RunLoop::main().post([&ran] { ran = true; });
    const Watched posted = watchedWait([&] { return ran; }, 30);
    EXPECT_TRUE(posted.met);
    EXPECT_LE(posted.longestHeld, kAnswer) << "a posted task waited " << seconds(posted.longestHeld) << " s";
    // A script of the size a page's may be: its send waits on no page process. Beside the wait,
    // the client makes its message, which a sanitizer slows as it slows all the client's work.
    const std::string script = "var s = '" + std::string(std::size_t{2} << 20, 'a') + "'; s.length";
    const auto evaluating = timed([&] { web->evaluateScript(script); });
    EXPECT_LE(evaluating, web::PageProcess::kSyncWait + kAnswer * web::PageProcess::kSanitizerMemory)
        << "a script took " << seconds(evaluating) << " s";

    if (row.ends == Ends::Fails) {
        const Watched failed = watchedWait([&] { return !loads->failures.empty(); }, 60);
        EXPECT_TRUE(failed.met) << "the page never failed";
        EXPECT_LE(failed.longestHeld, kAnswer) << "the main thread was held " << seconds(failed.longestHeld) << " s";
    }
    // What did not happen, once the replies were handled; a page that loads itself without end
    // is seen at once.
    testing_support::runUntilQuiet(5, [&] { return site.requestCount() > mostFetches; });
    if (!loads->failures.empty()) {
        EXPECT_EQ(loads->failures.front().code, ui::WebViewErrorCode::PageProcessGone) << loads->failures.front().message;
        EXPECT_TRUE(log.holds("jobclient: the page " + site.url("/")));
    } else if (row.ends == Ends::FailsOrCut) {
        EXPECT_TRUE(log.holds("jobclient: ")) << "what was left out is told in the log";
    }
    // Whatever the page sent, the log's lines are the client's, each one line: what the page
    // wrote is marked as the page's, in whole characters, nothing in it for a terminal to act on.
    if (!row.logs.empty()) {
        EXPECT_TRUE(runUntil([&] { return log.holds(row.logs); }, 30)) << log.text();
    }
    EXPECT_TRUE(fnd::isValidUtf8(log.text())) << log.text();
    std::istringstream lines(log.text());
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
            << line;
        if (line.find("FORGED") != std::string::npos) {
            EXPECT_TRUE(line.starts_with("jobclient: page process ") && line.find(" says: FORGED") != std::string::npos) << line;
            EXPECT_LE(line.size(), line.find(" says: ") + 7 + 1000) << line;
        }
    }
    EXPECT_LE(page_test::residentBytes(), idle + (std::size_t{100} << 20)) << "the client's own memory";
    EXPECT_LE(site.requestCount(), mostFetches) << "the page's own loads";
    EXPECT_EQ(other.requestCount(), 0u) << "another origin's addresses fetched for the page";
    EXPECT_EQ(web->pageTitle().find("stale"), std::string::npos);
    EXPECT_EQ(web->pageText().find("stale"), std::string::npos) << "a reply to another request taken";
    EXPECT_EQ(web->pageText().find(std::string(kTyped)), std::string::npos) << "the page read what the person typed";
    // What the page's standard descriptors are, as it tells them: none is the client's output
    // or log, but standard error in sanitizer builds, whose page processes keep it for their
    // reports (the client's output may be the same file).
    const auto listed = web->pageText().find("descriptors:");
    std::istringstream told(listed == std::string::npos ? std::string() : web->pageText().substr(listed + 12));
    const std::vector<std::string> pageDescriptors{std::istream_iterator<std::string>(told), std::istream_iterator<std::string>()};
    const std::size_t ours = web::PageProcess::kSanitizerTime == 1 ? 3 : 2;
    for (std::size_t held = 0; held < std::min(ours, pageDescriptors.size()); ++held) {
        for (int fd = 1; fd <= 2; ++fd) {
            if (!isDevNull(fd)) {
                EXPECT_NE(pageDescriptors[held], identity(fd)) << "the page's descriptor " << held << " is the client's " << fd;
            }
        }
    }

    web->removeFromSuperview();
    web.reset();
    // And the site's process, kept for its next page, and the spare, started meanwhile.
    web::RemotePage::letKeptGo();
    web::PageProcess::letSpareGo();
    // On the clock: a process killed may take a while to end on a loaded machine (its memory
    // given back), with nothing of the client's under way meanwhile.
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([] { return web::PageProcess::liveCount() == 0 && standInsAlive().empty(); }, 30))
        << web::PageProcess::liveCount() << " page processes kept, " << standInsAlive().size() << " stand-in processes alive";
    // Nobody took what was typed.
    std::string left(kTyped.size(), '\0');
    ::fcntl(typedEnd, F_SETFL, O_NONBLOCK);
    left.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(typedEnd, left.data(), left.size()))));
    EXPECT_EQ(left, kTyped) << "the client's standard input was read";
}

INSTANTIATE_TEST_SUITE_P(Modes, UntrustedProcessTest, testing::ValuesIn(misbehaviours), CaseNamed());

namespace {

// Pages that never give a script's result, each in its own way.
const Misbehaviour unansweredScripts[] = {
    // Too little work for a stall to be seen, and never an answer.
    {"working 30 ms every half second", "evaluate-trickle", Ends::Fails},
    {"never answering", "evaluate-silent", Ends::Fails},
    {"spinning", "evaluate-spin", Ends::Fails},
};

class UnansweredScriptTest : public UntrustedProcessTest {
protected:
    // The stand-in's page in its mode, loaded whole.
    void loadPage()
    {
        web = ui::WebView::create({0, 20, 320, 548});
        web->setDelegate(loads);
        window->addSubview(web);
        site.onPath("/page.html",
            loopback::Reply::raw("<html><body><!-- stand-in:" + std::string(GetParam().mode) + " --><p>page</p></body></html>", "text/html"));
        web->loadRequest(ui::URLRequest::withURL(site.url("/page.html")));
        ASSERT_TRUE(runUntil([&] { return (loads->finishes > 0 && !web->isLoading()) || !loads->failures.empty(); }, 60));
        ASSERT_TRUE(loads->failures.empty()) << loads->failures.front().message;
    }

    // The page let go, and with it every process.
    void letPageGo()
    {
        web->removeFromSuperview();
        web.reset();
        web::RemotePage::letKeptGo();
        web::PageProcess::letSpareGo();
        EXPECT_TRUE(watchedWait([] { return web::PageProcess::liveCount() == 0 && standInsAlive().empty(); }, 30).met);
    }

    std::shared_ptr<page_test::PageLoads> loads = std::make_shared<page_test::PageLoads>();
    std::shared_ptr<ui::WebView> web;
};

} // namespace

// A call the web view makes synchronous (a script's result) holds the client about a second at
// most, whatever the page does: the call then answers as if the page gave nothing, the page is
// ended as hung, and its load fails as a failed load does. A script run for its effects alone
// holds it not at all.
TEST_P(UnansweredScriptTest, AScriptsResultHoldsTheClientAboutASecondAtMost)
{
    loadPage();
    if (HasFatalFailure())
        return;
    page_test::LogCapture log;

    // One whose result is not wanted (a bridge's definitions) is not waited for at all.
    const auto running = timed([&] { web->runScript("var bridge = {};"); });
    EXPECT_LT(running, web::PageProcess::kSyncWait) << "a script run for its effects held the client " << seconds(running) << " s";
    EXPECT_FALSE(log.holds("hung")) << "the page was ended while its script was only handed over";

    std::optional<std::string> result;
    const auto evaluating = timed([&] { result = web->evaluateScript("document.title"); });
    // A script's budget and its margin (1.5 s), and a second for a loaded machine (this page spins
    // on a processor of its own) to hand the main thread back; as many times more of both as a
    // sanitizer build allows the memory.
    EXPECT_LE(evaluating, std::chrono::milliseconds((1500 + 1000) * web::PageProcess::kSanitizerMemory))
        << "a script's result held the client " << seconds(evaluating) << " s";
    EXPECT_FALSE(result.has_value()) << *result;
    const Watched failed = watchedWait([&] { return !loads->failures.empty(); }, 60);
    ASSERT_TRUE(failed.met) << "the page never failed";
    EXPECT_EQ(loads->failures.front().code, ui::WebViewErrorCode::PageProcessGone) << loads->failures.front().message;
    EXPECT_TRUE(log.holds("hung")) << log.text();

    letPageGo();
}

// A script run for its effects alone, never answered, ends its page as a script's result does:
// a script's budget and its margin by the clock (1.5 s), not the guard on every request (30 s),
// and the wait for the client to rest ends with it.
TEST_P(UnansweredScriptTest, AScriptRunForItsEffectsIsBoundAsAScriptsResultIs)
{
    loadPage();
    if (HasFatalFailure())
        return;
    page_test::LogCapture log;

    // 1.5 s in a plain build, as many times more as a sanitizer build allows the memory.
    const int tenths = 15 * web::PageProcess::kSanitizerMemory;
    const std::string bound = std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
    const auto sent = std::chrono::steady_clock::now();
    web->runScript("var bridge = {};");
    // Well under the guard, well over the bound and a loaded machine's lateness.
    const Watched failed
        = watchedWait([&] { return !loads->failures.empty() && !web::RemotePage::workUnderWay(); }, 12.0 * web::PageProcess::kSanitizerMemory);
    ASSERT_TRUE(failed.met) << "the page still lived " << seconds(std::chrono::steady_clock::now() - sent) << " s after its script";
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(tenths * 100)) << "ended before its script's bound";
    EXPECT_EQ(loads->failures.front().code, ui::WebViewErrorCode::PageProcessGone) << loads->failures.front().message;
    EXPECT_TRUE(log.holds("did not answer a script within " + bound + ": hung")) << log.text();

    letPageGo();
}

INSTANTIATE_TEST_SUITE_P(Modes, UnansweredScriptTest, testing::ValuesIn(unansweredScripts), CaseNamed());

namespace {

class SpareTest : public UntrustedProcessTest {
protected:
    void TearDown() override
    {
        web::PageProcess::setWarmsUp(false);
        UntrustedProcessTest::TearDown();
    }
};

} // namespace

// A spare holds nothing of any site: what one site's page drew is drawn ahead by no process that
// may serve another site; what a new process draws ahead is the client's own set.
TEST_F(SpareTest, AProcessOfAnotherSiteIsToldNothingAPageDrew)
{
    web::PageProcess::setWarmsUp(true);
    auto loads = std::make_shared<page_test::PageLoads>();
    auto drew = ui::WebView::create({0, 20, 320, 548});
    drew->setDelegate(loads);
    window->addSubview(drew);
    drew->loadHTMLString("<html><body><!-- stand-in:draws 龘齉 --><p>drew</p></body></html>", "http://drew.example/");
    ASSERT_TRUE(runUntil([&] { return loads->finishes == 1 || !loads->failures.empty(); }, 60));
    ASSERT_TRUE(loads->failures.empty()) << loads->failures.front().message;
    // Its draw's reply, which tells what it drew, taken.
    drew->snapshot(2);
    testing_support::runUntilIdle();
    // The spare started meanwhile may have started before that draw: the next starts after it.
    web::PageProcess::letSpareGo();

    auto told = ui::WebView::create({0, 20, 320, 548});
    told->setDelegate(loads);
    window->addSubview(told);
    told->loadHTMLString("<html><body><!-- stand-in:tells-warm --><p>told</p></body></html>", "http://told.example/");
    ASSERT_TRUE(runUntil([&] { return loads->finishes == 2 || !loads->failures.empty(); }, 60));
    ASSERT_TRUE(loads->failures.empty()) << loads->failures.front().message;
    EXPECT_NE(told->pageProcessId(), drew->pageProcessId());
    const std::string warmed = told->pageText();
    ASSERT_TRUE(warmed.starts_with("warm:")) << warmed;
    EXPECT_EQ(warmed.find("龘"), std::string::npos) << "another site's characters drawn ahead";
    EXPECT_EQ(warmed.find("齉"), std::string::npos) << "another site's characters drawn ahead";
    EXPECT_NE(warmed.find("的"), std::string::npos) << "the commonest characters drawn ahead";
    EXPECT_NE(warmed.find("加载中"), std::string::npos) << "the client's own words drawn ahead";

    drew->removeFromSuperview();
    told->removeFromSuperview();
}

// Code running in a page's process can make no process: fork, clone and clone3 without
// CLONE_THREAD are each refused by its sandbox.
TEST_F(SpareTest, APageProcessCanMakeNoProcess)
{
    if (web::PageProcess::kSanitizerMemory > 1)
        GTEST_SKIP() << "a sanitizer build's sandbox lets processes be made, for the sanitizer's own helpers";
    auto loads = std::make_shared<page_test::PageLoads>();
    auto web = ui::WebView::create({0, 20, 320, 548});
    web->setDelegate(loads);
    window->addSubview(web);
    web->loadHTMLString("<html><body><!-- stand-in:clone-probe --><p>probe</p></body></html>", "http://probe.example/");
    ASSERT_TRUE(runUntil([&] { return loads->finishes == 1 || !loads->failures.empty(); }, 60));
    ASSERT_TRUE(loads->failures.empty()) << loads->failures.front().message;
    EXPECT_EQ(web->pageText(), "fork:refused clone:refused clone3:refused");
    web->removeFromSuperview();
}
