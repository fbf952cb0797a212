#include "platform/web/engine/WebViewDocument.h"

#include "platform/foundation/LogText.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/web/engine/WebViewElement.h"
#include "platform/web/WebViewPage.h"
#include "platform/web/engine/WebViewStyleSheet.h"
#include "platform/web/engine/WebViewTree.h"

#include <litehtml/litehtml.h>
#include <pango/pango.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iostream>
#include <unordered_map>
#include <unordered_set>

namespace web {

namespace {

// The share of a line above the baseline; the graphics layer draws a line from its top, so
// only the text's place beside other fonts on the same line depends on it.
constexpr double ascentShare = 0.8;
constexpr int defaultFontSize = 16;

std::string trimmedQuotes(std::string name)
{
    name = fnd::trim(name);
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.substr(1, name.size() - 2);
    return fnd::trim(name);
}

// The first family of a CSS list that we can show; the graphics layer adds the CJK face to
// every family, so Chinese text shows in any of them.
std::string familyFor(const char* faceName)
{
    static const std::vector<std::pair<std::string_view, const char*>> known = {
        {"sans-serif", "Helvetica"}, {"helvetica", "Helvetica"}, {"helvetica neue", "Helvetica"}, {"arial", "Helvetica"},
        {"system-ui", "Helvetica"}, {"-apple-system", "Helvetica"}, {"pingfang sc", "Helvetica"},
        {"microsoft yahei", "Helvetica"}, {"微软雅黑", "Helvetica"}, {"heiti sc", "Helvetica"}, {"黑体", "Helvetica"},
        {"serif", "Nimbus Roman"}, {"times", "Nimbus Roman"}, {"times new roman", "Nimbus Roman"}, {"georgia", "Nimbus Roman"},
        {"simsun", "Nimbus Roman"}, {"宋体", "Nimbus Roman"}, {"songti sc", "Nimbus Roman"},
        {"monospace", "Nimbus Mono PS"}, {"courier", "Nimbus Mono PS"}, {"courier new", "Nimbus Mono PS"},
        {"menlo", "Nimbus Mono PS"}, {"consolas", "Nimbus Mono PS"}, {"monaco", "Nimbus Mono PS"}};
    for (const std::string& part : fnd::split(faceName ? faceName : "", ",")) {
        const std::string name = fnd::toLower(trimmedQuotes(part));
        for (const auto& [css, family] : known) {
            if (name == css)
                return family;
        }
    }
    return "Helvetica";
}

gfx::Rect toRect(const litehtml::position& position)
{
    return {static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.width),
        static_cast<double>(position.height)};
}

gfx::Color toColor(const litehtml::web_color& color)
{
    return gfx::Color::fromRgb255(color.red, color.green, color.blue, color.alpha / 255.0);
}

bool sameColor(const litehtml::web_color& a, const litehtml::web_color& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

constexpr std::size_t importedStyleSheetLimit = WebViewTreeLimits::importedStyleSheets;
constexpr int importDepthLimit = WebViewTreeLimits::importDepth;
// The tree is cut before the paragraph that would pass it (WebViewTree.cpp counts at least the
// words split_text makes); this stops only a first paragraph that passes it alone.
constexpr std::size_t wordLimit = WebViewTreeLimits::words;

// A script as the page wrote it, kept for the web view to run; never drawn.
class ScriptElement final : public litehtml::html_tag {
public:
    using html_tag::html_tag;

    bool appendChild(const litehtml::element::ptr& child) override
    {
        child->get_text(text);
        return true;
    }

    litehtml::tstring text;
};

const litehtml::context& masterContext()
{
    static litehtml::context context = [] {
        litehtml::context made;
        made.load_master_stylesheet(webViewUserAgentStyleSheet);
        return made;
    }();
    return context;
}

// The picture at `width` × `height` pixels, at most its own, each pixel the mean of those it
// covers (premultiplied, as kept). Cairo's filter reads a few of them only, and none at all past
// some thousands to one.
gfx::Image boxAveraged(const gfx::Image& picture, int width, int height)
{
    const int sourceWidth = picture.pixelWidth();
    const int sourceHeight = picture.pixelHeight();
    width = std::clamp(width, 1, sourceWidth);
    height = std::clamp(height, 1, sourceHeight);
    std::vector<int> column(static_cast<std::size_t>(sourceWidth));
    for (int x = 0; x < sourceWidth; ++x)
        column[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<std::int64_t>(x) * width / sourceWidth);
    gfx::Image::Pixels pixels(static_cast<std::size_t>(width) * height);
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(width) * 5);
    int row = 0;
    for (int y = 0; y <= sourceHeight; ++y) {
        const int target = y < sourceHeight ? static_cast<int>(static_cast<std::int64_t>(y) * height / sourceHeight) : height;
        if (target != row) {
            for (int x = 0; x < width; ++x) {
                const std::uint64_t* sum = &sums[static_cast<std::size_t>(x) * 5];
                const std::uint64_t count = std::max<std::uint64_t>(sum[4], 1);
                std::uint32_t pixel = 0;
                for (int channel = 0; channel < 4; ++channel)
                    pixel |= static_cast<std::uint32_t>((sum[channel] + count / 2) / count) << (channel * 8);
                pixels[static_cast<std::size_t>(row) * width + x] = pixel;
            }
            std::fill(sums.begin(), sums.end(), 0);
            row = target;
        }
        if (y == sourceHeight)
            break;
        const std::uint32_t* line = picture.pixels().data() + static_cast<std::size_t>(y) * sourceWidth;
        for (int x = 0; x < sourceWidth; ++x) {
            std::uint64_t* sum = &sums[static_cast<std::size_t>(column[static_cast<std::size_t>(x)]) * 5];
            for (int channel = 0; channel < 4; ++channel)
                sum[channel] += line[x] >> (channel * 8) & 0xff;
            ++sum[4];
        }
    }
    return gfx::Image::fromPixels(width, height, std::move(pixels), picture.scale());
}

// A sheet as litehtml reads it, without its comments: each from "/*" to the next "*/" (or the
// end), found again from the start once one is taken out, so that a "/" and a "*" it brings
// together start another. litehtml takes them out one at a time, a copy of the rest each;
// handed this, it finds none.
std::string withoutComments(std::string_view sheet)
{
    std::string kept;
    kept.reserve(sheet.size());
    for (std::size_t at = 0; at < sheet.size(); ++at) {
        if (sheet[at] != '*' || kept.empty() || kept.back() != '/') {
            kept += sheet[at];
            continue;
        }
        kept.pop_back();
        const std::size_t end = sheet.find("*/", at + 1);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return kept;
}

// Where a sheet (without comments) may be cut to keep at most `bytes` and `rules` (blocks): after
// the last rule that fits, with the at-rules still open then closed (litehtml would drop the
// last rule of a block left open).
struct SheetCut {
    std::size_t end = 0;
    int open = 0;
    std::size_t rules = 0;
    std::size_t allRules = 0;
};

SheetCut cutWithin(std::string_view sheet, std::size_t bytes, std::size_t rules)
{
    SheetCut cut;
    bool fits = true;
    int depth = 0;
    for (std::size_t at = 0; at < sheet.size(); ++at) {
        if (sheet[at] == '{') {
            ++depth;
        } else if (sheet[at] == '}') {
            depth = std::max(0, depth - 1);
            ++cut.allRules;
            fits = fits && cut.allRules <= rules && at + 1 + static_cast<std::size_t>(depth) <= bytes;
            if (fits) {
                cut.end = at + 1;
                cut.open = depth;
                cut.rules = cut.allRules;
            }
        }
    }
    return cut;
}

bool isSpaceCharacter(gunichar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

} // namespace

struct WebViewDocument::Container final : litehtml::document_container {
    struct FontRecord {
        gfx::Font font;
        // The family without its weight and style, and those as one bit of four.
        std::string family;
        unsigned styleBit = 0;
        unsigned decoration = 0;
        litehtml::font_metrics metrics;
        std::unordered_map<std::string, int> widths;
        // The order it was first drawn in among the fonts, from 1 (0 while not drawn), and its
        // characters drawn, each once, with the UTF-8 bytes of each as a key.
        mutable std::size_t drawnOrder = 0;
        mutable std::string drawn;
        mutable std::unordered_set<std::uint32_t> drawnKeys;

        void noteDrawn(std::string_view text) const
        {
            for (std::size_t at = 0; at < text.size() && drawnKeys.size() < WebViewDocument::kDrawnCharacters;) {
                const auto lead = static_cast<unsigned char>(text[at]);
                const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
                const std::string_view character = text.substr(at, length);
                at += character.size();
                if (character.size() == 1 && lead <= ' ')
                    continue;
                std::uint32_t key = 0;
                for (const char byte : character)
                    key = key << 8 | static_cast<unsigned char>(byte);
                if (drawnKeys.insert(key).second)
                    drawn += character;
            }
        }
    };

    // Tiles of repeated pictures and copies of them drawn smaller, by the picture's URL, the
    // pixels of what they repeat, and how many across and down (0 for a copy). Their pixels are
    // no part of the pictures' budget: bounded apart.
    struct TileKey {
        std::string url;
        int width = 0;
        int height = 0;
        int across = 0;
        int down = 0;
        auto operator<=>(const TileKey&) const = default;
    };

    Container(std::string base, std::shared_ptr<const WebViewResources> shared)
        : baseURL(std::move(base)), resources(std::move(shared)), measurer(gfx::TextMeasurer::current())
    {
    }

    ~Container()
    {
        // The document gives its fonts back to us as it goes.
        document.reset();
    }

    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // MARK: fonts and text

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
        unsigned int decoration, litehtml::font_metrics* fm) override
    {
        longestFontFamily = std::max(longestFontFamily, faceName ? std::strlen(faceName) : 0);
        const std::string family = familyFor(faceName);
        const bool bold = weight >= 600;
        const bool slanted = italic == litehtml::fontStyleItalic;
        const unsigned styleBit = 1u << ((bold ? 1 : 0) | (slanted ? 2 : 0));
        size = std::clamp(size, 1, 10000);
        // Every font costs a measure of its own and a cache of word widths: past the bound a
        // page gets the nearest of those made in its weight and style, as one of its sizes, so
        // laid out alike. Room is kept for the first font of each weight and style.
        unsigned stylesMade = 0;
        for (const auto& kept : fonts)
            stylesMade |= kept->styleBit;
        const auto stylesAwaited = static_cast<std::size_t>(std::popcount(~stylesMade & 0xfu & ~styleBit));
        if (fonts.size() + stylesAwaited >= WebViewDocument::fontLimit && (stylesMade & styleBit) != 0) {
            FontRecord* nearest = nullptr;
            long best = 0;
            for (const auto& kept : fonts) {
                if (kept->styleBit != styleBit)
                    continue;
                const long distance = (kept->family == family ? 0 : 1'000'000) + (kept->decoration == decoration ? 0 : 100'000)
                    + std::abs(static_cast<long>(std::lround(kept->font.pointSize)) - size);
                if (!nearest || distance < best) {
                    nearest = kept.get();
                    best = distance;
                }
            }
            if (fm)
                *fm = nearest->metrics;
            return reinterpret_cast<litehtml::uint_ptr>(nearest);
        }
        auto record = std::make_unique<FontRecord>();
        record->family = family;
        record->styleBit = styleBit;
        std::string face = family;
        if (bold || slanted)
            face += std::string("-") + (bold ? "Bold" : "") + (slanted ? "Italic" : "");
        record->font = gfx::Font{face, static_cast<double>(size)};
        record->decoration = decoration;
        const int height = static_cast<int>(std::ceil(measurer->lineHeight(record->font)));
        record->metrics.height = height;
        record->metrics.ascent = static_cast<int>(std::lround(height * ascentShare));
        record->metrics.descent = height - record->metrics.ascent;
        record->metrics.x_height = std::max(1, static_cast<int>(std::lround(size * 0.5)));
        // Spaces are drawn too, so that a line's words join into one run.
        record->metrics.draw_spaces = true;
        if (fm)
            *fm = record->metrics;
        fonts.push_back(std::move(record));
        return reinterpret_cast<litehtml::uint_ptr>(fonts.back().get());
    }

    void delete_font(litehtml::uint_ptr) override { }

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override
    {
        auto* font = reinterpret_cast<FontRecord*>(hFont);
        if (!font || !text)
            return 0;
        // Pages repeat their words; measuring each once keeps long pages cheap.
        auto [found, fresh] = font->widths.try_emplace(text, 0);
        if (fresh)
            found->second = static_cast<int>(std::lround(measurer->sizeOfLine(text, font->font).width));
        return found->second;
    }

    // litehtml hands over a line a word at a time; the words that follow one another in one
    // font and colour are drawn as one run, one text layout a line instead of one a word.
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont, litehtml::web_color color,
        const litehtml::position& pos) override
    {
        auto* font = reinterpret_cast<FontRecord*>(hFont);
        if (!font || !text || !*text || !showsInDrawArea(toRect(pos)))
            return;
        auto* target = reinterpret_cast<gfx::Painter*>(hdc);
        const gfx::Color shade = toColor(color);
        if (!(run.painter == target && run.font == font && run.color == shade && run.y == pos.y && run.end == pos.x))
            flushText();
        if (run.text.empty()) {
            run = TextRun{target, font, shade, pos.y, pos.x, pos.x, {}};
        }
        run.text += text;
        run.end = pos.x + pos.width;
    }

    void flushText()
    {
        if (run.text.empty() || !run.painter)
            return;
        gfx::Painter& painter = *run.painter;
        const FontRecord& font = *run.font;
        gfx::TextStyle style;
        style.font = font.font;
        style.color = run.color;
        painter.drawText(run.text, {static_cast<double>(run.start), static_cast<double>(run.y), 0, 0}, style);
        if (font.drawnOrder == 0)
            font.drawnOrder = ++fontsDrawn;
        font.noteDrawn(run.text);
        run.text.clear();
        if (font.decoration == 0)
            return;
        painter.setStrokeColor(style.color);
        painter.setLineWidth(std::max(1.0, font.font.pointSize / 16));
        const double left = run.start;
        const double right = run.end;
        const double baseline = run.y + font.metrics.ascent;
        if (font.decoration & litehtml::font_decoration_underline)
            painter.strokeLine({left, baseline + 1.5}, {right, baseline + 1.5});
        if (font.decoration & litehtml::font_decoration_linethrough)
            painter.strokeLine({left, baseline - font.metrics.x_height / 2.0}, {right, baseline - font.metrics.x_height / 2.0});
        if (font.decoration & litehtml::font_decoration_overline)
            painter.strokeLine({left, static_cast<double>(run.y) + 0.5}, {right, static_cast<double>(run.y) + 0.5});
    }

    // Chinese has no spaces between words: a line may break wherever Pango's line-break rules
    // allow (between ideographs, never before "，" or "。"), so each such piece is a word.
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
        const std::function<void(const litehtml::tchar_t*)>& on_space) override
    {
        const auto length = static_cast<int>(std::strlen(text));
        std::string repaired;
        if (!g_utf8_validate(text, length, nullptr)) {
            gchar* valid = g_utf8_make_valid(text, length);
            repaired = valid;
            g_free(valid);
            text = repaired.c_str();
        }
        const int bytes = static_cast<int>(std::strlen(text));
        const auto characters = static_cast<int>(g_utf8_strlen(text, bytes));
        attributes.resize(static_cast<std::size_t>(characters) + 1);
        static PangoLanguage* const language = pango_language_from_string("zh-cn");
        pango_get_log_attrs(text, bytes, -1, language, attributes.data(), characters + 1);

        std::string word;
        const char* at = text;
        for (int index = 0; index < characters && words < wordLimit; ++index) {
            const char* next = g_utf8_next_char(at);
            if (isSpaceCharacter(g_utf8_get_char(at))) {
                if (!word.empty()) {
                    on_word(word.c_str());
                    ++words;
                    word.clear();
                }
                on_space(std::string(at, next).c_str());
                ++words;
            } else {
                if (attributes[static_cast<std::size_t>(index)].is_line_break && !word.empty()) {
                    on_word(word.c_str());
                    ++words;
                    word.clear();
                }
                word.append(at, next);
            }
            at = next;
        }
        if (!word.empty() && words < wordLimit) {
            on_word(word.c_str());
            ++words;
        }
    }

    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return defaultFontSize; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        if (tt == litehtml::text_transform_uppercase)
            text = fnd::toUpper(text);
        else if (tt == litehtml::text_transform_lowercase)
            text = fnd::toLower(text);
        else if (tt == litehtml::text_transform_capitalize && !text.empty())
            text = fnd::toUpper(text.substr(0, 1)) + text.substr(1);
    }

    // MARK: boxes

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override
    {
        flushText();
        auto& painter = *reinterpret_cast<gfx::Painter*>(hdc);
        const gfx::Rect box = toRect(marker.pos);
        if (!showsInDrawArea(box))
            return;
        if (!marker.image.empty()) {
            if (const gfx::Image* picture = pictureFor(marker.image, marker.baseurl ? marker.baseurl : "")) {
                painter.drawImage(*picture, box);
                ++tiles;
                paintedArea += box.width() * box.height();
            }
            return;
        }
        painter.setFillColor(toColor(marker.color));
        painter.setStrokeColor(toColor(marker.color));
        painter.setLineWidth(1);
        switch (marker.marker_type) {
        case litehtml::list_style_type_circle:
            painter.strokeEllipse(box.insetBy(0.5, 0.5));
            break;
        case litehtml::list_style_type_disc:
            painter.fillEllipse(box);
            break;
        case litehtml::list_style_type_square:
            painter.fillRect(box);
            break;
        default:
            break;
        }
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        flushText();
        auto& painter = *reinterpret_cast<gfx::Painter*>(hdc);
        // litehtml hands over the whole box (a page may be 200,000 points tall): only the part
        // that shows is painted.
        const auto shown = toRect(bg.clip_box).intersection(drawArea);
        if (!shown)
            return;
        const gfx::Rect clip = *shown;
        if (bg.color.alpha > 0) {
            painter.setFillColor(toColor(bg.color));
            const int radius = bg.border_radius.top_left_x;
            if (radius > 0) {
                painter.save();
                painter.clipToRect(clip);
                painter.fillRoundedRect(toRect(bg.border_box), radius);
                painter.restore();
            } else {
                painter.fillRect(clip);
            }
            paintedArea += clip.width() * clip.height();
        }
        if (bg.image.empty())
            return;
        const gfx::Image* picture = pictureFor(bg.image, bg.baseurl);
        if (!picture || bg.image_size.width <= 0 || bg.image_size.height <= 0)
            return;
        const bool repeatsX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
        const bool repeatsY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
        const double copyWidth = bg.image_size.width;
        const double copyHeight = bg.image_size.height;
        // A picture drawn at a fraction of its size is drawn once at the size it shows, and
        // copies of that are repeated: Cairo would read the picture itself again for each copy.
        gfx::Image source = *picture;
        const gfx::Size density = painter.pixelsPerPoint();
        const int shownWidth = std::max(1, static_cast<int>(std::ceil(copyWidth * density.width)));
        const int shownHeight = std::max(1, static_cast<int>(std::ceil(copyHeight * density.height)));
        if (picture->pixelWidth() > 2 * shownWidth || picture->pixelHeight() > 2 * shownHeight)
            source = shrunkCopy(bg.image, bg.baseurl, *picture, std::min(shownWidth, picture->pixelWidth()),
                std::min(shownHeight, picture->pixelHeight()));
        double startX = bg.position_x;
        double startY = bg.position_y;
        // A small repeated picture is drawn as a tile of many of it at once.
        const auto [across, down] = tileCounts(source, bg.image_size, repeatsX, repeatsY);
        const double width = copyWidth * across;
        const double height = copyHeight * down;
        if (repeatsX)
            startX -= std::ceil((startX - clip.minX()) / width) * width;
        if (repeatsY)
            startY -= std::ceil((startY - clip.minY()) / height) * height;
        // Past the tiles that 64-point ones would take to cover what is drawn, the copies are
        // drawn as one repeating pattern instead.
        const double columns = repeatsX ? std::ceil((clip.maxX() - startX) / width) : 1;
        const double rows = repeatsY ? std::ceil((clip.maxY() - startY) / height) : 1;
        const double tilesAllowed = (std::ceil(clip.width() / minTile) + 1) * (std::ceil(clip.height() / minTile) + 1);
        if (columns * rows > tilesAllowed) {
            gfx::Rect band = clip;
            if (!repeatsX)
                band = {startX, band.minY(), copyWidth, band.height()};
            if (!repeatsY)
                band = {band.minX(), startY, band.width(), copyHeight};
            if (const auto painted = band.intersection(clip)) {
                painter.drawImageTiled(source, {startX, startY, copyWidth, copyHeight}, *painted);
                ++tiles;
                paintedArea += painted->width() * painted->height();
            }
            return;
        }
        if (across > 1 || down > 1)
            source = tileOf(bg.image, bg.baseurl, source, across, down);
        painter.save();
        painter.clipToRect(clip);
        for (double y = startY; repeatsY ? y < clip.maxY() : y == startY; y += height) {
            for (double x = startX; repeatsX ? x < clip.maxX() : x == startX; x += width) {
                const gfx::Rect tile{x, y, width, height};
                if (const auto painted = tile.intersection(clip)) {
                    painter.drawImage(source, tile);
                    ++tiles;
                    paintedArea += painted->width() * painted->height();
                }
            }
        }
        painter.restore();
    }

    static constexpr double minTile = 64;
    static constexpr int maxTilePixels = 512;

    // How many of a repeated picture one tile holds across and down: enough for a tile of at
    // least minTile points, within maxTilePixels pixels a side and maxTilePixels squared in all
    // (a picture that is larger on its own is its own tile).
    static std::pair<int, int> tileCounts(const gfx::Image& picture, const litehtml::size& size, bool repeatsX, bool repeatsY)
    {
        const auto count = [&](bool repeats, int points, int pixels) {
            if (!repeats || points >= minTile || pixels <= 0)
                return 1;
            return std::max(1, std::min(static_cast<int>(std::ceil(minTile / points)), maxTilePixels / pixels));
        };
        const int across = count(repeatsX, size.width, picture.pixelWidth());
        const int down = count(repeatsY, size.height, picture.pixelHeight());
        const auto pixels = static_cast<std::uint64_t>(picture.pixelWidth()) * across * picture.pixelHeight() * down;
        if (pixels > static_cast<std::uint64_t>(maxTilePixels) * maxTilePixels)
            return {1, 1};
        return {across, down};
    }

    // `picture` (of `src`) drawn at that many pixels, kept while the page is drawn.
    gfx::Image shrunkCopy(const std::string& src, const std::string& base, const gfx::Image& picture, int width, int height)
    {
        const TileKey key{resolved(src.c_str(), base.c_str()), width, height, 0, 0};
        if (const auto found = tileCache.find(key); found != tileCache.end())
            return found->second;
        return keptTile(key, boxAveraged(picture, width, height));
    }

    // `source` (the picture of `src`, or a copy of it drawn smaller) repeated across and down.
    gfx::Image tileOf(const std::string& src, const std::string& base, const gfx::Image& source, int across, int down)
    {
        const TileKey key{resolved(src.c_str(), base.c_str()), source.pixelWidth(), source.pixelHeight(), across, down};
        if (const auto found = tileCache.find(key); found != tileCache.end())
            return found->second;
        const int width = source.pixelWidth();
        const int height = source.pixelHeight();
        gfx::Image::Pixels pixels;
        pixels.reserve(static_cast<std::size_t>(width) * across * height * down);
        for (int row = 0; row < height * down; ++row) {
            const auto* line = source.pixels().data() + static_cast<std::size_t>(row % height) * width;
            for (int copy = 0; copy < across; ++copy)
                pixels.insert(pixels.end(), line, line + width);
        }
        return keptTile(key, gfx::Image::fromPixels(width * across, height * down, std::move(pixels), source.scale()));
    }

    // Kept within the tiles' bound (all let go when it would pass it).
    gfx::Image keptTile(const TileKey& key, gfx::Image made)
    {
        const std::size_t bytes = made.pixels().size() * sizeof(std::uint32_t);
        if (bytes > WebViewDocument::tileByteLimit)
            return made;
        if (tileBytes + bytes > WebViewDocument::tileByteLimit) {
            tileCache.clear();
            tileBytes = 0;
        }
        tileBytes += bytes;
        peakTileBytes = std::max(peakTileBytes, tileBytes);
        return tileCache.emplace(key, std::move(made)).first->second;
    }

    bool showsInDrawArea(const gfx::Rect& box) const { return box.intersects(drawArea); }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos, bool) override
    {
        flushText();
        auto& painter = *reinterpret_cast<gfx::Painter*>(hdc);
        const gfx::Rect box = toRect(draw_pos);
        const auto shows = [](const litehtml::border& side) {
            return side.width > 0 && side.style > litehtml::border_style_hidden && side.color.alpha > 0;
        };
        const litehtml::border& top = borders.top;
        const bool uniform = shows(top) && top.width == borders.left.width && top.width == borders.right.width
            && top.width == borders.bottom.width && top.style == borders.left.style && top.style == borders.right.style
            && top.style == borders.bottom.style && sameColor(top.color, borders.left.color)
            && sameColor(top.color, borders.right.color) && sameColor(top.color, borders.bottom.color);
        if (uniform && borders.radius.top_left_x > 0) {
            painter.setStrokeColor(toColor(top.color));
            painter.setLineWidth(top.width);
            const double inset = top.width / 2.0;
            painter.strokeRoundedRect(box.insetBy(inset, inset), std::max(0.0, borders.radius.top_left_x - inset));
            return;
        }
        const auto side = [&](const litehtml::border& border, const gfx::Rect& strip) {
            const auto shown = strip.intersection(drawArea);
            if (!shows(border) || !shown)
                return;
            painter.setFillColor(toColor(border.color));
            painter.fillRect(*shown);
            paintedArea += shown->width() * shown->height();
        };
        side(borders.top, {box.minX(), box.minY(), box.width(), static_cast<double>(borders.top.width)});
        side(borders.bottom, {box.minX(), box.maxY() - borders.bottom.width, box.width(), static_cast<double>(borders.bottom.width)});
        side(borders.left, {box.minX(), box.minY(), static_cast<double>(borders.left.width), box.height()});
        side(borders.right, {box.maxX() - borders.right.width, box.minY(), static_cast<double>(borders.right.width), box.height()});
    }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x, bool valid_y) override
    {
        flushText();
        if (!painter)
            return;
        constexpr double unbounded = 1e7;
        gfx::Rect clip = toRect(pos);
        if (!valid_x)
            clip = {-unbounded, clip.y(), 2 * unbounded, clip.height()};
        if (!valid_y)
            clip = {clip.x(), -unbounded, clip.width(), 2 * unbounded};
        painter->save();
        painter->clipToRect(clip);
        ++clips;
    }

    void del_clip() override
    {
        flushText();
        if (painter && clips > 0) {
            painter->restore();
            --clips;
        }
    }

    // MARK: pictures and style sheets

    std::string resolved(const char* src, const char* base) const
    {
        const std::string reference = fnd::trim(src ? src : "");
        const std::string against = base && *base ? resolveURL(std::string_view(base), baseURL) : baseURL;
        return resolveURL(reference, against);
    }

    const gfx::Image* pictureFor(const std::string& src, const std::string& base) const
    {
        const auto found = resources->pictures.find(resolved(src.c_str(), base.c_str()));
        if (found == resources->pictures.end() || !found->second.image)
            return nullptr;
        return &*found->second.image;
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override
    {
        const std::string url = resolved(src, baseurl);
        // Only the web's own addresses: a page never reads our files or inlines data.
        if (isWebAddress(url) && !resources->pictures.contains(url))
            wantedPictures.insert(url);
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override
    {
        const std::string url = resolved(src, baseurl);
        const auto found = resources->pictures.find(url);
        if (found == resources->pictures.end()) {
            sz.width = 0;
            sz.height = 0;
            sizedWithout.insert(url);
            return;
        }
        // The size the picture states, whatever it was decoded at.
        sz.width = static_cast<int>(std::lround(found->second.size.width));
        sz.height = static_cast<int>(std::lround(found->second.size.height));
    }

    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override
    {
        const std::string address = resolved(url.c_str(), baseurl.c_str());
        text.clear();
        if (!isWebAddress(address) || originOf(address) != originOf(baseURL))
            return;
        // litehtml reads what is handed back here at once, importing in turn: a sheet already
        // read for this page (a cycle, or one named twice) is handed back empty.
        const auto importer = importDepths.find(baseurl);
        const int depth = importer == importDepths.end() ? 1 : importer->second + 1;
        if (depth > importDepthLimit || importedStyleSheets.size() >= importedStyleSheetLimit
            || !importedStyleSheets.insert(address).second)
            return;
        importDepths[address] = depth;
        if (const auto found = resources->styleSheets.find(address); found != resources->styleSheets.end()) {
            text = withoutComments(found->second);
            // Each sheet at most half of what is left, the rest kept for the sheets after it.
            const std::size_t byteShare = (WebViewDocument::pageStyleSheetUsedByteLimit - styleSheetBytes) / 2;
            const std::size_t ruleShare = (WebViewDocument::pageStyleSheetRuleLimit - styleSheetRules) / 2;
            const SheetCut cut = cutWithin(text, byteShare, ruleShare);
            const bool past = text.size() > byteShare || cut.allRules > ruleShare;
            if (past) {
                const std::size_t bytes = text.size();
                text.resize(cut.end);
                text.append(static_cast<std::size_t>(cut.open), '}');
                if (toldSheetCuts.insert(address).second) {
                    std::cerr << "jobclient: the page " << fnd::addressForTheLog(page.baseURL)
                              << " was cut at the bound of its style sheets ("
                              << WebViewDocument::pageStyleSheetUsedByteLimit << " bytes and "
                              << WebViewDocument::pageStyleSheetRuleLimit << " rules, half of what is left for each): "
                              << fnd::addressForTheLog(address) << " kept " << cut.rules << " of its " << cut.allRules
                              << " rules, " << text.size() << " of its " << bytes << " bytes\n";
                }
            }
            styleSheetRules += past ? cut.rules : cut.allRules;
            styleSheetBytes += text.size();
            baseurl = address;
        } else {
            wantedStyleSheets.insert(address);
        }
    }

    // MARK: the page around it

    void set_caption(const litehtml::tchar_t* caption) override
    {
        // The first title counts, as in a browser.
        if (!title)
            title = fnd::trim(collapsedWhiteSpace(caption ? caption : ""));
    }
    void set_base_url(const litehtml::tchar_t* base) override
    {
        if (base && *base)
            baseURL = resolveURL(base, baseURL);
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override { }
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override { }
    void set_cursor(const litehtml::tchar_t*) override { }

    void get_client_rect(litehtml::position& client) const override
    {
        client = litehtml::position(0, 0, viewportWidth, viewportHeight);
    }

    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map&,
        const std::shared_ptr<litehtml::document>& document) override
    {
        if (tag && litehtml::t_strcasecmp(tag, "script") == 0)
            return std::make_shared<ScriptElement>(document);
        return elements.create(tag, document);
    }

    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = viewportWidth;
        media.height = viewportHeight;
        media.device_width = viewportWidth;
        media.device_height = viewportHeight;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "zh";
        culture = "zh-CN";
    }

    std::string baseURL;
    std::shared_ptr<const WebViewResources> resources;
    WebViewElements elements;
    std::shared_ptr<const gfx::TextMeasurer> measurer;
    std::vector<std::unique_ptr<FontRecord>> fonts;
    // How many of them have drawn text.
    mutable std::size_t fontsDrawn = 0;
    // Of the family texts fonts were asked for with (litehtml keys a font by it, once per size).
    std::size_t longestFontFamily = 0;
    std::vector<PangoLogAttr> attributes;
    std::set<std::string> wantedPictures;
    std::set<std::string> wantedStyleSheets;
    // Those handed to litehtml while the document was built.
    std::set<std::string> importedStyleSheets;
    std::map<std::string, int> importDepths;
    std::size_t words = 0;
    bool built = false;
    // Whether the log was told of selectors left out of this page's sheets.
    bool toldSelectorsLeftOut = false;
    // The sheets whose cut the log was told of.
    std::set<std::string> toldSheetCuts;
    std::optional<std::string> title;
    WebViewPage page;
    // Found after each layout.
    std::vector<WebViewDocument::Link> links;
    // Pictures whose boxes were laid out before their size was known.
    std::set<std::string> sizedWithout;
    litehtml::document::ptr document;
    int viewportWidth = 0;
    int viewportHeight = 0;
    int laidOutWidth = -1;
    bool needsLayout = true;
    std::map<std::string, gfx::Size> pictureBoxes;
    // What the page cost; see Costs.
    std::size_t layouts = 0;
    std::size_t tiles = 0;
    double paintedArea = 0;
    std::size_t styleSheetBytes = 0;
    std::size_t styleSheetRules = 0;
    // The page points being drawn.
    gfx::Rect drawArea;
    std::map<TileKey, gfx::Image> tileCache;
    std::size_t tileBytes = 0;
    std::size_t peakTileBytes = 0;
    // Set while drawing.
    gfx::Painter* painter = nullptr;
    int clips = 0;
    struct TextRun {
        gfx::Painter* painter = nullptr;
        const FontRecord* font = nullptr;
        gfx::Color color;
        int y = 0;
        int start = 0;
        int end = 0;
        std::string text;
    };
    TextRun run;
};

namespace {

using Element = litehtml::element::ptr;

bool isTag(const Element& element, const char* name)
{
    const char* tag = element->get_tagName();
    return tag && litehtml::t_strcasecmp(tag, name) == 0;
}

bool isShown(const Element& element)
{
    return !element->is_comment() && element->get_display() != litehtml::display_none;
}

bool isInline(litehtml::style_display display)
{
    return display == litehtml::display_inline || display == litehtml::display_inline_text
        || display == litehtml::display_inline_block || display == litehtml::display_inline_table;
}

// The shown text as `text()` reads it, each piece of it with its box: blocks and breaks end a
// line, white space collapses.
struct PlacedTextBuilder : PlacedText {
    bool pendingSpace = false;

    void endLine()
    {
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        pendingSpace = false;
    }
};

void collectPlacedText(const Element& element, PlacedTextBuilder& placed)
{
    if (!isShown(element))
        return;
    if (element->is_break()) {
        placed.endLine();
        return;
    }
    const std::size_t count = element->get_children_count();
    if (count == 0) {
        std::string piece;
        element->get_text(piece);
        const std::size_t begin = placed.text.size();
        for (const char c : piece) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                placed.pendingSpace = !placed.text.empty() && placed.text.back() != '\n';
                continue;
            }
            if (placed.pendingSpace)
                placed.text += ' ';
            placed.pendingSpace = false;
            placed.text += c;
        }
        const gfx::Rect box = toRect(element->get_placement());
        if (placed.text.size() > begin && box.width() > 0 && box.height() > 0)
            placed.pieces.push_back({ begin, placed.text.size(), box });
        return;
    }
    const auto display = element->get_display();
    const bool block = !isInline(display) && display != litehtml::display_table_cell;
    if (block)
        placed.endLine();
    for (std::size_t index = 0; index < count; ++index)
        collectPlacedText(element->get_child(static_cast<int>(index)), placed);
    if (display == litehtml::display_table_cell)
        placed.pendingSpace = !placed.text.empty() && placed.text.back() != '\n';
    if (block)
        placed.endLine();
}

// The text an element shows, as a person reads it: a line for each block.
std::string shownText(const Element& element)
{
    PlacedTextBuilder placed;
    collectPlacedText(element, placed);
    if (!placed.text.empty() && placed.text.back() == '\n')
        placed.text.pop_back();
    return std::move(placed.text);
}

// The border box: where a browser takes a tap on the element.
gfx::Rect borderBox(const Element& element)
{
    const litehtml::position content = element->get_placement();
    const int left = element->padding_left() + element->border_left();
    const int top = element->padding_top() + element->border_top();
    return {static_cast<double>(content.x - left), static_cast<double>(content.y - top),
        static_cast<double>(content.width + left + element->padding_right() + element->border_right()),
        static_cast<double>(content.height + top + element->padding_bottom() + element->border_bottom())};
}

// Where an element shows: a block (or an inline block, a table, a list item) its whole box; an
// inline element the pieces of what it holds, those on one line joined.
void collectBoxes(const Element& element, std::vector<gfx::Rect>& boxes)
{
    if (!isShown(element))
        return;
    const auto display = element->get_display();
    const bool inlineText = display == litehtml::display_inline || display == litehtml::display_inline_text;
    const std::size_t count = element->get_children_count();
    if (!inlineText || count == 0) {
        const gfx::Rect box = inlineText ? toRect(element->get_placement()) : borderBox(element);
        if (box.width() <= 0 || box.height() <= 0)
            return;
        if (inlineText && !boxes.empty()) {
            gfx::Rect& last = boxes.back();
            if (std::abs(last.minY() - box.minY()) < 0.5 && box.minX() >= last.minX() - 0.5 && box.minX() <= last.maxX() + 0.5) {
                last = last.unionWith(box);
                return;
            }
        }
        boxes.push_back(box);
        return;
    }
    for (std::size_t index = 0; index < count; ++index)
        collectBoxes(element->get_child(static_cast<int>(index)), boxes);
}

void collectLinks(const Element& element, WebViewDocument::Container& container, std::vector<WebViewDocument::Link>& links)
{
    if (!isShown(element))
        return;
    if (isTag(element, "a")) {
        const char* href = element->get_attr("href");
        if (href && *href) {
            WebViewDocument::Link link;
            link.text = shownText(element);
            std::replace(link.text.begin(), link.text.end(), '\n', ' ');
            link.url = container.resolved(href, nullptr);
            if (container.laidOutWidth >= 0)
                collectBoxes(element, link.boxes);
            links.push_back(std::move(link));
            return;
        }
    }
    const std::size_t count = element->get_children_count();
    for (std::size_t index = 0; index < count; ++index)
        collectLinks(element->get_child(static_cast<int>(index)), container, links);
}

// The boxes the page's <img> elements are drawn in, by picture.
void collectPictureBoxes(const Element& root, WebViewDocument::Container& container)
{
    std::vector<Element> pending{root};
    while (!pending.empty()) {
        const Element element = std::move(pending.back());
        pending.pop_back();
        if (!element || !isShown(element))
            continue;
        if (isTag(element, "img")) {
            const char* src = element->get_attr("src");
            if (src && *src) {
                const litehtml::position box = element->get_placement();
                gfx::Size& size = container.pictureBoxes[container.resolved(src, nullptr)];
                size.width = std::max(size.width, static_cast<double>(box.width));
                size.height = std::max(size.height, static_cast<double>(box.height));
            }
            continue;
        }
        for (std::size_t index = element->get_children_count(); index-- > 0;)
            pending.push_back(element->get_child(static_cast<int>(index)));
    }
}

// The title (given to the container as litehtml built the tree), the frames and the scripts,
// in document order; nothing inside a template, which a browser neither runs nor shows, nor inside
// a noscript, which a browser that runs scripts neither runs nor loads.
void readPage(const Element& root, WebViewDocument::Container& container)
{
    WebViewPage& page = container.page;
    page.title = container.title.value_or("");
    std::vector<Element> pending{root};
    while (!pending.empty()) {
        const Element element = std::move(pending.back());
        pending.pop_back();
        if (!element || isTag(element, "template") || isTag(element, "noscript"))
            continue;
        if (const auto* script = dynamic_cast<const ScriptElement*>(element.get())) {
            const char* src = script->get_attr("src");
            page.scripts.push_back({src && *src ? std::string() : script->text, src ? src : ""});
            continue;
        }
        if (isTag(element, "iframe") || isTag(element, "frame")) {
            const std::string src = fnd::trim(element->get_attr("src", ""));
            if (!src.empty())
                page.frames.push_back(resolveURL(src, page.baseURL));
        }
        for (std::size_t index = element->get_children_count(); index-- > 0;)
            pending.push_back(element->get_child(static_cast<int>(index)));
    }
}

} // namespace

WebViewDocument::WebViewDocument(std::string_view html, std::string baseURL, std::shared_ptr<const WebViewResources> resources)
    : container_(std::make_unique<Container>(baseURL, std::move(resources)))
{
    container_->page.source = std::string(html);
    container_->page.baseURL = std::move(baseURL);
    styleSheetsArrived();
    if (container_->document)
        readPage(container_->document->root(), *container_);
}

WebViewDocument::~WebViewDocument() = default;

void WebViewDocument::styleSheetsArrived()
{
    Container& container = *container_;
    // litehtml 0.6 applies style sheets only while it builds a document from a parse, so the
    // page's (bounded, and so the same) tree is parsed and built again with the sheets that came.
    container.document.reset();
    container.fonts.clear();
    container.longestFontFamily = 0;
    container.importedStyleSheets.clear();
    container.importDepths.clear();
    container.wantedPictures.clear();
    container.wantedStyleSheets.clear();
    container.sizedWithout.clear();
    container.words = 0;
    container.styleSheetBytes = 0;
    container.styleSheetRules = 0;
    container.tileCache.clear();
    container.tileBytes = 0;
    container.pictureBoxes.clear();
    container.links.clear();
    container.laidOutWidth = -1;
    container.needsLayout = true;
    container.baseURL = container.page.baseURL;
    // litehtml keeps the context's sheet by reference only while it reads the page.
    auto& context = const_cast<litehtml::context&>(masterContext());
    // The bounds that cut the page are told once, as it is first built.
    const bool first = !std::exchange(container.built, true);
    container.document = buildBoundedDocument(container.page.source, container, context,
        first ? std::optional<std::string_view>(container.page.baseURL) : std::nullopt);
    // Told once, as the tree's bounds are, though sheets that arrive later may be what passes it.
    const auto& counts = container.elements.counts();
    if ((counts.selectorsLeftOut > 0 || counts.selectorsStopped > 0)
        && !std::exchange(container.toldSelectorsLeftOut, true)) {
        std::cerr << "jobclient: the page " << fnd::addressForTheLog(container.page.baseURL)
                  << " was cut at the bound of the selectors tried ("
                  << counts.selectorsLeftOut << " of its selectors left out, " << counts.selectorsStopped
                  << " matches stopped)\n";
    }
}

double WebViewDocument::layout(double width, double viewportHeight)
{
    Container& container = *container_;
    const int pixels = std::max(1, static_cast<int>(std::floor(width)));
    container.viewportHeight = std::max(0, static_cast<int>(std::ceil(viewportHeight)));
    if (container.document && (pixels != container.laidOutWidth || container.needsLayout)) {
        container.viewportWidth = pixels;
        container.document->render(pixels);
        ++container.layouts;
        container.laidOutWidth = pixels;
        container.needsLayout = false;
        container.links.clear();
        collectLinks(container.document->root(), container, container.links);
        container.pictureBoxes.clear();
        collectPictureBoxes(container.document->root(), container);
    }
    return height();
}

int WebViewDocument::laidOutWidth() const
{
    return container_->laidOutWidth;
}

double WebViewDocument::viewportHeight() const
{
    return container_->viewportHeight;
}

double WebViewDocument::height() const
{
    return container_->document && container_->laidOutWidth >= 0 ? container_->document->height() : 0;
}

void WebViewDocument::draw(gfx::Painter& painter, const gfx::Rect& clip) const
{
    Container& container = *container_;
    if (!container.document || container.laidOutWidth < 0)
        return;
    const litehtml::position area(static_cast<int>(std::floor(clip.minX())), static_cast<int>(std::floor(clip.minY())),
        static_cast<int>(std::ceil(clip.width())) + 1, static_cast<int>(std::ceil(clip.height())) + 1);
    painter.save();
    container.painter = &painter;
    container.drawArea = clip;
    container.document->draw(reinterpret_cast<litehtml::uint_ptr>(&painter), 0, 0, &area);
    container.flushText();
    container.run = {};
    while (container.clips > 0)
        container.del_clip();
    container.painter = nullptr;
    painter.restore();
}

const WebViewPage& WebViewDocument::page() const
{
    return container_->page;
}

WebViewDocument::Extent WebViewDocument::extent() const
{
    Extent extent;
    extent.importedStyleSheets = container_->importedStyleSheets.size();
    extent.longestFontFamily = container_->longestFontFamily;
    extent.layoutWork = container_->elements.counts();
    if (!container_->document)
        return extent;
    std::vector<std::pair<Element, int>> pending{{container_->document->root(), 1}};
    while (!pending.empty()) {
        auto [element, depth] = std::move(pending.back());
        pending.pop_back();
        if (!element)
            continue;
        ++extent.elements;
        extent.depth = std::max(extent.depth, depth);
        for (std::size_t index = 0; index < element->get_children_count(); ++index)
            pending.emplace_back(element->get_child(static_cast<int>(index)), depth + 1);
    }
    return extent;
}

std::optional<std::string> WebViewDocument::linkAt(gfx::Point point) const
{
    for (const Link& link : container_->links) {
        for (const gfx::Rect& box : link.boxes) {
            if (box.contains(point))
                return link.url;
        }
    }
    return std::nullopt;
}

const std::vector<WebViewDocument::Link>& WebViewDocument::links() const
{
    Container& container = *container_;
    // Before the first layout, without boxes.
    if (container.laidOutWidth < 0 && container.links.empty() && container.document)
        collectLinks(container.document->root(), container, container.links);
    return container.links;
}

std::string WebViewDocument::text() const
{
    if (!container_->document)
        return {};
    return shownText(container_->document->root());
}

std::vector<WebViewDocument::DrawnText> WebViewDocument::drawnText() const
{
    std::vector<const Container::FontRecord*> fonts;
    for (const auto& font : container_->fonts) {
        if (font->drawnOrder != 0)
            fonts.push_back(font.get());
    }
    std::sort(fonts.begin(), fonts.end(), [](const auto* a, const auto* b) { return a->drawnOrder < b->drawnOrder; });
    std::vector<DrawnText> drawn;
    for (const auto* font : fonts)
        drawn.push_back({font->font, font->drawn});
    return drawn;
}

std::size_t WebViewDocument::drawnCount() const
{
    std::size_t count = 0;
    for (const auto& font : container_->fonts)
        count += font->drawnKeys.size();
    return count;
}

PlacedText WebViewDocument::placedText() const
{
    PlacedTextBuilder placed;
    if (container_->document && container_->laidOutWidth >= 0)
        collectPlacedText(container_->document->root(), placed);
    return std::move(static_cast<PlacedText&>(placed));
}

std::optional<gfx::Rect> WebViewDocument::textBox(std::string_view text) const
{
    return findTextBox(placedText(), text);
}

const std::set<std::string>& WebViewDocument::wantedPictures() const
{
    return container_->wantedPictures;
}

const std::set<std::string>& WebViewDocument::wantedStyleSheets() const
{
    return container_->wantedStyleSheets;
}

bool WebViewDocument::pictureArrived(const std::string& url)
{
    container_->wantedPictures.erase(url);
    const auto found = container_->resources->pictures.find(url);
    const bool sized = found != container_->resources->pictures.end() && !found->second.size.isEmpty();
    const bool waited = container_->sizedWithout.erase(url) > 0;
    // A picture that failed after its size was laid out gives its box back.
    const auto box = container_->pictureBoxes.find(url);
    return (waited && sized) || (!sized && box != container_->pictureBoxes.end() && !box->second.isEmpty());
}

void WebViewDocument::layoutAgain()
{
    container_->needsLayout = true;
}

const std::map<std::string, gfx::Size>& WebViewDocument::pictureBoxes() const
{
    return container_->pictureBoxes;
}

WebViewDocument::Costs WebViewDocument::costs() const
{
    const Container& container = *container_;
    return {container.layouts, container.fonts.size(), container.tiles, container.paintedArea, container.peakTileBytes,
        container.styleSheetBytes, container.styleSheetRules};
}

std::string WebViewDocument::resolved(std::string_view reference) const
{
    return container_->resolved(std::string(reference).c_str(), nullptr);
}

} // namespace web
