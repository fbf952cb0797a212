/*
 * Builds ready-styled controls for the form screens and adds two behaviours they share, keeping no
 * state of its own. The caller adds what it gets to its view, sets delegates and targets, and
 * keeps the pointers it needs. A package picture may be absent, and the helpers then carry on
 * without it. onTap ties its callback to the lifetime of an owner, and popTwoScreens works on the
 * navigation stack it is given.
 */
#include "account/AccountFormViews.h"

#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"

std::shared_ptr<ui::TextField> AccountFormViews::field(const gfx::Rect& frame, std::string placeholder, int tag,
                                                       std::string_view picture, const gfx::Rect& pictureFrame)
{
    auto field = ui::TextField::create(frame);
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setBackgroundColor(gfx::Color::white());
    field->setFont(gfx::Font::helvetica(15));
    field->setPlaceholder(std::move(placeholder));
    field->setTextAlignment(gfx::TextAlignment::Left);
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    field->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    field->setTag(tag);
    auto left = ui::View::create({0, 0, 30, 20});
    // The frame is relative to the left view: {10, 0, 20, 20} ends exactly at its right edge, 30.
    auto mark = ui::ImageView::create(pictureFrame);
    // Without the picture the mark stays empty, but the left view still indents the text, so the
    // fields of a form stay in line.
    if (auto image = Common::fileLoadPNGWithName(picture))
        mark->setImage(*image);
    left->addSubview(mark);
    field->setLeftView(left);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    return field;
}

std::optional<gfx::Image> AccountFormViews::stretchable(std::string_view picture)
{
    auto image = Common::fileLoadPNGWithName(picture);
    if (!image)
        return std::nullopt;
    return image->resizable({10, 10, 10, 10});
}

std::shared_ptr<ui::Button> AccountFormViews::blueButton(const gfx::Rect& frame, std::string title)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setBackgroundImage(stretchable("btn_blue_loginOn"));
    button->setBackgroundImage(stretchable("btn_blue_on"), ui::ControlState::Highlighted);
    button->setTitle(std::move(title));
    button->setTitleColor(gfx::Color::white());
    button->titleLabel()->setFont(gfx::Font::helvetica(16));
    return button;
}

std::shared_ptr<ui::ActivityIndicatorView> AccountFormViews::activityCover(const gfx::Rect& frame)
{
    auto cover = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::White);
    cover->setFrame(frame);
    cover->setBackgroundColor(gfx::Color::fromWhite(235.0 / 255));
    cover->setAlpha(0.8);
    cover->setColor(gfx::Color::fromRgb255(255, 0, 0));
    cover->setHidesWhenStopped(true);
    return cover;
}

void AccountFormViews::onTap(ui::View& view, std::weak_ptr<const void> owner, std::function<void()> action)
{
    view.setUserInteractionEnabled(true);
    // The view keeps the recognizer and with it the action, so the action should capture its owner
    // weakly; a strong capture could keep owner and view alive together.
    auto tap = ui::TapGestureRecognizer::create(owner, [owner, action = std::move(action)](ui::GestureRecognizer&) {
        if (!owner.expired())
            action();
    });
    tap->setCancelsTouchesInView(false);
    view.addGestureRecognizer(tap);
}

void AccountFormViews::popTwoScreens(ui::NavigationController& navigation)
{
    const auto stack = navigation.viewControllers();
    // A stack of four, with the form at index 3, goes back to index 1; a stack of three goes back
    // to the root at index 0. The size is unsigned, so below three the subtraction would wrap
    // round to a huge index.
    if (stack.size() >= 3)
        navigation.popToViewController(stack[stack.size() - 3], true);
    else
        navigation.popToRootViewController(true);
}
