#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"

#include <cstddef>
#include <optional>
#include <string>

// The home table's arithmetic: sections, rows and heights, the search row's skin colour, the
// type mark beside a nearby job's name, the carousel's next page and the "me" tab's badge.
// Pure; any thread.
class HomeLayout {
public:
    static constexpr int kSectionCount = 4;
    static constexpr double kSearchRowHeight = 70;
    static constexpr double kGridRowCollapsedHeight = 114;
    static constexpr double kBannerHeight = 160;
    static constexpr double kHeadRowHeight = 40;
    static constexpr double kSectionGap = 10;

    // What the sections hold right now.
    struct Counts {
        std::size_t banners = 0;
        std::size_t recommendedJobs = 0;
        std::size_t careerTalks = 0;
        std::size_t nearbyJobs = 0;
        std::size_t gridEntries = 0;
        bool gridExpanded = false;
    };

    // Section 0 always has four rows; a list section has its entries plus a head row, or no row
    // at all while its list is empty.
    static int rowsInSection(const Counts& counts, int section);
    static double heightForRow(const Counts& counts, int section, int row);
    static double headerHeight(int section) { return section == 0 ? 0 : kSectionGap; }
    static double gridRowHeight(std::size_t entries, bool expanded);

    // The search row's colour for the stored user record: skins "1" to "4" pick their palette
    // entry; signed out, and for any skin outside the palette, the first entry.
    static gfx::Color searchRowColor(const fnd::Value& userData, bool signedIn);

    // x of the type mark: right of the job name's measured width plus 3 points, computed in
    // single precision; past 185 it goes to 195.
    static double tagMarkX(double nameLabelX, double nameWidth);

    // The carousel's next offset: one page further, back to the first after the last. Nothing
    // without banners or a page width.
    static std::optional<double> nextCarouselOffset(double offsetX, double pageWidth, std::size_t banners);

    // The "me" tab's badge for `total` unread items: its decimal text, or no badge below 1.
    static std::optional<std::string> badgeValue(long long total);
};
