#pragma once

#include "core/BaseViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An account screen on top of a stack root → opener → the screen that opened it, on the
// virtual clock, against a loopback service.
class AccountFlowFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", service.baseURL()}});
        for (const char* name : {"userhead.jpg", "serverTrem.plist"})
            fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name,
                                                        testing_support::packageDir() / name);
        UserDataManager::sharedUserDataManager()->setSendTime(0);
        root = BaseViewController::create();
        showRoot(root);
        opener = BaseViewController::create();
        middle = BaseViewController::create();
        push(opener);
        push(middle);
        logins = fnd::NotificationCenter::defaultCenter().addObserverForName(
            "UserDidLoginNotification", [this](const fnd::Notification&) { ++posted; });
    }

    void TearDown() override
    {
        gate.open();
        logins.reset();
        UserDataManager::sharedUserDataManager()->setSendTime(0);
        ScreenFixture::TearDown();
    }

    // Until `condition` holds (replies cross a real socket), then a second of the clock for the
    // animations that follow.
    void settle(const std::function<bool()>& condition)
    {
        testing_support::runUntil(condition, 10);
        testing_support::advance(1);
    }

    void settleAlert()
    {
        settle([] { return !ui::Application::shared().alerts().empty(); });
    }

    // The texts of the alerts shown, oldest first, as "title / message"; they are then dismissed.
    static std::vector<std::string> takeAlerts()
    {
        std::vector<std::string> shown;
        for (const auto& alert : ui::Application::shared().alerts()) {
            shown.push_back(alert->title() + " / " + alert->message());
        }
        while (!ui::Application::shared().alerts().empty()) {
            ui::Application::shared().alerts().back()->pressButtonAtIndex(0);
            testing_support::runUntilIdle();
        }
        return shown;
    }

    static fnd::Value storedUser() { return Common::objectFromUserDefaults(UserDataManager::kUserDataKey); }
    static void signIn(const std::string& userId)
    {
        Common::setObjectToUserDefaultsWithKey({{"userId", userId}, {"skin", "1"}}, UserDataManager::kUserDataKey);
    }

    // Holds the replies of the handlers that wait on it until opened.
    struct Gate {
        std::promise<void> promise;
        std::shared_future<void> future = promise.get_future().share();
        bool opened = false;
        // Work is held from the first reply that waits until the gate opens.
        std::unique_ptr<std::mutex> mutex = std::make_unique<std::mutex>();
        std::shared_ptr<testing_support::WorkHold> held;
        void wait()
        {
            {
                std::lock_guard lock(*mutex);
                if (!opened && !held)
                    held = std::make_shared<testing_support::WorkHold>();
            }
            future.wait_for(std::chrono::seconds(10));
        }
        void open()
        {
            std::lock_guard lock(*mutex);
            if (!opened)
                promise.set_value();
            opened = true;
            held.reset();
        }
    };

    loopback::LoopbackService service{testing_support::kTestCipherKey};
    std::shared_ptr<BaseViewController> root;
    std::shared_ptr<BaseViewController> opener;
    std::shared_ptr<BaseViewController> middle;
    std::shared_ptr<void> logins;
    int posted = 0;
    Gate gate;
};
