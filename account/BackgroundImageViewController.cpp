/*
 * Shows numbered cover pictures in a grid and lets the user pick one or look at it in a preview.
 * viewDidLoad fills imageList_, and the cells, the choice and the preview then find their picture
 * in it by row. A choice goes out through coverSetting_, whose callback writes the number into the
 * stored user record and leaves the screen. While that call is pending, further choices and
 * previews are refused. The tick is worked out from the stored record whenever a cell is filled,
 * not from a field of the screen.
 */
#include "account/BackgroundImageViewController.h"

#include "account/BackgroundImageCollectionViewCell.h"
#include "account/PreviewImageViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

namespace {
constexpr const char* kCoverCellIdentifier = "BackgroundImageCollectionViewCell";
}

std::shared_ptr<BackgroundImageViewController> BackgroundImageViewController::create()
{
    return std::make_shared<BackgroundImageViewController>();
}

void BackgroundImageViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("更换背景封面"));
    imageList_.clear();
    // Numbers start at 1 and rows at 0, so row 0 shows 1.jpg and row 11 shows 12.jpg; the test for
    // the tick relies on this order.
    for (int number = 1; number <= kCoverCount; ++number)
        imageList_.push_back(std::to_string(number) + ".jpg");

    const gfx::Rect screen = ui::Screen::main().bounds();
    const bool system7 = fnd::Device::current().systemVersionNumber() >= 7;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // Two columns fit a 320-point screen: 10 + 145 + 145 + 10 makes 310, and the spare 10 falls
    // between them.
    layout->setItemSize({145, 161});
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(10);
    layout->setSectionInset({10, 10, 10, 10});
    collectionView_ = ui::CollectionView::create(
        system7 ? gfx::Rect{0, 64, screen.width(), screen.height() - 64} : gfx::Rect{0, 0, screen.width(), screen.height()},
        layout);
    collectionView_->setBackgroundColor(gfx::Color::fromRgb255(48, 48, 48));
    collectionView_->setScrollEnabled(true);
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self()));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self()));
    collectionView_->registerCellClass<BackgroundImageCollectionViewCell>(kCoverCellIdentifier);
    view()->addSubview(collectionView_);

    initProgress();
    HUD()->setLabelText(kChangingText);
}

void BackgroundImageViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

long long BackgroundImageViewController::storedCover()
{
    // storeCover writes the number as text, which intValue turns back into an integer: "7" gives
    // 7.
    const fnd::Value record = Common::objectFromUserDefaults(UserDataManager::kUserDataKey);
    const auto* background = fnd::member(record, "background");
    return background ? fnd::intValue(*background) : 0;
}

std::string BackgroundImageViewController::coverNumber(const std::string& name)
{
    // A name without a dot comes back whole, since find then gives npos and substr takes
    // everything.
    return name.substr(0, name.find('.'));
}

void BackgroundImageViewController::storeCover(const std::string& number)
{
    fnd::Value record = Common::objectFromUserDefaults(UserDataManager::kUserDataKey);
    // Without a record nothing is stored, so no record holding just a background comes into being.
    // An existing one is read and written back whole, which keeps its other members.
    if (!record.is_object())
        return;
    record["background"] = number;
    Common::setObjectToUserDefaultsWithKey(record, UserDataManager::kUserDataKey);
}

int BackgroundImageViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int)
{
    return static_cast<int>(imageList_.size());
}

std::shared_ptr<ui::CollectionViewCell> BackgroundImageViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<BackgroundImageCollectionViewCell>(
        collectionView.dequeueReusableCell(kCoverCellIdentifier, indexPath));
    const auto item = static_cast<std::size_t>(indexPath.row);
    // The cast turns a negative row into a huge number, so this one test covers both ends of the
    // list.
    if (item >= imageList_.size())
        return cell;
    cell->imageView()->setImage(Common::packagePictureFile(imageList_[item]));
    const long long stored = storedCover();
    // A stored 7 ticks row 6. A stored 0 means that no choice was read, and the first cover is
    // ticked.
    cell->hookImageView()->setHidden(!(stored == indexPath.row + 1 || (stored == 0 && indexPath.row == 0)));
    std::weak_ptr<BackgroundImageViewController> weakSelf = self();
    const int index = indexPath.row;
    // The cell belongs to the collection view and that to the screen, so a strong reference here
    // would close a cycle. The index is copied, as indexPath is a reference that ends with this
    // call.
    cell->onLongPress = [weakSelf, index] {
        if (auto screen = weakSelf.lock())
            screen->previewImage(index);
    };
    return cell;
}

bool BackgroundImageViewController::collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&)
{
    return !coverSetting_.isPending();
}

void BackgroundImageViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                                           const ui::IndexPath& indexPath)
{
    collectionView.deselectItemAtIndexPath(indexPath, false);
    const auto item = static_cast<std::size_t>(indexPath.row);
    if (item >= imageList_.size() || coverSetting_.isPending())
        return;
    const std::string number = coverNumber(imageList_[item]);
    const std::string userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    // The closure holds a copy of the number and gets the screen as an argument, so it does not
    // keep the screen alive itself. Storing comes before the pop, so the new choice is already in
    // the record when the screen below appears.
    coverSetting_.post(*this, userId, SkinSetting::kCoverType, number, [number](BaseViewController& screen) {
        storeCover(number);
        if (auto navigation = screen.navigationController())
            navigation->popViewController(true);
    });
}

void BackgroundImageViewController::previewImage(int index)
{
    // A preview pushed now would be on top when the pending choice is accepted, and the pop would
    // take away the preview instead of this screen.
    if (coverSetting_.isPending())
        return;
    auto preview = PreviewImageViewController::initImageListWithDisplayIndex(imageList_, index);
    preview->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(preview, true);
}
