/*
 * Draws a series of values as a polygon over a web of rings and axes. pointOnAxis() turns an axis
 * and a distance into a position, distanceOfValue() scales a value to such a distance, and
 * vertices() joins the two. drawRect() paints from back to front: rings, axes, polygon, dots, then
 * labels, since each ring fill would cover what was drawn before it.
 */
#include "assessment/RadarChart.h"

#include "platform/graphics/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

std::shared_ptr<RadarChart> RadarChart::create(const gfx::Rect& frame)
{
    return std::make_shared<RadarChart>(frame);
}

// The radius leaves 13 points to the nearer edges: a frame of 300 by 270 gives min(137, 122) =
// 122.
RadarChart::RadarChart(const gfx::Rect& frame)
    : ui::View(frame)
    , r_(std::min(frame.width() / 2 - 13, frame.height() / 2 - 13))
    , centerPoint_ { frame.width() / 2, frame.height() / 2 }
{
    setBackgroundColor(gfx::Color::white());
}

void RadarChart::setDataSeries(std::vector<double> series)
{
    dataSeries_ = std::move(series);
    numOfV_ = dataSeries_.size();
}

gfx::Point RadarChart::pointOnAxis(std::size_t axis, double distance) const
{
    if (numOfV_ == 0)
        return centerPoint_;
    // Both offsets are subtracted because y grows downwards. With four axes, axis 1 has an angle
    // of a quarter turn and lands straight left of the centre.
    const double angle = static_cast<double>(axis) * 2 * std::numbers::pi / static_cast<double>(numOfV_);
    return { centerPoint_.x - distance * std::sin(angle), centerPoint_.y - distance * std::cos(angle) };
}

double RadarChart::distanceOfValue(double value) const
{
    if (maxValue_ == minValue_)
        return 0;
    // Values outside the range are not clamped: on a scale of 0 to 100 with a radius of 100, 120
    // lies at 120, beyond the outer ring.
    return (static_cast<float>(value) - minValue_) / (maxValue_ - minValue_) * r_;
}

std::vector<gfx::Point> RadarChart::vertices() const
{
    std::vector<gfx::Point> points;
    for (std::size_t axis = 0; axis < numOfV_ && axis < dataSeries_.size(); ++axis)
        points.push_back(pointOnAxis(axis, distanceOfValue(dataSeries_[axis])));
    return points;
}

std::vector<RadarChart::StepLabel> RadarChart::stepLabels() const
{
    std::vector<StepLabel> labels;
    if (steps_ < 1)
        return labels;
    for (int k = 0; k <= steps_; ++k) {
        const double value = minValue_ + k * (maxValue_ - minValue_) / steps_;
        char text[64];
        std::snprintf(text, sizeof text, k == 0 ? " %.0f" : "%.0f", value);
        // Step 5 starts 3.2 further left than the others; on a scale of 0 to 100 in five steps it
        // is the three-digit "100".
        const double x = k == 5 ? centerPoint_.x - 8 : centerPoint_.x - 4.8;
        labels.push_back({ text, { x, centerPoint_.y - k * r_ / steps_ - 7, 20, 10 } });
    }
    return labels;
}

void RadarChart::drawRect(gfx::Painter& painter, const gfx::Rect&)
{
    if (numOfV_ == 0)
        return;
    const auto grey = gfx::Color::lightGray();
    painter.setLineWidth(1);
    painter.setStrokeColor(grey);
    // The outermost ring comes first, as each fill hides the middle of the ring before it.
    for (int s = steps_; s >= 1; --s) {
        const double distance = s * r_ / steps_;
        painter.beginPath();
        painter.moveTo(pointOnAxis(0, distance));
        // The last pass, with axis equal to the count, is a full turn and returns to the point of
        // axis 0.
        for (std::size_t axis = 1; axis <= numOfV_; ++axis)
            painter.addLineTo(pointOnAxis(axis, distance));
        painter.closePath();
        painter.setFillColor(s == 1 || s == 3 || s == 5 ? ringTint() : gfx::Color::white());
        painter.fillAndStrokePath(gfx::FillRule::EvenOdd);
    }
    for (std::size_t axis = 0; axis < numOfV_; ++axis)
        painter.strokeLine(centerPoint_, pointOnAxis(axis, r_));

    painter.setLineWidth(1.5);
    const auto points = vertices();
    const auto colour = dataLineColor_.value_or(gfx::Color::black());
    if (!points.empty()) {
        painter.beginPath();
        painter.moveTo(points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            painter.addLineTo(points[i]);
        painter.addLineTo(points.front());
        if (fillArea_) {
            painter.setFillColor(colour);
            painter.fillPath();
        } else {
            painter.setStrokeColor(colour);
            painter.strokePath();
        }
    }
    if (drawPoints_) {
        for (const auto& point : points) {
            painter.setFillColor(colour);
            painter.fillEllipse({ point.x - 4, point.y - 4, 8, 8 });
        }
    }
    if (showStepText_) {
        gfx::TextStyle style;
        style.font = scaleFont_;
        style.color = gfx::Color::black();
        for (const auto& label : stepLabels())
            painter.drawText(label.text, label.rect, style);
    }
}
