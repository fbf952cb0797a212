/*
 * Builds the tabbed root screen from one constant table, joining table row, screen and tab by
 * position. viewDidLoad creates the screens, wraps each in a navigation controller, styles the tab
 * items and then registers for the sign-in notification, whose handler takes the skin from the
 * stored user record. A tap passes first through the should-select callback, which reads and
 * writes the stored first-login flag, and then through the did-select callback, which turns the
 * controller back into a table row to log its page view.
 */
#include "app/MainTabBarViewController.h"

#include "account/IndividualCenterViewController.h"
#include "community/DiscoverViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/Skin.h"
#include "core/UserDataManager.h"
#include "home/MainViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "store/PageViewLogManager.h"
#include "web/JobGuidVC.h"

#include <algorithm>
#include <array>

namespace {

// The picture names carry no scale suffix; the branch for systems before 7 appends "@2x" itself.
struct TabRow {
    const char* title;
    const char* image;
    const char* selectedImage;
    const char* pageView;
};

// The row order must match the order of `screens` in viewDidLoad and the index in kMeTab, since
// nothing but position ties them together.
constexpr std::array<TabRow, MainTabBarViewController::kTabCount> kTabs {{
    {"Corvana", "foot01", "foot01on", "137"},
    {"求职指导", "theme01_foot02", "theme01_foot02on", "138"},
    {"发现", "foot04", "foot04on", "139"},
    {"我", "foot03", "foot03on", "140"},
}};

constexpr int kMeTab = 3;

} // namespace

std::shared_ptr<MainTabBarViewController> MainTabBarViewController::create()
{
    return std::make_shared<MainTabBarViewController>();
}

MainTabBarViewController::MainTabBarViewController() = default;

// A frame destroyed before its view loaded never registered, so the flag keeps it from removing an
// observer that was not added.
MainTabBarViewController::~MainTabBarViewController()
{
    if (observing_)
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

void MainTabBarViewController::viewDidLoad()
{
    ui::TabBarController::viewDidLoad();
    // Relies on shared_from_this, so the object must already be owned by a shared_ptr, as one from
    // create() is.
    auto self = sharedTabFrame();
    setDelegate(std::static_pointer_cast<ui::TabBarControllerDelegate>(self));

    auto jobGuide = JobGuidVC::create();
    jobGuide->setUrlWithFlagsOff(AppConfig::webRoot() + "/touch/zt/zdlm/");
    const std::array<std::shared_ptr<ui::ViewController>, kTabCount> screens {
        MainViewController::create(), jobGuide, DiscoverViewController::create(), IndividualCenterViewController::create()};
    std::vector<std::shared_ptr<ui::ViewController>> navigations;
    for (const auto& screen : screens)
        navigations.push_back(Common::navigationControllerForViewController(screen));
    setViewControllers(navigations);

    // From version 7 on, an item takes its two pictures through separate setters; older versions
    // take both in one call, the selected picture first.
    const bool system7 = fnd::Device::current().systemVersionNumber() >= 7;
    for (std::size_t index = 0; index < kTabs.size(); ++index) {
        const TabRow& row = kTabs[index];
        auto item = navigations[index]->tabBarItem();
        item->setTitle(row.title);
        if (system7) {
            item->setImage(Common::packagePicture(row.image));
            item->setSelectedImage(Common::packagePicture(row.selectedImage));
        } else {
            item->setFinishedSelectedImage(Common::packagePicture(std::string(row.selectedImage) + "@2x"),
                Common::packagePicture(std::string(row.image) + "@2x"));
        }
    }
    updateTabBarItems();

    // The defaults go in first and stay when no skin is stored; a stored skin then overwrites both
    // the text flag and the tint, so the two steps cannot trade places.
    Common::setBoolToUserDefaultsWithKey(true, Skin::kBarTextIsWhiteKey);
    tabBar()->setTintColor(Skin::defaultPalette().selectedTab);
    if (auto skin = Skin::storedSkin()) {
        const SkinPalette& palette = Skin::palette(*skin);
        tabBar()->setTintColor(palette.selectedTab);
        Common::setBoolToUserDefaultsWithKey(palette.barTextIsWhite, Skin::kBarTextIsWhiteKey);
    }

    // The handler holds the frame weakly: the registration does not keep the frame alive, and a
    // notification that finds it gone does nothing.
    std::weak_ptr<MainTabBarViewController> weakSelf = self;
    fnd::NotificationCenter::defaultCenter().addObserver(weakSelf, kUserDidLoginNotification,
        [weakSelf](const fnd::Notification&) {
            if (auto tabFrame = weakSelf.lock())
                tabFrame->handleUserDidLogin();
        });
    observing_ = true;
    // Loading the frame resets the flag, so the "我" tab is refused only if the flag is set to
    // "yes" after this point.
    fnd::UserDefaults::standard().setString(kIsFirstLoginKey, "no");
}

void MainTabBarViewController::handleUserDidLogin()
{
    // The record may be missing or no object, and its skin missing or empty; in each case the bars
    // keep their present look.
    const fnd::Value record = Common::objectFromUserDefaults(UserDataManager::kUserDataKey);
    if (!record.is_object() || !record.contains("skin"))
        return;
    const std::string skin = fnd::stringValue(record["skin"]);
    if (skin.empty())
        return;
    Skin::applyToTabFrame(this, Skin::palette(skin));
}

bool MainTabBarViewController::tabBarControllerShouldSelectViewController(ui::TabBarController&,
    const std::shared_ptr<ui::ViewController>& controller)
{
    const auto& controllers = viewControllers();
    // The size test comes before the index, so with fewer than four controllers no tab counts as
    // the "我" tab.
    const bool isMeTab = controllers.size() > kMeTab && controllers[kMeTab] == controller;
    if (isMeTab && fnd::UserDefaults::standard().stringForKey(kIsFirstLoginKey) == "yes")
        return false;
    // With the flag at "yes", a tap on the first tab gets here and stores "no", so the next tap on
    // the fourth tab is allowed.
    fnd::UserDefaults::standard().setString(kIsFirstLoginKey, "no");
    return true;
}

void MainTabBarViewController::tabBarControllerDidSelectViewController(ui::TabBarController&,
    const std::shared_ptr<ui::ViewController>& controller)
{
    const auto& controllers = viewControllers();
    // The controller's position selects the table row: the third controller gives index 2 and logs
    // "139". A controller that is not among the tabs logs nothing.
    const auto found = std::find(controllers.begin(), controllers.end(), controller);
    if (found == controllers.end())
        return;
    const auto index = static_cast<std::size_t>(found - controllers.begin());
    if (index < kTabs.size())
        PageViewLogManager::sharedPageViewLogManager()->userPVLog(kTabs[index].pageView);
}
