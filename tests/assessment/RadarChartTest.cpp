/*
 * Checks the radar chart both as numbers and as pixels. Vertices and step labels are compared with
 * positions worked out by hand, and snapshots are sampled for the colours of dots, bands and
 * background. Snapshots are taken at scale 1, so a point of the chart is also a pixel of the
 * picture. The last tests cover a chart without data and one whose range and step count are zero.
 */
#include "assessment/RadarChart.h"
#include "platform/graphics/Image.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The chart as the skills report sets it up.
std::shared_ptr<RadarChart> reportChart(std::vector<double> values)
{
    // The size puts the centre at (150, 135). With the radius of 100 and the range 0 to 100 set
    // below, one unit of value is one point of distance, which keeps the expected positions easy
    // to work out.
    auto chart = RadarChart::create({ 10, 41, 300, 270 });
    chart->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    chart->setDataSeries(std::move(values));
    chart->setR(100);
    chart->setMinValue(0);
    chart->setMaxValue(100);
    chart->setSteps(5);
    chart->setShowStepText(true);
    chart->setDrawPoints(true);
    chart->setColorOpacity(1);
    chart->setDataLineColor(gfx::Color::fromRgb255(255, 0, 0));
    chart->setFillArea(false);
    return chart;
}

// Allows a difference of 2 out of 255 per channel, for rounding and blending. Alpha is not
// compared.
bool near(const gfx::Color& colour, int red, int green, int blue)
{
    return std::abs(colour.red * 255 - red) <= 2 && std::abs(colour.green * 255 - green) <= 2
        && std::abs(colour.blue * 255 - blue) <= 2;
}

// Rounds to the nearest pixel, so the picture must have been taken at scale 1.
gfx::Color pixelAt(const gfx::Image& picture, gfx::Point point)
{
    return picture.colorAt(static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)));
}

TEST(RadarChartTest, DefaultsComeFromTheFrame)
{
    auto chart = RadarChart::create({ 0, 0, 200, 120 });
    EXPECT_EQ(chart->r(), 47);
    EXPECT_EQ(chart->centerPoint(), (gfx::Point { 100, 60 }));
    EXPECT_EQ(chart->numOfV(), 0u);
    EXPECT_EQ(chart->steps(), 1);
    EXPECT_EQ(chart->maxValue(), 100);
    EXPECT_EQ(chart->backgroundColor(), gfx::Color::white());
    // The opacity is set before the colour, and the data line must still end up with that alpha.
    chart->setColorOpacity(0.5);
    chart->setLineColor(gfx::Color::fromRgb255(255, 0, 0));
    EXPECT_EQ(chart->dataLineColor()->alpha, 0.5);
}

TEST(RadarChartTest, VerticesAndLabelsFollowTheAxesCounterClockwiseFromTheTop)
{
    auto chart = reportChart({ 72, 86, 58, 41, 0, 120 });
    // Neighbouring axes are 60 degrees apart, so a slanted axis moves sideways by this share of
    // its value and up or down by half of it. Axis 1 with 86 ends about 74.5 left of the centre
    // and 43 above it.
    const double s = std::sin(std::numbers::pi / 3);
    struct Case {
        std::size_t axis;
        gfx::Point vertex;
    };
    const Case cases[] = {
        { 0, { 150, 135 - 72 } },
        { 1, { 150 - 86 * s, 135 - 43 } },
        { 2, { 150 - 58 * s, 135 + 29 } },
        { 3, { 150, 135 + 41 } },
        { 4, { 150, 135 } },                   // the minimum lies on the centre
        { 5, { 150 + 120 * s, 135 - 60 } },    // above the maximum, outside the outer ring
    };
    const auto vertices = chart->vertices();
    ASSERT_EQ(vertices.size(), 6u);
    for (const auto& c : cases) {
        EXPECT_NEAR(vertices[c.axis].x, c.vertex.x, 1e-3) << c.axis;
        EXPECT_NEAR(vertices[c.axis].y, c.vertex.y, 1e-3) << c.axis;
    }

    const auto labels = chart->stepLabels();
    // Five steps give six labels, 20 points apart from the centre up to the outer ring. The zero
    // is padded to two characters and so starts where "20" does, while "100" is wider and starts
    // further left.
    const std::vector<std::pair<std::string, gfx::Rect>> expected = {
        { " 0", { 145.2, 128, 20, 10 } }, { "20", { 145.2, 108, 20, 10 } }, { "40", { 145.2, 88, 20, 10 } },
        { "60", { 145.2, 68, 20, 10 } },  { "80", { 145.2, 48, 20, 10 } },  { "100", { 142, 28, 20, 10 } },
    };
    ASSERT_EQ(labels.size(), expected.size());
    for (std::size_t k = 0; k < labels.size(); ++k) {
        EXPECT_EQ(labels[k].text, expected[k].first);
        EXPECT_NEAR(labels[k].rect.x(), expected[k].second.x(), 1e-9) << k;
        EXPECT_NEAR(labels[k].rect.y(), expected[k].second.y(), 1e-9) << k;
    }
}

TEST(RadarChartTest, TheReportChartDrawsRedDotsOverAlternatingBands)
{
    auto chart = reportChart({ 72, 86, 58, 41, 35, 67 });
    const auto picture = chart->snapshot(1);
    testing_support::keepPicture(picture, "radar-chart.png");
    for (const auto& vertex : chart->vertices())
        EXPECT_TRUE(near(pixelAt(picture, vertex), 255, 0, 0)) << vertex.x << "," << vertex.y;
    // Between axes 4 and 5, clear of the data polygon: the outermost band is tinted, the next white.
    const double angle = 4 * std::numbers::pi / 3 + std::numbers::pi / 18;
    // Turns a distance from the centre into a point, with the angle counted counter-clockwise from
    // the top as for the axes. The direction is 250 degrees, 10 past axis 4, where the data
    // polygon's edge is only about 35 from the centre.
    auto at = [&](double distance) {
        return gfx::Point { 150 - distance * std::sin(angle), 135 - distance * std::cos(angle) };
    };
    // The rings are 20 apart, so 88, 65 and 47 fall into the first, second and third band from the
    // outside.
    EXPECT_TRUE(near(pixelAt(picture, at(88)), 246, 253, 255));
    EXPECT_TRUE(near(pixelAt(picture, at(65)), 255, 255, 255));
    EXPECT_TRUE(near(pixelAt(picture, at(47)), 246, 253, 255));
    // Outside the web the view's own background shows.
    EXPECT_TRUE(near(picture.colorAt(5, 5), 248, 248, 248));
}

TEST(RadarChartTest, WithoutAxesOnlyTheBackgroundIsDrawn)
{
    auto chart = reportChart({});
    EXPECT_EQ(chart->numOfV(), 0u);
    const auto picture = chart->snapshot(1);
    for (int y = 0; y < picture.pixelHeight(); y += 3)
        for (int x = 0; x < picture.pixelWidth(); x += 3)
            ASSERT_TRUE(near(picture.colorAt(x, y), 248, 248, 248)) << x << "," << y;
}

TEST(RadarChartTest, NoRangeAndNoStepsDivideNothing)
{
    auto chart = reportChart({ 10, 20, 30 });
    // The minimum is 0 as well, so both the range and the step count become zero divisors.
    // Vertices must then fall on the centre instead of becoming infinite or undefined.
    chart->setMaxValue(0);
    chart->setSteps(0);
    for (const auto& vertex : chart->vertices())
        EXPECT_EQ(vertex, chart->centerPoint());
    EXPECT_TRUE(chart->stepLabels().empty());
    const auto picture = chart->snapshot(1);
    // The dots are still drawn, all of them on the centre.
    EXPECT_TRUE(near(pixelAt(picture, chart->centerPoint()), 255, 0, 0));
}

} // namespace
