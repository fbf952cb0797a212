/*
 * Builds a horizontal pager of full-screen pictures whose pages zoom on their own, and sends the
 * number of the picture in view as the user's new cover. The factory stores the list and
 * viewDidLoad turns it into views. From then on the pager's scroll callbacks keep currentIndex_,
 * and with it the title, in step with the page, and setUserBackground reads that number when the
 * button is pressed. The screen is the delegate of the pager and of the pages inside it, so
 * callbacks have to tell the two apart by comparing the sender with scrollView_.
 */
#include "account/PreviewImageViewController.h"

#include "account/BackgroundImageViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<PreviewImageViewController> PreviewImageViewController::initImageListWithDisplayIndex(
    std::vector<std::string> imageList, int displayIndex)
{
    // self() relies on shared_from_this, so the screen has to be owned by a shared_ptr before
    // viewDidLoad runs.
    auto screen = std::make_shared<PreviewImageViewController>();
    screen->imageList_ = std::move(imageList);
    screen->displayIndex_ = displayIndex;
    // displayIndex_ counts from 0 and currentIndex_ from 1: index 2 is picture 3.
    screen->currentIndex_ = displayIndex + 1;
    return screen;
}

// The number changes kPageGap points past the middle between two pages. For a page width of 340,
// offset 0 gives floor(-190 / 340) + 2 = 1, offset 189 still gives 1, and offset 190 gives
// floor(0) + 2 = 2. The width must not be 0.
int PreviewImageViewController::pageNumberForOffset(double offset, double pageWidth)
{
    return static_cast<int>(std::floor((offset - kPageGap - pageWidth / 2) / pageWidth)) + 2;
}

void PreviewImageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::fromRgb255(48, 48, 48));
    const gfx::Rect bounds = view()->bounds();
    const double screenHeight = ui::Screen::main().bounds().height();

    // The pager is wider than the screen by the gap: with bounds of 320 it runs from x -10 and is
    // 340 wide, so page i starts at 340 * i and 10 points hang off either side.
    scrollView_ = ui::ScrollView::create({bounds.minX() - kPageGap / 2, bounds.minY(), bounds.width() + kPageGap,
                                          bounds.height()});
    const double pageWidth = scrollView_->frame().width();
    const double pageHeight = scrollView_->frame().height();
    scrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    scrollView_->setPagingEnabled(true);
    scrollView_->setBackgroundColor(gfx::Color::clear());
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    scrollView_->setContentSize({pageWidth * static_cast<double>(imageList_.size()), pageHeight});
    view()->addSubview(scrollView_);

    // The handler is kept by recognisers inside this screen's own views, so it holds the screen
    // weakly; a strong pointer would keep the screen alive through itself.
    std::weak_ptr<PreviewImageViewController> weakSelf = self();
    auto onTap = [weakSelf](ui::GestureRecognizer& recognizer) {
        if (auto screen = weakSelf.lock())
            screen->singleTapAction(recognizer);
    };
    for (std::size_t i = 0; i < imageList_.size(); ++i) {
        auto page = ui::ScrollView::create({static_cast<double>(i) * pageWidth, 0, pageWidth, pageHeight});
        page->setBackgroundColor(gfx::Color::clear());
        page->setContentSize(page->frame().size);
        page->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
        page->setMinimumZoomScale(1);
        page->setMaximumZoomScale(2);
        page->setShowsHorizontalScrollIndicator(false);
        page->setShowsVerticalScrollIndicator(false);

        // Centred on the screen's height: at 568 points the top is (568 - 356) / 2 = 106.
        auto picture = ui::ImageView::create(
            gfx::Rect{0, (screenHeight - kPictureHeight) / 2, pageWidth, kPictureHeight});
        picture->setBackgroundColor(gfx::Color::clear());
        picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        picture->setImage(Common::packagePictureFile(imageList_[i]));
        picture->setUserInteractionEnabled(true);
        // Both recognisers run singleTapAction, which tells them apart by the number of taps they
        // require.
        auto singleTap = ui::TapGestureRecognizer::create(weakSelf, onTap);
        auto doubleTap = ui::TapGestureRecognizer::create(weakSelf, onTap);
        doubleTap->setNumberOfTapsRequired(2);
        // Without this the first tap of a double tap would also toggle the bars.
        singleTap->requireGestureRecognizerToFail(doubleTap);
        picture->addGestureRecognizer(singleTap);
        picture->addGestureRecognizer(doubleTap);
        page->addSubview(picture);
        scrollView_->addSubview(page);
        pages_.push_back(page);
    }
    // Opens at the chosen picture: index 2 with pages of 340 gives offset 680. The number is set
    // here too, so the title is right before any scrolling.
    scrollView_->setContentOffset({pageWidth * displayIndex_, 0});
    currentIndex_ = displayIndex_ + 1;
    showTitle();

    // Added after the pager, so the bar lies over the pictures.
    initBottomView();
    initProgress();
    HUD()->setLabelText(BackgroundImageViewController::kChangingText);
}

void PreviewImageViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The screens behind keep their bars.
    if (!hiddenFlag_)
        return;
    hiddenFlag_ = false;
    ui::Application::shared().setStatusBarHidden(false);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void PreviewImageViewController::showTitle()
{
    setTitle(std::to_string(currentIndex_) + "/" + std::to_string(imageList_.size()));
}

void PreviewImageViewController::initBottomView()
{
    const gfx::Rect screen = ui::Screen::main().bounds();
    bottomView_ = ui::View::create({0, screen.height() - kBottomBarHeight, screen.width(), kBottomBarHeight});
    bottomView_->setBackgroundColor(gfx::Color::fromRgb255(49, 57, 70, 0.8));
    setButton_ = ui::Button::create(ui::ButtonType::Custom, {(screen.width() - 100) / 2, 7, 100, 26});
    setButton_->setTitle(std::string("设为背景封面"));
    setButton_->setTitleColor(gfx::Color::white());
    setButton_->titleLabel()->setFont(gfx::Font::helvetica(13));
    setButton_->setBackgroundColor(gfx::Color::fromRgb255(48, 48, 48, 0.8));
    setButton_->setCornerRadius(3);
    std::weak_ptr<PreviewImageViewController> weakSelf = self();
    setButton_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->setBackgroundImage();
    }, ui::ControlEvent::TouchUpInside);
    bottomView_->addSubview(setButton_);
    view()->addSubview(bottomView_);
}

void PreviewImageViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Moving around inside a zoomed page lands here as well, and its offset says nothing about
    // which picture is in view.
    if (&scrollView != scrollView_.get())
        return;
    currentIndex_ = pageNumberForOffset(scrollView.contentOffset().x, scrollView.frame().width());
    showTitle();
}

void PreviewImageViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    if (&scrollView != scrollView_.get())
        return;
    const double offset = scrollView.contentOffset().x;
    // Settling at the offset handled last leaves the zoom alone; a new offset puts the pages back
    // to scale 1.
    if (offset == offset_)
        return;
    offset_ = offset;
    for (const auto& page : pages_)
        page->setZoomScale(1);
}

std::shared_ptr<ui::View> PreviewImageViewController::viewForZoomingInScrollView(ui::ScrollView& scrollView)
{
    // The pager itself must not zoom, hence null for it. For a page, the picture is the first
    // subview because viewDidLoad adds nothing before it.
    if (&scrollView == scrollView_.get() || scrollView.subviews().empty())
        return nullptr;
    return scrollView.subviews().front();
}

void PreviewImageViewController::scrollViewDidZoom(ui::ScrollView& scrollView)
{
    // A picture smaller than its page stays in the page's middle.
    auto picture = viewForZoomingInScrollView(scrollView);
    if (!picture)
        return;
    const gfx::Size content = scrollView.contentSize();
    const gfx::Size page = scrollView.bounds().size;
    // Takes the larger of content and page on each axis. In a page 568 high, content 534 high puts
    // the centre at 284, while content 712 high puts it at 356.
    picture->setCenter({std::max(content.width, page.width) / 2, std::max(content.height, page.height) / 2});
}

void PreviewImageViewController::singleTapAction(ui::GestureRecognizer& recognizer)
{
    auto tap = dynamic_cast<ui::TapGestureRecognizer*>(&recognizer);
    auto picture = recognizer.view();
    if (!tap || !picture || recognizer.state() != ui::GestureRecognizerState::Ended)
        return;
    if (tap->numberOfTapsRequired() == 2) {
        auto page = std::dynamic_pointer_cast<ui::ScrollView>(picture->superview());
        if (!page)
            return;
        // Zoomed out, 1 * 3 = 3 asks for a rectangle a third of the page in size, and the page's
        // maximum of 2 limits the result. From any larger scale the product exceeds 3, so 1 asks
        // for the whole page and zooms out: 1.5 * 3 = 4.5 becomes 1.
        double scale = page->zoomScale() * 3;
        if (scale > 3)
            scale = 1;
        // Measured in the picture's own coordinates, as it is the view being zoomed.
        const gfx::Point center = recognizer.locationInView(picture.get());
        const gfx::Size size = page->frame().size;
        const double width = size.width / scale;
        const double height = size.height / scale;
        page->zoomToRect({center.x - width / 2, center.y - height / 2, width, height}, true);
        return;
    }
    hiddenFlag_ = !hiddenFlag_;
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(hiddenFlag_, true);
    ui::Application::shared().setStatusBarHidden(hiddenFlag_);
    const gfx::Rect screen = ui::Screen::main().bounds();
    // On a 568-point screen the bar's top moves between 528, shown, and 568, just below the edge.
    const double y = hiddenFlag_ ? screen.height() : screen.height() - kBottomBarHeight;
    std::weak_ptr<ui::View> bar = bottomView_;
    ui::View::animate(0.2, [bar, y, width = screen.width()] {
        if (auto live = bar.lock())
            live->setFrame({0, y, width, kBottomBarHeight});
    });
}

void PreviewImageViewController::setBackgroundImage()
{
    setUserBackground();
}

void PreviewImageViewController::setUserBackground()
{
    // A second press while the first is under way is dropped.
    if (coverSetting_.isPending())
        return;
    // Captured by value, so swiping on during the request does not change which picture is stored
    // as the cover.
    const std::string number = std::to_string(currentIndex_);
    const std::string userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    coverSetting_.post(*this, userId, SkinSetting::kCoverType, number, [number](BaseViewController& screen) {
        BackgroundImageViewController::storeCover(number);
        if (auto navigation = screen.navigationController())
            navigation->popToRootViewController(true);
    });
}
