#pragma once

// The shared shape of the request tables: one row per blocking call, each row run against every
// outcome the service can give, checking the value, the stored error text, the one traffic row
// and what the service received.

#include "core/UserDataManager.h"
#include "model/WXBaseModel.h"
#include "service/RequestCall.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace request_table {

enum class Outcome { Success, Refused, NotJson, NoCode, Offline };

inline const char* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Success: return "Success";
    case Outcome::Refused: return "Refused";
    case Outcome::NotJson: return "NotJson";
    case Outcome::NoCode: return "NoCode";
    case Outcome::Offline: return "Offline";
    }
    return "";
}

inline auto allOutcomes()
{
    return testing::Values(Outcome::Success, Outcome::Refused, Outcome::NotJson, Outcome::NoCode, Outcome::Offline);
}

constexpr const char* kStaleText = "an earlier error";
inline const fnd::Value kNone;

// The service on loopback as the service root, and the traffic table of the packaged database.
class RequestService : public testing::Test {
protected:
    void SetUp() override
    {
        if (realClock_)
            testing_support::useSystemClock();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() } });
        auto& store = SQLiteUtil::sharedInstance();
        ASSERT_TRUE(store.openDataBase());
        std::ifstream schema(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "job-schema.sql");
        std::stringstream text;
        text << schema.rdbuf();
        std::string statement;
        while (std::getline(text, statement, ';')) {
            if (statement.find_first_not_of(" \t\r\n") != std::string::npos) {
                ASSERT_EQ(store.exec(statement), 1) << statement;
            }
        }
    }

    void TearDown() override { SQLiteUtil::sharedInstance().closeDataBase(); }

    // For fixtures whose calls read the time: the exchanges still cross a real socket.
    void keepVirtualClock() { realClock_ = false; }

    static std::vector<NetWorkForFlow> trafficRows()
    {
        return SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow> {});
    }

    static std::shared_ptr<UserDataManager> session() { return UserDataManager::sharedUserDataManager(); }

    loopback::LoopbackService service { testing_support::kTestCipherKey };

private:
    bool realClock_ = true;
};

// Expiry checks against the virtual clock, in a zone eight hours east of GMT without summer
// time, so that local days differ from UTC ones.
class ExpiryService : public RequestService {
protected:
    ExpiryService() { keepVirtualClock(); }

    void SetUp() override
    {
        RequestService::SetUp();
        if (const char* tz = std::getenv("TZ"))
            savedZone_ = tz;
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
    }

    void TearDown() override
    {
        if (savedZone_)
            ::setenv("TZ", savedZone_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        RequestService::TearDown();
    }

private:
    std::optional<std::string> savedZone_;
};

inline fnd::Value result(long long value)
{
    return value;
}

inline fnd::Value result(const std::string& value)
{
    return value;
}

inline fnd::Value result(const std::optional<fnd::Value>& value)
{
    return value ? *value : fnd::Value();
}

// A record as the object of its set properties, in declaration order; null for no record.
inline fnd::Value recordValue(const WXBaseModel& record)
{
    fnd::Value object = fnd::Value::object();
    for (auto name : record.propertyNames()) {
        if (const fnd::Value* value = record.valueForKey(name))
            object[std::string(name)] = *value;
    }
    return object;
}

inline fnd::Value recordValue(const std::shared_ptr<WXBaseModel>& record)
{
    return record ? recordValue(*record) : fnd::Value();
}

template <class Record>
fnd::Value recordListValue(const std::vector<std::shared_ptr<Record>>& records)
{
    fnd::Value list = fnd::Value::array();
    for (const auto& record : records)
        list.push_back(recordValue(record));
    return list;
}

// One row of a results table: what the call sends and what each outcome gives.
struct Case {
    std::string name;
    std::string method; // the envelope's method, or the URL path of a form post
    fnd::Value parameter;
    fnd::Value data; // sent with respCode 2000
    std::function<fnd::Value()> call;
    fnd::Value success;
    fnd::Value refused;
    fnd::Value unreadable; // not JSON, or no respCode
    fnd::Value offline;
    bool storesText = true;
    std::string offlineText = RequestCall::kNetworkErrorText;
    std::string unreadableText = RequestCall::kNetworkErrorText;
    std::optional<std::string> successBody; // a whole reply in place of `data`
    std::optional<loopback::Fields> form;   // the fields of a form post
};

// A status call: 0 on success, the negated code on a refusal, -1 otherwise, with the text stored.
inline Case status(std::string name, std::string method, fnd::Value parameter, std::function<fnd::Value()> call)
{
    return { .name = std::move(name), .method = std::move(method), .parameter = std::move(parameter),
             .call = std::move(call), .success = 0, .refused = -3001, .unreadable = -1, .offline = -1 };
}

// A call that gives `success` on success and `failure` for every other outcome, storing no text.
inline Case fetch(std::string name, std::string method, fnd::Value parameter, fnd::Value data, fnd::Value success,
                  fnd::Value failure, std::function<fnd::Value()> call)
{
    return { .name = std::move(name), .method = std::move(method), .parameter = std::move(parameter),
             .data = std::move(data), .call = std::move(call), .success = std::move(success), .refused = failure,
             .unreadable = failure, .offline = failure, .storesText = false };
}

// A record call: the reply's data on success, nothing otherwise.
inline Case record(std::string name, std::string method, fnd::Value parameter, fnd::Value data,
                   std::function<fnd::Value()> call)
{
    fnd::Value success = data;
    return fetch(std::move(name), std::move(method), std::move(parameter), std::move(data), std::move(success), kNone,
                 std::move(call));
}

// The fields of a form as the service read them: text fields, and file parts with their bytes.
inline loopback::Fields formOf(const loopback::ReceivedRequest& request)
{
    if (request.parts.empty())
        return request.formFields;
    loopback::Fields fields;
    for (const auto& part : request.parts)
        fields.emplace_back(part.name, part.content);
    return fields;
}

// Runs one row against one outcome. `noCodeBody` is a reply without a code whose data the call
// would take if it ignored the code.
inline void runRow(loopback::LoopbackService& service, const Case& row, Outcome outcome, const char* refusalText,
                   const char* noCodeBody)
{
    auto answer = [&](loopback::Reply reply) {
        if (row.form)
            service.onPath(row.method, std::move(reply));
        else
            service.on(row.method, std::move(reply));
    };
    fnd::Value expected;
    std::string expectedText = kStaleText;
    switch (outcome) {
    case Outcome::Success:
        answer(row.successBody ? loopback::Reply::raw(*row.successBody, "application/json")
                               : loopback::Reply::success(row.data));
        expected = row.success;
        break;
    case Outcome::Refused:
        answer(loopback::Reply::envelope(3001, refusalText));
        expected = row.refused;
        if (row.storesText)
            expectedText = refusalText;
        break;
    case Outcome::NotJson:
        answer(loopback::Reply::raw("<html>busy</html>"));
        expected = row.unreadable;
        if (row.storesText)
            expectedText = row.unreadableText;
        break;
    case Outcome::NoCode:
        answer(loopback::Reply::raw(noCodeBody, "application/json"));
        expected = row.unreadable;
        if (row.storesText)
            expectedText = row.unreadableText;
        break;
    case Outcome::Offline:
        service.stop();
        expected = row.offline;
        if (row.storesText)
            expectedText = row.offlineText;
        break;
    }
    auto session = UserDataManager::sharedUserDataManager();
    session->setErrMsg(kStaleText);

    EXPECT_EQ(row.call(), expected);
    EXPECT_EQ(session->getErrMsg(), expectedText);

    auto rows = SQLiteUtil::sharedInstance().getNetworkFlow().value_or(std::vector<NetWorkForFlow> {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].downBytes() == "0", outcome == Outcome::Offline);
    if (outcome == Outcome::Offline)
        return;
    if (row.form) {
        auto received = service.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].path, row.method);
        EXPECT_FALSE(received[0].envelope);
        EXPECT_EQ(formOf(received[0]), *row.form);
        return;
    }
    auto received = service.requestsFor(row.method);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].parameterWasEnciphered);
    ASSERT_TRUE(received[0].parameter);
    EXPECT_EQ(*received[0].parameter, row.parameter);
}

// The parameter of a table: a row and an outcome, named "<row>_<outcome>".
using Param = std::tuple<Case, Outcome>;

inline std::string paramName(const testing::TestParamInfo<Param>& info)
{
    return std::get<0>(info.param).name + "_" + outcomeName(std::get<1>(info.param));
}

} // namespace request_table
