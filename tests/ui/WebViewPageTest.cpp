// The web view's document: one parse of a page, its links over their whole box, the bounds any
// page is held within, and the resolution of the page's references.

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/WebView.h"
#include "platform/web/engine/WebViewDocument.h"
#include "platform/web/WebViewPage.h"
#include "platform/web/engine/WebViewTree.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using web::WebViewDocument;
using web::WebViewResources;
using Limits = web::WebViewTreeLimits;

const std::string pageURL = "http://pages.test/guide/p.html";

std::shared_ptr<WebViewResources> sheets(std::map<std::string, std::string> texts)
{
    auto resources = std::make_shared<WebViewResources>();
    resources->styleSheets = std::move(texts);
    return resources;
}

// MARK: references

struct Resolution {
    const char* reference;
    const char* expected;
};

// RFC 3986 section 5.4, against its own base.
TEST(WebViewReferenceTest, ResolvesAsTheRfcsExamplesDo)
{
    const std::string base = "http://a/b/c/d;p?q";
    const Resolution cases[] = {{"g:h", "g:h"}, {"g", "http://a/b/c/g"}, {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"}, {"/g", "http://a/g"}, {"//g", "http://g"}, {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"}, {"#s", "http://a/b/c/d;p?q#s"}, {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"}, {";x", "http://a/b/c/;x"}, {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"}, {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"}, {"..", "http://a/b/"}, {"../", "http://a/b/"}, {"../g", "http://a/b/g"},
        {"../..", "http://a/"}, {"../../", "http://a/"}, {"../../g", "http://a/g"},
        // The abnormal examples (section 5.4.2).
        {"../../../g", "http://a/g"}, {"../../../../g", "http://a/g"}, {"/./g", "http://a/g"},
        {"/../g", "http://a/g"}, {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"}, {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"}, {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"}, {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"}, {"g#s/../x", "http://a/b/c/g#s/../x"}, {"http:g", "http:g"}};
    for (const auto& [reference, expected] : cases)
        EXPECT_EQ(web::resolveURL(reference, base), expected) << reference;
    EXPECT_EQ(web::resolveURL("a.css", "http://h"), "http://h/a.css") << "a base with an empty path";
    EXPECT_EQ(web::resolveURL("a.css", ""), "a.css") << "no base";
    EXPECT_EQ(web::resolveURL("javascript:go('../x')", base), "javascript:go('../x')");
}

// MARK: one parse

class WebViewOneParseTest : public UiTest { };

// libxml2's reader, which read the scripts before, took a textarea's or an xmp's text for
// elements and ran the script in it; a browser, and the tree that is drawn, show it as text.
TEST_F(WebViewOneParseTest, TheScriptsThatRunAreThoseOfThePageDrawn)
{
    for (const char* holder : {"xmp", "textarea"}) {
        SCOPED_TRACE(holder);
        auto web = ui::WebView::create({0, 20, 320, 548});
        web->loadHTMLString(std::string("<html><head><title>t</title></head><body><") + holder
            + "><script>document.title = 'from the text';</script></" + holder
            + "><table><tr><td>cell</td><script>document.title += ' and the table';</script></tr></table>"
              "<p>after</p></body></html><script>document.title += ' and the end';</script>");
        testing_support::runUntilIdle();
        EXPECT_EQ(web->pageTitle(), "t and the table and the end");
    }
    auto web = ui::WebView::create({0, 20, 320, 548});
    web->loadHTMLString("<p><xmp><script>document.title = 'ran';</script></xmp><iframe src=\"/f\"></iframe>",
        "http://pages.test/a/b.html");
    testing_support::runUntilIdle();
    EXPECT_EQ(web->pageTitle(), "");
    EXPECT_NE(web->pageText().find("<script>document.title = 'ran';</script>"), std::string::npos) << web->pageText();
    EXPECT_EQ(web->frames(), std::vector<std::string>{"http://pages.test/f"});
}

TEST_F(WebViewOneParseTest, ScriptsAreReadInDocumentOrderWithTheirSources)
{
    WebViewDocument document("<head><script src=\"/lib.js\"></script><title> A \n page </title><title>second</title>"
                             "</head><body><script>one()</script><template><script>never()</script></template>"
                             "<p><script>two()</script></p></body>",
        pageURL, sheets({}));
    const auto& page = document.page();
    EXPECT_EQ(page.title, "A page");
    ASSERT_EQ(page.scripts.size(), 3u);
    EXPECT_EQ(page.scripts[0].src, "/lib.js");
    EXPECT_EQ(page.scripts[0].text, "");
    EXPECT_EQ(page.scripts[1].text, "one()");
    EXPECT_EQ(page.scripts[2].text, "two()");
}

// MARK: links

TEST_F(WebViewOneParseTest, ABlockLinkIsFollowedAnywhereInItsBoxAndNowhereBeside)
{
    WebViewDocument document(R"(<body style="margin:0"><a href="/tile" style="display:block;width:100px;padding:30px;
        background:#eef">常用</a><p style="margin:0">text <a href="/inline">inline link</a></p></body>)",
        pageURL, sheets({}));
    document.layout(320, 568);
    EXPECT_EQ(document.linkAt({5, 5}), "http://pages.test/tile") << "the padding's top left";
    EXPECT_EQ(document.linkAt({155, 60}), "http://pages.test/tile") << "the padding right of the words";
    EXPECT_EQ(document.linkAt({200, 30}), std::nullopt) << "beside the box";
    ASSERT_EQ(document.links().size(), 2u);
    const auto& inlineLink = document.links()[1];
    ASSERT_EQ(inlineLink.boxes.size(), 1u);
    EXPECT_EQ(document.linkAt(inlineLink.boxes[0].center()), "http://pages.test/inline");
    EXPECT_EQ(document.linkAt({inlineLink.boxes[0].maxX() + 20, inlineLink.boxes[0].midY()}), std::nullopt);
}

// MARK: bounds

struct HostilePage {
    const char* name;
    std::function<std::string()> html;
    std::map<std::string, std::string> styleSheets;
};

// Ten levels of sheets, each importing four of the next (1 KB of CSS, a million imports).
std::map<std::string, std::string> fanOut()
{
    std::map<std::string, std::string> texts;
    for (int level = 0; level < 10; ++level) {
        for (int variant = 1; variant <= 4; ++variant) {
            std::string text;
            for (int next = 1; next <= 4; ++next)
                text += "@import url(l" + std::to_string(level + 1) + ".css?" + std::to_string(next) + ");";
            texts["http://pages.test/guide/l" + std::to_string(level) + ".css?" + std::to_string(variant)] = text + "p{color:red}";
        }
    }
    return texts;
}

const HostilePage hostilePages[] = {
    {"an import of itself", [] { return std::string(R"(<link rel="stylesheet" href="a.css"><p>x</p>)"); },
        {{"http://pages.test/guide/a.css", "@import url(a.css); p { color: red }"}}},
    {"imports in a cycle", [] { return std::string(R"(<link rel="stylesheet" href="a.css"><p>x</p>)"); },
        {{"http://pages.test/guide/a.css", "@import 'b.css';"}, {"http://pages.test/guide/b.css", "@import 'a.css';"}}},
    {"a style element importing its page", [] { return std::string(R"(<style>@import url("");</style><p>x</p>)"); },
        {{pageURL, R"(<style>@import url("");</style><p>x</p>)"}}},
    {"imports fanning out", [] { return std::string(R"(<link rel="stylesheet" href="l0.css?1"><p>x</p>)"); }, fanOut()},
    {"30,000 nested divs", [] { return repeated("<div>", 30000) + "deep" + repeated("</div>", 30000); }, {}},
    {"100,000 nested formatting elements", [] { return repeated("<i>", 100000) + "deep"; }, {}},
    {"nested tables", [] { return repeated("<table><tr><td>", 20000) + "deep"; }, {}},
    {"10 MB of mixed text",
        [] { return "<p>" + repeated("应届生求职 resume <b>先把</b> 简历写好。<br>\n", 10 * 1024 * 1024 / 64); }, {}},
    {"a table of 3,000 rows of 40 cells",
        [] { return "<table>" + repeated("<tr>" + repeated("<td>cell</td>", 40) + "</tr>", 3000) + "</table>"; }, {}},
};

class WebViewBoundsTest : public UiTest, public testing::WithParamInterface<HostilePage> { };

// Each page once crashed the client (a stack overflow in litehtml) or held it for seconds to
// minutes; bounded, it is built, laid out and drawn, within the bounds stated for every page.
TEST_P(WebViewBoundsTest, AHostilePageIsBuiltLaidOutAndDrawnWithinTheBounds)
{
    const HostilePage& hostile = GetParam();
    WebViewDocument document("<p>start</p>" + hostile.html(), pageURL, sheets(hostile.styleSheets));
    EXPECT_GT(document.layout(320, 568), 0);
    gfx::ImageContext screen({320, 568}, true, 1);
    document.draw(screen.painter(), {0, 0, 320, 568});
    EXPECT_TRUE(document.text().starts_with("start")) << "what comes within the bounds is kept";

    const auto extent = document.extent();
    // The tree's own levels, a text's words below the deepest element, and a table's anonymous boxes.
    EXPECT_LE(extent.depth, Limits::depth + 4);
    EXPECT_LE(extent.elements, Limits::elements + Limits::words + 4);
    EXPECT_LE(extent.importedStyleSheets, Limits::importedStyleSheets);
    if (!hostile.styleSheets.empty()) {
        EXPECT_GE(extent.importedStyleSheets, 1u) << "the sheets were read";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, WebViewBoundsTest, testing::ValuesIn(hostilePages), CaseNamed());

TEST_F(WebViewOneParseTest, APageWithinTheBoundsIsKeptWhole)
{
    const std::string deep = repeated("<div>", 150) + "deepest" + repeated("</div>", 150);
    WebViewDocument document(deep + "<p>last</p>", pageURL, sheets({}));
    EXPECT_EQ(document.text(), "deepest\nlast");
    EXPECT_GE(document.extent().depth, 150);
}

} // namespace
