// Laying out and drawing a web page: the web view's document (litehtml over our graphics layer:
// Pango text, gfx painting) beside litehtml with a bare Cairo container (Cairo's own text,
// litehtml's own word splitting), the anchor. Both read the same page with the same
// user-agent sheet, lay it out at 320 points and draw the first screen at twice that scale.
// Pages: the sample guidance article with its picture, and pages of paragraphs of 32, 64 and
// 128 KB, whose cost should grow with their size. The word bound (WebViewTreeLimits::words, 50,000
// words and spaces) cuts such a page at about 150 KB, before its paragraph past the bound: a
// larger page would measure the same cut page, so a row whose page is cut stops with an error.
// The anchor's rows come first: after ours, in the same process, they read 12-19% slower.
//
// The page as the client opens it: the article through its page process (a page handed over,
// its picture decoded there, laid out and its first screen drawn into the shared frame and onto
// the client's screen), beside the same work in this process; and the memory of the client and
// its page processes with three articles open at once.

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/PageProcess.h"
#include "platform/web/RemotePage.h"
#include "platform/web/ScriptBusyWindow.h"
#include "platform/web/engine/WebViewDocument.h"
#include "platform/web/engine/WebViewStyleSheet.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <litehtml/litehtml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int pageWidth = 320;
constexpr int screenHeight = 568;
// Points become pixels by this factor: the anchor's surface is 320 * 2 by 568 * 2, that is 640 by
// 1136 pixels, while both layouts stay at 320 points. The picture's pixel budgets below use it
// squared.
constexpr double scale = 2;
const std::string base = "http://127.0.0.1/touch/zt/zdlm/";
// Absolute, and spelled once for two uses: articlePage() writes it into the page and the resources
// are keyed by it. The two must stay equal for the picture to be found.
const std::string pictureURL = "http://127.0.0.1/images/guide-resume.png";

// `path` starts with a slash, which is dropped: joining a path that begins with one would replace
// the web root instead of extending it. A file that can't be opened gives an empty string, not an
// error.
std::string fileText(const std::string& path)
{
    std::ifstream file(std::filesystem::path(JOBCLIENT_WEB_ROOT) / path.substr(1), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The article with its style sheet written into it, so that neither side fetches anything.
const std::string& articlePage()
{
    // Built on the first call and shared by the rows after it, which all read the same string.
    static const std::string page = [] {
        std::string html = fileText("/touch/zt/zdlm/resume.html");
        const std::string link = R"(<link rel="stylesheet" href="/touch/zt/zdlm/article.css">)";
        // The tag must stand in the article exactly as written above. If it did not, find() would
        // give npos and replace() would throw std::out_of_range, so a change to the article's head
        // has to be matched here.
        html.replace(html.find(link), link.size(), "<style>" + fileText("/touch/zt/zdlm/article.css") + "</style>");
        const std::string src = "/images/guide-resume.png";
        html.replace(html.find(src), src.size(), pictureURL);
        return html;
    }();
    return page;
}

// Adds whole paragraphs until the text holds at least `bytes` bytes of UTF-8, not characters. The
// page therefore ends a little past the asked size, by part of a block and the closing tags.
std::string paragraphsPage(std::size_t bytes)
{
    static const char* const sentences[] = {
        "应届生求职，先把简历写好，再准备面试。",
        "Internships count: list what you built and what changed because of it. ",
        "群面看的是协作而不是抢话，总结时照顾到每个人的意见。",
        "谈薪前先查清行业和城市的区间，报一个有依据的范围。",
    };
    std::string html = "<html><head><style>body { font-size: 15px; line-height: 1.5; } h2 { color: #1a1a1a; }"
                       "</style></head><body>";
    for (int index = 0; html.size() < bytes; ++index) {
        // A heading before each run of 20 paragraphs: index 0 writes section 1, index 20 section
        // 2.
        if (index % 20 == 0)
            html += "<h2>第" + std::to_string(index / 20 + 1) + "节 求职指南</h2>";
        html += "<p>";
        // Six sentences taken in turn from four, starting one later in each paragraph: index 1
        // takes sentences 1, 2, 3, 0, 1, 2.
        for (int sentence = 0; sentence < 6; ++sentence)
            html += sentences[(index + sentence) % 4];
        // Each paragraph ends in the same link text. paragraphsLayOutAndDraw counts it to tell
        // whether the page was kept whole, so the wording here and there must agree.
        html += "<a href=\"/guide/" + std::to_string(index) + "\">阅读全文</a></p>";
    }
    return html + "</body></html>";
}

gfx::Image pictureImage()
{
    std::ifstream file(std::filesystem::path(JOBCLIENT_WEB_ROOT) / "images" / "guide-resume.png", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A picture that is missing or can't be decoded becomes a plain white one, so the rows still
    // run, but with another picture size.
    return gfx::Image::decode(bytes).value_or(gfx::Image::filled(gfx::Color::white()));
}

web::WebViewPicture picture()
{
    const gfx::Image image = pictureImage();
    return {image, image.size()};
}

// MARK: ours

void layOutAndDraw(benchmark::State& state, const std::string& html)
{
    // Made once, before the timed loop, and shared by each document in it: the picture's decoding
    // is not part of this row.
    auto resources = std::make_shared<web::WebViewResources>();
    resources->pictures[pictureURL] = picture();
    // The screen is there already: what a page costs is its layout and its drawing.
    gfx::ImageContext screen({pageWidth, screenHeight}, true, scale);
    gfx::Painter& painter = screen.painter();
    for (auto _ : state) {
        // A new document for each pass, so that reading the HTML is timed along with layout and
        // drawing.
        web::WebViewDocument document(html, base, resources);
        benchmark::DoNotOptimize(document.layout(pageWidth, screenHeight));
        // The screen is reused, so the white fill covers what the pass before drew. The anchor
        // paints its surface white at the same point.
        painter.setFillColor(gfx::Color::white());
        painter.fillRect({0, 0, pageWidth, screenHeight});
        document.draw(painter, {0, 0, pageWidth, screenHeight});
    }
    benchmark::DoNotOptimize(screen.takeImage());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

// MARK: the page process

const std::vector<std::uint8_t>& pictureBytes()
{
    // The file as it is stored, still encoded: the rows that open the article count the decoding
    // in their loops, unlike the layout rows, which start from a decoded picture.
    static const std::vector<std::uint8_t> bytes = [] {
        const std::string text = fileText("/images/guide-resume.png");
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }();
    return bytes;
}

// The article from its text to its first screen on the client's: in this process.
void articleOpenedInProcess(benchmark::State& state)
{
    gfx::ImageContext screen({pageWidth, screenHeight}, true, scale);
    gfx::Painter& painter = screen.painter();
    const auto& bytes = pictureBytes();
    for (auto _ : state) {
        // Fresh for each pass, or the picture decoded in the pass before would already be there.
        auto resources = std::make_shared<web::WebViewResources>();
        web::WebViewDocument document(articlePage(), base, resources);
        const auto size = gfx::Image::pixelSizeOf(bytes);
        // At first only the picture's size is entered, without pixels: layout needs no more than
        // that. Bytes whose size can't be read count as an empty size.
        resources->pictures[pictureURL] = {std::nullopt, size.value_or(gfx::Size{})};
        document.pictureArrived(pictureURL);
        document.layoutAgain();
        document.layout(pageWidth, screenHeight);
        // The box exists only after layout, which is why the picture is decoded this late: its
        // place on the page sets how many pixels are worth decoding.
        const auto box = document.pictureBoxes().find(pictureURL);
        // The box's area in screen pixels: one of 300 by 150 points gives 300 * 150 * 2 * 2 =
        // 180,000. A picture without a box gets 1 << 22, that is 4,194,304.
        const double pixels = box == document.pictureBoxes().end() ? 1 << 22 : box->second.width * box->second.height * scale * scale;
        // Put into the resources the document was given, and before draw(), so that the first
        // screen is drawn with the picture.
        resources->pictures[pictureURL].image = gfx::Image::decodeWithin(bytes, static_cast<std::uint64_t>(pixels));
        painter.setFillColor(gfx::Color::white());
        painter.fillRect({0, 0, pageWidth, screenHeight});
        document.draw(painter, {0, 0, pageWidth, screenHeight});
    }
    benchmark::DoNotOptimize(screen.takeImage());
}

// The same through a page process, as the web view opens it (the spare taken, the next spare
// started, the picture decoded there).
void articleOpenedThroughItsProcess(benchmark::State& state)
{
    gfx::ImageContext screen({pageWidth, screenHeight}, true, scale);
    gfx::Painter& painter = screen.painter();
    const auto& bytes = pictureBytes();
    for (auto _ : state) {
        // Pages open seconds apart, each from a spare started long before.
        state.PauseTiming();
        // Started with the clock stopped, so that open() can take a spare without its start being
        // timed.
        web::PageProcess::warmSpare();
        state.ResumeTiming();
        auto page = web::RemotePage::open(std::make_shared<web::ScriptBusyWindow>());
        if (!page) {
            state.SkipWithError("no page process");
            return;
        }
        bool decoded = false;
        // Set before the page is loaded, so it is in place whenever the answer comes. The address
        // is ignored because this row asks for one picture only.
        page->onDecoded = [&](const std::string&, std::optional<gfx::Size>) { decoded = true; };
        page->load({articlePage(), base, base, "bench", true});
        page->runScripts();
        const auto size = gfx::Image::pixelSizeOf(bytes);
        // The bytes go as a pointer. They live in a function's static vector, so they outlast the
        // page.
        page->pictureArrived(pictureURL, size, &bytes);
        // From here the steps follow the in-process row in the same order, size, layout, box,
        // decoding, drawing, which is what lets the two rows be compared.
        page->layoutAgain();
        page->layout(pageWidth, screenHeight);
        const auto box = page->snapshot().pictureBoxes.find(pictureURL);
        const double pixels = box == page->snapshot().pictureBoxes.end() ? 1 << 22 : box->second.width * box->second.height * scale * scale;
        page->decode(pictureURL, static_cast<std::uint64_t>(pixels));
        // decode() answers through onDecoded, so the run loop has to turn before the page is
        // drawn. The wait is part of the measured time and lasts 30 seconds at most.
        fnd::RunLoop::main().runUntil([&] { return decoded; }, 30);
        painter.setFillColor(gfx::Color::white());
        painter.fillRect({0, 0, pageWidth, screenHeight});
        page->draw(painter, {0, 0, pageWidth, screenHeight}, pageWidth, screenHeight);
    }
    benchmark::DoNotOptimize(screen.takeImage());
}

// Reads the first two numbers of a statm file, total and resident size, both in pages, and turns
// the second into bytes at 4 KiB a page: 25,600 pages are 100 MB as the counters show it. A file
// that can't be read gives 0.
std::size_t residentOf(const std::string& statm)
{
    std::ifstream file(statm);
    std::size_t size = 0;
    std::size_t resident = 0;
    file >> size >> resident;
    return resident * 4096;
}

// Three articles open at once, each drawn: what the client and the page processes hold.
void threeArticlesStacked(benchmark::State& state)
{
    for (auto _ : state) {
        gfx::ImageContext screen({pageWidth, screenHeight}, true, scale);
        std::vector<std::unique_ptr<web::RemotePage>> pages;
        for (int i = 0; i < 3; ++i) {
            auto page = web::RemotePage::open(std::make_shared<web::ScriptBusyWindow>());
            page->load({articlePage(), base, base, "bench", true});
            page->draw(screen.painter(), {0, 0, pageWidth, screenHeight}, pageWidth, screenHeight);
            // Kept in the vector so that all three pages, and their processes, are still there
            // when the memory is read below.
            pages.push_back(std::move(page));
        }
        double processes = 0;
        for (const auto& page : pages)
            processes += static_cast<double>(page->residentBytes());
        state.counters["client_MB"] = static_cast<double>(residentOf("/proc/self/statm")) / (1 << 20);
        state.counters["pages_MB"] = processes / (1 << 20);
        // The 3 is the count of pages opened in the loop above; change both together.
        state.counters["per_page_MB"] = processes / 3 / (1 << 20);
    }
}

// MARK: the anchor

class BareCairoContainer final : public litehtml::document_container {
public:
    // What a litehtml font handle points to here. The metrics are kept because draw_text needs the
    // ascent again.
    struct Font {
        std::string family;
        double size;
        cairo_font_weight_t weight;
        cairo_font_slant_t slant;
        unsigned decoration;
        litehtml::font_metrics metrics;
    };

    // The context is borrowed: the caller keeps it alive as long as the container and destroys it
    // afterwards.
    explicit BareCairoContainer(cairo_t* measuring) : measuring_(measuring) { }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
        unsigned int decoration, litehtml::font_metrics* fm) override
    {
        // CSS weights come as numbers and Cairo's simple text interface knows only two: 500 is
        // drawn normal, 600 and 700 bold.
        auto font = std::make_unique<Font>(Font{faceName ? faceName : "sans-serif", static_cast<double>(size),
            weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL,
            italic == litehtml::fontStyleItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL, decoration, {}});
        // Cairo measures with the font currently set on the context, so the selection has to come
        // before the extents are read.
        select(measuring_, *font);
        cairo_font_extents_t extents;
        cairo_font_extents(measuring_, &extents);
        // litehtml counts in whole units. Rounding up keeps the glyphs inside the line: an ascent
        // of 13.2 becomes 14.
        font->metrics.ascent = static_cast<int>(std::ceil(extents.ascent));
        font->metrics.descent = static_cast<int>(std::ceil(extents.descent));
        font->metrics.height = static_cast<int>(std::ceil(extents.height));
        font->metrics.x_height = size / 2;
        if (fm)
            *fm = font->metrics;
        fonts_.push_back(std::move(font));
        // The handle is the Font's own address. It stays valid while fonts_ grows, because the
        // vector moves the owning pointers and not the fonts.
        return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
    }
    // Nothing to free here: fonts_ owns the fonts and releases them together with the container.
    void delete_font(litehtml::uint_ptr) override { }
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override
    {
        select(measuring_, *reinterpret_cast<Font*>(hFont));
        cairo_text_extents_t extents;
        cairo_text_extents(measuring_, text, &extents);
        // The advance, not the width of the ink: a space has no ink but must still take up room in
        // the line.
        return static_cast<int>(std::lround(extents.x_advance));
    }
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont, litehtml::web_color color,
        const litehtml::position& pos) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        const Font& font = *reinterpret_cast<Font*>(hFont);
        select(cr, font);
        setColor(cr, color);
        // litehtml gives the top of the text's box, Cairo draws from the baseline: with pos.y 40
        // and an ascent of 14 the text is set at 54.
        cairo_move_to(cr, pos.x, pos.y + font.metrics.ascent);
        cairo_show_text(cr, text);
    }
    // 96 pixels to 72 points, in whole numbers: 12 pt gives 16 px, 10 pt gives 13.
    int pt_to_px(int pt) const override { return pt * 4 / 3; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    // Whatever kind of marker the list asks for, it is drawn as a filled rectangle.
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        setColor(cr, marker.color);
        cairo_rectangle(cr, marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height);
        cairo_fill(cr);
    }
    // Nothing is loaded on request: the one picture is handed over through setPicture before the
    // document is made.
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override { }
    // Layout takes the picture's size from here. Any other address gets 0 by 0 and so takes no
    // room of its own.
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) override
    {
        sz.width = pictureFor(src) ? cairo_image_surface_get_width(picture_) : 0;
        sz.height = pictureFor(src) ? cairo_image_surface_get_height(picture_) : 0;
    }
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        if (bg.color.alpha > 0) {
            setColor(cr, bg.color);
            cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
            cairo_fill(cr);
        }
        // The colour is already painted at this point; the rest is for the picture alone.
        // pictureFor also makes sure that picture_ is set before its size is divided by below.
        if (!pictureFor(bg.image.c_str()) || bg.image_size.width <= 0)
            return;
        // The clip, the shift and the scale below change the context for good, so they are
        // bracketed by save and restore; otherwise the next element would be drawn with them.
        cairo_save(cr);
        cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
        cairo_clip(cr);
        cairo_translate(cr, bg.position_x, bg.position_y);
        // Fits the picture's pixels to the size asked for: 600 pixels across in a box of 300 gives
        // a factor of 0.5. The source is set after this because Cairo fixes it to the coordinates
        // in force at that moment.
        cairo_scale(cr, static_cast<double>(bg.image_size.width) / cairo_image_surface_get_width(picture_),
            static_cast<double>(bg.image_size.height) / cairo_image_surface_get_height(picture_));
        cairo_set_source_surface(cr, picture_, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& pos, bool) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        const auto side = [&](const litehtml::border& border, double x, double y, double w, double h) {
            // None and hidden are the first two border styles, so this comparison leaves out both.
            // The other styles are all filled as solid bars.
            if (border.width <= 0 || border.style <= litehtml::border_style_hidden)
                return;
            setColor(cr, border.color);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
        };
        side(borders.top, pos.x, pos.y, pos.width, borders.top.width);
        // The bottom and right bars are set back by their own width, so that they lie inside the
        // box as the top and left ones do.
        side(borders.bottom, pos.x, pos.bottom() - borders.bottom.width, pos.width, borders.bottom.width);
        side(borders.left, pos.x, pos.y, borders.left.width, pos.height);
        side(borders.right, pos.right() - borders.right.width, pos.y, borders.right.width, pos.height);
    }
    void set_caption(const litehtml::tchar_t*) override { }
    void set_base_url(const litehtml::tchar_t*) override { }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override { }
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override { }
    void set_cursor(const litehtml::tchar_t*) override { }
    void transform_text(litehtml::tstring&, litehtml::text_transform) override { }
    // Imported sheets stay empty: the article carries its sheet in the page, and nothing is
    // fetched.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override { }
    // Clipping is not carried out, so content that overflows its box is drawn in full.
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override { }
    void del_clip() override { }
    void get_client_rect(litehtml::position& client) const override { client = litehtml::position(0, 0, pageWidth, screenHeight); }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
        const std::shared_ptr<litehtml::document>&) override
    {
        // With no element from the container, litehtml makes its own for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        // Media queries are judged by these values, so they have to agree with the width the
        // document is rendered at.
        media.width = media.device_width = pageWidth;
        media.height = media.device_height = screenHeight;
        media.color = 8;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "zh";
        culture = "zh-CN";
    }

    // The surface is not owned. It has to be set before the document is created, as the picture's
    // size is asked for from then on.
    void setPicture(cairo_surface_t* picture) { picture_ = picture; }

private:
    // The context keeps a single current font, shared by whatever measures or draws on it, so each
    // use selects its own first.
    static void select(cairo_t* cr, const Font& font)
    {
        cairo_select_font_face(cr, "sans-serif", font.slant, font.weight);
        cairo_set_font_size(cr, font.size);
    }
    static void setColor(cairo_t* cr, const litehtml::web_color& color)
    {
        cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
    }
    // Matches a part of the address, so the picture is found whether the address is relative or
    // absolute.
    bool pictureFor(const char* src) const { return picture_ && src && std::string(src).find("guide-resume") != std::string::npos; }

    cairo_t* measuring_;
    cairo_surface_t* picture_ = nullptr;
    std::vector<std::unique_ptr<Font>> fonts_;
};

void anchorLayOutAndDraw(benchmark::State& state, const std::string& html)
{
    litehtml::context context;
    // The sheet is parsed once, ahead of the timed loop, and serves each document in it.
    context.load_master_stylesheet(web::webViewUserAgentStyleSheet);
    // Text can only be measured through a context, and a context needs a surface; nothing is drawn
    // on this one, so a single pixel is enough.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* measuring = cairo_create(scratch);
    const gfx::Image image = pictureImage();
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight());
    // Cairo wants a flush before its pixels are written directly and mark_dirty afterwards, or it
    // may go on with what it had cached.
    cairo_surface_flush(picture);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(picture));
    // Cairo gives the row length in bytes and may pad it, so rows are stepped by this count of
    // 32-bit pixels and not by the picture's width.
    const int stride = cairo_image_surface_get_stride(picture) / 4;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            data[y * stride + x] = image.pixel(x, y);
    cairo_surface_mark_dirty(picture);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(pageWidth * scale),
        static_cast<int>(screenHeight * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    for (auto _ : state) {
        // A new container for each pass, so that fonts are created and measured again with each
        // document.
        BareCairoContainer container(measuring);
        container.setPicture(picture);
        auto document = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
        document->render(pageWidth);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        const litehtml::position clip(0, 0, pageWidth, screenHeight);
        // The clip is in points, as the context carries the scale: what lies below the first
        // screen need not be drawn.
        document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        // The document holds a bare pointer to the container and hands its fonts back to it on the
        // way out, so it has to go first.
        document.reset();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(picture);
    cairo_destroy(measuring);
    cairo_surface_destroy(scratch);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void articleLayOutAndDraw(benchmark::State& state) { layOutAndDraw(state, articlePage()); }
void articleAnchor(benchmark::State& state) { anchorLayOutAndDraw(state, articlePage()); }

// Counts without overlap: "aa" is found twice in "aaaa". `piece` must not be empty, as the search
// would then never move on.
std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

void paragraphsLayOutAndDraw(benchmark::State& state)
{
    const std::string page = paragraphsPage(static_cast<std::size_t>(state.range(0)) * 1024);
    const std::string link = "阅读全文";
    // Built once outside the timing, only to read back the text it kept. A page that was cut has
    // lost links from its end, so its count falls below the one in the HTML.
    const web::WebViewDocument built(page, base, std::make_shared<web::WebViewResources>());
    if (occurrences(built.text(), link) != occurrences(page, link)) {
        state.SkipWithError("the page is cut by the bounds; its row would measure a cut page");
        return;
    }
    layOutAndDraw(state, page);
    // The size in KB, 32, 64 or 128, is the N against which the linear fit of the row is made.
    state.SetComplexityN(state.range(0));
}

void paragraphsAnchor(benchmark::State& state)
{
    // The HTML goes straight to litehtml, not through our document and its word bound, so no check
    // for a cut page is needed here.
    const std::string page = paragraphsPage(static_cast<std::size_t>(state.range(0)) * 1024);
    anchorLayOutAndDraw(state, page);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(articleAnchor)->Unit(benchmark::kMillisecond);
// Several rounds of each size: a single one mostly measures the heap growing into a fresh process.
BENCHMARK(paragraphsAnchor)->Arg(32)->Arg(64)->Arg(128)->MinTime(3)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(articleLayOutAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(paragraphsLayOutAndDraw)->Arg(32)->Arg(64)->Arg(128)->MinTime(3)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(articleOpenedInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(articleOpenedThroughItsProcess)->Unit(benchmark::kMillisecond);
// One pass is enough: the row is read for its memory counters, which each pass would set anew.
BENCHMARK(threeArticlesStacked)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
