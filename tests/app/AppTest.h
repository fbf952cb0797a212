#pragma once

#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationMain.h"
#include "store/DBUtils.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace app_testing {

// The package as the build lays it (settings pointing at a loopback service, job.db, the
// job-function script and the frame's pictures), ready for a launch of the application.
class AppTest : public testing::Test {
protected:
    static constexpr const char* kQQAppId = "100200300";
    static constexpr const char* kCrashReporterAppId = "900800700";
    static constexpr const char* kAnalyticsAppKey = "0a1b2c3d4e5f60718293a4b5";
    static constexpr const char* kWeChatAppId = "wx0123456789abcdef";
    static constexpr const char* kWeChatAppSecret = "00112233445566778899aabbccddeeff";
    static constexpr const char* kShareLink = "http://m.example.test/share";

    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", service.baseURL()},
            {"qqAppId", kQQAppId}, {"crashReporterAppId", kCrashReporterAppId}, {"analyticsAppKey", kAnalyticsAppKey},
            {"weChatAppId", kWeChatAppId}, {"weChatAppSecret", kWeChatAppSecret}, {"shareLink", kShareLink}});
        // A returning user: the first-run guide does not cover the frame.
        fnd::UserDefaults::standard().setString("userFirstLogV3.2.0", "1");
        const std::filesystem::path resources = JOBCLIENT_RESOURCES_DIR;
        const std::filesystem::path package = testing_support::packageDir();
        auto& files = fnd::FileManager::defaultManager();
        ASSERT_TRUE(files.copyItem(JOBCLIENT_PACKAGED_JOB_DB, package / "job.db"));
        ASSERT_TRUE(files.copyItem(resources / "functions.sql", package / "functions.sql"));
        for (const auto& entry : std::filesystem::directory_iterator(resources)) {
            const auto name = entry.path().filename().string();
            const bool picture = entry.path().extension() == ".png" || entry.path().extension() == ".jpg";
            if (picture && entry.is_regular_file() && !std::filesystem::exists(package / name)) {
                ASSERT_TRUE(files.copyItem(entry.path(), package / name));
            }
        }
    }

    void TearDown() override
    {
        delegate.reset();
        DBUtils::sharedDBUtils().closeDB();
        SQLiteUtil::sharedInstance().closeDataBase();
    }

    // Launches through the platform's entry, as the program does; `beforeLaunch` sees the
    // delegate before its start-up runs.
    void launch(std::function<void(AppDelegate&)> beforeLaunch = {})
    {
        delegate = std::static_pointer_cast<AppDelegate>(ui::launchApplication([&] {
            auto made = std::make_shared<AppDelegate>();
            if (beforeLaunch)
                beforeLaunch(*made);
            return made;
        }));
        testing_support::runUntilIdle();
    }

    // Stores a signed-in user's record with the given skin (nothing stored for no skin key).
    static void storeUser(const fnd::Value& record)
    {
        fnd::UserDefaults::standard().setObject("UserData", record);
        fnd::UserDefaults::standard().synchronize();
    }

    MainTabBarViewController& tabFrame() { return *delegate->mainTabBar(); }

    // The codes of the page views held back until a location is known, in order.
    static std::vector<std::string> heldPageViews()
    {
        std::vector<std::string> codes;
        auto list = fnd::UserDefaults::standard().objectForKey("DelayLogList");
        if (!list || !list->is_array())
            return codes;
        for (const auto& entry : *list) {
            const std::string text = entry.get<std::string>();
            codes.push_back(text.substr(0, text.find('|')));
        }
        return codes;
    }

    loopback::LoopbackService service {testing_support::kTestCipherKey};
    std::shared_ptr<AppDelegate> delegate;
};

} // namespace app_testing
