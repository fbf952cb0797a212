/*
 * Lays out a question with two buttons and reports the tapped one through a single callback. The
 * factory creates the view, stores the callback and then builds the contents; a view made by the
 * constructor alone stays empty. Both buttons end in finish(), which differs just in the flag it
 * passes on.
 */
#include "search/JxSelectDeleteView.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

const gfx::Color kSelectDeleteTeal = gfx::Color::fromRgb255(68, 163, 161);

std::shared_ptr<ui::Button> selectDeleteButton(const gfx::Rect& frame, const char* title, gfx::Color background,
                                               gfx::Color titleColour)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle(std::string(title), ui::ControlState::Normal);
    button->setTitleColor(titleColour, ui::ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::systemFont(13));
    button->setBackgroundColor(background);
    button->setCornerRadius(3);
    button->setClipsToBounds(true);
    return button;
}

} // namespace

std::shared_ptr<JxSelectDeleteView> JxSelectDeleteView::initWithFrameComplete(const gfx::Rect& frame,
                                                                             std::function<void(bool)> complete)
{
    auto view = std::make_shared<JxSelectDeleteView>(frame);
    view->complete = std::move(complete);
    // Building waits until make_shared has returned, because build() takes a weak pointer to the
    // view and inside the constructor no shared owner exists yet.
    view->build();
    return view;
}

JxSelectDeleteView::JxSelectDeleteView(const gfx::Rect& frame) : ui::View(frame) { }

void JxSelectDeleteView::build()
{
    setBackgroundColor(gfx::Color::white());
    setCornerRadius(4);
    const double width = frame().width();

    titleLab_ = ui::Label::create(gfx::Rect{ (width - 150) / 2, 5, 150, 40 });
    titleLab_->setFont(gfx::Font::systemFont(15));
    titleLab_->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
    titleLab_->setTextAlignment(gfx::TextAlignment::Center);
    titleLab_->setNumberOfLines(0);
    titleLab_->setText(kQuestion);
    addSubview(titleLab_);

    // For a width of 270 each button is 270 / 2 - 15 = 120 wide: cancel covers 10 to 130 and
    // confirm 140 to 260, leaving 10 between them and at both sides.
    const double buttonWidth = width / 2 - 15;
    const double top = titleLab_->frame().maxY() + 6;
    cancelBtn_ = selectDeleteButton({ 10, top, buttonWidth, 30 }, "取消", gfx::Color::white(), kSelectDeleteTeal);
    cancelBtn_->setBorderWidth(1);
    cancelBtn_->setBorderColor(kSelectDeleteTeal);
    sureBtn_ = selectDeleteButton({ width - 10 - buttonWidth, top, buttonWidth, 30 }, "确定", kSelectDeleteTeal,
                                  gfx::Color::white());
    std::weak_ptr<ui::View> weakSelf = weakView();
    for (auto [button, sure] : { std::pair{ cancelBtn_, false }, std::pair{ sureBtn_, true } }) {
        button->addAction(
            [weakSelf, sure = sure](ui::Control&) {
                if (auto self = std::static_pointer_cast<JxSelectDeleteView>(weakSelf.lock()))
                    self->finish(sure);
            },
            ui::ControlEvent::TouchUpInside);
        addSubview(button);
    }
    // This is a copy of the frame, so the origin and width stay. The height comes out as 5 + 40 +
    // 6 + 30 + 13 = 94, whatever the caller passed.
    auto bounds = frame();
    bounds.size.height = sureBtn_->frame().maxY() + 13;
    setFrame(bounds);
}

void JxSelectDeleteView::finish(bool sure)
{
    // The callback is read at the time of the tap, so one assigned later still counts. The view
    // does not remove itself; closing it is left to the callback's owner.
    if (complete)
        complete(sure);
}
