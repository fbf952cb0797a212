/*
 * Lays out a job row once and refills it from a job value whenever the row is used again. The
 * constructor places the icon, the labels and the line at fixed positions for a width of 320
 * points; fillJob only replaces the picture and the texts.
 */
#include "search/AdvancedJobListCell.h"

#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// A missing key and a null value both give empty text, so a reused row loses its old text instead
// of keeping that of the previous job.
std::string advancedJobListCellText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<AdvancedJobListCell> AdvancedJobListCell::create(std::optional<std::string> reuseIdentifier)
{
    auto cell = std::make_shared<AdvancedJobListCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->contentView();
    return cell;
}

AdvancedJobListCell::AdvancedJobListCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setFrame({ 0, 0, 320, kRowHeight });
    auto& content = *contentView();
    content.setFrame(bounds());
    icon_ = ui::ImageView::create(gfx::Rect { 12, 12, 16, 16 });
    content.addSubview(icon_);
    titleLab_ = ui::Label::create({ 30, 12, 200, 16 });
    titleLab_->setFont(gfx::Font::helvetica(16));
    titleLab_->setHighlightedTextColor(gfx::Color::fromRgb255(51, 51, 51));
    content.addSubview(titleLab_);
    salaryLab_ = ui::Label::create({ 100, 12, 200, 16 });
    salaryLab_->setFont(gfx::Font::systemFont(14));
    // Right alignment makes the salary end at x = 300 whatever its length.
    salaryLab_->setTextAlignment(gfx::TextAlignment::Right);
    salaryLab_->setTextColor(gfx::Color::fromRgb255(255, 0, 100));
    content.addSubview(salaryLab_);
    companyLab_ = ui::Label::create({ 30, 35, 200, 16 });
    companyLab_->setFont(gfx::Font::helvetica(12));
    companyLab_->setTextColor(gfx::Color::fromRgb255(153, 153, 153));
    content.addSubview(companyLab_);
    // Drawn as placed, past the row's 66 points (the row does not clip).
    auto line = ui::View::create({ 10, 71, 300, 1 });
    line->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    content.addSubview(line);
}

void AdvancedJobListCell::fillJob(const fnd::Value& job)
{
    // The type is pasted into the picture name: type 2 gives "ico_salary2off", a job without a
    // type gives "ico_salaryoff". When no picture is found the image is cleared, so the icon of
    // the previous job does not stay.
    iconName_ = "ico_salary" + advancedJobListCellText(job, "jobType") + "off";
    auto picture = Common::fileLoadPNGWithName(iconName_);
    icon_->setImage(picture ? std::optional<gfx::Image>(*picture) : std::nullopt);
    titleLab_->setText(advancedJobListCellText(job, "jobName"));
    const auto* minimum = fnd::member(job, "minSalary");
    const auto* maximum = fnd::member(job, "maxSalary");
    // A missing bound is passed as 0: a job with only a minSalary of 5000 asks for the text of
    // 5000 and 0.
    salaryLab_->setText(Common::getSalaryDescAnd(minimum ? static_cast<int>(fnd::intValue(*minimum)) : 0,
                                                 maximum ? static_cast<int>(fnd::intValue(*maximum)) : 0));
    companyLab_->setText(advancedJobListCellText(job, "entName"));
}
