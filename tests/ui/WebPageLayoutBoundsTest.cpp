// The layout engine's own costs that the web view's elements bound: table spans, selector
// matching, tables nested by their display, floats in one formatting context; and ordinary pages
// drawn as they were.

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/web/engine/PageExtent.h"
#include "platform/web/RemotePage.h"
#include "platform/web/ScriptBusyWindow.h"
#include "platform/web/engine/WebViewDocument.h"
#include "platform/web/engine/WebViewElement.h"
#include "platform/web/engine/WebViewTree.h"
#include "tests/ui/RecordingMeasurer.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

// Named, as the unity build puts the tests' files together.
namespace layoutBounds {
namespace {

using web::WebViewDocument;
using web::WebViewElements;
using web::WebViewResources;
using Counts = WebViewElements::Counts;

const std::string pageURL = "http://pages.test/bounds/p.html";

std::string nested(const std::string& open, const std::string& close, std::size_t depth, const std::string& inside)
{
    return repeated(open, depth) + inside + repeated(close, depth);
}

struct Expected {
    // Exactly, where stated.
    std::optional<std::size_t> spansClamped;
    std::optional<std::size_t> floatsKept;
    std::optional<std::size_t> floatsUnfloated;
    std::size_t tablesDemotedAtLeast = 0;
    // Tables laid out as blocks because of their grid.
    std::size_t gridsTooLarge = 0;
    // Cells of the grids litehtml builds, the largest exactly where stated.
    std::size_t gridCellsAtMost = WebViewElements::gridCells;
    std::optional<std::size_t> largestGrid;
    // Selector compounds in the page's rules: its matching takes at most ten steps for each of
    // them on each element past what the same page takes without the rules.
    std::size_t compounds = 0;
    // Selectors of the page's sheets left out at the bounds on those tried: exactly, or some.
    std::optional<std::size_t> selectorsLeftOut;
    bool someSelectorsLeftOut = false;
    // Matches failed at the bound on steps.
    bool matchesStopped = false;
};

struct HostileLayout {
    const char* name;
    std::function<std::string()> body;
    // The page's rules (its selectors' costs are measured against the same body without them).
    std::string style;
    Expected expected;
    // A sheet the page links to (an inline one counts toward the page's words).
    std::function<std::string()> linkedSheet = nullptr;
};

std::string siblings(const std::string& element, std::size_t count)
{
    return "<div>" + repeated(element, count) + "</div>";
}

// The rows whose every match walks an element's siblings. The sanitizer's checks make each step
// several times dearer: a quarter of the siblings (a sixteenth of the walks) keeps that build's
// page within its allowance (PageProcess::kSanitizerTime) on two loaded cores, as the whole page
// is in a plain build, where the bounds hold the same.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kSiblingsOfStructuralRows = 15000 / 4;
#else
constexpr std::size_t kSiblingsOfStructuralRows = 15000;
#endif
// The 4,096 rules of :not and a structural pseudo-class cost a plain build about 2 s of processor
// time over 8,000 elements on a busy machine, the page's whole budget: 1,500 keep them well within
// it, and still pass the bound on the rules matched many times over (a sanitizer build keeps its
// quarter).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kElementsUnderCostlyRules = kSiblingsOfStructuralRows * 7990 / 15000;
#else
constexpr std::size_t kElementsUnderCostlyRules = 1500;
#endif

// The side of the grids past the bound on a table's cells: its first row's cells and its rows of
// one. Laying out the cells as blocks costs a sanitizer build many times more, where the three
// rows took three and a half minutes on two loaded cores: those builds take a quarter, still
// eight times past the page's bound.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kGridSide = 8000 / 4;
#else
constexpr std::size_t kGridSide = 8000;
#endif
static_assert(kGridSide * kGridSide >= 8 * WebViewElements::gridCellsPerPage);

std::string listItems(std::size_t count)
{
    return "<ol>" + repeated("<li>item</li>", count) + "</ol>";
}

std::string structuralRules(const std::vector<std::string>& pseudoClasses)
{
    std::string rules;
    for (int k = 2; k <= 21; ++k) {
        for (const std::string& pseudo : pseudoClasses)
            rules += "li:" + pseudo + "(" + std::to_string(k) + "n+1){color:#" + std::to_string(100 + k) + "}";
    }
    return rules;
}

// Rules of each kind litehtml matches slowest, many of them: a match takes a microsecond or more.
std::string costlyRules(const std::string& selector, std::size_t count)
{
    std::string rules;
    for (std::size_t index = 0; index < count; ++index)
        rules += selector + "{color:#" + std::to_string(100 + index % 900) + "}";
    return rules;
}

std::string classRules(std::size_t count, const std::string& then = "")
{
    std::string rules;
    for (std::size_t index = 0; index < count; ++index)
        rules += ".c" + std::to_string(index) + then + "{color:#" + std::to_string(100 + index % 900) + "}";
    return rules;
}

std::string classedParagraphs(std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index)
        text += "<div class=c" + std::to_string(index) + "><p>x</p></div>";
    return text;
}

std::string floats(std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index)
        text += index % 2 ? "<div style=\"float:right;width:3px;height:3px\"></div>" : "<div style=\"float:left;width:2px;height:2px\"></div>";
    return text;
}

std::string cssTables(std::size_t depth, const std::string& table)
{
    return nested("<div style=\"display:" + table + "\"><div style=\"display:table-row\"><div style=\"display:table-cell\">",
        "</div></div></div>", depth, "deep");
}

const HostileLayout hostileLayouts[] = {
    // Spans, as browsers clamp them: colspan 1..1000, rowspan 0..65534, a bad value as 1.
    {"a rowspan of minus two to the 31st",
        [] { return std::string("<table><tr><td>x</td></tr><tr><td rowspan=-2147483648>z</td></tr></table>"); }, "",
        {.spansClamped = 1}},
    {"a colspan of a hundred million",
        [] { return std::string("<table><tr><td colspan=100000000>x</td></tr></table>"); }, "", {.spansClamped = 1}},
    {"two colspans of the largest int in a row",
        [] { return std::string("<table><tr><td colspan=2147483647>x</td><td colspan=2147483647>y</td></tr></table>"); }, "",
        {.spansClamped = 2}},
    {"colspans on CSS table cells",
        [] {
            return std::string("<div style=display:table><div style=display:table-row><div style=display:table-cell "
                               "colspan=100000000>x</div><div style=display:table-cell colspan=2147483647>y</div></div></div>");
        },
        "", {.spansClamped = 2}},
    {"sixteen rows of a million columns",
        [] { return "<table>" + repeated("<tr><td colspan=1000000>x</td></tr>", 16) + "</table>"; }, "", {.spansClamped = 16}},
    {"a rowspan past the largest kept",
        [] { return std::string("<table><tr><td rowspan=2147483647>x</td><td>y</td></tr><tr><td>z</td></tr></table>"); }, "",
        {.spansClamped = 1}},
    {"a hundred rows of a hundred cells of a thousand columns",
        [] { return "<table>" + repeated("<tr>" + repeated("<td colspan=1000>c</td>", 100) + "</tr>", 100) + "</table>"; },
        "", {.spansClamped = 0, .tablesDemotedAtLeast = 1, .gridsTooLarge = 1, .largestGrid = 0}},
    // Grids as wide as their widest row and as tall as all rows, spans or none.
    {"a row of thousands of cells then as many rows of one",
        [] { return "<table><tr>" + repeated("<td>c</td>", kGridSide) + "</tr>" + repeated("<tr><td>r</td></tr>", kGridSide) + "</table>"; },
        "", {.tablesDemotedAtLeast = 1, .gridsTooLarge = 1, .largestGrid = 0}},
    {"a CSS table of a row of thousands of cells then as many rows of one",
        [] {
            return "<div style=display:table><div style=display:table-row>" + repeated("<div style=display:table-cell>c</div>", kGridSide)
                + "</div>" + repeated("<div style=display:table-row><div style=display:table-cell>r</div></div>", kGridSide) + "</div>";
        },
        "", {.tablesDemotedAtLeast = 1, .gridsTooLarge = 1, .largestGrid = 0}},
    {"CSS table rows outside a table, a row of thousands of cells then as many rows of one",
        [] {
            return "<div><div style=display:table-row>" + repeated("<b style=display:table-cell>c</b>", kGridSide) + "</div>"
                + repeated("<div style=display:table-row>r</div>", kGridSide) + "</div>";
        },
        "", {.tablesDemotedAtLeast = 1, .gridsTooLarge = 1, .largestGrid = 0}},
    {"a row spanning down beside which 500 rows of one cell each widen",
        [] {
            return "<table><tr>" + repeated("<td rowspan=0>s</td>", 500) + "</tr>" + repeated("<tr><td>r</td></tr>", 500) + "</table>";
        },
        "", {.tablesDemotedAtLeast = 1, .gridsTooLarge = 1, .largestGrid = 0}},
    {"a table just under the grid's bound stays a table",
        [] { return "<table><tr>" + repeated("<td>c</td>", 500) + "</tr>" + repeated("<tr><td>r</td></tr>", 499) + "</table>"; },
        "", {.gridsTooLarge = 0, .largestGrid = 500 * 500}},
    {"three tables each within the bound, past the page's together",
        [] { return repeated("<table><tr>" + repeated("<td>c</td>", 500) + "</tr>" + repeated("<tr></tr>", 399) + "</table>", 3); },
        "", {.tablesDemotedAtLeast = 1, .gridsTooLarge = 1, .largestGrid = 500 * 400}},
    // Selectors that backtracked.
    {"155 nested spans under a descendant rule of nine compounds",
        [] { return nested("<span>", "</span>", 155, "deep"); }, "x span span span span span span span span{color:red}",
        {.compounds = 9}},
    {"155 nested spans under descendant and child combinators",
        [] { return nested("<span>", "</span>", 155, "deep"); }, "x span > span span > span span > span span span{color:red}",
        {.compounds = 9}},
    {"thousands of siblings under general sibling combinators",
        [] { return siblings("<b class=x>s</b>", kSiblingsOfStructuralRows); }, ".a ~ .x ~ .x ~ .x ~ .x{color:red}", {.compounds = 5}},
    {"thousands of siblings under adjacent and general sibling combinators",
        [] { return siblings("<b class=x>s</b>", kSiblingsOfStructuralRows); }, ".a + .x ~ .x + .x ~ .x{color:red}", {.compounds = 5}},
    {"siblings inside nested spans",
        [] { return nested("<span><i>a</i><i>b</i>", "</span>", 150, "deep"); }, "x ~ i span span ~ i span span i{color:red}",
        {.compounds = 7}},
    {"thousands of list items under 40 nth-child and nth-last-child rules",
        [] { return listItems(kSiblingsOfStructuralRows); }, structuralRules({"nth-child", "nth-last-child"}), {.compounds = 40}},
    {"thousands of list items under 40 of-type rules",
        [] { return listItems(kSiblingsOfStructuralRows); }, structuralRules({"nth-of-type", "nth-last-of-type"}), {.compounds = 40}},
    {"thousands of list items under first, last and only rules",
        [] { return listItems(kSiblingsOfStructuralRows); },
        "li:first-child{color:red}li:last-child{color:red}li:only-child{color:red}li:first-of-type{color:red}"
        "li:last-of-type{color:red}li:only-of-type{color:red}li:not(:first-child){color:blue}",
        {.compounds = 7}},
    // Every selector tried on every element: bounded in the page's selectors times its elements,
    // and in those past the rejection by tag, id and classes.
    {"15,000 list items under 120 nth-child, nth-last-child and nth-of-type rules",
        [] { return listItems(15000); }, structuralRules({"nth-child", "nth-last-child", "nth-of-type"}) + structuralRules({"nth-child", "nth-last-child", "nth-of-type"}),
        {.someSelectorsLeftOut = true}},
    {"4,096 rules of not and nth-child over thousands of elements",
        [] { return repeated("<div><span>s</span></div>", kElementsUnderCostlyRules); }, "", {.someSelectorsLeftOut = true},
        [] { return costlyRules(":not(.a):nth-child(3n+1) span", 4096); }},
    {"4,096 rules of attributes, not and nth-last-of-type over thousands of elements",
        [] { return repeated("<div title=t><i>s</i></div>", kElementsUnderCostlyRules); }, "", {.someSelectorsLeftOut = true},
        [] { return costlyRules("[title]:not(.a):nth-last-of-type(3n+1)>*", 4096); }},
    // Past the results kept for the combinators, matching is bounded in its steps: each rule below
    // would keep some 2,500 of them, backtracking exponentially once none may be kept.
    {"4,096 descendant rules over 155 nested spans",
        [] { return nested("<span>", "</span>", 155, "deep"); }, "", {.matchesStopped = true},
        [] { return costlyRules("x span span span span span span span span", 4096); }},
    {"a sheet of 4,096 class rules over 3,000 elements",
        [] { return classedParagraphs(1500); }, "", {.selectorsLeftOut = 0}, [] { return classRules(4096); }},
    {"a sheet of 4,096 descendant rules over 3,000 elements",
        [] { return classedParagraphs(1500); }, "", {.someSelectorsLeftOut = true}, [] { return classRules(4096, " p"); }},
    // Tables nested by display.
    {"CSS tables twenty deep", [] { return cssTables(20, "table"); }, "", {.tablesDemotedAtLeast = 14}},
    {"inline CSS tables twenty deep", [] { return cssTables(20, "inline-table"); }, "", {.tablesDemotedAtLeast = 14}},
    {"CSS table cells twenty deep, each an anonymous table",
        [] { return nested("<div style=\"display:table-cell\">", "</div>", 20, "deep"); }, "", {.tablesDemotedAtLeast = 14}},
    // Floats.
    {"5,000 floats mixing left and right", [] { return floats(5000); }, "",
        {.floatsKept = WebViewElements::floatsPerContext, .floatsUnfloated = 5000 - WebViewElements::floatsPerContext}},
    {"15,000 floats mixing left and right", [] { return floats(15000); }, "",
        {.floatsKept = WebViewElements::floatsPerContext, .floatsUnfloated = 15000 - WebViewElements::floatsPerContext}},
    {"1,500 floats in each of two contexts",
        [] { return repeated("<div style=\"overflow:hidden\">" + floats(1500) + "</div>", 2); }, "",
        {.floatsKept = 2 * WebViewElements::floatsPerContext, .floatsUnfloated = 2 * (1500 - WebViewElements::floatsPerContext)}},
};

class WebPageLayoutBoundsTest : public PageWorkBoundsTest, public testing::WithParamInterface<HostileLayout> {
protected:
    static std::shared_ptr<WebViewResources> resources() { return std::make_shared<WebViewResources>(); }

    // Built, laid out and drawn where pages run, in a page process: a bound that no longer holds
    // fails the row at the process's deadline rather than holding the test.
    static WebViewDocument::Extent laidOut(const std::string& html, const std::string& linkedSheet = "")
    {
        auto page = web::RemotePage::open(std::make_shared<web::ScriptBusyWindow>());
        EXPECT_TRUE(page);
        if (!page)
            return {};
        std::string cause;
        page->onEnded = [&cause](const std::string& why) { cause = why; };
        page->load({html, pageURL, pageURL, "test", false, {{"http://pages.test/bounds/s.css", linkedSheet}}});
        EXPECT_GT(page->layout(320, 568), 0);
        gfx::ImageContext screen({320, 568}, true, 1);
        page->draw(screen.painter(), {0, 0, 320, 568}, 320, 568);
        EXPECT_TRUE(page->snapshot().text.starts_with("start"));
        const auto extent = page->extent();
        if (!extent)
            testing_support::runUntil([&cause] { return !cause.empty(); }, 5);
        EXPECT_TRUE(extent.has_value()) << "the page's process ended: " << cause;
        return extent ? web::extentFrom(*extent) : WebViewDocument::Extent{};
    }
};

// Each page crashed the client or held it for seconds to minutes: built, laid out and drawn, its
// work stays within the bound.
TEST_P(WebPageLayoutBoundsTest, AHostilePageCostsTheLayoutNoMoreThanItsBound)
{
    const HostileLayout& hostile = GetParam();
    const std::string sheet = hostile.linkedSheet ? hostile.linkedSheet() : "";
    const std::string body = "<p>start</p>" + hostile.body();
    const auto extent = laidOut("<link rel=stylesheet href=s.css><style>" + hostile.style + "</style>" + body, sheet);
    const Counts& work = extent.layoutWork;
    const Expected& expected = hostile.expected;
    if (expected.spansClamped) {
        EXPECT_EQ(work.spansClamped, *expected.spansClamped);
    }
    if (expected.floatsKept) {
        EXPECT_EQ(work.floatsKept, *expected.floatsKept);
    }
    if (expected.floatsUnfloated) {
        EXPECT_EQ(work.floatsUnfloated, *expected.floatsUnfloated);
    }
    EXPECT_GE(work.tablesDemoted, expected.tablesDemotedAtLeast);
    EXPECT_EQ(work.gridsTooLarge, expected.gridsTooLarge);
    EXPECT_LE(work.largestGrid, expected.gridCellsAtMost);
    if (expected.largestGrid) {
        EXPECT_EQ(work.largestGrid, *expected.largestGrid);
    }
    // Whatever the rules, the page's selectors are tried within the bounds, past what the user
    // agent's own sheet takes.
    const auto plain = laidOut("<link rel=stylesheet href=s.css><style></style>" + body);
    EXPECT_LE(work.selectorsTried, plain.layoutWork.selectorsTried + WebViewElements::selectorTries);
    EXPECT_LE(work.selectorsMatched, plain.layoutWork.selectorsMatched + WebViewElements::selectorMatches);
    if (expected.selectorsLeftOut) {
        EXPECT_EQ(work.selectorsLeftOut, *expected.selectorsLeftOut);
    }
    // Whatever the combinators, the results kept for them and the steps taken are bounded (the
    // sibling indices, counted as steps, aside: an element each).
    EXPECT_LE(work.memoEntriesKept, WebViewElements::memoEntries);
    EXPECT_LE(work.selectorSteps, WebViewElements::selectorSteps + 4 * extent.elements);
    EXPECT_EQ(work.selectorsStopped > 0, expected.matchesStopped);
    if (expected.someSelectorsLeftOut) {
        EXPECT_GT(work.selectorsLeftOut, 0u);
        EXPECT_GT(work.selectorsMatched, plain.layoutWork.selectorsMatched) << "the rules within the bounds were matched";
    }
    if (expected.compounds > 0) {
        const auto without = laidOut("<style></style>" + body);
        EXPECT_GT(work.selectorSteps, without.layoutWork.selectorSteps) << "the rules were matched";
        EXPECT_LE(work.selectorSteps, without.layoutWork.selectorSteps + 10 * expected.compounds * extent.elements);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, WebPageLayoutBoundsTest, testing::ValuesIn(hostileLayouts), CaseNamed());

// MARK: ordinary pages

class WebPageLayoutAsBeforeTest : public UiTest {
protected:
    static gfx::Image drawn(const std::string& html)
    {
        WebViewDocument document(html, pageURL, std::make_shared<WebViewResources>());
        document.layout(320, 400);
        gfx::ImageContext screen({320, 400}, true, 1);
        screen.painter().setFillColor(gfx::Color::white());
        screen.painter().fillRect({0, 0, 320, 400});
        document.draw(screen.painter(), {0, 0, 320, 400});
        return screen.takeImage();
    }

    static bool same(const gfx::Image& a, const gfx::Image& b) { return a.pixels() == b.pixels(); }
};

struct SameDrawing {
    const char* what;
    std::string page;
    std::string as;
};

// Each page is drawn exactly as the plainer page that says the same; the spans, as browsers read
// them, are drawn as their clamped values.
TEST_F(WebPageLayoutAsBeforeTest, PagesAreDrawnAsThePlainPagesTheyMean)
{
    const std::string table = "<table border=1><tbody>";
    const SameDrawing cases[] = {
        {"a descendant selector", "<style>div p span{color:red}</style><div><p>a <span>b</span></p></div><span>c</span>",
            "<div><p>a <span style=color:red>b</span></p></div><span>c</span>"},
        {"nth-child colouring", "<style>li:nth-child(2n+1){color:red}li:nth-last-child(1){color:blue}</style><ul><li>a<li>b<li>c<li>d</ul>",
            "<ul><li style=color:red>a<li>b<li style=color:red>c<li style=color:blue>d</ul>"},
        {"sibling combinators", "<style>h2 + p{color:red}h2 ~ p ~ p{color:blue}</style><h2>t</h2><p>a</p><p>b</p><p>c</p>",
            "<h2>t</h2><p style=color:red>a</p><p style=color:blue>b</p><p style=color:blue>c</p>"},
        {"rowspan=0 spans to the end of its row group",
            table + "<tr><td rowspan=0>a</td><td colspan=2>b</td></tr><tr><td>c</td><td>d</td></tr></tbody><tbody><tr><td>e</td></tr></tbody></table>",
            table + "<tr><td rowspan=2>a</td><td colspan=2>b</td></tr><tr><td>c</td><td>d</td></tr></tbody><tbody><tr><td>e</td></tr></tbody></table>"},
        {"a bad rowspan as one", table + "<tr><td rowspan=-3>a</td><td>b</td></tr><tr><td>c</td></tr></tbody></table>",
            table + "<tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></tbody></table>"},
        {"colspan=0 as one", table + "<tr><td colspan=0>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></tbody></table>",
            table + "<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></tbody></table>"},
        {"a colspan past the largest", table + "<tr><td colspan=5000>a</td></tr><tr><td>c</td></tr></tbody></table>",
            table + "<tr><td colspan=1000>a</td></tr><tr><td>c</td></tr></tbody></table>"},
        {"a page of 4,000 class rules over 3,000 elements keeps every rule, the last one too",
            "<style>" + classRules(4000, " b") + "p.last{color:red}</style><p class=last>last</p>" + classedParagraphs(1499),
            "<p style=color:red>last</p>" + classedParagraphs(1499)},
        {"rules asking a tag, an id and classes, in any case, among rules that match nothing",
            "<style>" + repeated(".none{color:red}", 300) +
                "p.Lead.note{color:red}#Main{color:blue}*.Tail{color:green}div p.x{color:red}p.lead.other{color:blue}</style>"
                "<p class='note lead'>a</p><p id=main>b</p><span class=tail>c</span><div><p class=X>d</p></div>",
            "<p style=color:red>a</p><p style=color:blue>b</p><span style=color:green>c</span><div><p style=color:red>d</p></div>"},
        {"a list numbered from its start, counting the items before",
            "<ol start=4><li style=display:none>hidden</li><li>a</li></ol>", "<ol start=5><li>a</li></ol>"},
    };
    for (const auto& [what, page, as] : cases)
        EXPECT_TRUE(same(drawn(page), drawn(as))) << what;
    EXPECT_FALSE(same(drawn("<ol start=4><li>a</li></ol>"), drawn("<ol start=5><li>a</li></ol>"))) << "the numbers are drawn";
}

// Laid out and drawn with every text it measures recorded.
struct MeasuredPage {
    std::shared_ptr<RecordingMeasurer> measurer = std::make_shared<RecordingMeasurer>();
    WebViewDocument::Extent extent;
    WebViewDocument::Costs costs;
};

MeasuredPage measuredPage(const std::string& html)
{
    MeasuredPage page;
    gfx::TextMeasurer::setCurrent(page.measurer);
    WebViewDocument document(html, pageURL, std::make_shared<WebViewResources>());
    document.layout(320, 400);
    gfx::ImageContext screen({320, 400}, true, 1);
    document.draw(screen.painter(), {0, 0, 320, 400});
    gfx::TextMeasurer::setCurrent(nullptr);
    page.extent = document.extent();
    page.costs = document.costs();
    return page;
}

// Markers read as a browser writes them: roman numerals from 1 to 3,999 only, letters from 1,
// decimal otherwise; numbers held within an int. Their cost does not grow with the number.
TEST_F(WebPageLayoutAsBeforeTest, ListMarkersAreSpelledAsBrowsersSpellThem)
{
    const auto list = [](const std::string& start, const std::string& style, std::size_t items) {
        return "<ol start=" + start + " style=list-style-type:" + style + ">" + repeated("<li>x</li>", items) + "</ol>";
    };
    struct Case {
        const char* name;
        std::string html;
        std::vector<std::string> markers;
        std::vector<std::string> notMarkers = {};
    };
    const Case cases[] = {
        {"upper roman up to 3,999, then decimal", list("3998", "upper-roman", 3), {"MMMCMXCVIII.", "MMMCMXCIX.", "4000."},
            {"MMMM."}},
        {"lower roman from 1", list("1", "lower-roman", 4), {"i.", "ii.", "iii.", "iv."}},
        {"roman at zero and below", list("-1", "lower-roman", 3), {"-1.", "0.", "i."}},
        {"letters below one", list("-1", "lower-alpha", 3), {"-1.", "0.", "a."}},
        {"letters past z", list("26", "upper-latin", 2), {"Z.", "AA."}},
        {"roman near the largest int", list("2147483000", "lower-roman", 100), {"2147483000.", "2147483099."}},
        {"a start past the largest int", list("99999999999", "decimal", 2), {"2147483647."}},
        {"counting past the largest int", list("2147483646", "upper-roman", 3), {"2147483646.", "2147483647."}},
        {"a start that is no number", list("x", "lower-roman", 1), {"i."}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto measured = measuredPage(row.html).measurer;
        for (const std::string& marker : row.markers)
            EXPECT_TRUE(measured->measured(marker)) << marker;
        for (const std::string& marker : row.notMarkers)
            EXPECT_FALSE(measured->measured(marker)) << marker;
        // A marker is a few characters (litehtml once wrote two million for a roman one), each
        // item's word and space one each.
        std::size_t items = 0;
        for (std::size_t at = row.html.find("<li>"); at != std::string::npos; at = row.html.find("<li>", at + 1))
            ++items;
        EXPECT_LE(measured->bytes(), 16 * items) << "what was measured";
    }
}

// Past the bound on fonts a text keeps the weight and style it asked for (the nearest font
// made in them), and a family list of a megabyte keys its fonts by its first families only.
TEST_F(WebPageLayoutAsBeforeTest, FontsPastTheBoundKeepTheirWeightAndStyle)
{
    const auto sizes = [](const std::string& tag, int from, int count) {
        std::string text;
        for (int size = from; size < from + count; ++size)
            text += "<" + tag + " style=font-size:" + std::to_string(size) + "px>w</" + tag + "> ";
        return text;
    };
    const std::string pastTheBound = sizes("span", 10, 2 * static_cast<int>(WebViewDocument::fontLimit));
    const std::string longFamilies = "monospace" + repeated(", x", 350000);
    struct Case {
        const char* name;
        std::string html;
        // Words and the family each is measured in.
        std::vector<std::pair<std::string, std::string>> families;
    };
    const Case cases[] = {
        {"bold, italic and both after the bound is reached in regular",
            pastTheBound + "<b style=font-size:300px>bold</b> <i style=font-size:301px>slanted</i> "
                + "<b><i style=font-size:302px>both</i></b> <span style=\"font-weight:700;font-style:italic;font-size:303px;font-family:serif\">serifboth</span>",
            {{"bold", "Helvetica-Bold"}, {"slanted", "Helvetica-Italic"}, {"both", "Helvetica-BoldItalic"},
                {"serifboth", "Helvetica-BoldItalic"}}},
        {"bold sizes past the bound, then regular and bold words",
            sizes("b", 10, 2 * static_cast<int>(WebViewDocument::fontLimit)) + "<span style=font-size:400px>plain</span> "
                + "<b style=font-size:401px>heavy</b>",
            {{"plain", "Helvetica"}, {"heavy", "Helvetica-Bold"}}},
        {"weights in numbers, within the bound",
            "<span style=font-weight:600>six</span> <span style=font-weight:500>five</span> <span style=font-weight:900>nine</span>",
            {{"six", "Helvetica-Bold"}, {"five", "Helvetica"}, {"nine", "Helvetica-Bold"}}},
        {"a megabyte of families over 200 sizes",
            "<body style=\"font-family:" + longFamilies + "\">" + sizes("span", 10, 200) + "<i>mono</i></body>",
            {{"mono", "Nimbus Mono PS-Italic"}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto page = measuredPage(row.html);
        EXPECT_LE(page.costs.fonts, WebViewDocument::fontLimit);
        EXPECT_LE(page.extent.longestFontFamily, WebViewElements::fontFamilyBytes);
        for (const auto& [word, family] : row.families) {
            const auto fonts = page.measurer->fontsOf(word);
            ASSERT_FALSE(fonts.empty()) << word;
            for (const gfx::Font& font : fonts)
                EXPECT_EQ(font.familyName, family) << word;
        }
    }
}

TEST_F(WebPageLayoutAsBeforeTest, AFloatStandsBesideTheTextAndTablesNestedSixDeepStayTables)
{
    WebViewDocument document(R"(<body style="margin:0"><div style="float:left;width:100px;height:50px"></div>beside)", pageURL,
        std::make_shared<WebViewResources>());
    document.layout(320, 400);
    const auto box = document.textBox("beside");
    ASSERT_TRUE(box);
    EXPECT_GE(box->minX(), 100);
    EXPECT_EQ(document.extent().layoutWork.floatsKept, 1u);
    EXPECT_EQ(document.extent().layoutWork.floatsUnfloated, 0u);

    WebViewDocument tables(cssTables(web::WebViewTreeLimits::tableNesting, "table"), pageURL,
        std::make_shared<WebViewResources>());
    tables.layout(320, 400);
    EXPECT_EQ(tables.extent().layoutWork.tablesDemoted, 0u);
}

} // namespace
} // namespace layoutBounds
