#include "platform/foundation/RunLoop.h"
#include "platform/ui/WebView.h"
#include "platform/web/PageProcess.h"
#include "platform/web/RemotePage.h"
#include "tests/page/PageLoads.h"
#include "tests/page/SiteTest.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using testing_support::runUntil;
using testing_support::runUntilIdle;

namespace {

// What the client may still hold past its idle figure once a page went, whatever the page held.
constexpr std::size_t kAfterPageAllowance = std::size_t{20} << 20;

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A page whose copy in the client (its text, its links and where each shows) is tens of megabytes
// in small blocks.
std::string linksAgainstALongBase()
{
    return "<html><head><base href=\"http://127.0.0.1:9/" + std::string(3000, 'a') + "/\"></head><body>"
        + repeated("<a href=x>x</a> ", 15900) + "</body></html>";
}

using ClientMemoryTest = page_test::SiteTest;

// What the client's process holds of threads and mappings now.
struct Footprint {
    std::size_t threads = 0;
    std::size_t mappings = 0;
    std::size_t virtualBytes = 0;
    // Thread stacks mapped, a thread's whether it runs or ended unjoined: a writable mapping of
    // the default stack's size, just above its guard page.
    std::size_t stacks = 0;
    std::size_t descriptors = 0;
};

Footprint footprint()
{
    Footprint now;
    std::error_code error;
    now.threads = static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task", error), {}));
    now.descriptors = static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd", error), {}));
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    rlimit stack{};
    ::getrlimit(RLIMIT_STACK, &stack);
    std::ifstream maps("/proc/self/maps");
    std::uintptr_t guardEnd = 0;
    for (std::string line; std::getline(maps, line);) {
        ++now.mappings;
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char access[5] = {};
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s", &from, &to, access) != 3)
            continue;
        if (std::string_view(access, 3) == "---" && to - from == page)
            guardEnd = to;
        else if (std::string_view(access, 2) == "rw" && from == guardEnd && to - from == stack.rlim_cur)
            ++now.stacks;
    }
    std::ifstream statm("/proc/self/statm");
    statm >> now.virtualBytes;
    now.virtualBytes *= static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return now;
}

// Stacks mapped that no live thread runs on (the main thread's is the process's own): ended
// threads' left unjoined, and those the C library keeps for threads to come.
std::size_t stacksOfNoThread(const Footprint& now)
{
    return now.stacks + 1 > now.threads ? now.stacks + 1 - now.threads : 0;
}

std::string told(const Footprint& now)
{
    return std::to_string(now.threads) + " threads, " + std::to_string(now.mappings) + " mappings, "
        + std::to_string(now.virtualBytes >> 20) + " MB mapped, " + std::to_string(now.stacks) + " thread stacks, "
        + std::to_string(now.descriptors) + " descriptors open";
}

} // namespace

// Pages of three sites opened in turn, each on a fresh process (forked from the zygote, the last
// site's let go), leave the client's threads, mappings and descriptors as they were: every wait on
// a process or an answer, and every process's reader, gives its thread and its descriptors back
// once it is done.
TEST_F(ClientMemoryTest, PagesOfThreeSitesInTurnLeaveItsThreadsMappingsAndDescriptorsFlat)
{
    // A sanitizer's runtime maps memory of its own for each thread, and keeps some of it once the
    // thread ends: there the descriptors alone are counted.
    const bool countsMemory = web::PageProcess::kSanitizerMemory <= 1;
    // What a thread left behind would add, with room for what comes and goes (a spare's reader
    // starting, the C library's cache of a few stacks of threads ended).
    constexpr std::size_t kThreadsAllowance = 3;
    constexpr std::size_t kMappingsAllowance = 24;
    constexpr std::size_t kVirtualAllowance = std::size_t{96} << 20;
    // A spare on its way (its channel, its process's handle, its watches) against one left open
    // for each of 45 processes.
    constexpr std::size_t kDescriptorsAllowance = 8;
    auto loads = std::make_shared<page_test::PageLoads>();
    auto web = ui::WebView::create({0, 20, 320, 548});
    web->setDelegate(loads);
    window->addSubview(web);
    const std::string sites[] = {"http://one.test/", "http://two.test/", "http://three.test/"};
    int opened = 0;
    const auto open = [&](int count) {
        for (int i = 0; i < count; ++i, ++opened) {
            web->loadHTMLString("<p>page " + std::to_string(opened) + "</p>", sites[opened % 3] + std::to_string(opened) + ".html");
            ASSERT_TRUE(runUntil([&] { return loads->finishes == opened + 1 || !loads->failures.empty(); }, 60)) << "page " << opened;
            ASSERT_TRUE(loads->failures.empty()) << loads->failures.front().message;
        }
    };
    // Past the first processes and the zygote's start, every stack and cache the client keeps.
    open(12);
    ASSERT_TRUE(runUntil([] { return !web::PageProcess::workUnderWay(); }, 30));
    const Footprint before = footprint();
    open(45);
    Footprint after;
    // The last process let go is waited for, and its reader joined, off the main thread.
    const bool flat = fnd::RunLoop::main().runUntil([&] {
        after = footprint();
        const bool memoryFlat = after.threads <= before.threads + kThreadsAllowance
            && after.mappings <= before.mappings + kMappingsAllowance && after.virtualBytes <= before.virtualBytes + kVirtualAllowance;
        return (memoryFlat || !countsMemory) && after.descriptors <= before.descriptors + kDescriptorsAllowance;
    }, 30);
    EXPECT_TRUE(flat) << "after 45 pages more: " << told(after) << " against " << told(before);
}

// The client gives back what a page made it hold once the page goes, and opening it again and
// again does not ratchet its memory up.
TEST_F(ClientMemoryTest, GivesBackWhatAPageTookOnceItGoes)
{
    if (web::PageProcess::kSanitizerMemory > 1)
        GTEST_SKIP() << "a sanitizer's allocator keeps what the client freed, in its quarantine or its shadow";
    site.onPath("/heavy.html", loopback::Reply::raw(linksAgainstALongBase(), "text/html"));
    auto open = [&](const std::string& path) {
        auto loads = std::make_shared<page_test::PageLoads>();
        auto web = ui::WebView::create({0, 20, 320, 548});
        web->setDelegate(loads);
        window->addSubview(web);
        web->loadRequest(ui::URLRequest::withURL(site.url(path)));
        // A heavy page may pass its process's limits and fail as a load fails: what it made the
        // client hold must come back either way.
        EXPECT_TRUE(runUntil([&] { return loads->finishes == 1 || !loads->failures.empty(); }, 120)) << path;
        web->snapshot(2);
        web->removeFromSuperview();
        web.reset();
        web::RemotePage::letKeptGo();
        EXPECT_TRUE(runUntil([] { return web::PageProcess::liveCount() <= 1; }, 30)) << "the page's process went";
        runUntilIdle();
    };
    site.onPath("/idle.html", loopback::Reply::raw("<p>idle</p>", "text/html"));
    // The client as it idles after a page came and went: what any page leaves (the site's
    // bookkeeping, the fonts, the heap's first growth) is in the idle figure.
    open("/idle.html");
    const std::size_t idle = page_test::residentBytes();

    std::vector<std::size_t> after;
    for (int opening = 0; opening < 4; ++opening) {
        open("/heavy.html");
        after.push_back(page_test::residentBytes());
    }
    for (std::size_t opening = 0; opening < after.size(); ++opening)
        EXPECT_LE(after[opening], idle + kAfterPageAllowance)
            << "opening " << opening + 1 << ": " << (after[opening] >> 20) << " MB against " << (idle >> 20) << " MB idle";
}

// Page processes that end while the client still keeps them (a page's record of its process
// stays until the page goes) leave no thread behind either: each reader is joined once it is done,
// not once its process is let go.
TEST_F(ClientMemoryTest, ProcessesThatEndWhileKeptLeaveNoThreadBehind)
{
    if (web::PageProcess::kSanitizerMemory > 1)
        GTEST_SKIP() << "a sanitizer's runtime maps memory of its own for each thread, and keeps some of it once the thread ends";
    // Twenty stacks left unjoined against the few the C library keeps of those joined (40 MB).
    // Stacks no live thread runs on, not the size mapped: a busy machine makes the allocator
    // reserve an arena of 64 MB for a thread that finds the others' locked, and threads the
    // client starts meanwhile (its watchdog's, a spare's reader) are not left behind.
    constexpr int kProcesses = 20;
    constexpr std::size_t kStacksAllowance = 6;
    std::vector<std::shared_ptr<web::PageProcess>> kept;
    // Made without frames, which they would keep mapped: only their readers' stacks are counted,
    // against the client before them.
    web::PageProcess::noteFrameBytes(0);
    const Footprint before = footprint();
    for (int started = 0; started < kProcesses; ++started) {
        auto process = web::PageProcess::start(web::PageProcess::programPath());
        ASSERT_TRUE(process);
        bool answered = false;
        process->requestAsync({{"op", "ping"}}, -1, [&](std::optional<fnd::Value> reply) { answered = reply.has_value(); });
        ASSERT_TRUE(process->awaitReplies(std::chrono::seconds(30)) && answered);
        kept.push_back(std::move(process));
    }
    for (const auto& process : kept)
        ::kill(process->pid(), SIGKILL);
    for (const auto& process : kept)
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return process->ended(); }, 30));
    Footprint after;
    const bool flat = fnd::RunLoop::main().runUntil([&] {
        after = footprint();
        return stacksOfNoThread(after) <= stacksOfNoThread(before) + kStacksAllowance;
    }, 30);
    EXPECT_TRUE(flat) << "with " << kProcesses << " processes ended: " << told(after) << " against " << told(before);
}
