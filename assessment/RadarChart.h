#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One series of values drawn as a polygon over a web of rings and axes, one axis per value:
// axis 0 points up and the others follow counter-clockwise. The centre and the outer radius
// are fixed from the frame given at creation. Setting a property does not redraw; ask with
// setNeedsDisplay(). Main thread only.
class RadarChart : public ui::View {
public:
    // The tint of the odd rings, counted from the centre.
    static gfx::Color ringTint() { return gfx::Color::fromRgb255(246, 253, 255); }

    static std::shared_ptr<RadarChart> create(const gfx::Rect& frame);
    explicit RadarChart(const gfx::Rect& frame);

    const std::vector<double>& dataSeries() const { return dataSeries_; }
    // Also sets numOfV to the count of values.
    void setDataSeries(std::vector<double> series);
    std::size_t numOfV() const { return numOfV_; }
    double r() const { return r_; }
    void setR(double radius) { r_ = radius; }
    double minValue() const { return minValue_; }
    void setMinValue(double value) { minValue_ = value; }
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value) { maxValue_ = value; }
    int steps() const { return steps_; }
    void setSteps(int steps) { steps_ = steps; }
    gfx::Point centerPoint() const { return centerPoint_; }
    void setCenterPoint(gfx::Point point) { centerPoint_ = point; }
    bool drawPoints() const { return drawPoints_; }
    void setDrawPoints(bool draw) { drawPoints_ = draw; }
    bool fillArea() const { return fillArea_; }
    void setFillArea(bool fill) { fillArea_ = fill; }
    bool showStepText() const { return showStepText_; }
    void setShowStepText(bool show) { showStepText_ = show; }
    double colorOpacity() const { return colorOpacity_; }
    void setColorOpacity(double opacity) { colorOpacity_ = opacity; }
    const std::optional<gfx::Color>& dataLineColor() const { return dataLineColor_; }
    void setDataLineColor(gfx::Color color) { dataLineColor_ = color; }
    // The colour with its alpha replaced by colorOpacity().
    void setLineColor(gfx::Color color) { dataLineColor_ = color.withAlpha(colorOpacity_); }
    const gfx::Font& scaleFont() const { return scaleFont_; }
    void setScaleFont(gfx::Font font) { scaleFont_ = std::move(font); }

    // Geometry the drawing uses. The point of `axis` at `distance` from the centre; the centre
    // itself when there are no axes.
    gfx::Point pointOnAxis(std::size_t axis, double distance) const;
    // Where a value lies from the centre: 0 at minValue(), r() at maxValue(); 0 for every value
    // when the two are equal.
    double distanceOfValue(double value) const;
    // The polygon's vertex of each axis.
    std::vector<gfx::Point> vertices() const;
    // The value labels along axis 0, centre first; none without steps.
    struct StepLabel {
        std::string text;
        gfx::Rect rect;
    };
    std::vector<StepLabel> stepLabels() const;

    // With no axes only the background is drawn.
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;

private:
    std::vector<double> dataSeries_;
    std::size_t numOfV_ = 0;
    double r_ = 0;
    double minValue_ = 0;
    double maxValue_ = 100;
    int steps_ = 1;
    gfx::Point centerPoint_;
    bool drawPoints_ = false;
    bool fillArea_ = false;
    bool showStepText_ = false;
    double colorOpacity_ = 1;
    std::optional<gfx::Color> dataLineColor_;
    gfx::Font scaleFont_ = gfx::Font::systemFont(10);
};
