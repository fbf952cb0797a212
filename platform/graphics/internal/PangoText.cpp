#include "platform/graphics/internal/PangoText.h"

#include "platform/graphics/LineBreaking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

namespace gfx::internal {

namespace {

// Latin text comes from the Helvetica-metric face; whatever it lacks (Chinese above all)
// falls through to the CJK face. fontconfig's own "sans:lang=zh" choice has no CJK glyphs
// here, so the fallback is named rather than left to it. Emoji are left to it: Pango takes
// them from the colour emoji face fontconfig offers, while a named emoji face would take the
// digits too (they are emoji characters as well, as keycaps' bases).
constexpr const char* latinFamily = "Nimbus Sans";
constexpr const char* cjkFamily = "WenQuanYi Micro Hei";

struct Style {
    std::string_view suffix;
    PangoWeight weight;
    PangoStyle slant;
};

constexpr std::array styles{
    Style{"Bold", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL},
    Style{"Oblique", PANGO_WEIGHT_NORMAL, PANGO_STYLE_OBLIQUE},
    Style{"Italic", PANGO_WEIGHT_NORMAL, PANGO_STYLE_ITALIC},
    Style{"BoldOblique", PANGO_WEIGHT_BOLD, PANGO_STYLE_OBLIQUE},
    Style{"BoldItalic", PANGO_WEIGHT_BOLD, PANGO_STYLE_ITALIC},
    Style{"Light", PANGO_WEIGHT_LIGHT, PANGO_STYLE_NORMAL},
    Style{"Medium", PANGO_WEIGHT_MEDIUM, PANGO_STYLE_NORMAL},
    Style{"Regular", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
};

constexpr std::array helveticaAliases{std::string_view{"Helvetica"}, std::string_view{"HelveticaNeue"},
    std::string_view{"Helvetica Neue"}, std::string_view{".SystemFont"}, std::string_view{"Arial"}};

PangoFontDescription* makeDescription(const Font& font)
{
    std::string_view base = font.familyName;
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStyle slant = PANGO_STYLE_NORMAL;
    if (const auto dash = base.rfind('-'); dash != std::string_view::npos && dash > 0) {
        const std::string_view suffix = base.substr(dash + 1);
        for (const Style& style : styles) {
            if (suffix == style.suffix) {
                weight = style.weight;
                slant = style.slant;
                base = base.substr(0, dash);
                break;
            }
        }
    }
    std::string families;
    if (std::find(helveticaAliases.begin(), helveticaAliases.end(), base) == helveticaAliases.end() && !base.empty()) {
        // Pango reads commas as separators of a family list.
        std::string name(base);
        std::replace(name.begin(), name.end(), ',', ' ');
        families = name + ",";
    }
    families += std::string(latinFamily) + "," + cjkFamily;

    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, families.c_str());
    pango_font_description_set_weight(description, weight);
    pango_font_description_set_style(description, slant);
    const double size = std::isfinite(font.pointSize) ? std::clamp(font.pointSize, 0.0, 10000.0) : 0.0;
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    return description;
}

// Helvetica sets its lines 1.15 em apart; the free Helvetica-metric face declares a tighter
// box, so lines get at least that height (taller fallback glyphs keep their own).
constexpr double minimumLineHeightEms = 1.15;

struct FontEntry {
    PangoFontDescription* description = nullptr;
    PangoAttrList* attributes = nullptr;
    double lineHeight = -1; // not yet measured
};

FontEntry makeEntry(const Font& font)
{
    FontEntry entry;
    entry.description = makeDescription(font);
    entry.attributes = pango_attr_list_new();
    const double size = static_cast<double>(pango_font_description_get_size(entry.description));
    // The larger of the two wins, so the factor 1 keeps lines whose natural height is taller.
    pango_attr_list_insert(entry.attributes, pango_attr_line_height_new_absolute(static_cast<int>(std::lround(size * minimumLineHeightEms))));
    pango_attr_list_insert(entry.attributes, pango_attr_line_height_new(1.0));
    return entry;
}

// One Pango context and layout per thread: Pango objects are not shared between threads,
// and reusing the layout keeps measuring cheap.
struct ThreadState {
    ThreadState()
    {
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        // Unhinted, unrounded metrics: text measures the same at every scale it is drawn at.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("en"));
        layout = pango_layout_new(context);
    }

    ~ThreadState()
    {
        clearFonts();
        g_object_unref(layout);
        g_object_unref(context);
        g_object_unref(fontMap);
    }

    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;

    FontEntry& entry(const Font& font)
    {
        if (auto found = fonts.find(font); found != fonts.end())
            return found->second;
        if (fonts.size() >= 512)
            clearFonts();
        return fonts.emplace(font, makeEntry(font)).first->second;
    }

    void clearFonts()
    {
        // The layout copies descriptions but shares attribute lists: let go of it first.
        pango_layout_set_attributes(layout, nullptr);
        for (auto& [font, entry] : fonts) {
            pango_font_description_free(entry.description);
            pango_attr_list_unref(entry.attributes);
        }
        fonts.clear();
    }

    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    std::unordered_map<Font, FontEntry, FontHash> fonts;
};

ThreadState& threadState()
{
    thread_local ThreadState state;
    return state;
}

bool truncates(LineBreakMode mode)
{
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail
        || mode == LineBreakMode::TruncateMiddle;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::TruncateHead: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncateMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TruncateTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
    }
}

// Breaking between characters, Pango may break anywhere; punctuation keeps to its neighbour as
// it does between words: a line never starts with "。" or ends with "（".
void keepPunctuationWithItsNeighbour(PangoLayout* layout, PangoAttrList* fontAttributes)
{
    const char* text = pango_layout_get_text(layout);
    PangoAttrList* attributes = nullptr;
    const char* previous = nullptr;
    gunichar previousCharacter = 0;
    for (const char* at = text; *at; at = g_utf8_next_char(at)) {
        const gunichar character = g_utf8_get_char(at);
        if (previous && !punctuationAllowsBreak(previousCharacter, character)) {
            if (!attributes)
                attributes = pango_attr_list_copy(fontAttributes);
            PangoAttribute* together = pango_attr_allow_breaks_new(FALSE);
            together->start_index = static_cast<guint>(previous - text);
            together->end_index = static_cast<guint>(g_utf8_next_char(at) - text);
            pango_attr_list_insert(attributes, together);
        }
        previous = at;
        previousCharacter = character;
    }
    if (attributes) {
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
}

constexpr double toPoints(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

} // namespace

PangoLayout* threadLayout(std::string_view text, const Font& font, const TextLayoutOptions& options)
{
    ThreadState& state = threadState();
    PangoLayout* layout = state.layout;
    const FontEntry& entry = state.entry(font);
    pango_layout_set_font_description(layout, entry.description);
    pango_layout_set_attributes(layout, entry.attributes);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout, FALSE);

    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    } else {
        gchar* repaired = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        pango_layout_set_text(layout, repaired, -1);
        g_free(repaired);
    }

    const bool singleUnbroken = options.maxLines == 1 && options.lineBreak != LineBreakMode::WordWrap
        && options.lineBreak != LineBreakMode::CharWrap;
    const bool hasWidth = std::isfinite(options.maxWidth) && options.maxWidth >= 0
        && !(singleUnbroken && options.lineBreak == LineBreakMode::Clip);
    pango_layout_set_width(layout, hasWidth ? static_cast<int>(std::min(options.maxWidth, 1e6) * PANGO_SCALE) : -1);
    pango_layout_set_wrap(layout, options.lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD);
    if (hasWidth && options.lineBreak == LineBreakMode::CharWrap)
        keepPunctuationWithItsNeighbour(layout, entry.attributes);
    if (truncates(options.lineBreak) && options.maxLines > 0) {
        pango_layout_set_ellipsize(layout, ellipsizeMode(options.lineBreak));
        pango_layout_set_height(layout, -options.maxLines);
    } else {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_height(layout, -1);
    }
    return layout;
}

LayoutLines keptLines(PangoLayout* layout, const TextLayoutOptions& options)
{
    LayoutLines lines;
    const int total = pango_layout_get_line_count(layout);
    int keep = total;
    if (options.maxLines > 0)
        keep = std::min(keep, options.maxLines);

    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    for (int index = 0; index < keep; ++index) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const double bottom = toPoints(logical.y + logical.height);
        if (index > 0 && bottom > options.maxHeight + 0.01)
            break;
        lines.width = std::max(lines.width, toPoints(logical.width));
        lines.height = bottom;
        ++lines.count;
        if (!pango_layout_iter_next_line(iter))
            break;
    }
    pango_layout_iter_free(iter);

    // A wrapped line's trailing blank may hang past the width; it is not part of the box.
    if (std::isfinite(options.maxWidth))
        lines.width = std::min(lines.width, std::max(options.maxWidth, 0.0));
    lines.dropsLines = lines.count < total;
    return lines;
}

bool hasNoWidth(PangoLayout* layout)
{
    return pango_layout_get_width(layout) < 0;
}

double threadLineHeight(const Font& font)
{
    FontEntry& entry = threadState().entry(font);
    if (entry.lineHeight < 0) {
        PangoLayout* layout = threadLayout("Hg", font, {});
        int height = 0;
        pango_layout_get_size(layout, nullptr, &height);
        entry.lineHeight = toPoints(height);
    }
    return entry.lineHeight;
}

} // namespace gfx::internal
