/*
 * Lays out and fills a fixed 320-wide table row whose height follows its text. create() builds the
 * views once; fill() can then run again for another item, replacing the texts, the logo and the
 * frames. Logo, company name and creation time come from the item itself, the job's facts from its
 * nested "jobMsg" object. heightForItem() measures the description with the same prefix, font size
 * and width as fill(), so a list that sizes its rows with it agrees with the frame fill() sets.
 */
#include "company/JobDynamicViewCell.h"

#include "company/CompanyScreens.h"
#include "core/BaseViewController.h"
#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

const gfx::Color kJobDynamicViewCellDark = gfx::Color::fromRgb255(85, 85, 85);
const gfx::Color kJobDynamicViewCellLight = gfx::Color::fromRgb255(153, 153, 153);
constexpr double kLeft = 60;
constexpr double kWidth = 245;
constexpr double kDescTop = 165;
constexpr const char* kDescPrefix = "职位描述：";

// Returns a reference into `item`, which must outlive its use. A missing or non-object "jobMsg"
// gives one shared empty object, static so that the reference stays valid after the return.
const fnd::Value& job(const fnd::Value& item)
{
    static const fnd::Value none = fnd::Value::object();
    const auto* message = fnd::member(item, "jobMsg");
    return message && message->is_object() ? *message : none;
}

} // namespace

std::shared_ptr<JobDynamicViewCell> JobDynamicViewCell::create()
{
    // build() takes sharedView(), so it runs once make_shared has given the cell an owner; the
    // constructor would be too early.
    auto cell = std::make_shared<JobDynamicViewCell>(std::string(kReuseIdentifier));
    cell->build();
    return cell;
}

JobDynamicViewCell::JobDynamicViewCell(std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

double JobDynamicViewCell::heightForItem(const fnd::Value& item)
{
    const auto desc = CompanyScreens::text(job(item), "desc");
    // A description 34 high gives a row of 180 + 34 = 214: its label runs from 165 to 199 and
    // leaves 15 below.
    if (desc.empty())
        return kBaseHeight;
    return kBaseHeight + BaseViewController::heightForStringFontSizeAndWidth(kDescPrefix + desc, 14, kWidth);
}

void JobDynamicViewCell::build()
{
    setFrame({0, 0, 320, kBaseHeight});
    auto& content = *contentView();
    content.setFrame(bounds());

    // The cell owns the tapped views, so a handler holding it strongly would keep it alive in a
    // cycle.
    std::weak_ptr<JobDynamicViewCell> weakSelf = std::static_pointer_cast<JobDynamicViewCell>(sharedView());
    auto tapOn = [weakSelf](const std::shared_ptr<ui::View>& view) {
        CompanyScreens::takeTaps(*view, weakSelf, [weakSelf](ui::View& tapped) {
            // onCompanyTap is read at the tap, not here, so it can be set or changed after
            // create().
            auto cell = weakSelf.lock();
            if (cell && cell->onCompanyTap)
                cell->onCompanyTap(tapped);
        });
    };

    headImg_ = CompanyScreens::logo();
    tapOn(headImg_);
    content.addSubview(headImg_);

    labEntName_ = CompanyScreens::label({kLeft, 15, 200, 24}, 18, kJobDynamicViewCellDark);
    tapOn(labEntName_);
    content.addSubview(labEntName_);
    labRightTime_ = CompanyScreens::label({264, 0, 55, 21}, 12, kJobDynamicViewCellLight);
    labRightTime_->setTextAlignment(gfx::TextAlignment::Center);
    content.addSubview(labRightTime_);
    labJobName_ = CompanyScreens::label({kLeft, 40, kWidth, 20}, 16, kJobDynamicViewCellDark);
    content.addSubview(labJobName_);

    // Six lines, 16 high and 17 apart, start at 62, 79, 96, 113, 130 and 147; the last ends at
    // 163, just above kDescTop. The order of the pointers is the order on screen.
    double top = 62;
    for (auto* line : {&labTime_, &labEndTime_, &labEnt_, &labIndusty_, &labLocation_, &labSalary_}) {
        *line = CompanyScreens::label({kLeft, top, kWidth, 16}, 14, kJobDynamicViewCellLight);
        content.addSubview(*line);
        top += 17;
    }

    labDesc_ = CompanyScreens::label({kLeft, kDescTop, kWidth, 16}, 14, kJobDynamicViewCellLight);
    // Zero lifts the line limit; fill() sets the height the wrapped text needs.
    labDesc_->setNumberOfLines(0);
    labDesc_->setLineBreakMode(gfx::LineBreakMode::CharWrap);
    content.addSubview(labDesc_);
}

void JobDynamicViewCell::fill(const fnd::Value& item)
{
    const auto& message = job(item);
    // A reused row may still be loading its previous logo, which could arrive late and show beside
    // the wrong company.
    ui::ImageLoader::cancelImageLoad(*headImg_);
    headImg_->setImage(std::nullopt);
    if (const auto logo = CompanyScreens::pictureAddress(item, "logo"); !logo.empty())
        ui::ImageLoader::setImageWithURL(headImg_, logo);
    labEntName_->setText(CompanyScreens::text(item, "name"));
    labJobName_->setText(CompanyScreens::text(message, "name"));
    labTime_->setText("发布时间：" + CompanyScreens::text(message, "publishDate"));
    labEndTime_->setText("截止时间：" + CompanyScreens::text(message, "endDate"));
    labEnt_->setText("企业名称：" + CompanyScreens::text(message, "entName"));
    labIndusty_->setText("所属行业：" + CompanyScreens::text(message, "industryCode"));
    labLocation_->setText("工作地点：" + CompanyScreens::text(message, "regionCode"));
    labSalary_->setText("薪资待遇：" + Common::getSalaryDescAnd(static_cast<int>(CompanyScreens::integer(message, "minSalary")),
                                                            static_cast<int>(CompanyScreens::integer(message, "maxSalary"))));
    const auto desc = CompanyScreens::text(message, "desc");
    labDesc_->setText(kDescPrefix + desc);
    // A short description still shows its heading on one line.
    const double descHeight = std::max<double>(
        16, BaseViewController::heightForStringFontSizeAndWidth(kDescPrefix + desc, 14, kWidth));
    labDesc_->setFrame({kLeft, kDescTop, kWidth, descHeight});
    labRightTime_->setText(BaseViewController::disPlayTimeLab(CompanyScreens::text(item, "createTime")));
    const double height = heightForItem(item);
    setFrame({0, 0, 320, height});
    contentView()->setFrame({0, 0, 320, height});
}
