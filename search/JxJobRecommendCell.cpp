/*
 * Shows one recommended job and moves between a plain and an edit layout. setDatas() is the entry
 * for a row: it stores the record, fills the texts, then applies colours, edit state and check
 * mark in turn. The frames depend on isEditing_ and the colours on the stored record, so both must
 * be set before applyLayout() and applyReadColours() run.
 */
#include "search/JxJobRecommendCell.h"

#include "core/Common.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "store/JobRecommended.h"

namespace {

const gfx::Color kRecommendUnreadGrey = gfx::Color::fromRgb255(77, 77, 77);
const gfx::Color kRecommendPercentGrey = gfx::Color::fromRgb255(60, 60, 60);

std::string recommendText(const fnd::Value& value)
{
    return value.is_null() ? std::string() : fnd::stringValue(value);
}

// The label gets no frame here; applyLayout() places it.
std::shared_ptr<ui::Label> addRecommendLabel(ui::View& parent, double fontSize, gfx::Color colour)
{
    auto label = ui::Label::create();
    label->setFont(gfx::Font::systemFont(fontSize));
    label->setTextColor(colour);
    label->setBackgroundColor(std::nullopt);
    parent.addSubview(label);
    return label;
}

} // namespace

std::shared_ptr<JxJobRecommendCell> JxJobRecommendCell::create()
{
    return std::make_shared<JxJobRecommendCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
}

JxJobRecommendCell::JxJobRecommendCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    const auto grey = gfx::Color::fromRgb255(70, 70, 70);
    jobTitleLabel_ = addRecommendLabel(content, 17, gfx::Color::fromRgb255(40, 40, 40));
    contentLabel_ = addRecommendLabel(content, 13, grey);
    addressLabel_ = addRecommendLabel(content, 13, grey);
    timeLabel_ = addRecommendLabel(content, 11.5, grey);
    rightLabel_ = addRecommendLabel(content, 17, kRecommendPercentGrey);
    selectImage_ = ui::ImageView::create(gfx::Rect{ 15, 27, 20, 20 });
    // The box starts both transparent and hidden: the alpha is what the edit animation changes,
    // while the hidden flag takes it off the screen at rest.
    selectImage_->setAlpha(0);
    selectImage_->setHidden(true);
    content.addSubview(selectImage_);
    applyLayout();
}

std::string JxJobRecommendCell::addressText(const JobRecommended& record)
{
    // Null parts drop out, so a record without region and location still shows the bare "地址：".
    return "地址：" + recommendText(record.regionName()) + recommendText(record.location());
}

std::string JxJobRecommendCell::timeText(const JobRecommended& record)
{
    return fnd::utf16Prefix(recommendText(record.publishTime()), 10);
}

std::string JxJobRecommendCell::percentText(const JobRecommended& record)
{
    const auto percent = recommendText(record.percent());
    // The test keeps a lone "%匹配" from showing when there is no number.
    return percent.empty() ? std::string() : percent + "%匹配";
}

void JxJobRecommendCell::setDatas(std::shared_ptr<JobRecommended> record, bool isEdit, bool isSelect)
{
    jobModel_ = std::move(record);
    if (jobModel_) {
        jobTitleLabel_->setText(recommendText(jobModel_->jobName()));
        contentLabel_->setText(recommendText(jobModel_->entName()));
        addressLabel_->setText(addressText(*jobModel_));
        timeLabel_->setText(timeText(*jobModel_));
        rightLabel_->setText(percentText(*jobModel_));
    } else {
        // A reused cell would otherwise go on showing the previous job.
        for (const auto& label : { jobTitleLabel_, contentLabel_, addressLabel_, timeLabel_, rightLabel_ })
            label->setText(std::string());
    }
    applyReadColours();
    setIsEditing(isEdit);
    setIsSelect(isSelect);
}

void JxJobRecommendCell::setIsSelect(bool isSelect)
{
    isSelect_ = isSelect;
    selectImageName_ = isSelect ? "checkbox2" : "checkbox1";
    if (auto image = Common::fileLoadPNGWithName(selectImageName_))
        selectImage_->setImage(*image);
    else
        selectImage_->setImage(std::nullopt);
}

void JxJobRecommendCell::setIsEditing(bool isEditing)
{
    isEditing_ = isEditing;
    // Shown before the animation so that the box can fade in. On leaving edit mode it stays
    // visible while it fades, and the completion hides it.
    if (isEditing)
        selectImage_->setHidden(false);
    std::weak_ptr<ui::View> weakCell = weakView();
    ui::View::animate(
        kEditAnimation, [this] { applyLayout(); },
        [weakCell](bool) {
            // The completion reads the state of this moment, not the one the animation began with.
            // If editing is switched off and on again within 0.25 s, the first completion finds
            // isEditing_ true and leaves the box visible. The weak pointer covers a cell that is
            // gone by then.
            auto cell = std::static_pointer_cast<JxJobRecommendCell>(weakCell.lock());
            if (!cell)
                return;
            cell->selectImage_->setHidden(!cell->isEditing_);
            cell->applyReadColours();
        });
}

void JxJobRecommendCell::applyLayout()
{
    const double screenWidth = ui::Screen::main().bounds().width();
    // The box spans 15 to 35, so in edit mode the texts start at 45, 10 clear of it.
    const double x = isEditing_ ? 45 : 15;
    selectImage_->setAlpha(isEditing_ ? 1 : 0);
    jobTitleLabel_->setFrame({ x, 7, 200, 25 });
    // Each frame hangs on the one above: the title ends at 32, the company at 52 and the address
    // at 72. Changing one height moves what is below it.
    contentLabel_->setFrame({ x, jobTitleLabel_->frame().maxY(), 200, 20 });
    addressLabel_->setFrame({ x, contentLabel_->frame().maxY(), 200, 20 });
    timeLabel_->setFrame({ screenWidth - 80, 20, 80, 20 });
    rightLabel_->setFrame({ screenWidth - 80, timeLabel_->frame().maxY() + 2, 80, 20 });
}

void JxJobRecommendCell::applyReadColours()
{
    // A cell without a record takes the unread colours. The match label is left out below and
    // keeps its grey from the constructor in both states.
    const bool unread = !jobModel_ || fnd::intValue(jobModel_->readState()) == 0;
    jobTitleLabel_->setTextColor(unread ? gfx::Color::black() : gfx::Color::lightGray());
    const auto detail = unread ? kRecommendUnreadGrey : gfx::Color::lightGray();
    for (const auto& label : { contentLabel_, addressLabel_, timeLabel_ })
        label->setTextColor(detail);
}
