/*
 * Gives each test a running loopback service, a client package pointing at it, a stored user and a
 * job database in the sandbox. Setup goes from the service outwards, since the package needs its
 * address. Teardown runs the other way, taking down the screens before the database they may use.
 */
#pragma once

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/AlertView.h"
#include "store/SQLiteUtil.h"
#include "tests/assessment/AssessmentFixture.h"
#include "tests/support/ClientPackage.h"
#include "tools/loopback/LoopbackService.h"

#include <string>
#include <vector>

// Assessment screens against a loopback service, signed in as 10001.
class AssessmentServiceFixture : public AssessmentFixture {
protected:
    void SetUp() override
    {
        AssessmentFixture::SetUp();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.baseURL() } });
        signIn();
        std::filesystem::create_directories(testing_support::sandboxRoot() / "Documents");
        // copy_file throws if the target exists, so this relies on a sandbox without a job.db from
        // an earlier test.
        std::filesystem::copy_file(JOBCLIENT_PACKAGED_JOB_DB, testing_support::sandboxRoot() / "Documents" / "job.db");
        svc::SocialShare::shared().reset();
    }

    void TearDown() override
    {
        ui::Application::resetForTesting();
        // Lets callbacks still queued after the reset run out while the database is open.
        testing_support::runUntilQuiet(0.1);
        SQLiteUtil::sharedInstance().closeDataBase();
        AssessmentFixture::TearDown();
    }

    static void signIn()
    {
        Common::setObjectToUserDefaultsWithKey({ { "userId", "10001" }, { "skin", "1" } }, UserDataManager::kUserDataKey);
    }
    // Signing out means storing null under the key that signIn fills.
    static void signOut() { Common::setObjectToUserDefaultsWithKey(nullptr, UserDataManager::kUserDataKey); }

    // The alerts shown, oldest first, as "title / message".
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> shown;
        for (const auto& alert : ui::Application::shared().alerts())
            shown.push_back(alert->title() + " / " + alert->message());
        return shown;
    }

    // The "type" of every request of the method, in order.
    std::vector<std::string> typesSent(const std::string& method) const
    {
        std::vector<std::string> types;
        // A request without a parameter adds an empty string, so positions in the list still match
        // the order of requests.
        for (const auto& request : service.requestsFor(method))
            types.push_back(request.parameter ? fnd::stringValue(request.parameter->value("type", fnd::Value())) : "");
        return types;
    }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
};
