/*
 * Builds a group header with a category band across its top, then has the inherited buildGroup add
 * the group's own row at the bottom of the same frame.
 */
#include "search/JobFuncViewHeaderLevle1AndLevle2.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

std::shared_ptr<JobFuncViewHeaderLevle1AndLevle2> JobFuncViewHeaderLevle1AndLevle2::initWithFrame(
    const gfx::Rect& frame, bool isSelImage, bool isSelJob, const std::string& name, long section,
    const fnd::Value& category)
{
    auto header = std::make_shared<JobFuncViewHeaderLevle1AndLevle2>(frame, isSelImage, isSelJob, section);
    auto band = ui::View::create({ 0, 0, frame.size.width, kBandHeight });
    band->setBackgroundColor(gfx::Color::fromRgb255(203, 242, 240));
    auto title = ui::Label::create({ 10, 0, frame.size.width - 20, kBandHeight });
    // A category without a name, or with a null one, still gets its band, only with no text.
    const auto* categoryName = fnd::member(category, "name");
    title->setText(categoryName && !categoryName->is_null() ? fnd::stringValue(*categoryName) : std::string());
    title->setFont(gfx::Font::systemFont(13));
    title->setTextColor(gfx::Color::gray());
    band->addSubview(title);
    header->addSubview(band);
    // The row is placed from the frame's bottom edge and the band from its top, so a frame lower
    // than both together makes them overlap.
    header->buildGroup(name);
    return header;
}

JobFuncViewHeaderLevle1AndLevle2::JobFuncViewHeaderLevle1AndLevle2(const gfx::Rect& frame, bool isSelImage,
                                                                   bool isSelJob, long section)
    : JobFunctableViewHeader(frame, isSelImage, isSelJob, section)
{
}
