// The page's tree as litehtml receives it: white space that costs no more than it shows, a long
// page cut between paragraphs and said so, and what a browser that runs scripts leaves unread.

#include "platform/ui/WebView.h"
#include "platform/web/engine/WebViewDocument.h"
#include "platform/web/engine/WebViewTree.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

using web::WebViewDocument;
using web::WebViewResources;
using Limits = web::WebViewTreeLimits;

const std::string address = "http://pages.test/news/article.html";

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class WebPageTreeBoundsTest : public PageWorkBoundsTest { };

struct SpacedPage {
    const char* name;
    std::function<std::string()> html;
    // How often "x" shows: what follows collapsed white space is kept; white space kept as
    // written counts in full, and the page is cut there.
    std::size_t xs;
};

// litehtml makes an element of each white-space character; 1.4 MB of spaces once made 1.4 million
// elements that neither the element nor the word bound counted.
TEST_F(WebPageTreeBoundsTest, WhiteSpaceCostsNoMoreElementsThanTheBoundsAllow)
{
    const std::string spaces(100000, ' ');
    const SpacedPage pages[] = {
        {"between elements", [&] { return repeated(spaces + "<p>x</p>", 14); }, 14},
        {"inside a text", [&] { return "<p>" + repeated("x" + spaces, 14) + "</p>"; }, 14},
        {"of every kind, in an inline element", [&] { return repeated("<b>\t\n\r \f</b>" + spaces + "<i>x</i>", 14); }, 14},
        {"kept as written in pre", [&] { return "<pre>" + repeated(spaces, 14) + "</pre><p>x</p>"; }, 0},
        {"kept as written in a textarea", [&] { return "<textarea>" + repeated(spaces, 14) + "</textarea>"; }, 0},
        {"comments", [] { return repeated("<!---->", 200000); }, 0},
    };
    for (const auto& [name, html, xs] : pages) {
        SCOPED_TRACE(name);
        WebViewDocument document("<p>start</p>" + html(), address, std::make_shared<WebViewResources>());
        EXPECT_LE(document.extent().elements, Limits::elements + Limits::words + 4);
        document.layout(320, 568);
        const std::string text = document.text();
        EXPECT_TRUE(text.starts_with("start")) << text.substr(0, 100);
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), 'x')), xs);
    }
}

// Collapsing white space changes nothing a person sees: where it is shown as written, it is kept.
TEST_F(WebPageTreeBoundsTest, WhiteSpaceShownAsWrittenIsKept)
{
    WebViewDocument document("<pre>a" + std::string(20, ' ') + "b</pre>", address, std::make_shared<WebViewResources>());
    document.layout(320, 568);
    const auto b = document.textBox("b");
    ASSERT_TRUE(b.has_value());
    EXPECT_GT(b->minX(), 100) << "twenty spaces lie before it";
}

// A 60,000-character article went past the word bound inside a paragraph, silently: the page
// keeps whole paragraphs only, and one line of the log says which page met which bound.
TEST_F(WebPageTreeBoundsTest, ALongPageIsCutBetweenParagraphsAndSaysSo)
{
    std::vector<std::string> paragraphs;
    std::string html = "<html><body><h1>应届生求职指南</h1>";
    for (int index = 0; index < 120; ++index) {
        const std::string heading = "第" + std::to_string(index + 1) + "段";
        const std::string body = repeated("先把简历写好再投递。", 49);
        paragraphs.push_back(heading + body);
        // Most paragraphs hold inline elements: the cut leaves them out with their paragraph.
        html += index % 3 == 0 ? "<p>" + heading + body + "</p>\n" : "<p><b>" + heading + "</b>" + body + "</p>\n";
    }
    html += "</body></html>";

    testing::internal::CaptureStderr();
    WebViewDocument document(html, address, std::make_shared<WebViewResources>());
    document.styleSheetsArrived();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "jobclient: the page " + address + " was cut at the bound of " + std::to_string(Limits::words)
            + " words\n")
        << "once, however often the page is built";

    document.layout(320, 568);
    const auto lines = linesOf(document.text());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "应届生求职指南");
    EXPECT_GT(lines.size() - 1, 80u) << "the bound keeps most of the page";
    EXPECT_LT(lines.size() - 1, paragraphs.size());
    for (std::size_t index = 1; index < lines.size(); ++index)
        EXPECT_EQ(lines[index], paragraphs[index - 1]) << "paragraph " << index;
}

// Each bound that cuts a page is told, by name, and the page by its address without its user,
// ticket and fragment.
TEST_F(WebPageTreeBoundsTest, EveryBoundThatCutsAPageIsTold)
{
    const std::string withSecrets = "http://userx:PASSSECRET@pages.test/news/article.html?ticket=TICKETSECRET#FRAGSECRET";
    struct Cut {
        std::string html;
        const char* said;
    };
    const Cut cuts[] = {
        {"<p>" + repeated("a b c d ", Limits::bytes / 8 + 1), "bound of 1572864 bytes"},
        {repeated("<b></b>", Limits::elements + 1), "bound of 16000 elements"},
        {repeated("<div>", Limits::depth + 1), "bound of 160 levels of nesting"},
        {"<p>within every bound</p>", nullptr},
        {"<style>" + repeated("b{color:red}", 1200) + "</style>" + repeated("<b>x</b>", 1000),
            "bound of the selectors tried"},
    };
    for (const auto& [html, expected] : cuts) {
        testing::internal::CaptureStderr();
        WebViewDocument document(html, withSecrets, std::make_shared<WebViewResources>());
        const std::string said = testing::internal::GetCapturedStderr();
        if (!expected) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_NE(said.find("jobclient: the page " + address + "?... was cut at the " + expected), std::string::npos) << said;
        EXPECT_EQ(said.find("SECRET"), std::string::npos) << said;
    }
}

// A browser that runs scripts neither runs nor loads what a noscript holds.
TEST_F(WebPageTreeBoundsTest, ScriptsAndFramesInsideNoscriptAreNeitherReadNorRun)
{
    for (const char* html : {"<html><head><title>t</title></head><body><noscript><script>document.title = 'ran';</script>"
                             "<iframe src=\"/frame\"></iframe></noscript><p>x</p></body></html>",
             "<html><head><title>t</title><noscript><script>document.title = 'ran';</script></noscript></head>"
             "<body><noscript><p><frame src=\"/frame\"><script src=\"/s.js\"></script></p></noscript></body></html>"}) {
        SCOPED_TRACE(html);
        WebViewDocument document(html, address, std::make_shared<WebViewResources>());
        EXPECT_EQ(document.page().scripts.size(), 0u);
        EXPECT_EQ(document.page().frames.size(), 0u);

        auto web = ui::WebView::create({0, 20, 320, 548});
        web->loadHTMLString(html, address);
        testing_support::runUntilIdle();
        EXPECT_EQ(web->pageTitle(), "t");
        EXPECT_TRUE(web->frames().empty());
    }
}

} // namespace
