/*
 * Draws one job row whose labels and marks are made once in the constructor and refilled for each
 * record. The three public fills reduce their different record types to the same six values for
 * fillTexts() and then settle the marks. The marks are placed from left to right, each from the
 * frame of the one before: the type badge from the width of the job name, "验" from the badge, the
 * applied picture from "验". Texts therefore have to be set before placeTypeBadge() runs, and that
 * before placeMarks().
 */
#include "search/EntJobViewCell.h"

#include "core/BaseViewController.h"
#include "core/Common.h"
#include "home/HomeLayout.h"
#include "model/NearbyJob.h"
#include "model/SearchJob.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "views/CellLabel.h"

namespace {

const gfx::Color kLineGrey = gfx::Color::fromRgb255(229, 229, 229);

std::string cellMemberText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value ? fnd::stringValue(*value) : std::string();
}

// Returns a reference, so the fallback is a static null value that outlives the call. A member
// that is found lives only as long as `item` does.
const fnd::Value& memberOrNull(const fnd::Value& item, std::string_view key)
{
    static const fnd::Value none;
    const auto* value = fnd::member(item, key);
    return value ? *value : none;
}

} // namespace

std::shared_ptr<EntJobViewCell> EntJobViewCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<EntJobViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // Puts the content view into the cell now that the cell is shared.
    cell->contentView();
    return cell;
}

EntJobViewCell::EntJobViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    auto selected = ui::View::create(bounds());
    selected->setBackgroundColor(kLineGrey);
    setSelectedBackgroundView(selected);

    auto& content = *contentView();
    content.setFrame(bounds());
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);
    jobName_ = addCellLabel(content, { 10, 10, 185, 20 }, kJobNameFontSize, gfx::Color::fromRgb255(51, 51, 51));
    // Ends at 170 + 140 = 310, as the time label does with 185 + 125, so the two right-aligned
    // texts share one edge.
    salary_ = addCellLabel(content, { 170, 31, 140, 20 }, 16, gfx::Color::fromRgb255(255, 0, 100),
                           gfx::TextAlignment::Right);
    entName_ = addCellLabel(content, { 10, 33, 170, 18 }, 12, grey);
    adress_ = addCellLabel(content, { 10, 53, 175, 16 }, 12, grey);
    time_ = addCellLabel(content, { 185, 53, 125, 16 }, 12, grey, gfx::TextAlignment::Right);

    // Side by side right of the title; a fill moves them behind the title's text.
    tagImage_ = ui::ImageView::create(gfx::Rect { 195, 10, 33, 18 });
    tagImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    content.addSubview(tagImage_);
    checkTag_ = addCellLabel(content, { 233, 10, 20, 18 }, 12, gfx::Color::white(), gfx::TextAlignment::Center);
    checkTag_->setText("验");
    checkTag_->setBackgroundColor(gfx::Color::fromRgb255(255, 0, 112));
    checkTag_->setCornerRadius(4);
    checkTag_->setClipsToBounds(true);
    checkTag_->setHidden(true);
    isAppliedImageView_ = ui::ImageView::create(gfx::Rect { 258, 10, 35, 18 });
    isAppliedImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    isAppliedImageView_->setHidden(true);
    // The picture's own words, for a screen reader.
    isAppliedImageView_->setAccessibilityLabel("已投递");
    content.addSubview(isAppliedImageView_);

    // The last point of the 75-point row: 74 + 1.
    auto line = ui::View::create({ 10, 74, 300, 1 });
    line->setBackgroundColor(kLineGrey);
    content.addSubview(line);
}

void EntJobViewCell::fillSearchJob(const SearchJob& job, const std::string& place)
{
    fillTexts(fnd::stringValue(job.jobName()), fnd::stringValue(job.entName()), place, fnd::stringValue(job.updateTime()),
              fnd::intValue(job.minSalary()), fnd::intValue(job.maxSalary()));
    placeTypeBadge(fnd::intValue(job.type()));
    placeMarks(job.entId(), job.isapplied());
}

void EntJobViewCell::fillNearbyJob(const NearbyJob& job)
{
    fillTexts(std::string(job.jobName()), std::string(job.entName()), std::string(job.address()), std::string(job.distance()),
              job.minSalaryNumber(), job.maxSalaryNumber());
    placeTypeBadge(job.typeNumber());
    hideMarks();
}

void EntJobViewCell::fillCompanyJob(const fnd::Value& job)
{
    fillTexts(cellMemberText(job, "jobName"), cellMemberText(job, "entName"), cellMemberText(job, "entAddress"),
              cellMemberText(job, "inValidTime"), fnd::intValue(memberOrNull(job, "minSalary")),
              fnd::intValue(memberOrNull(job, "maxSalary")));
    // Taking the picture away is enough to blank the badge. The view itself is not hidden, so
    // placeTypeBadge() can show a badge again just by setting an image.
    tagImage_->setImage(std::nullopt);
    hideMarks();
}

void EntJobViewCell::fillTexts(const std::string& name, const std::string& company, const std::string& place,
                               const std::string& time, long long minSalary, long long maxSalary)
{
    jobName_->setText(name);
    entName_->setText(company);
    adress_->setText(place);
    time_->setText(time);
    salary_->setText(Common::getSalaryDescAnd(static_cast<int>(minSalary), static_cast<int>(maxSalary)));
}

void EntJobViewCell::placeTypeBadge(long long type)
{
    auto frame = tagImage_->frame();
    // Measured at the size the label draws with, so the badge follows the visible title. The frame
    // is set for a type without a picture as well, because placeMarks() counts from it.
    const double nameWidth = BaseViewController::widthForStringFontSize(jobName_->text(), kJobNameFontSize);
    frame.origin.x = HomeLayout::tagMarkX(jobName_->frame().origin.x, nameWidth);
    tagImage_->setFrame(frame);
    switch (type) {
    case 1:
        tagImage_->setImage(Common::packagePicture("laber1"));
        break;
    case 2:
        tagImage_->setImage(Common::packagePicture("laber2"));
        break;
    case 3:
        tagImage_->setImage(Common::packagePicture("laber3"));
        break;
    default:
        tagImage_->setImage(std::nullopt);
        break;
    }
}

// Each mark stands 5 points behind the one before. With the badge at x 100 and 33 wide, "验" goes
// to 138; being 20 wide it ends at 158, and the applied picture goes to 163.
void EntJobViewCell::placeMarks(const fnd::Value& entId, const fnd::Value& isapplied)
{
    auto check = checkTag_->frame();
    // Any company id other than 0 shows the badge.
    if (fnd::intValue(entId) != 0) {
        check.origin.x = tagImage_->frame().maxX() + 5;
        checkTag_->setFrame(check);
        checkTag_->setHidden(false);
    } else {
        checkTag_->setHidden(true);
    }
    // Behind the "验" badge's last place, shown or not.
    auto applied = isAppliedImageView_->frame();
    applied.origin.x = checkTag_->frame().maxX() + 5;
    isAppliedImageView_->setFrame(applied);
    // Only the value 1 counts as applied; the picture is set just before it is shown.
    if (fnd::intValue(isapplied) == 1) {
        isAppliedImageView_->setImage(Common::packagePicture("job_has_send"));
        isAppliedImageView_->setHidden(false);
    } else {
        isAppliedImageView_->setHidden(true);
    }
}

// Changes visibility only. The frames keep their last place until placeMarks() moves them.
void EntJobViewCell::hideMarks()
{
    checkTag_->setHidden(true);
    isAppliedImageView_->setHidden(true);
}
