#pragma once

#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Screens of a posting against a loopback service that plays the job service, with the
// package's code tables and pictures in place.
class PostingFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(service.start());
        net::Reachability::internet().setStatus(net::Reachability::Status::ReachableViaWiFi);
        ui::ImageLoader::shared().reset();
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.baseURL() } });
        for (const char* name : { "IndustryCode.plist", "EntTypeCode.plist", "EntScale.plist", "laber1.png",
                                  "laber2.png", "laber3.png", "activity_icon.png", "ico_goodpr.png", "星34x34.png",
                                  "星实心34x34.png", "arrow_moreoff.png", "jobnotexsit.jpg" }) {
            const auto source = std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name;
            if (std::filesystem::exists(source))
                fnd::FileManager::defaultManager().copyItem(source, testing_support::packageDir() / name);
        }
    }

    void TearDown() override
    {
        settle();
        ScreenFixture::TearDown();
        ui::ImageLoader::shared().reset();
    }

    static void signIn(const std::string& userId)
    {
        fnd::UserDefaults::standard().setObject("UserData", { { "userId", userId }, { "skin", "1" } });
    }

    // Runs the application until `condition` holds or `seconds` real seconds have passed. Once
    // nothing is under way the virtual clock jumps to the next timer, up to five times `seconds`
    // on, so that overlays finish hiding; a check that nothing happens ends once replies are in.
    static bool waitFor(const std::function<bool()>& condition, double seconds = 10)
    {
        return testing_support::waitFor(condition, seconds * 5, seconds);
    }
    // Lets replies on their way reach the main thread.
    static void settle(double seconds = 0.3) { waitFor([] { return false; }, seconds); }

    std::vector<loopback::ReceivedRequest> sent(const std::string& method) const { return service.requestsFor(method); }
    // The parameter of the last request for `method`; null when there was none.
    fnd::Value lastParameter(const std::string& method) const
    {
        const auto requests = service.requestsFor(method);
        return requests.empty() || !requests.back().parameter ? fnd::Value() : *requests.back().parameter;
    }

    static std::shared_ptr<ui::AlertView> shownAlert()
    {
        const auto& alerts = ui::Application::shared().alerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    static std::size_t alertCount() { return ui::Application::shared().alerts().size(); }
    // Title and message of the front alert, then presses its button `index`.
    static std::string answerAlert(int index = 0)
    {
        auto alert = shownAlert();
        if (!alert)
            return "(no alert)";
        auto text = alert->title() + "/" + alert->message();
        alert->pressButtonAtIndex(index);
        testing_support::runUntilIdle();
        return text;
    }

    std::shared_ptr<ui::ViewController> top() const
    {
        return navigation ? navigation->topViewController() : nullptr;
    }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
};
