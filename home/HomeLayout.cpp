/*
 * Computes row counts, row heights and small display values for the home table from its arguments
 * alone, keeping no state between calls. Section 0 has a fixed set of rows; sections 1 to 3 have a
 * head row followed by their entries and vanish when empty. rowsInSection() and heightForRow()
 * must agree on that numbering, since row 0 is the head in one case and a row of no height in the
 * other.
 */
#include "home/HomeLayout.h"

#include <array>
#include <cmath>

namespace {

constexpr double kRecommendedRowHeight = 60;
constexpr double kCareerTalkRowHeight = 54;
constexpr double kNearbyRowHeight = 75;
constexpr double kGridTileHeight = 80;
constexpr double kGridExpandButtonRoom = 30;

std::size_t listCount(const HomeLayout::Counts& counts, int section)
{
    switch (section) {
    case 1:
        return counts.recommendedJobs;
    case 2:
        return counts.careerTalks;
    case 3:
        return counts.nearbyJobs;
    default:
        return 0;
    }
}

} // namespace

int HomeLayout::rowsInSection(const Counts& counts, int section)
{
    if (section == 0)
        return 4;
    const auto entries = listCount(counts, section);
    // The extra row is the head: 5 entries give 6 rows.
    return entries == 0 ? 0 : static_cast<int>(entries) + 1;
}

double HomeLayout::gridRowHeight(std::size_t entries, bool expanded)
{
    if (!expanded)
        return kGridRowCollapsedHeight;
    // 9 to 12 entries make 3 rows and 3 × 80 + 30 = 270; a 13th makes it 350.
    const auto rows = (entries + 3) / 4;
    return static_cast<double>(rows) * kGridTileHeight + kGridExpandButtonRoom;
}

double HomeLayout::heightForRow(const Counts& counts, int section, int row)
{
    if (section == 0) {
        switch (row) {
        case 1:
            return kSearchRowHeight;
        case 2:
            return gridRowHeight(counts.gridEntries, counts.gridExpanded);
        case 3:
            // Section 0 keeps its 4 rows without banners, so the row shrinks to 0 and the row
            // numbers stay put.
            return counts.banners > 0 ? kBannerHeight : 0;
        default:
            return 0;
        }
    }
    if (row == 0)
        return kHeadRowHeight;
    switch (section) {
    case 1:
        return kRecommendedRowHeight;
    case 2:
        return kCareerTalkRowHeight;
    default:
        return kNearbyRowHeight;
    }
}

gfx::Color HomeLayout::searchRowColor(const fnd::Value& userData, bool signedIn)
{
    static constexpr std::array<std::array<int, 3>, 4> kPalette { {
        { 49, 57, 70 },
        { 0, 195, 195 },
        { 233, 233, 233 },
        { 113, 176, 205 },
    } };
    long long index = 0;
    if (signedIn) {
        const auto* skin = fnd::member(userData, "skin");
        // Skins count from 1, so 3 picks index 2. A missing skin, 0 or 5 falls back to the first
        // colour.
        index = skin ? fnd::intValue(*skin) - 1 : 0;
        if (index < 0 || index >= static_cast<long long>(kPalette.size()))
            index = 0;
    }
    const auto& rgb = kPalette[static_cast<std::size_t>(index)];
    return gfx::Color::fromRgb255(rgb[0], rgb[1], rgb[2]);
}

double HomeLayout::tagMarkX(double nameLabelX, double nameWidth)
{
    const float x = static_cast<float>(nameLabelX) + static_cast<float>(nameWidth) + 3.0f;
    // 100 + 50 + 3 stays 153, while 120 + 70 + 3 = 193 passes the limit of 185 and becomes 195.
    return x > 185.0f ? 195.0 : static_cast<double>(x);
}

std::optional<double> HomeLayout::nextCarouselOffset(double offsetX, double pageWidth, std::size_t banners)
{
    if (banners == 0 || !(pageWidth > 0))
        return std::nullopt;
    // The cast cuts the fraction: offset 500 at width 320 is page 1, so the next offset is 640.
    // With 3 banners, page 2 is the last and wraps to 0.
    const auto page = static_cast<long long>(offsetX / pageWidth);
    const long long next = page >= static_cast<long long>(banners) - 1 || page < 0 ? 0 : page + 1;
    return static_cast<double>(next) * pageWidth;
}

std::optional<std::string> HomeLayout::badgeValue(long long total)
{
    if (total < 1)
        return std::nullopt;
    return std::to_string(total);
}
