#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/web/PageProcess.h"
#include "platform/web/RemotePage.h"
#include "platform/web/engine/WebViewDocument.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>

using testing_support::runUntil;
using testing_support::runUntilIdle;
using Document = web::WebViewDocument;

namespace {

constexpr std::size_t pagePictureBudget = std::size_t{128} << 20;

class FinishDelegate : public ui::WebViewDelegate {
public:
    void webViewDidFinishLoad(ui::WebView&) override { ++finishes; }
    int finishes = 0;
};

std::shared_ptr<const std::string> shared(std::optional<gfx::Image::Bytes> bytes)
{
    return std::make_shared<const std::string>(bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
}

std::shared_ptr<const std::string> dotPng()
{
    static const auto dot = shared(gfx::Image::filled(gfx::Color{0, 0.5, 0, 1}, {1, 1}).pngData());
    return dot;
}

// Pages and what they pull from a loopback site: every path under /p/ a picture, under /s/ a
// sheet, as the row serves them.
class WebPageResourceBoundsTest : public PageWorkBoundsTest {
protected:
    void SetUp() override
    {
        PageWorkBoundsTest::SetUp();
        ASSERT_TRUE(site.start());
        site.onAnyOther([this](const loopback::ReceivedRequest& request) {
            std::shared_ptr<const std::string> body;
            std::string type = "image/png";
            {
                std::lock_guard lock(servedMutex);
                body = served ? served(request.path) : nullptr;
            }
            if (request.path.starts_with("/s/"))
                type = "text/css";
            if (!body)
                return loopback::Reply::raw("", "text/plain", 404);
            return loopback::Reply::raw(body, type);
        });
        web = ui::WebView::create({0, 20, 320, 548});
        web->setDelegate(delegate);
        window->addSubview(web);
    }

    void TearDown() override
    {
        web.reset();
        PageWorkBoundsTest::TearDown();
    }

    void serve(std::function<std::shared_ptr<const std::string>(const std::string&)> bodies)
    {
        std::lock_guard lock(servedMutex);
        served = std::move(bodies);
    }

    // Loads the page and waits for its finish.
    void load(const std::string& html)
    {
        const int before = delegate->finishes;
        web->loadHTMLString(html, site.url("/"));
        ASSERT_TRUE(runUntil([&] { return delegate->finishes > before; }, 120));
    }

    std::mutex servedMutex;
    std::function<std::shared_ptr<const std::string>(const std::string&)> served;
    loopback::LoopbackService site{"ui-test-key"};
    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<FinishDelegate> delegate = std::make_shared<FinishDelegate>();
};

std::string joined(int count, const std::function<std::string(int)>& part)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += part(i);
    return text;
}

// A shot paints only what shows: however large the box, its fills and tiles stay within the
// shot's area (a repeated picture is drawn in tiles of at least 64 points a side, or as one
// pattern), and the tiles made of repeated pictures within their bytes.
TEST_F(WebPageResourceBoundsTest, AShotPaintsOnlyWhatShows)
{
    const gfx::Color green{0, 0.5, 0, 1};
    const auto tall = shared(gfx::Image::fromPixels(8, 30000, gfx::Image::Pixels(8 * 30000, green.premultipliedArgb())).pngData());
    const auto narrow = shared(gfx::Image::fromPixels(2, 30000, gfx::Image::Pixels(2 * 30000, green.premultipliedArgb())).pngData());
    const auto large = shared(gfx::Image::filled(green, {600, 600}).pngData());
    serve([&](const std::string& path) {
        if (path.starts_with("/p/tall"))
            return tall;
        if (path.starts_with("/p/narrow"))
            return narrow;
        return path.starts_with("/p/large") ? large : dotPng();
    });
    const double shotArea = 320.0 * 548.0;
    const std::size_t tilesInShot = (320 / 64 + 2) * (548 / 64 + 2);
    const auto boxes = [](int count, const std::string& picture, const std::string& size) {
        return "<body style=\"margin:0\">" + joined(count, [&](int i) {
            return "<div style=\"height:548px;background:url(/p/" + picture + std::to_string(i) + ".png);background-size:" + size
                + "\"></div>";
        }) + "</body>";
    };
    struct Case {
        std::string name;
        std::string html;
        // The colour at the shot's centre, where stated.
        std::optional<gfx::Color> centre;
    };
    const std::vector<Case> cases{
        {"a 200,000-point box tiled with a 1x1 picture",
            "<body style=\"margin:0\"><div style=\"height:200000px;background:url(/p/dot.png)\">x</div></body>", green},
        {"the body's tiled background between tall margins",
            "<body style=\"margin:100000px 0;background:url(/p/dot.png)\"><p>x</p></body>"},
        {"a row tiled 200,000 points wide",
            "<body style=\"margin:0\"><div style=\"width:200000px;height:300px;background:url(/p/dot.png) repeat-x\">x</div></body>"},
        {"a 200,000-point box with a colour and borders, scrolled to its middle",
            "<body style=\"margin:0\"><div style=\"height:200000px;width:200000px;background:#ccc;border:30px solid red\">x</div></body>"},
        {"a picture stretched 200,000 points tall",
            "<body style=\"margin:0\"><img src=\"/p/dot.png\" style=\"display:block;width:300px;height:200000px\"></body>"},
        {"64 boxes each of an 8 x 30,000 picture in 1-point copies", boxes(64, "tall", "1px 1px"), green},
        {"40 boxes each of a 600 x 600 picture in 1-point copies", boxes(40, "large", "1px 1px"), green},
        {"8 x 30,000 pictures at their own size", boxes(8, "tall", "auto"), green},
        {"2 x 30,000 pictures side by side, too tall to tile", boxes(8, "narrow", "auto"), green},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        load(row.html);
        const auto before = web->pageCosts();
        web->scrollView()->setContentOffset({0, std::max(0.0, (web->scrollView()->contentSize().height - 548) / 2)});
        const gfx::Image shot = web->snapshot(1);
        ASSERT_FALSE(shot.pixels().empty());
        const auto after = web->pageCosts();
        EXPECT_GT(after.paintedArea, before.paintedArea) << "the shot painted something";
        // The page, the body and the box each at most once over the shot.
        EXPECT_LE(after.paintedArea - before.paintedArea, 4 * shotArea);
        EXPECT_LE(after.tiles - before.tiles, tilesInShot);
        EXPECT_LE(after.tileBytes, Document::tileByteLimit);
        if (row.centre) {
            const gfx::Color centre = gfx::Color::fromPremultipliedArgb(
                shot.pixels()[static_cast<std::size_t>(shot.pixelHeight() / 2) * shot.pixelWidth() + shot.pixelWidth() / 2]);
            EXPECT_NEAR(centre.green, row.centre->green, 0.02) << "the picture is drawn";
            EXPECT_NEAR(centre.red, row.centre->red, 0.02);
        }
    }
}

// Style sheets count by their bytes: one past the bound a fetched sheet may have is stopped and
// not used, and a page's sheets together hand the layout at most the page's bytes and rules,
// comments left out.
TEST_F(WebPageResourceBoundsTest, StyleSheetsAreBoundedByTheirBytes)
{
    // Just past what is read of a sheet: each byte more would only be the service's copying.
    const auto comment = std::make_shared<const std::string>("/*" + std::string(Document::styleSheetByteLimit, 'x') + "*/");
    // All the sheets a page may link, each read to its bound, are a quarter gigabyte the client
    // and the service copy: most of this test's time in a plain build, half a minute of a core
    // under a sanitizer, whose builds link a quarter of them, still eight times past the bound
    // on the bytes of all.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kCommentSheets = 64 / 4;
#else
    constexpr int kCommentSheets = 64;
#endif
    const auto commented = std::make_shared<const std::string>(
        joined(100000, [](int i) { return "/* a comment, as long as a rule or longer */.m" + std::to_string(i) + "{margin:1px}"; }));
    const auto manyRules = std::make_shared<const std::string>(
        joined(150000, [](int i) { return ".c" + std::to_string(i) + " span{color:red}"; }));
    // A quarter megabyte each, importing the next.
    const auto chained = [](int link) {
        std::string sheet = link < 7 ? "@import url(/s/chain" + std::to_string(link + 1) + ".css);" : "";
        while (sheet.size() + 40 < (std::size_t{256} << 10))
            sheet += ".k" + std::to_string(sheet.size()) + "{margin:1px}";
        return std::make_shared<const std::string>(std::move(sheet));
    };
    std::atomic<int> commentsAsked{0};
    serve([&](const std::string& path) -> std::shared_ptr<const std::string> {
        if (path.starts_with("/s/comment"))
            return ++commentsAsked, comment;
        if (path == "/s/commented.css")
            return commented;
        if (path == "/s/rules.css")
            return manyRules;
        if (path.starts_with("/s/chain"))
            return chained(path[8] - '0');
        return nullptr;
    });
    // What the sheets' rules are tried on. Each rule's tries cost a sanitizer build many times
    // more, where these rows took three minutes on two loaded cores: those builds take a quarter
    // of the paragraphs; what is read and handed over of the sheets is the same.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kParagraphs = 3000 / 4;
#else
    constexpr int kParagraphs = 3000;
#endif
    const std::string elements = joined(kParagraphs, [](int i) { return "<p class=\"c" + std::to_string(i) + "\"><span>x</span></p>"; });
    struct Case {
        std::string name;
        std::string html;
    };
    const std::vector<Case> cases{
        {"linked sheets, each a comment past the bytes read of one",
            joined(kCommentSheets, [](int i) { return "<link rel=stylesheet href=\"/s/comment" + std::to_string(i) + ".css\">"; }) + "<p>x</p>"},
        {"a sheet of 100,000 rules, each after a comment", "<link rel=stylesheet href=\"/s/commented.css\">" + elements},
        {"one sheet of 150,000 rules over the paragraphs", "<link rel=stylesheet href=\"/s/rules.css\">" + elements},
        {"eight imports of a quarter megabyte each", "<link rel=stylesheet href=\"/s/chain0.css\">" + elements},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        load(row.html);
        const auto costs = web->pageCosts();
        EXPECT_LE(costs.styleSheetBytesRead, Document::pageStyleSheetByteLimit);
        EXPECT_LE(costs.styleSheetBytes, Document::pageStyleSheetUsedByteLimit);
        EXPECT_LE(costs.styleSheetRules, Document::pageStyleSheetRuleLimit);
        EXPECT_EQ(web->pageText().substr(0, 1), "x");
    }
    // A few are read at once, each to its bound: those left once the bytes of them all are read
    // are not asked for.
    EXPECT_LT(commentsAsked.load(), kCommentSheets);
}

// What an ordinary page's sheets say is drawn: a framework's and the page's own sheet after it
// both, a sheet of hundreds of kilobytes whole. Past the bounds a sheet is cut at the end of a
// rule (its first rules kept, the cut told in the log) and the sheets after it still apply, as
// they do past the bound on the selectors tried on a large page.
TEST_F(WebPageResourceBoundsTest, APagesOwnSheetAppliesAfterAFramework)
{
    // Rules of `size` bytes, the last one marking its element `mark` where given.
    const auto rules = [](int count, std::size_t size, const std::string& first, const std::string& last) {
        std::string sheet = first.empty() ? "" : "#" + first + "{background:#00ff00}";
        for (int i = 0; i < count; ++i) {
            std::string rule = ".f" + std::to_string(i) + "{color:#123456";
            rule += std::string(rule.size() + 1 < size ? size - rule.size() - 1 : 0, ';') + "}";
            sheet += rule;
        }
        return std::make_shared<const std::string>(sheet + (last.empty() ? "" : "#" + last + "{background:#00ff00}"));
    };
    auto own = std::make_shared<const std::string>("#own{background:#00ff00}");
    own = std::make_shared<const std::string>(*own + std::string(60 - own->size(), ' '));
    std::map<std::string, std::shared_ptr<const std::string>> sheets{
        {"/s/framework.css", rules(4500, 20, "", "frameworklast")},
        {"/s/large.css", rules(3000, 100, "", "largelast")},
        {"/s/full.css", rules(9998, 100, "", "fulllast")},
        {"/s/past.css", rules(15000, 100, "pastfirst", "pastlast")},
        {"/s/past2.css", rules(15000, 100, "", "")},
        {"/s/huge.css", rules(50000, 100, "hugefirst", "hugelast")},
        {"/s/own.css", own},
        // Its marked rule the last of a sheet's share (10,000 rules), inside an @media block.
        {"/s/media.css",
            std::make_shared<const std::string>("@media screen{" + *rules(static_cast<int>(Document::pageStyleSheetRuleLimit / 2) - 1, 20, "", "mediamark")
                + *rules(100, 20, "", "medialast") + "}")},
    };
    ASSERT_NEAR(static_cast<double>(sheets["/s/framework.css"]->size()), 92e3, 3e3);
    ASSERT_NEAR(static_cast<double>(sheets["/s/large.css"]->size()), 300e3, 2e3);
    ASSERT_LE(sheets["/s/full.css"]->size(), std::size_t{1} << 20);
    serve([&](const std::string& path) -> std::shared_ptr<const std::string> {
        const auto found = sheets.find(path);
        return found == sheets.end() ? nullptr : found->second;
    });
    const auto link = [](const std::string& name) { return "<link rel=stylesheet href=\"/s/" + name + ".css\">"; };
    struct Case {
        std::string name;
        std::string links;
        // Elements whose background the sheets make green, and those they must not.
        std::vector<std::string> green;
        std::vector<std::string> notGreen = {};
        // Sheets the log tells were cut.
        std::vector<std::string> cut = {};
        int moreElements = 0;
    };
    const std::vector<Case> cases{
        {"a framework of 4,500 rules (92 KB), then the page's own of 60 bytes", link("framework") + link("own"),
            {"frameworklast", "own"}},
        {"a sheet of 300 KB", link("large"), {"largelast"}},
        {"a framework of 10,000 rules and 1 MB, then the page's own", link("full") + link("own"), {"fulllast", "own"}},
        {"a sheet of 1.5 MB, then the page's own", link("past") + link("own"), {"pastfirst", "own"}, {"pastlast"}, {"past.css"}},
        {"two sheets past the bounds, then the page's own", link("past") + link("past2") + link("own"), {"pastfirst", "own"},
            {"pastlast"}, {"past.css", "past2.css"}},
        {"a sheet of 5 MB, past what is read of one, then the page's own", link("huge") + link("own"), {"hugefirst", "own"},
            {"hugelast"}, {"huge.css"}},
        {"a sheet cut inside an @media block", link("media"), {"mediamark"}, {"medialast"}, {"media.css"}},
        {"a framework of 10,000 rules, then the page's own, over 8,000 elements", link("full") + link("own"), {"own"}, {}, {},
            3990},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> marked = row.green;
        marked.insert(marked.end(), row.notGreen.begin(), row.notGreen.end());
        const std::string body = joined(static_cast<int>(marked.size()),
            [&](int i) { return "<div id=" + marked[static_cast<std::size_t>(i)] + " style=height:20px></div>"; });
        testing::internal::CaptureStderr();
        load("<head>" + row.links + "</head><body style=\"margin:0\">" + body + repeated("<p><b>x</b></p>", row.moreElements)
            + "</body>");
        const std::string said = testing::internal::GetCapturedStderr();
        const gfx::Image shot = web->snapshot(1);
        for (std::size_t i = 0; i < marked.size(); ++i) {
            const gfx::Color colour = gfx::Color::fromPremultipliedArgb(shot.pixels()[(20 * i + 10) * shot.pixelWidth() + 160]);
            const bool green = colour.green > 0.9 && colour.red < 0.1 && colour.blue < 0.1;
            EXPECT_EQ(green, i < row.green.size()) << marked[i];
        }
        for (const std::string& sheet : row.cut) {
            EXPECT_NE(said.find("jobclient: the page " + site.url("/") + " was cut at the bound of its style sheets"), std::string::npos)
                << said;
            EXPECT_NE(said.find(site.url("/s/" + sheet) + " kept "), std::string::npos) << said;
        }
        if (row.cut.empty()) {
            EXPECT_EQ(said.find("style sheets"), std::string::npos) << said;
        }
        EXPECT_LE(web->pageCosts().styleSheetRules, Document::pageStyleSheetRuleLimit);
    }
}

// A page's pictures count against its budget by their encoded bytes from the moment they are
// on their way until decoded, as well as decoded.
TEST_F(WebPageResourceBoundsTest, PicturesInFlightCountAgainstThePagesBudget)
{
    // Noise does not compress: a PNG of 12.5 MB.
    std::mt19937 random(7);
    gfx::Image::Pixels noise(2048 * 2048);
    for (auto& pixel : noise)
        pixel = 0xff000000u | (random() & 0xffffffu);
    const auto large = shared(gfx::Image::fromPixels(2048, 2048, std::move(noise)).pngData());
    ASSERT_GT(large->size(), std::size_t{12} << 20);
    serve([&](const std::string&) { return large; });
    // Every byte crosses the service, the client and the page process, each copy checked under a
    // sanitizer, where the forty took three minutes on two loaded cores: those builds take
    // sixteen, still past the budget half again.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kPictures = 16;
#else
    constexpr int kPictures = 40;
#endif
    ASSERT_GT(kPictures * large->size(), pagePictureBudget);

    load("<body style=\"margin:0\">"
        + joined(kPictures, [](int i) { return "<img width=10 height=10 src=\"/p/large" + std::to_string(i) + ".png\">"; }) + "</body>");
    const auto costs = web->pageCosts();
    EXPECT_GE(costs.peakPictureBytes, large->size()) << "the encoded bytes are counted";
    EXPECT_LE(costs.peakPictureBytes, pagePictureBudget);
    EXPECT_LE(web->pictureBytes(), pagePictureBudget);
    EXPECT_EQ(costs.picturesShown, static_cast<std::size_t>(kPictures)) << "each decoded small, once its box is known";
}

// A replaced page's fetches are cancelled, and its decodes and memory go from its process: a page
// of the site loaded again and again in one process never holds more than one page's worth.
TEST_F(WebPageResourceBoundsTest, TheWorkOfAPageThatIsGoneIsDropped)
{
    const auto picture = shared(gfx::Image::filled(gfx::Color{0, 0, 1, 1}, {1024, 1024}).pngData());
    // Held by the service's threads too, and let go however the test ends: a held reply must
    // not outlive what it waits on.
    auto release = std::make_shared<std::atomic<bool>>(false);
    struct LetGo {
        std::shared_ptr<std::atomic<bool>> release;
        ~LetGo()
        {
            *release = true;
            release->notify_all();
        }
    } letGo{release};
    serve([release, picture](const std::string& path) {
        if (path.starts_with("/p/held"))
            release->wait(false);
        return picture;
    });
    const std::string eight = joined(8, [](int i) { return "<img src=\"/p/" + std::to_string(i) + ".png\">"; });
    const auto gone = [](int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; };
    // What the process holds of its own: a process forked from the zygote maps the libraries'
    // and fonts' pages it shares as it first reads them, which pages' memory is not.
    const auto resident = [](int pid) {
        std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
        std::size_t size = 0;
        std::size_t pages = 0;
        std::size_t shared = 0;
        statm >> size >> pages >> shared;
        return (pages - shared) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    };

    // Loaded again and again: each load's page, its eight pictures drawn (32 MB decoded), goes
    // from the process as the next is built there. Measured with the page's pictures decoded and
    // shown, from the second page on (the first page of a process leaves the heap and caches
    // their size): kept, each page would take 32 MB more.
    const auto shown = [&] { return web->snapshot(2), web->pageCosts().picturesShown == 8; };
    web->loadHTMLString(eight, site.url("/"));
    ASSERT_TRUE(runUntil([&] { return delegate->finishes == 1 && shown(); }, 30));
    const auto shared = web->pageProcessId();
    ASSERT_TRUE(shared.has_value());
    std::size_t settled = 0;
    for (int load = 1; load <= 4; ++load) {
        SCOPED_TRACE(load);
        web->reload();
        ASSERT_TRUE(runUntil([&] { return delegate->finishes == 1 + load && shown(); }, 30));
        EXPECT_EQ(web->pageProcessId(), shared);
        EXPECT_LE(web::PageProcess::liveCount(), 2u) << "the page's own and the spare";
        if (load == 1)
            settled = resident(*shared);
    }
    // Kept, three pages would add 96 MB. Measured as a page is shown, the process may hold the
    // page before's pictures freed as well: its heap keeps up to 32 MB free for the next page
    // (a sanitizer's keeps freed memory a while).
    constexpr std::size_t kPagePictures = std::size_t{32} << 20;
    constexpr std::size_t kHeapKeptFree = std::size_t{32} << 20;
    EXPECT_LT(resident(*shared), settled + (kPagePictures + kHeapKeptFree) * web::PageProcess::kSanitizerMemory)
        << "the pages before kept in the process";
    EXPECT_EQ(web->pageCosts().picturesShown, 8u);
    const int finished = delegate->finishes;

    // Replaced while its pictures are on their way: the fetches are cancelled.
    {
        testing_support::WorkHold holding;
        web->loadHTMLString(joined(8, [](int i) { return "<img src=\"/p/held" + std::to_string(i) + ".png\">"; }), site.url("/"));
        site.clearRequests();
        ASSERT_TRUE(runUntil([&] { return site.requestCount() >= 1; }, 30));
        web->loadHTMLString("<p>next</p>", site.url("/"));
        ASSERT_TRUE(runUntil([&] { return delegate->finishes == finished + 1; }, 30));
        EXPECT_EQ(web->pageCosts().fetchesCancelled, 4u) << "the four on their way";
        *release = true;
        release->notify_all();
    }
    testing_support::runUntilQuiet();
    EXPECT_LE(site.requestCount(), 4u) << "the pictures still queued are never fetched";

    // The web view gone while its pictures come: its process, kept for the site's next page,
    // goes once memory is short.
    web->loadHTMLString(eight, site.url("/"));
    ASSERT_TRUE(runUntil([&] { return web->pageProcessId().has_value(); }, 30));
    const int pid = *web->pageProcessId();
    web->removeFromSuperview();
    web.reset();
    EXPECT_EQ(web::RemotePage::keptProcessId(), pid);
    web::RemotePage::letKeptGo();
    EXPECT_TRUE(runUntil([&] { return gone(pid); }, 30));
}

// However many fonts a page asks for, a bounded number is made; past it the nearest is used.
TEST_F(WebPageResourceBoundsTest, FontsAPageMayAskForAreBounded)
{
    struct Case {
        std::string name;
        std::string html;
    };
    const std::vector<Case> cases{
        {"15,000 spans each with its own font size",
            joined(15000, [](int i) { return "<span style=\"font-size:" + std::to_string(1 + i % 15000) + "px\">x</span>"; })},
        {"sizes, weights, styles and decorations mixed",
            joined(3000, [](int i) {
                return "<span style=\"font-size:" + std::to_string(8 + i % 40) + "px;font-weight:" + std::to_string(100 * (1 + i % 9))
                    + ";font-style:" + (i % 2 ? "italic" : "normal") + ";text-decoration:" + (i % 3 ? "underline" : "none")
                    + ";font-family:" + (i % 5 ? "serif" : "monospace") + "\">x</span>";
            })},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        load(row.html);
        EXPECT_LE(web->pageCosts().fonts, Document::fontLimit);
        EXPECT_GT(web->fittedHeight(), 0);
        EXPECT_FALSE(web->snapshot(1).pixels().empty());
    }
}

// Pictures that arrive together cost one layout, and a page of thousands a few dozen.
TEST_F(WebPageResourceBoundsTest, PicturesThatArriveTogetherCostOneLayout)
{
    const auto small = shared(gfx::Image::filled(gfx::Color{1, 0, 0, 1}, {4, 3}).pngData());
    serve([&](const std::string& path) { return path.starts_with("/p/missing") ? nullptr : small; });
    struct Case {
        std::string name;
        std::string html;
        std::size_t shown;
    };
    const std::vector<Case> cases{
        {"2,000 pictures without a stated size",
            joined(2000, [](int i) { return "<img src=\"/p/" + std::to_string(i) + ".png\">"; }), 2000},
        {"2,000 pictures, all missing", joined(2000, [](int i) { return "<img src=\"/p/missing" + std::to_string(i) + ".png\">"; }), 0},
        {"2,000 pictures in 2,000 paragraphs, sized by the page's sheet",
            "<style>img{width:50%}</style>" + joined(2000, [](int i) { return "<p><img src=\"/p/" + std::to_string(i) + ".png\"></p>"; }),
            2000},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        load(row.html);
        const auto costs = web->pageCosts();
        EXPECT_EQ(costs.picturesShown, row.shown);
        EXPECT_LE(costs.layouts, 40u);
    }
}

} // namespace
