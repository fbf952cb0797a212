/*
 * Draws a titled set of course buttons and passes taps on to a delegate. setMainView takes down
 * what it drew before, builds the new views and records them in drawn_ for the next call. Each
 * button's handler carries its tag to didSelectBtn, which hands it to the weakly held delegate.
 * The tag encodes only a position, so the delegate must look it up in a list with the same order
 * as the one drawn.
 */
#include "jobs/ViewRemmonRecourse.h"

#include "core/AppConfig.h"
#include "home/HomeReplies.h"
#include "jobs/PostingContent.h"
#include "jobs/ViewRemDeleget.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

std::shared_ptr<ViewRemmonRecourse> ViewRemmonRecourse::create(const gfx::Rect& frame)
{
    return std::make_shared<ViewRemmonRecourse>(frame);
}

ViewRemmonRecourse::ViewRemmonRecourse(const gfx::Rect& frame)
    : ui::View(frame)
{
}

void ViewRemmonRecourse::setMainView(const fnd::Value& courses)
{
    // Only views recorded in drawn_ are removed, so subviews added by other code stay.
    for (const auto& view : drawn_)
        view->removeFromSuperview();
    drawn_.clear();
    const double screenWidth = ui::Screen::main().bounds().width();

    auto backdrop = ui::View::create({ 0, 10, screenWidth, 200 });
    backdrop->setBackgroundColor(gfx::Color::clear());
    auto title = ui::Label::create({ 10, 0, screenWidth - 20, 15 });
    title->setText("推荐课程");
    title->setFont(gfx::Font::systemFont(18));
    title->setTextColor(gfx::Color::black());
    backdrop->addSubview(title);
    addSubview(backdrop);
    // Recorded before the list is checked, so a title drawn without courses is also removed by the
    // next call.
    drawn_.push_back(backdrop);

    if (!courses.is_array())
        return;
    const auto webRoot = AppConfig::webRoot();
    // The strip owns its buttons, so a strong pointer in their handlers would form a cycle and
    // keep the strip alive.
    std::weak_ptr<ViewRemmonRecourse> weakSelf = std::static_pointer_cast<ViewRemmonRecourse>(sharedView());
    for (std::size_t i = 0; i < courses.size(); ++i) {
        const auto& course = courses[i];
        const auto frame = PostingContent::courseButtonFrame(i, screenWidth);
        const double side = frame.size.width;
        // The third course, i = 2, gets button tag 302 and picture tag 102.
        const int tag = kButtonTagBase + static_cast<int>(i);
        auto button = ui::Button::create(ui::ButtonType::Custom, frame);
        button->setTag(tag);
        button->addTarget(weakSelf, [weakSelf, tag](ui::Control&) {
            if (auto strip = weakSelf.lock())
                strip->didSelectBtn(tag);
        }, ui::ControlEvent::TouchUpInside);

        // In a button of side 150 the picture is 150 by 110 and the name runs from 115 to 130,
        // leaving 20 free below it.
        auto picture = ui::ImageView::create(gfx::Rect { 0, 0, side, side - 40 });
        picture->setBackgroundColor(gfx::Color::clear());
        picture->setTag(kPictureTagBase + static_cast<int>(i));
        // Touches pass through the picture, and through the name below, so that the button
        // receives the tap.
        picture->setUserInteractionEnabled(false);
        const auto* address = fnd::member(course, "pichorizontal");
        const auto url = HomeReplies::pictureAddress(address ? PostingContent::text(*address) : "", webRoot);
        // Without a usable address the picture stays clear, and the button still works.
        if (!url.empty())
            ui::ImageLoader::setImageWithURL(picture, url);
        button->addSubview(picture);

        auto name = ui::Label::create({ 0, side - 40 + 5, side, 15 });
        const auto* text = fnd::member(course, "name");
        name->setText(text ? PostingContent::text(*text) : "");
        name->setFont(gfx::Font::systemFont(12));
        name->setTextColor(gfx::Color::black());
        name->setUserInteractionEnabled(false);
        button->addSubview(name);

        addSubview(button);
        drawn_.push_back(button);
    }
}

void ViewRemmonRecourse::didSelectBtn(int tag)
{
    // If the delegate is gone, the tap does nothing.
    if (auto delegate = viewRemDeleget_.lock())
        delegate->PushRemmonRecourse(tag);
}
