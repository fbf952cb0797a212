#pragma once

// The launched application for the link and own-scheme tests: the package as the build lays
// it, settings pointing at a loopback service and a web root of our own, and the four-tab frame
// of the application delegate.

#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "core/BaseViewController.h"
#include "core/Common.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/NavigationController.h"
#include "store/DBUtils.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace home_testing {

inline constexpr const char* kWebRoot = "https://m.corvana.example";

// Page views waiting for a location, with this code.
inline std::size_t heldPageViews(const std::string& code)
{
    auto held = fnd::UserDefaults::standard().arrayForKey("DelayLogList");
    return static_cast<std::size_t>(std::count_if(held.begin(), held.end(), [&](const fnd::Value& entry) {
        return fnd::stringValue(entry).rfind(code + "|", 0) == 0;
    }));
}

class LaunchedApp : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", kWebRoot}});
        const std::filesystem::path resources = JOBCLIENT_RESOURCES_DIR;
        const auto package = testing_support::packageDir();
        auto& files = fnd::FileManager::defaultManager();
        ASSERT_TRUE(files.copyItem(JOBCLIENT_PACKAGED_JOB_DB, package / "job.db"));
        for (const auto& entry : std::filesystem::directory_iterator(resources)) {
            auto extension = entry.path().extension();
            bool wanted = extension == ".png" || extension == ".jpg" || extension == ".plist" || extension == ".sql";
            if (wanted && entry.is_regular_file() && !std::filesystem::exists(package / entry.path().filename())) {
                ASSERT_TRUE(files.copyItem(entry.path(), package / entry.path().filename()));
            }
        }
        // the guide has been seen: it would lie over the window
        Common::setStringToUserDefaultsWithKey("1", "userFirstLogV3.2.0");
        delegate = std::static_pointer_cast<AppDelegate>(ui::launchApplication([] { return std::make_shared<AppDelegate>(); }));
        testing_support::runUntilIdle();
        testing_support::advance(AppDelegate::kLaunchHoldSeconds);
        ASSERT_TRUE(delegate && delegate->mainTabBar());
        frame = delegate->mainTabBar();
        for (const auto& tab : frame->viewControllers())
            navigations.push_back(std::dynamic_pointer_cast<ui::NavigationController>(tab));
        ASSERT_EQ(navigations.size(), 4u);
        ASSERT_TRUE(navigations[0]);
        home = std::dynamic_pointer_cast<BaseViewController>(navigations[0]->viewControllers().front());
        ASSERT_TRUE(home);
    }

    void TearDown() override
    {
        delegate.reset();
        DBUtils::sharedDBUtils().closeDB();
        SQLiteUtil::sharedInstance().closeDataBase();
    }

    static void signIn(const std::string& userId)
    {
        Common::setObjectToUserDefaultsWithKey({{"userId", userId}}, "UserData");
    }

    void settle()
    {
        testing_support::advance(ui::NavigationController::transitionDuration);
        testing_support::runUntilIdle();
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<MainTabBarViewController> frame;
    std::vector<std::shared_ptr<ui::NavigationController>> navigations;
    std::shared_ptr<BaseViewController> home;
};

} // namespace home_testing
