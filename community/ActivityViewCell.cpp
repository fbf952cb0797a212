/*
 * Lays out one activity card and refills it for each record. The constructor places the views
 * once; fill then changes only texts, the picture, the description's frame and the mark's
 * visibility. The description's height is measured by the caller and passed in, so the card and
 * its table row can rest on the same measure.
 */
#include "community/ActivityViewCell.h"

#include "core/Common.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

#include <algorithm>

namespace {

// The picture ends at 62 + 140 = 202 and the gap puts the description at 207, so with this cap it
// ends at 247 at the latest.
constexpr double kDescriptionMaxHeight = 40;
constexpr double kDescriptionGap = 5;

// A missing or null field gives an empty string, so a reused label is cleared rather than left
// with the last record's text.
std::string activityText(const fnd::Value& record, std::string_view key)
{
    const fnd::Value* value = fnd::member(record, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<ActivityViewCell> ActivityViewCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<ActivityViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

ActivityViewCell::ActivityViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({0, 0, 320, 250});
    setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    auto& content = *contentView();
    content.setFrame(bounds());
    content.setBackgroundColor(gfx::Color::clear());
    titleLab_ = addCellLabel(content, {20, 10, 280, 24}, 17, gfx::Color::darkGray());
    titleLab_->setFont(gfx::Font::helveticaBold(17));
    activityTimeLab_ = addCellLabel(content, {20, 37, 72, 20}, 14, gfx::Color::gray());
    activityTimeLab_->setText(std::string("活动时间："));
    timeLab_ = addCellLabel(content, {92, 37, 208, 20}, 14, gfx::Color::fromRgb255(63, 191, 190));
    bigImageView_ = ui::ImageView::create(gfx::Rect{20, 62, 280, 140});
    bigImageView_->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    bigImageView_->setClipsToBounds(true);
    content.addSubview(bigImageView_);
    // Its right edge, 236 + 64 = 300, meets the picture's, and it is added after the picture so
    // that it lies on top.
    isExpired_ = ui::ImageView::create(gfx::Rect{236, 62, 64, 64});
    if (auto mark = Common::packagePicture(kExpiredPicture))
        isExpired_->setImage(*mark);
    isExpired_->setHidden(true);
    content.addSubview(isExpired_);
    descLab_ = addCellLabel(content, {20, 0, kDescriptionWidth, 30}, kDescriptionFontSize, gfx::Color::fromRgb255(85, 85, 85));
    descLab_->setLineBreakMode(gfx::LineBreakMode::CharWrap);
    descLab_->setNumberOfLines(2);
}

// Two empty times still give "--".
std::string ActivityViewCell::dateSpan(const std::string& beginTime, const std::string& endTime)
{
    return fnd::utf16Prefix(beginTime, 10) + "--" + fnd::utf16Prefix(endTime, 10);
}

void ActivityViewCell::fill(const fnd::Value& activity, double descriptionHeight)
{
    titleLab_->setText(activityText(activity, "name"));
    timeLab_->setText(dateSpan(activityText(activity, "beginTime"), activityText(activity, "endTime")));
    // Cancelled before the picture is cleared: a load still running for the card's last record
    // could otherwise fill this one, above all when this record has no picture of its own.
    ui::ImageLoader::cancelImageLoad(*bigImageView_);
    bigImageView_->setImage(std::nullopt);
    const auto picture = activityText(activity, "imgUrl");
    if (!picture.empty())
        ui::ImageLoader::setImageWithURL(bigImageView_, picture);
    descLab_->setText(activityText(activity, "desc"));
    const auto frame = descLab_->frame();
    // Only the top and the height change: a measure of 17 stays 17, one of 60 becomes 40.
    descLab_->setFrame({frame.x(), bigImageView_->frame().maxY() + kDescriptionGap, frame.width(),
                        std::min(descriptionHeight, kDescriptionMaxHeight)});
    const fnd::Value* expired = fnd::member(activity, "isExpired");
    isExpired_->setHidden(!(expired && fnd::intValue(*expired) == 1));
}
