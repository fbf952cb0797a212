#pragma once

#include "platform/graphics/TextMeasurer.h"

namespace gfx {

// A measurer with stated metrics for tests of layout arithmetic: every character advances
// by a fixed fraction of the point size (East Asian wide characters by another), and every
// line is a fixed fraction of the point size high. Wrapping follows the same rules as the
// Pango measurer.
class FixedMetricTextMeasurer final : public TextMeasurer {
public:
    struct Metrics {
        double narrowAdvance = 0.5; // ems
        double wideAdvance = 1.0;   // ems
        double lineHeight = 1.2;    // ems
    };

    FixedMetricTextMeasurer() = default;
    explicit FixedMetricTextMeasurer(Metrics metrics) : metrics_(metrics) {}

    MeasuredText measure(std::string_view text, const Font& font, const TextLayoutOptions& options = {}) const override;
    double lineHeight(const Font& font) const override { return metrics_.lineHeight * font.pointSize; }

private:
    Metrics metrics_;
};

} // namespace gfx
