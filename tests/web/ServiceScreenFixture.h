#pragma once

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"

#include <filesystem>
#include <string>
#include <vector>

// Screens against a loopback service that is both the service root and the web root, on the
// virtual clock, signed in as user 1001, with the packaged database in place for the traffic records.
class ServiceScreenFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", service.baseURL()}});
        Common::setObjectToUserDefaultsWithKey({{"userId", "1001"}}, UserDataManager::kUserDataKey);
        std::filesystem::create_directories(testing_support::sandboxRoot() / "Documents");
        std::filesystem::copy_file(JOBCLIENT_PACKAGED_JOB_DB, testing_support::sandboxRoot() / "Documents" / "job.db");
    }

    void TearDown() override
    {
        // Answers in flight finish now, while the members of the derived fixtures that the
        // handlers read are still alive; the service outlives them otherwise.
        service.stop();
        SQLiteUtil::sharedInstance().closeDataBase();
        ScreenFixture::TearDown();
    }

    static std::size_t trafficRows()
    {
        return SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow>{}).size();
    }

    // The alerts shown, oldest first, as "title / message".
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> shown;
        for (const auto& alert : ui::Application::shared().alerts())
            shown.push_back(alert->title() + " / " + alert->message());
        return shown;
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
};
