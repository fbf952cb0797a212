/*
 * Builds a group's header row: a wide button carrying the name and the fold arrow, with a check
 * box control laid over its left end. The open and picked flags choose the two images while the
 * row is built. The tap handlers leave those images alone and just pass the section number to the
 * delegate.
 */
#include "search/JobFunctableViewHeader.h"

#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

const gfx::Color kJobFunctableViewHeaderGrey = gfx::Color::fromRgb255(85, 85, 85);

} // namespace

std::shared_ptr<JobFunctableViewHeader> JobFunctableViewHeader::initWithFrame(const gfx::Rect& frame, bool isSelImage,
                                                                              bool isSelJob, const std::string& name,
                                                                              long section)
{
    auto header = std::make_shared<JobFunctableViewHeader>(frame, isSelImage, isSelJob, section);
    header->buildGroup(name);
    return header;
}

JobFunctableViewHeader::JobFunctableViewHeader(const gfx::Rect& frame, bool isSelImage, bool isSelJob, long section)
    : ui::View(frame)
    , isSelImage_(isSelImage)
    , isSelJob_(isSelJob)
    , indexSec_(section)
{
    setBackgroundColor(gfx::Color::white());
}

// Meant to run once per header, since a second call would add another set of views over the first.
void JobFunctableViewHeader::buildGroup(const std::string& name)
{
    const double width = frame().size.width;
    // Zero when the frame is exactly one row high; in a taller frame the row sits at the bottom
    // and leaves the space above it free.
    const double top = frame().size.height - kHeight;
    auto weak = std::weak_ptr<JobFunctableViewHeader>(std::static_pointer_cast<JobFunctableViewHeader>(sharedView()));

    headerButton_ = ui::Button::create(ui::ButtonType::Custom, { 0, top, width, kHeight });
    headerButton_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->btnSelectHeader();
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(headerButton_);

    // Starts at 33, which is the check box's left edge 12, its width 14 and a gap of 7. It ends at
    // width - 47, 12 points before the arrow.
    nameLabel_ = ui::Label::create({ 12 + 14 + 7, 0, width - 80, kHeight });
    nameLabel_->setText(name);
    nameLabel_->setFont(gfx::Font::systemFont(14));
    nameLabel_->setTextColor(kJobFunctableViewHeaderGrey);
    // Lets a tap on the name reach the button beneath it.
    nameLabel_->setUserInteractionEnabled(false);
    headerButton_->addSubview(nameLabel_);

    imageRight_ = ui::ImageView::create(gfx::Rect { width - 25 - 10, (kHeight - 6) / 2, 10, 6 });
    imageRight_->setImage(Common::packagePicture(isSelImage_ ? "gary_top" : "gary_bottom"));
    headerButton_->addSubview(imageRight_);

    // Added after the button, so it lies on top and takes the taps in the leftmost 50 points,
    // including those on the first 17 points of the name.
    selectControl_ = std::make_shared<ui::Control>(gfx::Rect { 0, top, 50, kHeight });
    selectControl_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->controlSel();
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(selectControl_);
    imageSelect_ = ui::ImageView::create(gfx::Rect { 12, 15, 14, 14 });
    imageSelect_->setImage(Common::packagePicture(isSelJob_ ? "checkbox2" : "checkbox1"));
    imageSelect_->setUserInteractionEnabled(false);
    selectControl_->addSubview(imageSelect_);

    auto line = ui::View::create({ 0, top + kHeight - 1, width, 1 });
    line->setBackgroundColor(kJobFunctableViewHeaderGrey.withAlpha(0.2));
    // The line crosses both the button and the check box control, and must not take their taps.
    line->setUserInteractionEnabled(false);
    addSubview(line);
}

void JobFunctableViewHeader::btnSelectHeader()
{
    if (auto delegate = jobFunDeleget())
        delegate->didSelectViewHeaderImage(indexSec_);
}

void JobFunctableViewHeader::controlSel()
{
    if (auto delegate = jobFunDeleget())
        delegate->controlSelect(indexSec_);
}
