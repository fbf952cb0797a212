/*
 * Keeps a button's selected state and checked_ equal and reports each change to a weakly held
 * delegate. Taps and setChecked are separate ways in, and both end in tellDelegate().
 */
#include "views/QCheckBox.h"

#include "core/Common.h"
#include "platform/graphics/Image.h"

namespace {

std::optional<gfx::Image> boxImage(std::string_view name)
{
    // Scales the picture to the box size; when no image comes back, the button gets no picture for
    // that state.
    auto image = Common::imageWithImageScaledToSize(Common::fileLoadPNGWithName(name),
                                                    {QCheckBox::kBoxSize, QCheckBox::kBoxSize});
    if (!image)
        return std::nullopt;
    return *image;
}

} // namespace

std::shared_ptr<QCheckBox> QCheckBox::initWithDelegate(std::weak_ptr<QCheckBoxDelegate> delegate)
{
    auto box = std::make_shared<QCheckBox>();
    box->delegate_ = std::move(delegate);
    std::weak_ptr<ui::View> weak = box->weakView();
    box->addAction(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<QCheckBox>(weak.lock()))
                self->checkboxBtnChecked();
        },
        ui::ControlEvent::TouchUpInside);
    return box;
}

QCheckBox::QCheckBox()
    : ui::Button(ui::ButtonType::Custom)
{
    setExclusiveTouch(true);
    setImage(boxImage("checkbox1_unchecked"), ui::ControlState::Normal);
    setImage(boxImage("checkbox1_checked"), ui::ControlState::Selected);
    // The box at the left edge, centred vertically; the title starts kTitleLeft in.
    setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // The title follows the 15-point picture, so an inset of 20 - 15 = 5 puts it 20 points in.
    setTitleEdgeInsets({0, kTitleLeft - kBoxSize, 0, 0});
}

void QCheckBox::setChecked(bool checked)
{
    if (checked == checked_)
        return;
    // Stored before the delegate is told, so a delegate that sets the same value again stops at
    // the test above.
    checked_ = checked;
    setSelected(checked);
    tellDelegate();
}

void QCheckBox::checkboxBtnChecked()
{
    setSelected(!isSelected());
    checked_ = isSelected();
    tellDelegate();
}

void QCheckBox::tellDelegate()
{
    if (auto delegate = delegate_.lock())
        delegate->didSelectedCheckBoxChecked(*this, checked_);
}
