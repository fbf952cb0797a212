#pragma once

#include "platform/graphics/TextMeasurer.h"

namespace gfx {

// Measures with Pango and the installed fonts, exactly as Painter draws. Each thread keeps
// its own Pango context and layout, so threads never wait for one another, and its own bounded
// cache of measurements by text, font and layout options.
class PangoTextMeasurer final : public TextMeasurer {
public:
    static std::shared_ptr<const PangoTextMeasurer> shared();

    MeasuredText measure(std::string_view text, const Font& font, const TextLayoutOptions& options = {}) const override;
    double lineHeight(const Font& font) const override;

    // Empties every thread's cache of measurements (each at its next measure): a memory warning.
    static void forgetMeasurements();
};

} // namespace gfx
