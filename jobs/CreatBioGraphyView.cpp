/*
 * Builds a pop-up of a title, a wrapped message and two buttons, then derives its height from the
 * message text. Construction takes two steps because the button handlers need a weak pointer to a
 * view that a shared pointer already owns. Whenever the texts change, the layout runs again from
 * top to bottom: message, buttons, whole view. Cancel closes the shared pop-up window, while
 * confirm is only passed on to a weakly held delegate.
 */
#include "jobs/CreatBioGraphyView.h"

#include "core/BaseViewController.h"
#include "jobs/CreatBioGraphyDeleget.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "views/SharePopWindow.h"

namespace {

constexpr double kMessageWidth = 200;
constexpr double kButtonHeight = 30;
const gfx::Color kCreatBioGraphyTeal = gfx::Color::fromRgb255(68, 163, 161);

} // namespace

std::shared_ptr<CreatBioGraphyView> CreatBioGraphyView::create()
{
    // build() calls sharedView(), so it has to run after make_shared and not in the constructor.
    auto view = std::make_shared<CreatBioGraphyView>();
    view->build();
    return view;
}

// The height starts at 0 and is set by layOut() once the message is known.
CreatBioGraphyView::CreatBioGraphyView()
    : ui::View({ 0, 0, kWidth, 0 })
{
}

void CreatBioGraphyView::build()
{
    setBackgroundColor(gfx::Color::white());
    setCornerRadius(4);
    setClipsToBounds(true);

    title_ = ui::Label::create({ 0, 15, kWidth, 22 });
    title_->setText("提示");
    title_->setFont(gfx::Font::helvetica(18));
    title_->setTextColor(gfx::Color::black());
    title_->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(title_);

    lableTitle_ = ui::Label::create({ (kWidth - kMessageWidth) / 2, 47, kMessageWidth, 0 });
    lableTitle_->setFont(gfx::Font::helvetica(14));
    lableTitle_->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
    lableTitle_->setNumberOfLines(0);
    lableTitle_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    addSubview(lableTitle_);

    std::weak_ptr<CreatBioGraphyView> weakSelf = std::static_pointer_cast<CreatBioGraphyView>(sharedView());
    // With kWidth 240 each button is 97.5 wide: this one spans 15 to 112.5, the other 127.5 to
    // 225, which leaves 15 at both edges and between them. The y of 0 is a placeholder until
    // layOut().
    btnCancel_ = ui::Button::create(ui::ButtonType::Custom, { 15, 0, kWidth / 2 - 22.5, kButtonHeight });
    btnCancel_->setTitleColor(kCreatBioGraphyTeal);
    btnCancel_->setBackgroundColor(gfx::Color::white());
    btnCancel_->setBorderColor(kCreatBioGraphyTeal);
    btnCancel_->setBorderWidth(1);
    btnCancel_->setCornerRadius(3);
    btnCancel_->titleLabel()->setFont(gfx::Font::helvetica(14));
    btnCancel_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock())
            self->cancel();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(btnCancel_);

    btnEnter_ = ui::Button::create(ui::ButtonType::Custom, { kWidth / 2 + 7.5, 0, kWidth / 2 - 22.5, kButtonHeight });
    btnEnter_->setTitleColor(gfx::Color::white());
    btnEnter_->setBackgroundColor(kCreatBioGraphyTeal);
    btnEnter_->setCornerRadius(3);
    btnEnter_->titleLabel()->setFont(gfx::Font::helvetica(14));
    btnEnter_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock())
            self->btnEnterClicked();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(btnEnter_);

    // Comes last because it writes to the message label and both buttons, which must exist by
    // then.
    setTitleLableCanCelStrEnter(kNoResumeText, "放弃投递", "创建简历");
}

void CreatBioGraphyView::setTitleLableCanCelStrEnter(const std::string& message, const std::string& cancel,
                                                     const std::string& enter)
{
    lableTitle_->setText(message);
    btnCancel_->setTitle(cancel);
    btnEnter_->setTitle(enter);
    layOut();
}

void CreatBioGraphyView::layOut()
{
    // The size and width given here must match the label's font and kMessageWidth, or the text is
    // clipped or leaves a gap.
    const double height = BaseViewController::heightForStringFontSizeAndWidth(lableTitle_->text(), 14, kMessageWidth);
    gfx::Rect message = lableTitle_->frame();
    message.size.height = height;
    lableTitle_->setFrame(message);
    // A message 34 high ends at 47 + 34 = 81, so the buttons start at 96 and the view becomes 96 +
    // 30 + 15 = 141 high.
    const double buttonsTop = message.maxY() + 15;
    for (const auto& button : { btnCancel_, btnEnter_ }) {
        gfx::Rect frame = button->frame();
        frame.origin.y = buttonsTop;
        button->setFrame(frame);
    }
    gfx::Rect frame = this->frame();
    frame.size.height = buttonsTop + kButtonHeight + 15;
    setFrame(frame);
}

void CreatBioGraphyView::cancel()
{
    SharePopWindow::sharedWindow()->dismiss();
}

// Does not dismiss the window itself. If the delegate is gone, the tap does nothing.
void CreatBioGraphyView::btnEnterClicked()
{
    if (auto delegate = creatBioDeleget())
        delegate->enterCreatBioBtn();
}
