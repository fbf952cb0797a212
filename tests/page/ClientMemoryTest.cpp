#include "platform/ui/WebView.h"
#include "platform/web/PageProcess.h"
#include "platform/web/RemotePage.h"
#include "tests/page/PageLoads.h"
#include "tests/page/SiteTest.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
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

} // namespace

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
