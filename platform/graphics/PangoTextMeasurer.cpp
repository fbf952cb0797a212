#include "platform/graphics/PangoTextMeasurer.h"

#include "platform/graphics/internal/PangoText.h"

namespace gfx {

std::shared_ptr<const PangoTextMeasurer> PangoTextMeasurer::shared()
{
    static const auto instance = std::make_shared<const PangoTextMeasurer>();
    return instance;
}

MeasuredText PangoTextMeasurer::measure(std::string_view text, const Font& font, const TextLayoutOptions& options) const
{
    if (text.empty())
        return {};
    PangoLayout* layout = internal::threadLayout(text, font, options);
    const internal::LayoutLines lines = internal::keptLines(layout, options);
    return {{lines.width, lines.height}, lines.count};
}

double PangoTextMeasurer::lineHeight(const Font& font) const
{
    return internal::threadLineHeight(font);
}

} // namespace gfx
