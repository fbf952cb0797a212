#pragma once

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewQuery.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// Resume screens pushed over a plain list screen, a signed-in user and a loopback service.
class ResumeFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.baseURL() } });
        for (const char* name : { "Degree.plist", "IndustryCode.plist", "CityCode.plist", "arrow_moreoff.png",
                                  "arrow_moreon.png", "ico_slc.png" }) {
            fnd::FileManager::defaultManager().removeItem(testing_support::packageDir() / name);
            fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name,
                testing_support::packageDir() / name);
        }
        fnd::UserDefaults::standard().setObject(UserDataManager::kUserDataKey,
            { { "userId", "7" }, { "realName", "张三" }, { "gender", "1" }, { "skin", "1" } });
        restart();
    }

    // A fresh list screen at the bottom of a fresh stack.
    void restart()
    {
        list = BaseViewController::create();
        showRoot(list);
    }

    void TearDown() override
    {
        release();
        settle();
        service.stop();
        ScreenFixture::TearDown();
    }

    // Runs the application until `condition` holds or `seconds` real seconds have passed. Once
    // nothing is under way the virtual clock jumps to the next timer, up to five times `seconds`
    // on, so that overlays finish hiding; a check that nothing happens ends once replies are in.
    static bool waitFor(const std::function<bool()>& condition, double seconds = 10)
    {
        return testing_support::waitFor(condition, seconds * 5, seconds);
    }
    static void settle(double seconds = 0.3) { waitFor([] { return false; }, seconds); }

    // Pushes `screen` over the list with the bar shown, as the lists push their editors.
    template <typename Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen)
    {
        navigation->pushViewController(screen, false);
        settle(0.1);
        return screen;
    }

    std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }

    // The texts of the alerts shown, oldest first, as "title / message".
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> shown;
        for (const auto& alert : ui::Application::shared().alerts())
            shown.push_back(alert->title() + " / " + alert->message());
        return shown;
    }

    static void tapRightItem(ui::ViewController& screen)
    {
        auto item = screen.navigationItem().rightBarButtonItem();
        ASSERT_TRUE(item);
        item->sendAction();
    }

    static void tapRow(const std::shared_ptr<ui::TableView>& table, int row)
    {
        ASSERT_TRUE(table);
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*table, { 0, row }));
        settle(0.1);
    }

    // The value a form row shows (tag 1002 of the row's cell).
    static std::string shownValue(const std::shared_ptr<ui::TableView>& table, int row)
    {
        auto cell = table ? table->cellForRowAtIndexPath({ 0, row }) : nullptr;
        auto label = cell ? std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(1002)) : nullptr;
        return label ? label->text() : "(no row)";
    }

    fnd::Value lastParameter(const std::string& method) const
    {
        const auto requests = service.requestsFor(method);
        return requests.empty() || !requests.back().parameter ? fnd::Value() : *requests.back().parameter;
    }

    // Makes `method` wait for release() before it answers `reply`.
    void hold(const std::string& method, loopback::Reply reply)
    {
        holding_.emplace();
        service.on(method, [this, reply](const loopback::ReceivedRequest&) {
            std::unique_lock lock(holdMutex);
            holdReleased.wait(lock, [this] { return released; });
            return reply;
        });
    }
    void release()
    {
        holding_.reset();
        {
            std::lock_guard lock(holdMutex);
            released = true;
        }
        holdReleased.notify_all();
    }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
    std::shared_ptr<BaseViewController> list;
    std::optional<testing_support::WorkHold> holding_;
    std::mutex holdMutex;
    std::condition_variable holdReleased;
    bool released = false;
};
