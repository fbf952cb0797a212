/*
 * Shows the settings table with its skin swatches, menu rows and sign-out row. A tap on a swatch
 * goes through changeSkin() and setUserSkin() to the service; once it accepts, skinAccepted()
 * recolours the tab frame, updates the stored record and moves the ticks. changeSkin() reads the
 * skin in force from the ticks' hidden state, while a new swatch row takes it from the record, so
 * the two have to change together. The sign-out row asks through an action sheet, whose confirming
 * button leads to signOut().
 */
#include "account/MoreViewController.h"

#include "account/AboutViewController.h"
#include "account/ModifyListViewController.h"
#include "account/MoreCell.h"
#include "account/OpinionViewController.h"
#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/Skin.h"
#include "core/UserDataManager.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

constexpr const char* kMoreCellIdentifier = "MoreCell";
constexpr int kSignOutSheetTag = 1;
constexpr double kSwatchSize = 56;

} // namespace

std::shared_ptr<MoreViewController> MoreViewController::initWithUserId(std::string userId)
{
    auto screen = std::make_shared<MoreViewController>();
    screen->userId_ = std::move(userId);
    return screen;
}

void MoreViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The two lists are read with the same index and must keep the same length and order. The last
    // entry has a section of its own, and the others are matched by row number in
    // tableViewDidSelectRowAtIndexPath().
    titleList_ = {"安全隐私", "关于我们", "意见反馈", "退出账号"};
    iconList_ = {"icon_s_safe", "icon_s_aboutus", "icon_s_suggestion", "icon_s_logout"};
    setTitle(std::string("设置"));

    auto table = MoreCell::menuTable(*this);
    // The static cast after dequeuing counts on this class being registered under the identifier.
    table->registerCellClass<MoreCell>(kMoreCellIdentifier);

    // The heading is a subview of the table, so it scrolls with the rows. It covers y 10 to 31 and
    // fits the 35-point header of section 0.
    auto heading = ui::Label::create({15, 10, 100, 21});
    heading->setText("选择风格");
    heading->setFont(gfx::Font::helvetica(13));
    heading->setTextColor(gfx::Color::fromRgb255(93, 91, 95));
    heading->setBackgroundColor(gfx::Color::clear());
    table->addSubview(heading);

    initProgress();
    HUD()->setLabelText(kSwitchingText);
}

void MoreViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

int MoreViewController::currentSkin()
{
    const fnd::Value record = Common::objectFromUserDefaults(UserDataManager::kUserDataKey);
    const auto* skin = fnd::member(record, "skin");
    // skinAccepted() stores the number as text, so "3" is read back as 3. A missing member becomes
    // 0, which fails the range test just as 7 does, and both end as 1.
    const long long number = skin ? fnd::intValue(*skin) : 0;
    return number >= 1 && number <= kSkinCount ? static_cast<int>(number) : 1;
}

int MoreViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 3;
}

int MoreViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0:
        return 1;
    case 1:
        // Four titles give three rows here; the fourth is the single row of section 2.
        return static_cast<int>(titleList_.size()) - 1;
    case 2:
        return 1;
    default:
        return 0;
    }
}

double MoreViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // The 80 points are the 56-point swatch with 12 points above and below.
    return indexPath.section == 0 ? 80 : MoreCell::kRowHeight;
}

double MoreViewController::tableViewHeightForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? 35 : 5;
}

std::shared_ptr<ui::TableViewCell> MoreViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                      const ui::IndexPath& indexPath)
{
    if (indexPath.section == 0)
        return swatchRow();
    auto cell = std::static_pointer_cast<MoreCell>(tableView.dequeueReusableCell(kMoreCellIdentifier, indexPath));
    // Section 1 uses its row as the index; the row of section 2 takes the last entry, index 3 of
    // four.
    const std::size_t index = indexPath.section == 1 ? static_cast<std::size_t>(indexPath.row) : titleList_.size() - 1;
    if (index < titleList_.size())
        cell->fill(iconList_[index], titleList_[index]);
    return cell;
}

// Builds a new cell on each call instead of dequeuing one. Each call therefore adds kSkinCount
// ticks to the end of selectIconList_, which is why changeSkin() searches from the back.
std::shared_ptr<ui::TableViewCell> MoreViewController::swatchRow()
{
    auto cell = ui::TableViewCell::create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const int current = currentSkin();
    auto tick = Common::packagePicture("theme_slccolor");
    std::weak_ptr<MoreViewController> weakSelf = self();
    for (int i = 0; i < kSkinCount; ++i) {
        const int skin = i + 1;
        // A step of 76 is the 56-point swatch and a 20-point gap: the swatches start at x 20, 96,
        // 172 and 248, and the last ends at 304.
        auto swatch = ui::View::create({20 + 76.0 * i, 12, kSwatchSize, kSwatchSize});
        swatch->setCornerRadius(kSwatchSize / 2);
        swatch->setClipsToBounds(true);
        swatch->setBackgroundColor(Skin::paletteForNumber(skin).swatch);
        swatch->setTag(skin);
        swatch->setAccessibilityLabel("皮肤" + std::to_string(skin));
        swatch->setUserInteractionEnabled(true);

        // Centred in the swatch: (56 - 25) / 2 is 15.5 across and (56 - 18) / 2 is 19 down.
        auto mark = ui::ImageView::create(gfx::Rect{(kSwatchSize - 25) / 2, (kSwatchSize - 18) / 2, 25, 18});
        mark->setImage(tick);
        mark->setBackgroundColor(gfx::Color::clear());
        // The tag ties the tick to its skin; changeSkin() and skinAccepted() both find ticks by
        // it.
        mark->setTag(skin);
        mark->setHidden(skin != current);
        swatch->addSubview(mark);
        selectIconList_.push_back(mark);

        swatch->addGestureRecognizer(ui::TapGestureRecognizer::create(weakSelf, [weakSelf, skin](ui::GestureRecognizer&) {
            if (auto screen = weakSelf.lock())
                screen->changeSkin(skin);
        }));
        cell->contentView()->addSubview(swatch);
    }
    return cell;
}

void MoreViewController::changeSkin(int skin)
{
    if (skinSetting_.isPending())
        return;
    // The ticks of the newest swatch row tell the skin in force.
    for (auto it = selectIconList_.rbegin(); it != selectIconList_.rend(); ++it) {
        if ((*it)->tag() == skin) {
            // A visible tick means the skin is already in force, so nothing is sent. The search
            // stops at the first match, which belongs to the newest row.
            if ((*it)->isHidden())
                setUserSkin(skin);
            return;
        }
    }
}

void MoreViewController::setUserSkin(int skin)
{
    // The cast in the callback relies on the screen handed back being the one passed in as *this.
    skinSetting_.post(*this, userId_, SkinSetting::kSkinType, std::to_string(skin),
                      [skin](BaseViewController& screen) { static_cast<MoreViewController&>(screen).skinAccepted(skin); });
}

void MoreViewController::skinAccepted(int skin)
{
    const SkinPalette& palette = Skin::paletteForNumber(skin);
    Skin::applyToTabFrame(tabBarController().get(), palette);
    fnd::Value record = Common::objectFromUserDefaults(UserDataManager::kUserDataKey);
    // The skin is written into an existing record only; when none is stored, no partial one is
    // made.
    if (record.is_object()) {
        record["skin"] = std::to_string(skin);
        Common::setObjectToUserDefaultsWithKey(record, UserDataManager::kUserDataKey);
    }
    // Goes over the ticks of older rows as well, so whichever row is on show ends with a single
    // tick.
    for (const auto& mark : selectIconList_)
        mark->setHidden(mark->tag() != skin);
}

void MoreViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto navigation = navigationController();
    // The flag for hiding the bottom bar has to be set before the push, as the navigation
    // controller reads it then. Without a navigation controller nothing is opened.
    auto push = [&](std::shared_ptr<ui::ViewController> screen) {
        screen->setHidesBottomBarWhenPushed(true);
        if (navigation)
            navigation->pushViewController(std::move(screen), true);
    };
    if (indexPath.section == 1) {
        // These row numbers follow the order of titleList_; a change there needs the same change
        // here.
        if (indexPath.row == 0)
            push(ModifyListViewController::create());
        else if (indexPath.row == 1)
            push(AboutViewController::create());
        else if (indexPath.row == 2)
            push(OpinionViewController::create());
    } else if (indexPath.section == 2) {
        auto sheet = ui::ActionSheet::create("确认退出登录？", std::weak_ptr<ui::ActionSheetDelegate>(self()),
                                             std::string("取消"), std::string("退出登录"));
        sheet->setTag(kSignOutSheetTag);
        sheet->showInView(view());
    }
}

void MoreViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex)
{
    // The tag picks out the sign-out sheet, and the second index test keeps a cancel button from
    // signing out should it hold index 0.
    if (sheet.tag() == kSignOutSheetTag && buttonIndex == 0 && buttonIndex != sheet.cancelButtonIndex())
        signOut();
}

void MoreViewController::signOut()
{
    // Popping can release the navigation stack's reference to this screen, so a local one keeps it
    // alive until the method returns.
    auto keep = self();
    UserDataManager::sharedUserDataManager()->logout();
    // Fetched before the pop, after which the screen may no longer belong to a tab bar controller.
    auto tabs = tabBarController();
    UserLoginViewController::setMeBadge(tabs, 0);
    Skin::applyToTabFrame(tabs.get(), Skin::defaultPalette());
    if (auto navigation = navigationController())
        navigation->popToRootViewController(true);
}
