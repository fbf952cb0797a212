#include "platform/ui/Application.h"
#include "platform/ui/WebNavigation.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What may be fetched for a page, and with the person's cookies, is decided by the page's own
// origin alone: not by its <base>, not by its site, not by what its process lists. An honest
// page process lists no other origin's sheet, so the rule is held here, where nothing filters
// before it.
TEST(WebNavigationTest, WhatIsFetchedForAPageAndWithCookiesIsDecidedByItsOrigin)
{
    ui::Application::resetForTesting();
    const std::string page = "http://m.example.com/a/page.html";
    ui::WebNavigation::Asked asked;
    asked.entry.request = ui::URLRequest::withURL(page);
    asked.entry.html = "<html><head><base href=\"http://cdn.example.net/lib/\"></head>"
                       "<body><img src=\"logo.png\"></body></html>";
    bool ready = false;
    const auto navigation = ui::WebNavigation::start(asked, [&ready] { ready = true; }, [](ui::WebViewError) {});
    ASSERT_TRUE(testing_support::runUntil([&] { return ready; }));

    struct Case {
        const char* url;
        bool sheet;
        bool cookies;
    };
    const Case cases[] = {
        {"http://m.example.com/site.css", true, true},
        {"http://M.EXAMPLE.COM/other/site.css", true, true},
        {"http://cdn.example.net/lib/site.css", false, false}, // the page's <base>
        {"http://www.example.com/site.css", false, false}, // its site, another origin
        {"http://m.example.com:8080/site.css", false, false},
        {"https://m.example.com/site.css", false, false},
        {"file:///etc/passwd", false, false},
    };
    for (const auto& [url, sheet, cookies] : cases) {
        EXPECT_EQ(navigation->mayFetchStyleSheet(url), sheet) << url;
        EXPECT_EQ(navigation->sendsCookiesTo(url), cookies) << url;
    }

    // A sheet of its own imports only from the page's origin, whatever origin the sheet is of.
    const std::string sheet = "@import url(parts.css); @import \"http://cdn.example.net/lib/base.css\";"
                              "@import url('//www.example.com/x.css'); @import 'https://m.example.com/secure.css';"
                              "@import url(\"/top.css\") screen;";
    EXPECT_EQ(navigation->importsOf("http://m.example.com/css/site.css", sheet),
        (std::vector<std::string>{"http://m.example.com/css/parts.css", "http://m.example.com/top.css"}));
    ui::Application::resetForTesting();
}

} // namespace
