#include "platform/graphics/Image.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/web/PageProcess.h"
#include "platform/web/RemotePage.h"
#include "platform/web/ScriptBusyWindow.h"
#include "tests/page/PageLoads.h"
#include "tests/page/SiteTest.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <streambuf>
#include <string_view>
#include <vector>

using testing_support::runUntil;

namespace {

// What a path serves; one body may stand behind many paths.
struct Served {
    Served() = default;
    Served(std::string text, std::string contentType)
        : body(std::make_shared<const std::string>(std::move(text)))
        , type(std::move(contentType))
    {
    }
    Served(std::shared_ptr<const std::string> shared, std::string contentType)
        : body(std::move(shared))
        , type(std::move(contentType))
    {
    }
    std::shared_ptr<const std::string> body;
    std::string type;
};

const auto servesNothingMore = [] { return std::map<std::string, Served>{}; };

struct HostilePage {
    const char* name;
    std::function<std::string()> page;
    // Further paths of the page's site and what they serve.
    std::function<std::map<std::string, Served>()> site = servesNothingMore;
    // The page's process is held to its processor budget: it ends, or rests, within it.
    bool budgeted = false;
    // Its work passes a request's deadline, where it is stopped: its stop is what it shows, so
    // the test holds it to a quarter of the deadline.
    bool passesTheDeadline = false;
};

void PrintTo(const HostilePage& page, std::ostream* out)
{
    *out << page.name;
}

std::string bytesText(const std::optional<gfx::Image::Bytes>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(JOBCLIENT_PAGE_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string numbered(std::size_t count, const std::function<std::string(std::size_t)>& piece)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece(i);
    return text;
}

std::string withSheet(const std::string& body)
{
    return "<html><head><link rel=stylesheet href=\"s.css\"></head><body>" + body + "</body></html>";
}

// Ten thousand class names, and a rule of the last thousand whose last name no element has.
std::string classNames(std::size_t count, std::size_t from = 0)
{
    std::string names;
    for (std::size_t i = from; i < from + count; ++i)
        names += (names.empty() ? "c" : " c") + std::to_string(i);
    return names;
}

// The structural row's elements. The sanitizer's checks make each match several times dearer:
// a quarter of the elements (a sixteenth of the sibling walks) keeps that build's page within
// its allowance on two loaded cores, as the whole page is in a plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStructuralPairs = 2000;
#else
constexpr std::size_t kStructuralPairs = 8000;
#endif

// The noise row's pictures: each past the pixels a picture is decoded at (4 million), together
// past the page's picture budget (128 MB) twice over. Every byte of them crosses the service, the
// client and the page process, each copy checked under a sanitizer, where a picture of 4,000 x
// 4,000 cost three seconds of a core: those builds take half as many, still past both bounds, to
// be drawn within the test's wait on two loaded cores.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kNoisePictures = 25;
#else
constexpr std::size_t kNoisePictures = 48;
#endif
constexpr std::uint32_t kNoiseSide = 2500;

std::map<std::string, Served> pictures(std::size_t count, const std::string& png)
{
    std::map<std::string, Served> site;
    const auto shared = std::make_shared<const std::string>(png);
    for (std::size_t i = 0; i < count; ++i)
        site.emplace("/p" + std::to_string(i) + ".png", Served{shared, "image/png"});
    return site;
}

void bigEndian(std::string& into, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        into.push_back(static_cast<char>(value >> shift));
}

std::uint32_t crc32(std::string_view bytes)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    std::uint32_t c = 0xffffffffu;
    for (const char byte : bytes)
        c = table[(c ^ static_cast<std::uint8_t>(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// A grey picture of noise whose pixels are stored as they are, in deflate's stored blocks:
// nothing in it compresses, so that decoding it costs every one of its pixels and bytes, and
// none of it sits on disk.
std::string noisePng(std::uint32_t width, std::uint32_t height)
{
    std::string rows;
    rows.reserve(static_cast<std::size_t>(width + 1) * height);
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        for (std::uint32_t x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            rows.push_back(static_cast<char>(state >> 24));
        }
    }
    std::string stream = "\x78\x01";
    std::uint32_t low = 1;
    std::uint32_t high = 0;
    for (std::size_t at = 0; at < rows.size(); at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, rows.size() - at);
        stream.push_back(at + length == rows.size() ? 1 : 0);
        for (const std::size_t field : {length, length ^ 0xffff}) {
            stream.push_back(static_cast<char>(field & 0xff));
            stream.push_back(static_cast<char>(field >> 8));
        }
        stream.append(rows, at, length);
        for (std::size_t i = at; i < at + length; ++i) {
            low = (low + static_cast<std::uint8_t>(rows[i])) % 65521;
            high = (high + low) % 65521;
        }
    }
    bigEndian(stream, high << 16 | low);
    std::string png = "\x89PNG\r\n\x1a\n";
    const auto chunk = [&png](std::string_view kind, const std::string& data) {
        bigEndian(png, static_cast<std::uint32_t>(data.size()));
        const std::string typed = std::string(kind) + data;
        png += typed;
        bigEndian(png, crc32(typed));
    };
    std::string header;
    bigEndian(header, width);
    bigEndian(header, height);
    // Eight bits of grey, deflated, filtered by rows, not interlaced.
    header += std::string("\x08\x00\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", stream);
    chunk("IEND", {});
    return png;
}

std::string pictureTags(std::size_t count)
{
    return numbered(count, [](std::size_t i) { return "<img src=\"p" + std::to_string(i) + ".png\">"; });
}

// Pages that crashed, froze or exhausted the client while it drew them itself, and the kinds they
// stand for: each runs in its page process, which draws it or is stopped at a limit.
const std::vector<HostilePage> hostilePages = {
    {"generated content of 20,000 words over 1,000 elements",
        [] { return "<html><head><style>b::before{content:\"" + repeated("a ", 20000) + "\"}</style></head><body><p>top</p>"
                 + repeated("<b></b>", 1000) + "<p>end</p></body></html>"; }, servesNothingMore, false, true},
    {"a 1.3 MB font family copied into 16,000 elements",
        [] { return "<html><head><style>*{font-family:f" + std::string(1300000, 'a') + "}</style></head><body><p>top</p>"
                 + repeated("<b></b>", 16000) + "<p>end</p></body></html>"; }, servesNothingMore, false, true},
    {"@media nested 21,000 deep in a linked sheet", [] { return withSheet("<p>media</p>"); },
        [] { return std::map<std::string, Served>{{"/s.css", {repeated("@media all{", 21000) + "p{color:red}" + repeated("}", 21000), "text/css"}}}; }, false, true},
    {":not( nested 42,000 deep in a linked sheet", [] { return withSheet("<p>not</p>"); },
        [] { return std::map<std::string, Served>{{"/s.css", {"p" + repeated(":not(", 42000) + "q" + repeated(")", 42000) + "{color:red}", "text/css"}}}; }, false, true},
    {"64 full-screen tiles of an 8 x 65,535 picture at 1px",
        [] {
            return "<html><head><style>div{position:absolute;top:0;left:0;width:100%;height:600px;background-repeat:repeat;"
                   "background-size:1px 1px}</style></head><body><p>tall tiles</p>"
                + numbered(64, [](std::size_t i) { return "<div style=\"background-image:url(tall.png?" + std::to_string(i) + ")\"></div>"; })
                + "</body></html>";
        },
        [] {
            std::map<std::string, Served> site;
            const std::string tall = bytesText(gfx::Image::filled(gfx::Color{0.1, 0.5, 0.9, 1}, {8, 65535}).pngData());
            for (int i = 0; i < 64; ++i)
                site["/tall.png?" + std::to_string(i)] = {tall, "image/png"};
            return site;
        }},
    {"40 screens of a 600 x 600 picture at 1px",
        [] {
            return "<html><head><style>div{position:absolute;top:0;left:0;width:100%;height:2000px;background-image:url(p.png);"
                   "background-repeat:repeat;background-size:1px 1px}</style></head><body><p>tiles</p>"
                + repeated("<div></div>", 40) + "</body></html>";
        },
        [] { return std::map<std::string, Served>{{"/p.png", {bytesText(gfx::Image::filled(gfx::Color{0.8, 0.1, 0.1, 1}, {600, 600}).pngData()), "image/png"}}}; }},
    {"3,000 roman list markers from 2,147,483,000",
        [] { return "<html><body><ol start=2147483000 style=\"list-style-type:lower-roman\">" + repeated("<li>a", 3000) + "</ol></body></html>"; }},
    {"36 paragraphs of 10,000 classes under rules of 1,000",
        [] { return withSheet(repeated("<p class=\"" + classNames(10000) + "\">x</p>", 36)); },
        [] {
            std::string selector;
            for (std::size_t i = 9001; i < 10000; ++i)
                selector += ".c" + std::to_string(i);
            const std::string rule = selector + ".absent{color:red}\n";
            return std::map<std::string, Served>{{"/s.css", {repeated(rule, 250000 / rule.size()), "text/css"}}};
        }, false, true},
    {"a 1 MB font family in 2,000 font sizes",
        [] { return "<html><head><style>body{font-family:f" + std::string(1000000, 'a') + "}</style></head><body>"
                 + numbered(2000, [](std::size_t i) { return "<i style=font-size:" + std::to_string(i + 1) + "px>x</i>"; })
                 + "</body></html>"; }},
    {"16,000 positioned elements each with its own z-index",
        [] { return "<html><body>" + numbered(16000, [](std::size_t i) { return "<i style=position:relative;z-index:" + std::to_string(i) + ">x</i>"; })
                 + "</body></html>"; }},
    {"a 1.2 MB base address under 16,000 links",
        [] { return "<html><head><base href=\"http://127.0.0.1:9/" + std::string(1200000, 'a') + "/\"></head><body><p>base</p>"
                 + repeated("<a href=x></a>", 16000) + "<p>end</p></body></html>"; }, servesNothingMore, false, true},
    {"floats and an unclosed style the fuzzer kept (1)", [] { return fixture("fuzz-freeze-floats-1.html"); }, servesNothingMore, false, true},
    {"floats and an unclosed style the fuzzer kept (2)", [] { return fixture("fuzz-freeze-floats-2.html"); }, servesNothingMore, false, true},
    {"a table of the largest spans", [] { return "<table>" + repeated("<tr><td colspan=1000 rowspan=65534>x</td></tr>", 300) + "</table>"; }},
    {"4,096 linked structural rules over thousands of elements",
        [] { return withSheet(repeated("<div><span>x</span></div>", kStructuralPairs)); },
        [] { return std::map<std::string, Served>{{"/s.css", {numbered(4096, [](std::size_t i) {
            return "div:not(.a" + std::to_string(i) + "):nth-child(3n+1) span{color:#123}\n"; }), "text/css"}}}; }},
    // Pages that swelled the client or worked without end through what it kept or let run for
    // them.
    {"a script that sets its location 1,000,000 times",
        [] { return std::string("<html><body><p>away</p><script>for (var i = 0; i < 1000000; i++) location = 'next.html';</script>"
                                "</body></html>"); },
        [] { return std::map<std::string, Served>{{"/next.html", {"<p>next</p>", "text/html"}}}; }, true},
    {"15,900 links against a 3 KB base address",
        [] { return "<html><head><base href=\"http://127.0.0.1:9/" + std::string(3000, 'a') + "/\"></head><body>"
                 + repeated("<a href=x>x</a> ", 15900) + "</body></html>"; },
        [] { return std::map<std::string, Served>{}; }, true},
    {"4,000 pictures", [] { return "<html><body>" + pictureTags(4000) + "</body></html>"; },
        [] { return pictures(4000, bytesText(gfx::Image::filled(gfx::Color{0.2, 0.6, 0.3, 1}, {8, 8}).pngData())); }, true},
    {"pictures of noise past the pixels decoded", [] { return "<html><body>" + pictureTags(kNoisePictures) + "</body></html>"; },
        [] { return pictures(kNoisePictures, noisePng(kNoiseSide, kNoiseSide)); }, true},
};

using Loads = page_test::PageLoads;

// What the client may hold past its idle figure while the page is shown and after it went. A
// sanitizer keeps memory the client freed: AddressSanitizer's quarantine (152 MB past idle after
// the noise pictures), ThreadSanitizer's shadow of it (171 MB after the 15,900 links' snapshot).
// Those builds allow as many times more as they allow a page process.
constexpr std::size_t kClientAllowance = (std::size_t{100} << 20) * web::PageProcess::kSanitizerMemory;

// What a page may work, all its requests and its decodes together: one request's deadline, its
// scripts' budget, and as much again for building and drawing it.
constexpr std::chrono::milliseconds kPageBudget = 2 * web::PageProcess::kRequestDeadline + web::ScriptBusyWindow::kBudget;

// The processor time of the whole process, all its threads.
std::chrono::milliseconds processorTime(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(") ");
    if (close == std::string::npos)
        return {};
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long ticks = 0;
    // After the name: state is the 3rd field, user and system time the 14th and 15th.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14)
            ticks += std::atoll(field.c_str());
    }
    return std::chrono::milliseconds(ticks * 1000 / std::max(1L, ::sysconf(_SC_CLK_TCK)));
}

class HostilePagesTest : public page_test::SiteTest, public testing::WithParamInterface<HostilePage> {};

} // namespace

// Whatever the page holds, the client answers its next command and keeps its own memory; the page
// draws, or fails as a load fails when its process passed a limit.
TEST_P(HostilePagesTest, TheClientAnswersAndKeepsItsMemoryWhateverThePageHolds)
{
    const HostilePage& hostile = GetParam();
    auto loads = std::make_shared<Loads>();
    auto web = ui::WebView::create({0, 20, 320, 548});
    web->setDelegate(loads);
    window->addSubview(web);
    // What the site serves is the test's, made before the client's memory is read: a sanitizer's
    // shadow of a picture of noise alone is tens of megabytes.
    const auto paths = hostile.site();
    // The client as it idles with a page of the site shown, in whose process the next is built.
    web->loadHTMLString("<p>idle</p>", site.url("/idle.html"));
    ASSERT_TRUE(runUntil([&] { return loads->finishes == 1; }, 60));
    web->snapshot(2);
    const std::size_t idle = page_test::residentBytes();

    site.onPath("/page.html", loopback::Reply::raw(hostile.page(), "text/html"));
    for (const auto& [path, served] : paths)
        site.onPath(path, [body = served.body, type = served.type](const loopback::ReceivedRequest&) {
            return loopback::Reply::raw(body, type);
        });
    // The most processor time each of the page's processes was seen to have taken, all its
    // threads together.
    std::map<int, std::chrono::milliseconds> worked;
    auto look = [&] {
        if (const auto pid = web->pageProcessId())
            worked[*pid] = std::max(worked[*pid], processorTime(*pid));
    };
    if (hostile.passesTheDeadline)
        web::PageProcess::setRequestDeadline(web::PageProcess::kRequestDeadline / 4);
    web->loadRequest(ui::URLRequest::withURL(site.url("/page.html")));
    ASSERT_TRUE(runUntil([&] { return look(), loads->finishes == 2 || !loads->failures.empty(); }, 300));
    EXPECT_TRUE(!hostile.passesTheDeadline || !loads->failures.empty()) << "the page was drawn within its deadline";
    if (!loads->failures.empty()) {
        EXPECT_EQ(loads->failures.front().code, ui::WebViewErrorCode::PageProcessGone) << loads->failures.front().message;
        std::cout << "[ stopped  ] " << loads->failures.front().message << "\n";
    } else {
        std::cout << "[ drawn    ] " << web->pageText().substr(0, 40) << "\n";
    }
    // The next command: a screenshot, drawn by the page's process while it lives.
    const gfx::Image shot = web->snapshot(2);
    EXPECT_EQ(shot.pixelWidth(), 640);
    EXPECT_LE(page_test::residentBytes(), idle + kClientAllowance) << "the client's own memory";

    if (hostile.budgeted) {
        // Until the page's work (its decodes included) is done, or the page was stopped.
        testing_support::runUntilQuiet(5, [&] { return look(), false; });
        for (const auto& [pid, time] : worked)
            EXPECT_LE(time, kPageBudget) << "the page's process " << pid << " worked past its budget";
    }

    web->removeFromSuperview();
    web.reset();
    // Its process is kept for the site's next page, unless the page took it past the site's
    // share, until memory is short.
    web::RemotePage::letKeptGo();
    EXPECT_TRUE(runUntil([] { return web::PageProcess::liveCount() <= 1; }, 30))
        << "the page's process went with its view, or kept, as memory was short: at most the spare left";
    EXPECT_LE(page_test::residentBytes(), idle + kClientAllowance) << "the client's own memory once the page went";
}

INSTANTIATE_TEST_SUITE_P(Families, HostilePagesTest, testing::ValuesIn(hostilePages), CaseNamed());

namespace {

// What the client holds a page process to beyond the form of its replies.
enum class Held {
    // The screen shows the client's copy of what the page drew, whatever the page writes after.
    ScreenKept,
    // A picture's bytes cannot be written, grown, shrunk or mapped for writing, nor the frame grown.
    SealsHold,
    // What the page sent is refused: its process is ended as a crash ends it.
    Fails,
};

struct ProcessLimit {
    const char* name;
    // What the stand-in is told in the page it loads, with the address of a picture of the site.
    const char* mode;
    Held held;
};

const ProcessLimit processLimits[] = {
    {"a frame painted over after its reply", "frame-rewrite", Held::ScreenKept},
    {"a picture's bytes and the frame changed", "seal-probe", Held::SealsHold},
    {"a decode larger than asked", "decode-oversize", Held::Fails},
    {"a piece past its text", "piece-past-text", Held::Fails},
};

void PrintTo(const ProcessLimit& row, std::ostream* out)
{
    *out << row.name;
}


class ProcessLimitsTest : public UiTest, public testing::WithParamInterface<ProcessLimit> {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(site.start());
        ::setenv("JOBCLIENT_PAGE_PROGRAM", JOBCLIENT_PAGE_STAND_IN, 1);
        // Every page from here on in the stand-in, none in a process of the real program.
        web::RemotePage::letKeptGo();
        web::PageProcess::letSpareGo();
    }

    void TearDown() override
    {
        web::RemotePage::letKeptGo();
        web::PageProcess::letSpareGo();
        ::unsetenv("JOBCLIENT_PAGE_PROGRAM");
        UiTest::TearDown();
    }

    loopback::LoopbackService site{"page-test-key"};
};

} // namespace

TEST_P(ProcessLimitsTest, APageProcessCannotGoPastWhatTheClientHoldsItTo)
{
    const ProcessLimit& limit = GetParam();
    site.onPath("/dot.png", loopback::Reply::raw(bytesText(gfx::Image::filled(gfx::Color{1, 0, 0, 1}, {4, 4}).pngData()), "image/png"));
    const std::string picture = site.url("/dot.png");
    site.onPath("/page.html",
        loopback::Reply::raw("<!-- stand-in:" + std::string(limit.mode) + " " + picture + " --><p>page</p>", "text/html"));
    page_test::LogCapture log;
    auto loads = std::make_shared<page_test::PageLoads>();
    auto web = ui::WebView::create({0, 20, 320, 548});
    web->setDelegate(loads);
    window->addSubview(web);
    web->loadRequest(ui::URLRequest::withURL(site.url("/page.html")));
    ASSERT_TRUE(runUntil([&] { return loads->finishes > 0 || !loads->failures.empty(); }, 60));

    switch (limit.held) {
    case Held::ScreenKept: {
        ASSERT_TRUE(loads->failures.empty()) << loads->failures.front().message;
        const gfx::Image before = web->snapshot(2);
        // Answered once the page painted its frame over.
        web->evaluateScript("1");
        const gfx::Image after = web->snapshot(2);
        EXPECT_FALSE(web->pictureBehind());
        EXPECT_TRUE(before.pixels() == after.pixels()) << "the screen shows what the page wrote after its reply";
        break;
    }
    case Held::SealsHold:
        ASSERT_TRUE(loads->failures.empty()) << loads->failures.front().message;
        ASSERT_TRUE(runUntil([&] { return log.holds("stand-in seals:"); }, 60)) << "the picture never reached the page";
        for (const std::string change : {"picture write", "picture grow", "picture shrink", "picture map for writing", "frame grow"})
            EXPECT_TRUE(log.holds(change + " refused")) << log.text();
        break;
    case Held::Fails:
        ASSERT_FALSE(loads->failures.empty()) << "what the page sent was taken (its picture decoded "
                                              << web->decodedPictureSize(picture).value_or(gfx::Size{}).width << " pixels across)";
        EXPECT_EQ(loads->failures.front().code, ui::WebViewErrorCode::PageProcessGone);
        EXPECT_TRUE(log.holds("was stopped: it sent a")) << log.text();
        EXPECT_FALSE(web->decodedPictureSize(picture).has_value());
        break;
    }
    web->removeFromSuperview();
}

INSTANTIATE_TEST_SUITE_P(Limits, ProcessLimitsTest, testing::ValuesIn(processLimits), CaseNamed());
