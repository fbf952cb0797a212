#pragma once

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/Reachability.h"
#include "platform/services/StandIns.h"
#include "store/DBConnection.h"
#include "store/DBUtils.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace store_testing {

// The moment a clock of the device's time zone shows that wall time.
inline fnd::Date localTime(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return fnd::Calendar::current().dateFromComponents({ year, month, day, hour, minute, second });
}

inline void setNow(fnd::Date date)
{
    testing_support::virtualClock()->setNow(date.secondsSince1970);
}

// A package as the build lays it (config, Info.plist, the built job.db and the job-function
// script), the device and the outside world as a fresh start finds them. The shared
// connections are closed afterwards: every test has a sandbox of its own.
class StoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        svc::resetStandIns();
        net::Reachability::internet().setStatus(net::Reachability::Status::ReachableViaWiFi);
        fnd::Device::current().reset();
        testing_support::writeClientPackage(packageSettings());
        auto& files = fnd::FileManager::defaultManager();
        ASSERT_TRUE(files.copyItem(JOBCLIENT_PACKAGED_JOB_DB, testing_support::packageDir() / "job.db"));
        ASSERT_TRUE(files.copyItem(JOBCLIENT_FUNCTIONS_SCRIPT, testing_support::packageDir() / "functions.sql"));
    }

    void TearDown() override
    {
        DBUtils::sharedDBUtils().closeDB();
        SQLiteUtil::sharedInstance().closeDataBase();
    }

    virtual fnd::Value packageSettings() { return fnd::Value::object(); }

    // What start-up does with the database, in its order.
    static void startDatabase()
    {
        auto& utils = DBUtils::sharedDBUtils();
        utils.closeDB();
        utils.setupDB("job.db");
        utils.createTable();
        utils.createTableFunctions();
        utils.openDB();
    }

    // A connection of the test's own on Documents "job.db".
    static std::shared_ptr<DBConnection> documentsDatabase()
    {
        auto connection = DBConnection::databaseWithPath(fnd::Sandbox::documents() / "job.db");
        EXPECT_TRUE(connection->open());
        return connection;
    }

    // The first column of the first row of `sql` as text; nothing when there is none.
    static std::optional<std::string> scalar(DBConnection& connection, const std::string& sql,
                                             const DBConnection::Arguments& arguments = {})
    {
        auto rows = connection.executeQuery(sql, arguments);
        if (!rows || !rows->next())
            return std::nullopt;
        return rows->stringForColumnIndex(0);
    }

    static bool tableExists(DBConnection& connection, const std::string& table)
    {
        return scalar(connection, "select count(*) from sqlite_master where type = 'table' and name = ?", { table }) == "1";
    }
};

// With the loopback service as the service root.
class StoreServiceTest : public StoreTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        StoreTest::SetUp();
    }

    fnd::Value packageSettings() override { return { { "serviceRoot", service.baseURL() } }; }

    loopback::LoopbackService service { testing_support::kTestCipherKey };
};

} // namespace store_testing
