/*
 * Builds the surroundings for sign-in tests: a loopback service, a four-tab frame and a login
 * screen whose delegate is the root screen of the last tab. The login screen is created but not
 * pushed, so a test can adjust it first and then call pushLogin. After starting an exchange a test
 * calls settle, then reads the alerts, the stored user, the badge and the number of login
 * notifications.
 */
#pragma once

#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextField.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"

#include <string>
#include <vector>

// The sign-in screen pushed by a base screen at the root of the "我" tab of a four-tab frame,
// against a loopback service that also plays the QQ pages.
class SignInFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(service.start());
        // The service address is known to be usable only once start has succeeded. All three roots
        // share it, so the QQ pages and the client's own calls reach the same service.
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()},
                                             {"qqAuthRoot", service.baseURL()},
                                             {"qqReturnRoot", service.baseURL()}});
        ui::Application::resetForTesting();
        window = ui::Window::create();
        tabs = ui::TabBarController::create();
        std::vector<std::shared_ptr<ui::ViewController>> roots;
        for (int i = 0; i < 3; ++i)
            roots.push_back(ui::NavigationController::create(ui::ViewController::create()));
        opener = BaseViewController::create();
        navigation = ui::NavigationController::create(opener);
        roots.push_back(navigation);
        tabs->setViewControllers(roots);
        // The constant has to name the fourth tab: navigation is added after three plain ones, and
        // meBadge reads the same index.
        tabs->setSelectedIndex(UserLoginViewController::kMeTabIndex);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        testing_support::runUntilIdle();
        login = UserLoginViewController::create();
        login->setDelegate(opener);
        logins = fnd::NotificationCenter::defaultCenter().addObserverForName(
            UserLoginViewController::kDidLoginNotification, [this](const fnd::Notification&) { ++posted; });
    }

    void TearDown() override
    {
        logins.reset();
        ScreenFixture::TearDown();
    }

    void pushLogin() { push(login); }

    void fillIn(const std::string& account, const std::string& password)
    {
        login->userField()->setText(account);
        login->passwordField()->setText(password);
    }

    // Until the screen's exchange has ended (its cover is down again), then a moment for the
    // animations that follow.
    void settle()
    {
        testing_support::runUntil([&] { return !login->activityIndicator()->isAnimating(); }, 10);
        testing_support::runUntilQuiet(0.6);
    }

    // The texts of the alerts shown, oldest first, as "title / message".
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> shown;
        for (const auto& alert : ui::Application::shared().alerts())
            shown.push_back(alert->title() + " / " + alert->message());
        return shown;
    }

    // Presses the first button of the front alert.
    static void answerAlert()
    {
        auto shown = ui::Application::shared().alerts();
        ASSERT_FALSE(shown.empty());
        shown.back()->pressButtonAtIndex(0);
        testing_support::runUntilIdle();
    }

    static fnd::Value storedUser() { return Common::objectFromUserDefaults(UserDataManager::kUserDataKey); }

    std::optional<std::string> meBadge() const
    {
        return tabs->viewControllers()[UserLoginViewController::kMeTabIndex]->tabBarItem()->badgeValue();
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<BaseViewController> opener;
    std::shared_ptr<UserLoginViewController> login;
    // Holds the notification subscription. Its callback uses this fixture, so TearDown drops it
    // before the rest is taken apart.
    std::shared_ptr<void> logins;
    // Login notifications seen since SetUp. It starts at zero in each test, as each gets a fixture
    // of its own.
    int posted = 0;
};
