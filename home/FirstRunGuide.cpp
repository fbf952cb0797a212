/*
 * Lays a paged scroll view of full-screen pictures over the application's first window and takes
 * it down again. isFirstCome() tests the stored flag and hands over to guideViewInit(), which
 * builds the pages and makes this object the scroll delegate. The scroll callbacks keep index_ in
 * step with the page in view, and the tap on the last picture ends in gotoRootVC(). A non-null
 * guideScroll_ means the guide is up, so building and closing both test it first.
 */
#include "home/FirstRunGuide.h"

#include "core/Common.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "store/PageViewLogManager.h"

#include <cmath>

namespace {

constexpr const char* kGuidePageView = "2";

std::optional<gfx::Image> packageImage(const char* name)
{
    auto path = fnd::Bundle::main().pathForResource(name, "");
    return path ? gfx::Image::fromFile(*path) : std::nullopt;
}

} // namespace

std::shared_ptr<FirstRunGuide> FirstRunGuide::create()
{
    // The guide must have a shared owner: weak_from_this() is empty without one, which would leave
    // the scroll view without a delegate and the closing tap without effect.
    return std::make_shared<FirstRunGuide>();
}

FirstRunGuide::~FirstRunGuide()
{
    // The window holds the scroll view too, so releasing guideScroll_ alone would leave the
    // pictures up with no guide to answer the closing tap.
    if (guideScroll_)
        guideScroll_->removeFromSuperview();
}

void FirstRunGuide::isFirstCome()
{
    if (!fnd::stringValue(Common::objectFromUserDefaults(kFlagKey)).empty())
        return;
    guideViewInit();
    Common::setStringToUserDefaultsWithKey("1", kFlagKey);
    PageViewLogManager::sharedPageViewLogManager()->userPVLog(kGuidePageView);
}

void FirstRunGuide::guideViewInit()
{
    auto window = ui::Application::shared().firstWindow();
    if (!window || guideScroll_)
        return;
    auto screen = ui::Screen::main().bounds().size;
    auto scroll = ui::ScrollView::create({0, 0, screen.width, screen.height});
    scroll->setBounces(false);
    scroll->setPagingEnabled(true);
    scroll->setUserInteractionEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setDirectionalLockEnabled(true);
    scroll->setDelegate(weak_from_this());
    guideScroll_ = scroll;
    index_ = 0;
    window->addSubview(scroll);

    // On a screen 320 wide the pictures start at 0, 320 and 640 and the content is 960 wide.
    for (std::size_t i = 0; i < kPictures.size(); ++i) {
        auto picture = ui::ImageView::create(gfx::Rect{screen.width * static_cast<double>(i), 0, screen.width, screen.height});
        picture->setImage(packageImage(kPictures[i]));
        picture->setUserInteractionEnabled(true);
        if (i + 1 == kPictures.size()) {
            auto tap = ui::TapGestureRecognizer::create(weak_from_this(), [weak = weak_from_this()](ui::GestureRecognizer&) {
                if (auto self = weak.lock())
                    self->gotoRootVC();
            });
            tap->setNumberOfTouchesRequired(1);
            picture->addGestureRecognizer(tap);
        }
        scroll->addSubview(picture);
    }
    scroll->setContentSize({screen.width * static_cast<double>(kPictures.size()), screen.height});
}

void FirstRunGuide::gotoRootVC()
{
    if (!guideScroll_)
        return;
    guideScroll_->removeFromSuperview();
    guideScroll_.reset();
}

void FirstRunGuide::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    trackPage(scrollView);
}

void FirstRunGuide::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    trackPage(scrollView);
}

void FirstRunGuide::trackPage(const ui::ScrollView& scrollView)
{
    // Rounds to the nearest page: at width 320 an offset of 150 is page 0 and 500 is page 2. A
    // width of 0 keeps the old index and avoids the division.
    auto width = scrollView.bounds().size.width;
    if (width > 0)
        index_ = static_cast<int>(std::lround(scrollView.contentOffset().x / width));
}
