#include "platform/ui/WebView.h"
#include "platform/web/RemotePage.h"
#include "tests/page/PageLoads.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using testing_support::runUntil;

namespace {

// Each step loads a page in one of the case's web views: fetched from an address, tapped as a
// link of the view's page, or given as HTML with a base address. "{site}" stands for the loopback
// service and "{other}" for the same service by another name, which is another site.
enum class Via { Fetch, Link, Html };

// The process of a step: that of an earlier step, or one that none of the earlier steps had.
constexpr int kFresh = -1;

struct Step {
    std::size_t view;
    Via via;
    // The address fetched or given as the HTML's base, or the link's text.
    std::string asked;
    // Where the page shown stands once the load ended: its address and its base.
    std::string shows;
    int sameAs = kFresh;
    // The load fails, as an address the view cannot go to, and the page shown stays.
    bool fails = false;
    // Where the page's first link leads, resolved against its base; empty: not looked at.
    std::string firstLink = {};
};

struct SiteCase {
    const char* name;
    std::vector<Step> steps;
};

// A site's pages share a process eight at most, as the client's pages are counted.
constexpr std::size_t kPagesShared = 8;

std::vector<Step> pagesOfOneSite(std::size_t count)
{
    std::vector<Step> steps;
    for (std::size_t page = 0; page < count; ++page) {
        const std::string url = "http://127.0.0.1/" + std::to_string(page) + ".html";
        steps.push_back({page, Via::Html, url, url, page == 0 || page >= kPagesShared ? kFresh : 0});
    }
    return steps;
}

const SiteCase siteCases[] = {
    {"a redirect to another site",
        {{0, Via::Fetch, "{site}/page.html", "{site}/page.html"},
            {0, Via::Link, "away", "{other}/landing.html", kFresh, false, "{other}/next.html"},
            {1, Via::Fetch, "{other}/other.html", "{other}/other.html", 1},
            {2, Via::Fetch, "{site}/redirect", "{other}/landing.html", 1, false, "{other}/next.html"}}},
    {"a script's location on another site",
        {{0, Via::Fetch, "{site}/page.html", "{site}/page.html"},
            {1, Via::Fetch, "{site}/script.html", "{other}/landing.html", kFresh}}},
    {"a redirect to a file",
        {{0, Via::Fetch, "{site}/page.html", "{site}/page.html"},
            {0, Via::Link, "file", "{site}/page.html", 0, true},
            {1, Via::Fetch, "{site}/to-file", "", kFresh, true}}},
    // The first eight share a process; the ninth takes a fresh one.
    {"nine pages of a site", pagesOfOneSite(kPagesShared + 1)},
    {"subdomains of a registrable domain",
        {{0, Via::Html, "http://a.example.test/", "http://a.example.test/"},
            {1, Via::Html, "http://b.example.test/b.html", "http://b.example.test/b.html", 0},
            {2, Via::Html, "http://example.test/", "http://example.test/", 0},
            {3, Via::Html, "https://b.example.test/", "https://b.example.test/", kFresh},
            {4, Via::Html, "http://a.other.test/", "http://a.other.test/", kFresh}}},
};

void PrintTo(const SiteCase& row, std::ostream* out)
{
    *out << row.name;
}

std::string replaced(std::string text, const std::string& name, const std::string& by)
{
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + by.size()))
        text.replace(at, name.size(), by);
    return text;
}

std::string fileText(const char* path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The loads told, and every address the delegate was asked about.
class AskedLoads : public page_test::PageLoads {
public:
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::URLRequest& request, ui::WebViewNavigationType) override
    {
        asked.push_back(request.url);
        return true;
    }
    std::vector<std::string> asked;
};

class PageSiteTest : public UiTest, public testing::WithParamInterface<SiteCase> {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(service.start());
        const std::string other = address("{other}");
        service.onPath("/page.html",
            loopback::Reply::raw("<p>page</p><a href=\"/redirect\">away</a> <a href=\"/to-file\">file</a>"));
        service.onPath("/redirect", loopback::Reply::raw("", "text/plain", 302).withHeader("Location", other + "/landing.html"));
        service.onPath("/to-file", loopback::Reply::raw("", "text/plain", 302).withHeader("Location", "file:///etc/hostname"));
        service.onPath("/landing.html", loopback::Reply::raw("<p>landing</p><a href=\"next.html\">next</a>"));
        service.onPath("/other.html", loopback::Reply::raw("<p>other</p>"));
        service.onPath("/script.html",
            loopback::Reply::raw("<p>script</p><script>location = '" + other + "/landing.html';</script>"));
        // A process kept from an earlier case would be no step's.
        web::RemotePage::letKeptGo();
    }

    void TearDown() override
    {
        for (const auto& shown : views)
            shown.web->removeFromSuperview();
        views.clear();
        web::RemotePage::letKeptGo();
        UiTest::TearDown();
    }

    std::string address(const std::string& written) const
    {
        const std::string port = std::to_string(service.port());
        return replaced(replaced(written, "{site}", "http://127.0.0.1:" + port), "{other}", "http://localhost:" + port);
    }

    struct Shown {
        std::shared_ptr<ui::WebView> web;
        std::shared_ptr<AskedLoads> loads = std::make_shared<AskedLoads>();
    };

    Shown& view(std::size_t index)
    {
        while (views.size() <= index) {
            Shown shown;
            shown.web = ui::WebView::create({0, 20, 320, 548});
            shown.web->setDelegate(shown.loads);
            window->addSubview(shown.web);
            views.push_back(shown);
        }
        return views[index];
    }

    loopback::LoopbackService service{"page-test-key"};
    std::vector<Shown> views;
};

} // namespace

// A page lives in the process of the site where its fetch ended: after redirects, whichever way
// the navigation came (an address, a link, a script), and never in the first site's. A site's pages
// share a process up to their number, a registrable domain's subdomains are one site, and no hop
// to another scheme than the web's is followed.
TEST_P(PageSiteTest, APageLivesInTheProcessOfTheSiteWhereItsFetchEnded)
{
    const std::string hostFile = fileText("/etc/hostname");
    std::vector<std::optional<int>> processes;
    for (std::size_t index = 0; index < GetParam().steps.size(); ++index) {
        const Step& step = GetParam().steps[index];
        SCOPED_TRACE("step " + std::to_string(index) + ": " + step.asked);
        Shown& shown = view(step.view);
        const int finishes = shown.loads->finishes;
        const std::size_t failures = shown.loads->failures.size();
        const std::size_t asked = shown.loads->asked.size();
        switch (step.via) {
        case Via::Fetch:
            shown.web->loadRequest(ui::URLRequest::withURL(address(step.asked)));
            break;
        case Via::Link:
            ASSERT_TRUE(shown.web->tapLink(step.asked));
            break;
        case Via::Html:
            shown.web->loadHTMLString("<p>" + step.asked + "</p>", step.asked);
            break;
        }
        const std::string shows = address(step.shows);
        const auto current = [&] { return shown.web->request() ? shown.web->request()->url : std::string(); };
        ASSERT_TRUE(runUntil(
            [&] {
                return shown.loads->failures.size() > failures
                    || (shown.loads->finishes > finishes && !shown.web->isLoading() && current() == shows);
            },
            60))
            << "the page shows " << current();

        if (step.fails) {
            ASSERT_GT(shown.loads->failures.size(), failures);
            EXPECT_EQ(shown.loads->failures.back().code, ui::WebViewErrorCode::UnsupportedURL)
                << shown.loads->failures.back().message;
        } else {
            ASSERT_EQ(shown.loads->failures.size(), failures) << shown.loads->failures.back().message;
        }
        EXPECT_EQ(current(), shows);
        if (step.via == Via::Fetch) {
            ASSERT_GT(shown.loads->asked.size(), asked);
            EXPECT_EQ(shown.loads->asked[asked], address(step.asked)) << "the delegate was not asked about the address";
        }
        if (!step.fails) {
            EXPECT_EQ(shown.web->evaluateScript("location.href"), shows) << "the address the page's scripts see";
        }
        if (!hostFile.empty()) {
            EXPECT_EQ(shown.web->pageText().find(hostFile), std::string::npos) << "a file was shown";
        }
        if (!step.firstLink.empty()) {
            ASSERT_FALSE(shown.web->links().empty());
            EXPECT_EQ(shown.web->links().front().url, address(step.firstLink)) << "the page's base";
        }

        const std::optional<int> process = shown.web->pageProcessId();
        processes.push_back(process);
        if (!process) {
            EXPECT_TRUE(step.fails && shows.empty()) << "no process holds the page";
            continue;
        }
        if (step.sameAs != kFresh) {
            EXPECT_EQ(process, processes[static_cast<std::size_t>(step.sameAs)])
                << "not in the process of step " << step.sameAs;
        } else {
            for (std::size_t earlier = 0; earlier < index; ++earlier)
                EXPECT_NE(process, processes[earlier]) << "in the process of step " << earlier;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sites, PageSiteTest, testing::ValuesIn(siteCases), CaseNamed());
