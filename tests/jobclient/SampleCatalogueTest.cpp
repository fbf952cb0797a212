/*
 * Starts the sample service, sends it requests through the client's own request code and checks
 * that the answers agree with one another: a list's rows with the details they open, a count with
 * the list it counts, and a change with the screens that show it. Each fixture test has a service
 * of its own and relies on the accounts' records starting as seeded. Changes are mostly made as
 * one account and read back as another or as nobody, so that a record kept for the wrong account
 * shows. Other tests read the sample's data folder or drive its kept state directly, with no
 * service running.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"
#include "core/AppConfig.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tools/sample-service/KeptState.h"
#include "tools/sample-service/SampleData.h"
#include "tools/sample-service/SampleService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <thread>

namespace {

using sample::SampleService;

// The demo account starts with seeded education, applications and finished reports; the new one
// starts with none of these. Most tests change the new account and use the demo one to show that
// nothing spilled over.
constexpr const char* kDemoUser = "10001";
constexpr const char* kNewUser = "10002";

// An absent member gives an empty string, so a comparison with "" holds for a missing key as well
// as for an empty text. Where that difference matters the callers look at contains first, or
// require a non-empty list before they compare.
std::string text(const fnd::Value& object, const char* key)
{
    const fnd::Value* value = fnd::member(object, key);
    return value ? fnd::stringValue(*value) : std::string();
}

// The sample service with its own data, over a real socket, asked as the client asks it.
class SampleCatalogueTest : public testing::Test {
protected:
    // The order matters: the key goes into the settings before the service is built from them, and
    // the client's package is written once the service runs, with that service's address. The
    // requests below name no address themselves, so the package is what leads them here.
    void SetUp() override
    {
        auto settings = SampleService::Settings::inFolder(SampleService::defaultRoot());
        settings.cipherKey = testing_support::kTestCipherKey;
        service = std::make_unique<SampleService>(settings);
        // A fatal failure in SetUp keeps the test body from running, so a service that cannot
        // start is reported once and not as a row of failed requests.
        ASSERT_TRUE(service->start());
        testing_support::writeClientPackage({ { "serviceRoot", service->baseURL() }, { "webRoot", service->baseURL() } });
    }

    // For requests that must succeed: a failure is recorded with the method and its parameter, and
    // the test goes on with whatever data came. Tests that expect a refusal call RequestCall::send
    // themselves and look at the outcome. It is static so that lambdas that capture nothing can
    // use it.
    static fnd::Value ask(const std::string& method, const fnd::Value& parameter)
    {
        auto outcome = RequestCall::send(method, parameter);
        EXPECT_TRUE(outcome.succeeded()) << method << " " << fnd::jsonText(parameter) << ": " << outcome.description;
        return outcome.data;
    }

    // Takes the parameter by value and fills in what the caller left out. With only a keyWord
    // given, the other filter keys are sent as empty texts and the window runs from 0 to 100. Keys
    // it does not know, such as jobNames or range, go through unchanged.
    static fnd::Value search(fnd::Value parameter)
    {
        for (const char* key : { "keyWord", "cityCode", "workMode", "salary", "updateTime", "competency", "userId" }) {
            if (!parameter.contains(key))
                parameter[key] = "";
        }
        // The two ends are set as a pair, so a caller that gives beginIndex has to give endIndex
        // too.
        if (!parameter.contains("beginIndex")) {
            parameter["beginIndex"] = "0";
            parameter["endIndex"] = "100";
        }
        return ask("/job/search", parameter);
    }

    // Goes through ask, so a posting that does not open is itself a failure, even where the caller
    // drops the result.
    static fnd::Value detail(const std::string& jobId) { return ask("/job/detail", { { "jobId", jobId } }); }

    std::unique_ptr<SampleService> service;
};

TEST_F(SampleCatalogueTest, AKeywordSearchReturnsOnlyMatchingJobsPagedAndFiltersNarrowIt)
{
    // The unfiltered list is the measure for the filters below: a filter the service ignored would
    // return as many rows as this.
    const auto all = search({ { "keyWord", "" } });
    const auto internships = search({ { "keyWord", "实习" } });
    ASSERT_GT(internships["jobList"].size(), 5u);
    EXPECT_LT(internships["jobList"].size(), all["jobList"].size());
    for (const auto& job : internships["jobList"]) {
        // The word may have matched the posting's name, its company or its job function, and the
        // detail is where this test reads the three of them.
        const auto full = detail(text(job, "jobId"));
        EXPECT_TRUE(text(full, "jobName").find("实习") != std::string::npos || text(full, "entName").find("实习") != std::string::npos
                    || text(full, "functionName").find("实习") != std::string::npos)
            << text(job, "jobName");
    }

    // Windows of ten, counted from 0, add up to the whole list without repeats.
    std::vector<std::string> paged;
    // The windows are 0 to 10, 10 to 20 and so on, the end not included. With 23 matches they
    // would give 10, 10 and 3 rows and then an empty page, which ends the loop. The total in each
    // page counts the whole result, not the page.
    for (int begin = 0; begin < 100; begin += 10) {
        const auto page = search({ { "keyWord", "实习" }, { "beginIndex", std::to_string(begin) }, { "endIndex", std::to_string(begin + 10) } });
        EXPECT_EQ(page["total"], internships["total"]);
        EXPECT_LE(page["jobList"].size(), 10u);
        for (const auto& job : page["jobList"])
            paged.push_back(text(job, "jobId"));
        if (page["jobList"].empty())
            break;
    }
    std::vector<std::string> whole;
    for (const auto& job : internships["jobList"])
        whole.push_back(text(job, "jobId"));
    // Compared as sequences, not as sets: a row repeated, dropped or moved between two pages fails
    // here.
    EXPECT_EQ(paged, whole);

    struct Case {
        fnd::Value filter;
        const char* key;   // the member of the detail every hit must have...
        std::string value; // ...with this text
    };
    // The filter's name is not always that of the member it acts on: salary is checked against
    // entType and workMode against type. The last row has an empty value, which sends it to the
    // prefix check in the loop.
    const Case cases[] = {
        { { { "workMode", "2" } }, "type", "2" },
        { { { "workMode", "3" }, { "cityCode", "2000000000" } }, "regionCode", "2000000000" },
        { { { "cityCode", "4300000000" } }, "regionCode", "4300000000" },
        { { { "salary", "5" } }, "entType", "5" },
        { { { "competency", "0101" } }, "functionName", "" },
    };
    for (const auto& row : cases) {
        const auto hits = search(row.filter)["jobList"];
        // Each filter has to leave something and take something away. Without the first check, a
        // filter that matched nothing would skip the inner loop and pass.
        EXPECT_FALSE(hits.empty()) << fnd::jsonText(row.filter);
        EXPECT_LT(hits.size(), all["jobList"].size()) << fnd::jsonText(row.filter);
        for (const auto& hit : hits) {
            const auto full = detail(text(hit, "jobId"));
            if (!row.value.empty()) {
                EXPECT_EQ(text(full, row.key), row.value) << fnd::jsonText(row.filter) << " " << text(hit, "jobName");
            } else {
                // A competency is the start of a longer function code, so equality would not do.
                // Searching backwards from position 0 can match only at the start, which makes a
                // result of 0 mean that the code begins with "0101".
                EXPECT_EQ(text(full, "function").rfind("0101", 0), 0u) << text(hit, "jobName");
            }
        }
    }
    // "兼职+实习" is both kinds and nothing else.
    std::set<std::string> kinds;
    // The number asked for is not the type of the rows here: workMode 4 must bring types 2 and 3
    // together. Collecting the types in a set lets one comparison show that both are there and
    // that nothing else is.
    const auto both = search({ { "workMode", "4" } });
    for (const auto& hit : both["jobList"])
        kinds.insert(text(hit, "type"));
    EXPECT_EQ(kinds, (std::set<std::string> { "2", "3" }));

    // Near a position only what lies within the range, nearest first.
    const auto near = search({ { "geoCoord", "116.3975,39.9087" }, { "range", "3" } })["jobList"];
    ASSERT_FALSE(near.empty());
    // Starts at 0 so that the first distance needs no case of its own. Equal distances may follow
    // each other, as the check allows them.
    double last = 0;
    for (const auto& hit : near) {
        const double km = std::stod(text(hit, "distance"));
        EXPECT_LE(km, 3.0);
        EXPECT_GE(km, last);
        last = km;
    }
    // The wider range must find more, which shows that the limit of 3 was what cut the list and
    // not a lack of postings.
    EXPECT_LT(near.size(), search({ { "geoCoord", "116.3975,39.9087" }, { "range", "20" } })["jobList"].size());
}

TEST_F(SampleCatalogueTest, AJobGroupCountsWhatItsSearchListsAndATypeAheadOneHoldsTheTypedWord)
{
    // The type-ahead carries the search bar's filters; a suggestion is searched by its name alone.
    const fnd::Value filters[] = {
        fnd::Value::object(),
        { { "cityCode", "2000000000" } },
        { { "workMode", "3" } },
        { { "entTypeCode", "5" } },
        { { "competency", "0101" } },
    };
    // The largest count met. If it stayed at 1, the comparison of counts with totals would say
    // little about how postings are added up.
    long long widest = 0;
    for (const char* key : { "开发", "实习", "工程师", "数据", "Java" }) {
        for (const auto& filter : filters) {
            // The filters all start out empty and the row's own filter overwrites its key, so each
            // request has the same keys. Five words with five filters make 25 requests.
            fnd::Value parameter { { "key", key },         { "cityCode", "" },     { "workMode", "" },   { "entTypeCode", "" },
                                   { "competency", "" },   { "beginIndex", "1" }, { "endIndex", "20" } };
            for (const auto& [name, value] : filter.items())
                parameter[name] = value;
            const auto reply = ask("/job/similar", parameter);
            const auto& groups = reply["jobgroups"];
            // Windows are counted from 1 here, so 1 to 20 allows twenty groups; the total may be
            // larger because it also counts the groups outside the window.
            EXPECT_LE(groups.size(), 20u) << "the request's window";
            EXPECT_GE(fnd::intValue(reply["total"]), static_cast<long long>(groups.size()));
            for (const auto& group : groups) {
                const auto name = text(group, "name");
                EXPECT_NE(name.find(key), std::string::npos) << key << ": " << name;
                // Repeats the type-ahead's filters in the search's terms: entTypeCode is sent as
                // salary, and the suggestion's name goes into jobNames while keyWord stays empty.
                // The group's count must then be the total of this search.
                const auto listed = search({ { "keyWord", "" },
                                             { "jobNames", name },
                                             { "cityCode", parameter["cityCode"] },
                                             { "workMode", parameter["workMode"] },
                                             { "salary", parameter["entTypeCode"] },
                                             { "competency", parameter["competency"] } });
                EXPECT_EQ(text(group, "count"), text(listed, "total")) << key << " " << fnd::jsonText(filter) << ": " << name;
                EXPECT_GT(fnd::intValue(group["count"]), 0) << name;
                widest = std::max(widest, fnd::intValue(group["count"]));
            }
            // A filter may leave a word without suggestions, but the word alone has to give some;
            // otherwise the loop over the groups would have had nothing to check.
            EXPECT_TRUE(!filter.empty() || !groups.empty()) << key;
        }
    }
    EXPECT_GT(widest, 1) << "a job function's suggestion counts all its postings";

    // A posting's similar-job groups are counted the same way.
    const auto similar = ask("/job/similar", { { "outJobId", "880104" }, { "key", "后端开发工程师" }, { "workMode", "5" }, { "cityCode", "" },
                                               { "industryCode", "" }, { "entTypeCode", "" }, { "updateTime", "" }, { "beginIndex", "1" },
                                               { "endIndex", "20" } })["jobgroups"];
    ASSERT_FALSE(similar.empty());
    for (const auto& group : similar) {
        EXPECT_NE(text(group, "name"), "后端开发工程师") << "the posting itself is left out";
        // The search repeats the workMode of 5 from the request above, since a count is comparable
        // only with a list made under the same filter.
        EXPECT_EQ(text(group, "count"), text(search({ { "keyWord", "" }, { "jobNames", text(group, "name") }, { "workMode", "5" } }), "total"))
            << text(group, "name");
    }
    // A word that no posting matches gives a successful reply with an empty list, not an error:
    // ask would record a failure for that.
    EXPECT_TRUE(ask("/job/similar", { { "key", "潜水教练" }, { "beginIndex", "1" }, { "endIndex", "20" } })["jobgroups"].empty());
}

TEST_F(SampleCatalogueTest, EveryJobOfEveryListOpensItsOwnDetail)
{
    // {method, parameter, list key, id key, name key}
    struct List {
        const char* method;
        fnd::Value parameter;
        const char* list;
        const char* id;
        const char* name;
    };
    // The same posting goes by different keys from list to list, jobId, partTimeId, internId or
    // plain id, so each row names the keys to read. Whatever the key, its value must open through
    // /job/detail.
    std::vector<List> lists = {
        { "/job/search", { { "keyWord", "" }, { "cityCode", "" }, { "workMode", "5" } }, "jobList", "jobId", "jobName" },
        { "/job/recommand", { { "keyWord", "" } }, "jobList", "jobId", "jobName" },
        { "/job/jobReco", { { "userId", kDemoUser } }, "jobList", "jobId", "jobName" },
        { "/partTime/search", { { "partTimeKey", "" }, { "partTimeCity", "" } }, "partTimeList", "partTimeId", "partTimeName" },
        { "/intern/search", { { "internKey", "" }, { "internCity", "" } }, "internList", "internId", "internName" },
        { "/newresume/interestJobs", { { "userId", kDemoUser }, { "regionCode", "" } }, "jobList", "id", "name" },
    };
    const auto companies = ask("/ent/famousList", { { "type", "" }, { "userId", "" } });
    // Adds one list of openings for each famous company, so a company without openings fails the
    // check for empty rows below.
    for (const auto& company : companies["famousEnts"])
        lists.push_back({ "/ent/hotJobList", { { "entId", text(company, "entId") } }, "jobs", "jobId", "jobName" });

    std::set<std::string> seen;
    for (const auto& list : lists) {
        const auto rows = ask(list.method, list.parameter)[list.list];
        EXPECT_FALSE(rows.empty()) << list.method << " " << fnd::jsonText(list.parameter);
        for (const auto& row : rows) {
            const auto full = detail(text(row, list.id));
            EXPECT_EQ(text(full, "jobName"), text(row, list.name)) << list.method;
            for (const char* key : { "entName", "minSalary" }) {
                // Lists differ in what their rows carry. Only a key that the row has is compared,
                // because text would turn a missing one into an empty string that never matches
                // the detail's.
                if (row.contains(key)) {
                    EXPECT_EQ(text(full, key), text(row, key)) << list.method;
                }
            }
            // A company's rows show the date the posting shows.
            if (row.contains("inValidTime")) {
                // The row holds a day alone while the detail's time may go on, so only the first
                // ten characters are compared: "2026-12-15 09:00:00" would be cut to "2026-12-15".
                EXPECT_EQ(text(row, "inValidTime"), text(full, "updateTime").substr(0, 10)) << list.method;
            }
            seen.insert(text(row, list.id));
        }
    }
    // A set of ids, so a posting found through several lists counts once.
    EXPECT_GE(seen.size(), 60u) << "every posting is listed somewhere";

    // An id in the shape of a path is treated as the id of an unknown posting: the service answers
    // with its not-found code and repeats the id in the description.
    auto unknown = RequestCall::send("/job/detail", { { "jobId", "../jobs" } });
    EXPECT_EQ(unknown.kind, RequestCall::Outcome::Kind::ServiceError);
    EXPECT_EQ(unknown.code, sample::CatalogueAnswers::kNotFoundCode);
    EXPECT_NE(unknown.description.find("../jobs"), std::string::npos);
}

TEST_F(SampleCatalogueTest, AFollowShowsOnTheFollowScreenAndTheCompanyPageUntilItEnds)
{
    const std::string entId = "51206";
    // Reads the follow in three places, the company list, the account's subscriptions and the
    // company's page, and expects them to agree before it returns the page's answer. Each call
    // below therefore checks all three.
    const auto followed = [&](const char* userId) {
        bool listed = false;
        // The reply is kept in a variable of its own: a reference into the temporary that ask
        // returns would not last through a range-for.
        const auto companies = ask("/ent/famousList", { { "type", "" }, { "userId", userId } });
        for (const auto& company : companies["famousEnts"]) {
            if (text(company, "entId") == entId)
                listed = text(company, "hasSub") == "1";
        }
        bool subscribed = false;
        const auto subs = ask("/ent/mySubList", { { "userId", userId } });
        // The subscriptions hold more than companies. Type "4" marks a company here, so an entry
        // of another type with the same id does not count as a follow.
        for (const auto& sub : subs["subs"])
            subscribed = subscribed || (text(sub, "entId") == entId && text(sub, "type") == "4");
        const bool page = text(ask("/partTime/entDetail", { { "entId", entId }, { "userId", userId } }), "issub") == "1";
        EXPECT_EQ(listed, page);
        EXPECT_EQ(subscribed, page);
        return page;
    };
    // The sequence has to start unfollowed, otherwise the follow below would prove nothing and the
    // count of 1 would not hold.
    EXPECT_FALSE(followed(kNewUser));
    ask("/like/subEnt", { { "entId", entId }, { "userId", kNewUser } });
    EXPECT_TRUE(followed(kNewUser));
    EXPECT_EQ(text(ask("/column/userOperaData", { { "userId", kNewUser } }), "attentionEnt"), "1");
    EXPECT_FALSE(followed(kDemoUser)) << "another account";
    EXPECT_FALSE(followed("")) << "signed out";
    ask("/like/unsubEnt", { { "entId", entId }, { "userId", kNewUser } });
    EXPECT_FALSE(followed(kNewUser));

    // Following needs an account and a company the service knows.
    EXPECT_EQ(RequestCall::send("/like/subEnt", { { "entId", entId }, { "userId", "" } }).kind, RequestCall::Outcome::Kind::ServiceError);
    // The account is valid in this request and the company is not, so the refusal must be about
    // the company, with the not-found code.
    EXPECT_EQ(RequestCall::send("/like/subEnt", { { "entId", "999" }, { "userId", kNewUser } }).code,
              sample::CatalogueAnswers::kNotFoundCode);
}

TEST_F(SampleCatalogueTest, FavouritesAndApplicationsShowInTheirListsAndMarksOfThatAccountOnly)
{
    const std::string jobId = "880130";
    // The four lambdas and calls used here read the same marks from different answers: the
    // posting's own state, the account's lists and the search results. A change must show in each
    // of them.
    const auto marks = [&](const char* userId) { return ask("/newresume/hasapplied", { { "jobId", jobId }, { "userId", userId } }); };
    const auto listed = [&](const char* method, const char* list, const char* userId) {
        const auto reply = ask(method, { { "userId", userId }, { "beginIndex", "0" }, { "endIndex", "20" } });
        for (const auto& entry : reply[list]) {
            if (text(entry["jobInfo"], "jobId") == jobId)
                return true;
        }
        return false;
    };
    const auto searchMark = [&](const char* userId) {
        const auto hits = search({ { "userId", userId } });
        for (const auto& hit : hits["jobList"]) {
            if (text(hit, "jobId") == jobId)
                return text(hit, "isapplied");
        }
        // Tells a posting missing from the results from one that is there unmarked; an empty text
        // or "0" would blur the two. It is a std::string because a lambda's returns must agree on
        // one type.
        return std::string("absent");
    };
    EXPECT_EQ(marks(kNewUser)["collected"], 0);
    EXPECT_FALSE(listed("/personal/collect", "collectList", kNewUser));

    ask("/job/collect", { { "jobId", jobId }, { "userId", kNewUser } });
    EXPECT_EQ(marks(kNewUser)["collected"], 1);
    EXPECT_EQ(text(ask("/job/iscollect", { { "jobId", jobId }, { "userId", kNewUser } }), "collectFlag"), "1");
    EXPECT_TRUE(listed("/personal/collect", "collectList", kNewUser));
    // A favourite is withdrawn through this method, with jobType telling its kind: "0" for a
    // posting here, "9" for a travel post in a later test.
    ask("/partTime/cancle", { { "jobId", jobId }, { "userId", kNewUser }, { "jobType", "0" } });
    EXPECT_EQ(marks(kNewUser)["collected"], 0);
    EXPECT_FALSE(listed("/personal/collect", "collectList", kNewUser));

    EXPECT_EQ(searchMark(kNewUser), "0");
    ask("/newresume/applyjob", { { "jobId", jobId }, { "userId", kNewUser }, { "resumeId", "1" } });
    EXPECT_EQ(marks(kNewUser)["applied"], 1);
    EXPECT_EQ(ask("/job/iscollect", { { "jobId", jobId }, { "userId", kNewUser } })["applyFlag"], 1);
    EXPECT_TRUE(listed("/newresume/candidateList", "applyList", kNewUser));
    EXPECT_EQ(searchMark(kNewUser), "1");
    // The batch takes its ids as one text separated by commas.
    ask("/newresume/batchApply", { { "jobIds", "880131,880132" }, { "userId", kNewUser }, { "resumeId", "1" } });
    int applied = 0;
    const auto support = ask("/newresume/supportJobs", { { "jobIds", "880130,880131,880132,880133" }, { "userId", kNewUser } });
    for (const auto& job : support["jobList"])
        applied += fnd::intValue(job["applied"]);
    // 880130 was applied for alone and 880131 and 880132 in the batch, while 880133 never was: 1 +
    // 1 + 1 + 0 makes 3. The fourth posting shows that the mark is not simply given to whatever is
    // asked about.
    EXPECT_EQ(applied, 3);

    // Neither another account nor a signed-out request carries the marks.
    for (const char* other : { kDemoUser, "" }) {
        // The empty id stands for a request made signed out. Its search must still list the
        // posting with the mark "0"; were the posting missing, searchMark would return "absent"
        // and fail.
        EXPECT_EQ(marks(other)["applied"], 0) << other;
        EXPECT_EQ(searchMark(other), "0") << other;
        EXPECT_FALSE(listed("/newresume/candidateList", "applyList", other)) << other;
    }
    EXPECT_TRUE(ask("/personal/collect", { { "userId", "" } })["collectList"].empty());
}

// What an account's seed names (favourites, applications, reminders, follows, messages read) is
// an item the catalogue holds: else a favourite opens an empty page and a count counts nothing.
TEST(SampleSeeds, EveryIdAnAccountsRecordsNameIsAnItemTheCatalogueHolds)
{
    // The catalogue is opened straight from the data folder, with the path the service's settings
    // would use, so this test needs no fixture and no running service.
    const auto data = SampleService::Settings::inFolder(SampleService::defaultRoot()).dataDir;
    const sample::Catalogue catalogue(data / "catalogue");
    const std::string webRoot = "http://127.0.0.1:1";
    struct Named {
        const char* record;
        const char* kind;
        const char* idKey;
    };
    // Maps the number a favourite carries as its kind to the catalogue's collection and the key
    // that holds the id there. A favourite of kind "2" with some id is thus looked up among the
    // talks by campusTalkId.
    const std::map<std::string, Named> favouriteKinds = {
        { "1", { "favourites", "jobs", "jobId" } },      { "2", { "favourites", "talks", "campusTalkId" } },
        { "3", { "favourites", "fairs", "recruitId" } }, { "8", { "favourites", "articles", "articleId" } },
        { "9", { "favourites", "travel", "id" } },
    };
    const auto messages = catalogue.items("messages", webRoot);
    ASSERT_FALSE(messages.empty());

    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data / "catalogue" / "accounts")) {
        // The file's name without its extension is the account's id, so a seed added to the folder
        // is checked without a change here.
        const auto userId = entry.path().stem().string();
        const auto seed = catalogue.accountSeed(userId, webRoot);
        ASSERT_FALSE(seed.empty()) << entry.path();
        ++seeds;
        std::vector<std::pair<Named, std::string>> named;
        for (const auto& favourite : seed.value("favourites", fnd::Value::array())) {
            auto kind = favouriteKinds.find(text(favourite, "kind"));
            // Fatal, because the next line reads through the iterator: a favourite of a kind
            // missing from the table would otherwise read past the map's end.
            ASSERT_NE(kind, favouriteKinds.end()) << userId << " " << fnd::jsonText(favourite);
            named.push_back({ kind->second, text(favourite, "id") });
        }
        for (const auto& application : seed.value("applications", fnd::Value::array()))
            named.push_back({ { "applications", "jobs", "jobId" }, text(application, "jobId") });
        // Reminders and follows are plain lists of ids, while favourites and applications are
        // objects with an id inside; hence stringValue on the entry itself.
        for (const auto& talk : seed.value("reminders", fnd::Value::array()))
            named.push_back({ { "reminders", "talks", "campusTalkId" }, fnd::stringValue(talk) });
        for (const auto& company : seed.value("follows", fnd::Value::array()))
            named.push_back({ { "follows", "companies", "entId" }, fnd::stringValue(company) });
        for (const auto& [what, id] : named)
            EXPECT_FALSE(catalogue.find(what.kind, what.idKey, id, webRoot).is_null())
                << userId << "'s " << what.record << " name " << what.kind << " " << id << ", which the catalogue does not hold";

        // A notice to everyone is read under its id followed by the account's.
        std::set<std::string> delivered;
        // Builds the ids under which this account can have got a message. One without "to" goes to
        // everyone, and with the id 7 would reach account 10001 as "710001". One with "to" keeps
        // its own id and counts only if the account is named there.
        for (const auto& message : messages) {
            const fnd::Value* to = fnd::member(message, "to");
            if (!to)
                delivered.insert(text(message, "id") + userId);
            else if (std::any_of(to->begin(), to->end(), [&](const fnd::Value& one) { return fnd::stringValue(one) == userId; }))
                delivered.insert(text(message, "id"));
        }
        for (const auto& read : seed.value("readMessages", fnd::Value::array()))
            EXPECT_TRUE(delivered.count(fnd::stringValue(read))) << userId << " has read " << fnd::stringValue(read) << ", a message it was never sent";
    }
    // An empty folder would pass the whole loop, so at least one seed must have been read.
    EXPECT_GT(seeds, 0);
}

TEST_F(SampleCatalogueTest, ATalksRowAndItsDetailAgreeAndARegionListsOnlyItsTalks)
{
    struct Region {
        const char* code;
        const char* city; // every talk of the region is in this city
    };
    // The third region has no city name, which leaves out the city check for it: only the code of
    // its talks is compared then.
    for (const auto& region : { Region { "2000000000", "北京" }, Region { "4300000000", "重庆" }, Region { "2400000000", "" } }) {
        const auto home = ask("/campusTalk/indexList", { { "regionCode", region.code } });
        const auto found = ask("/campusTalk/search", { { "cityCode", region.code }, { "keyWord", "" }, { "beginIndex", "0" }, { "endIndex", "100" } });
        EXPECT_FALSE(home["campustalks"].empty()) << region.code;
        EXPECT_FALSE(found["campusTalkList"].empty()) << region.code;
        // The home list spells its keys in lower case, starttime and universityname, where the
        // detail writes startTime and universityName. The values must be the same for the same
        // talk.
        for (const auto& row : home["campustalks"]) {
            const auto talk = ask("/campusTalk/detail", { { "campusTalkId", text(row, "id") }, { "userId", "" } });
            EXPECT_EQ(text(talk, "startTime"), text(row, "starttime"));
            EXPECT_EQ(text(talk, "universityName"), text(row, "universityname"));
            if (*region.city) {
                EXPECT_EQ(text(row, "cityname"), region.city);
            }
        }
        for (const auto& row : found["campusTalkList"]) {
            const auto talk = ask("/campusTalk/detail", { { "campusTalkId", text(row, "campusTalkId") }, { "userId", "" } });
            EXPECT_EQ(text(talk, "campusTalkName"), text(row, "campusTalkName"));
            EXPECT_EQ(text(talk, "startTime"), text(row, "startTime"));
            EXPECT_EQ(text(talk, "cityName"), text(row, "cityName"));
            // Only the first two digits name the region for this check: "2000000000" gives "20",
            // so a talk whose code differs further on still belongs.
            EXPECT_EQ(text(talk, "regionCode").substr(0, 2), std::string(region.code).substr(0, 2));
        }
    }
    // A school narrows the region's list to its own talks.
    const auto school = ask("/campusTalk/search", { { "cityCode", "2000000000" }, { "university", "10001" }, { "keyWord", "" } });
    // Without this, a school whose talks were not found would pass the loop below unseen.
    ASSERT_FALSE(school["campusTalkList"].empty());
    for (const auto& row : school["campusTalkList"])
        EXPECT_EQ(text(row, "universityName"), "北京大学");
}

TEST_F(SampleCatalogueTest, TalksAreHeldAtTheHoursTalksAreHeldEachNamedOnceInItsCityAndDay)
{
    std::map<std::string, int> byHour;
    std::set<std::string> named;
    int talks = 0;
    // Asks twice, without a word on isOver and then with "1". Both replies go into the same set
    // and the same counts, so a talk listed in both would be reported below as named twice.
    for (const char* over : { "", "1" }) {
        const auto found = ask("/campusTalk/search", { { "cityCode", "9000000000" }, { "keyWord", "" }, { "isOver", over },
                                                       { "beginIndex", "0" }, { "endIndex", "1000" } });
        for (const auto& row : found["campusTalkList"]) {
            const auto start = text(row, "startTime");
            // Fatal, since the cuts below depend on the form: in "2026-12-15 14:00:00", 19
            // characters long, the first ten are the day and the five from position 11 are
            // "14:00". A text too short for that would make substr throw.
            ASSERT_EQ(start.size(), 19u) << start;
            ++byHour[start.substr(11, 5)];
            ++talks;
            // The key joins the city, the day and the name, so one name may come back in another
            // city or on another day, but not twice in the same place and day.
            EXPECT_TRUE(named.insert(text(row, "cityName") + start.substr(0, 10) + text(row, "campusTalkName")).second)
                << text(row, "campusTalkName") << " twice in " << text(row, "cityName") << " on " << start.substr(0, 10);
        }
    }
    ASSERT_GT(talks, 50);
    // Mornings, afternoons and evenings, no hour holding more than a fifth of them.
    EXPECT_GE(byHour.size(), 6u);
    // Multiplying keeps the test in whole numbers: with 60 talks, an hour may hold 12, since 12 *
    // 5 is 60, but not 13. The failure message names the hour.
    for (const auto& [hour, count] : byHour)
        EXPECT_LE(count * 5, talks) << count << " talks at " << hour;
}

TEST_F(SampleCatalogueTest, NamesOfASeasonAreDatedInItsSeason)
{
    // The sample is written for the middle of December 2026: a talk, fair or activity named for
    // a season falls in that season's months, and the banners of today name no other season.
    testing_support::virtualClock()->setNow(1797307200);
    // Neighbouring seasons share months: August may be called summer or autumn, and November and
    // December autumn or winter.
    const std::vector<std::pair<std::string, std::set<int>>> seasons
        = { { "春季", { 2, 3, 4, 5 } }, { "夏季", { 6, 7, 8 } }, { "秋季", { 8, 9, 10, 11, 12 } }, { "冬季", { 11, 12, 1, 2 } } };
    // Reads the month from positions 5 and 6, so "2026-12-15" gives 12. A name without a season's
    // word fits at once, and a name with two such words has to fit both.
    const auto inSeason = [&](const std::string& name, const std::string& date) {
        const int month = std::stoi(date.substr(5, 2));
        for (const auto& [word, months] : seasons) {
            if (name.find(word) != std::string::npos && !months.contains(month))
                return false;
        }
        return true;
    };
    int dated = 0;
    const auto talks = ask("/campusTalk/search", { { "cityCode", "9000000000" }, { "keyWord", "" }, { "beginIndex", "0" }, { "endIndex", "1000" } });
    for (const auto& row : talks["campusTalkList"]) {
        EXPECT_TRUE(inSeason(text(row, "campusTalkName"), text(row, "startTime"))) << text(row, "campusTalkName") << " " << text(row, "startTime");
        ++dated;
    }
    const auto fairs = ask("/recruit/search", { { "cityCode", "9000000000" }, { "keyWord", "" }, { "beginIndex", "0" }, { "endIndex", "1000" } });
    for (const auto& row : fairs["recruitList"]) {
        EXPECT_TRUE(inSeason(text(row, "recuritName"), text(row, "startTime"))) << text(row, "recuritName") << " " << text(row, "startTime");
        ++dated;
    }
    const auto cards = ask("/travel/activityList", fnd::Value::object());
    for (const auto& card : cards["activityList"]) {
        const auto begins = text(card, "beginTime");
        // An activity's beginTime is not required to be a date here. Only a text of at least ten
        // characters with a dash after the year is read as one; anything else would make the
        // month's conversion throw or mislead. The card is counted either way.
        if (begins.size() >= 10 && begins[4] == '-') {
            EXPECT_TRUE(inSeason(text(card, "name"), begins)) << text(card, "name") << " " << begins;
        }
        ++dated;
    }
    EXPECT_GT(dated, 100);
    const auto banners = ask("/indexPage/GetList", fnd::Value::object());
    ASSERT_FALSE(banners["pages"].empty());
    // Banners bring no date of their own, so their titles are held against the sample's day.
    for (const auto& banner : banners["pages"])
        EXPECT_TRUE(inSeason(text(banner, "title"), "2026-12-15")) << text(banner, "title");
}

TEST_F(SampleCatalogueTest, TheDemoStudentIsA2027GraduateWhoseResumeEndsThen)
{
    // The reply is the list itself, with no key around it, unlike the practice entries below.
    const auto education = ask("/resume/edu/list", { { "userId", kDemoUser } });
    ASSERT_FALSE(education.empty());
    for (const auto& entry : education) {
        EXPECT_EQ(text(entry, "graduateDate").substr(0, 4), "2027");
        EXPECT_EQ(text(entry, "enrolDate").substr(0, 4), "2023");
    }
    // What the student did at school lies within the years of study.
    std::vector<std::string> dates;
    // Practice entries are asked for kind by kind, and their dates go into one list with those of
    // the work entries, whose keys are startDate and endDate in place of startTime and endTime.
    for (const char* kind : { "1", "2", "3", "4", "5" }) {
        const auto practice = ask("/resume/practice/list", { { "userId", kDemoUser }, { "type", kind } });
        for (const auto& entry : practice["list"]) {
            for (const char* key : { "startTime", "endTime" })
                dates.push_back(text(entry, key));
        }
    }
    const auto work = ask("/resume/work/list", { { "userId", kDemoUser } });
    for (const auto& entry : work) {
        for (const char* key : { "startDate", "endDate" })
            dates.push_back(text(entry, key));
    }
    ASSERT_GT(dates.size(), 4u);
    std::string latest;
    for (const auto& date : dates) {
        // An entry without a date in one of its keys gives an empty text, which sorts before every
        // date and would fail the lower bound.
        if (date.empty())
            continue;
        // Dates written year first with two-digit parts compare as texts in the order of time, so
        // no parsing is needed: "2026-11-30" is below "2026-12-01".
        EXPECT_GE(date, "2023-09-01") << date;
        EXPECT_LE(date, "2027-07-01") << date;
        latest = std::max(latest, date);
    }
    EXPECT_EQ(latest.substr(0, 4), "2027");
}

// Every date any data file of the sample holds, as served on the sample's day: what happened lies
// within the demo student's years at school (a 2027 graduate who enrolled in 2023), what is to
// come before the graduation summer's end, and a birthday makes a student of that year's age.
TEST_F(SampleCatalogueTest, EveryDateTheSampleServesFitsA2027GraduatesYears)
{
    // Set before the files are read, because their placeholders are filled in below and the texts
    // are judged as of this day.
    testing_support::virtualClock()->setNow(1797307200);
    // Takes a text that begins with a year of 19xx or 20xx and a month, with the day optional.
    // What follows the date is ignored, so a time after it does no harm; a date in the middle of a
    // sentence is not looked at.
    const std::regex date(R"(^((?:19|20)\d\d)-(\d\d?)(?:-(\d\d?))?)");
    int dates = 0;
    std::vector<std::string> outOfSeason;
    const auto check = [&](const std::filesystem::path& file, const std::string& key, const std::string& value) {
        std::smatch found;
        if (!std::regex_search(value, found, date))
            return;
        ++dates;
        std::string lowered = key;
        // The conversion goes through unsigned char because tolower is undefined for negative
        // values, which a plain char of a non-ASCII text can hold.
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
        // "2027-3" reads as the month's first day; each part two digits, so that texts compare as dates.
        const auto twoDigits = [](const std::string& part) { return part.size() == 1 ? "0" + part : part; };
        const std::string day = found.str(1) + "-" + twoDigits(found.str(2)) + "-" + twoDigits(found[3].matched ? found.str(3) : "1");
        // A key with "birth" in it is judged by its year alone, 2000 to 2008. Other dates must lie
        // between the two days, both included: "2023-9" becomes "2023-09-01" and just fits, while
        // "2027-8" becomes "2027-08-01" and does not.
        const bool fits = lowered.find("birth") != std::string::npos
            ? std::stoi(found[1]) >= 2000 && std::stoi(found[1]) <= 2008
            : day >= "2023-09-01" && day <= "2027-07-31";
        // Misfits are gathered rather than reported one at a time, so that the comparison with an
        // empty list at the end prints them together, each with its file and key.
        if (!fits)
            outOfSeason.push_back(file.lexically_relative(SampleService::defaultRoot()).string() + " " + key + ": " + value);
    };
    // A std::function, because the lambda has to call itself by name. Members of an object are
    // judged under their own key, and members of an array under the array's, so a list of
    // birthdays would still be read as birthdays.
    const std::function<void(const std::filesystem::path&, const std::string&, const fnd::Value&)> walk
        = [&](const std::filesystem::path& file, const std::string& key, const fnd::Value& value) {
              if (value.is_string())
                  check(file, key, value.get<std::string>());
              else if (value.is_object())
                  for (const auto& [name, member] : value.items())
                      walk(file, name, member);
              else if (value.is_array())
                  for (const auto& member : value)
                      walk(file, key, member);
          };
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SampleService::defaultRoot() / "data")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json")
            continue;
        const auto text = fnd::FileManager::defaultManager().textContents(entry.path());
        ASSERT_TRUE(text) << entry.path();
        // The files hold placeholders that the service fills in as it serves them, so the text is
        // expanded before it is parsed; parsing the raw text would not show the dates a client
        // gets.
        const auto parsed = fnd::parseJson(sample::SampleData::expandPlaceholders(*text, "http://sample.test"));
        ASSERT_TRUE(parsed) << entry.path();
        walk(entry.path(), "", *parsed);
        ++files;
    }
    // These lower bounds catch a walk that found the wrong folder or a pattern that matches
    // nothing, either of which would leave the list of misfits empty.
    EXPECT_GT(files, 100);
    EXPECT_GT(dates, 500);
    EXPECT_EQ(outOfSeason, std::vector<std::string>());
}

TEST_F(SampleCatalogueTest, AReminderIsInMyCareerTalksAndTheDetailUntilCancelled)
{
    const auto home = ask("/campusTalk/indexList", { { "regionCode", "2100000000" } });
    ASSERT_FALSE(home["campustalks"].empty());
    // The id is taken from the region's list and not written out, so the test does not depend on
    // one talk staying in the data.
    const std::string id = text(home["campustalks"][0], "id");
    // Looks for the talk in the account's list and reads isRemind in its detail, and expects the
    // same answer from both before it returns one. The whole sequence below runs through this
    // check.
    const auto reminded = [&](const char* userId) {
        const auto list = ask("/campusTalk/remindList", { { "userId", userId }, { "beginIndex", "1" }, { "endIndex", "20" } });
        bool listed = false;
        for (const auto& row : list["campusTalkList"])
            listed = listed || text(row, "campusTalkId") == id;
        const auto detail = ask("/campusTalk/detail", { { "campusTalkId", id }, { "userId", userId } });
        EXPECT_EQ(listed, text(detail, "isRemind") == "1") << userId;
        return listed;
    };
    EXPECT_FALSE(reminded(kNewUser));
    // The setter calls the talk campusId where the detail takes campusTalkId, and op switches the
    // reminder: "1" sets it and "0" takes it away.
    EXPECT_EQ(text(ask("/campusTalk/setRemind", { { "campusId", id }, { "userId", kNewUser }, { "op", "1" } }), "state"), "1");
    EXPECT_TRUE(reminded(kNewUser));
    EXPECT_FALSE(reminded(kDemoUser));
    EXPECT_FALSE(reminded(""));
    ask("/campusTalk/setRemind", { { "campusId", id }, { "userId", kNewUser }, { "op", "0" } });
    EXPECT_FALSE(reminded(kNewUser));
}

TEST_F(SampleCatalogueTest, ResumeEntriesAreAddedChangedAndDeletedInTheirLists)
{
    const auto education = [&](const char* userId) { return ask("/resume/edu/list", { { "userId", userId } }); };
    EXPECT_TRUE(education(kNewUser).empty());
    EXPECT_FALSE(education(kDemoUser).empty());

    // An entry is added with an empty eduId; the service gives it one, which the test reads back
    // from the list to change and delete it.
    ask("/resume/edu/edit", { { "actionType", "add" }, { "userId", kNewUser }, { "eduId", "" }, { "universityId", "10003" },
                              { "majorId", "080901" }, { "graduateId", "4" }, { "enrolDate", "2023-09-01" },
                              { "graduateDate", "2027-07-01" }, { "isDefault", "1" }, { "viewScope", "1" } });
    auto added = education(kNewUser);
    ASSERT_EQ(added.size(), 1u);
    // Only ids were sent, and the list shows names: the service has looked up university 10003 and
    // degree 4 in its own tables.
    EXPECT_EQ(text(added[0], "universityName"), "清华大学");
    EXPECT_EQ(text(added[0], "graduateName"), "本科");
    const auto eduId = text(added[0], "eduId");
    // The change goes through the same method, told apart by actionType. The list must still hold
    // one entry with the same eduId, which shows that it was replaced in place and not added
    // beside the old one.
    ask("/resume/edu/edit", { { "actionType", "modify" }, { "userId", kNewUser }, { "eduId", eduId }, { "universityId", "10001" },
                              { "majorId", "080901" }, { "graduateId", "5" }, { "enrolDate", "2023-09-01" },
                              { "graduateDate", "2026-07-01" } });
    auto changed = education(kNewUser);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(text(changed[0], "universityName"), "北京大学");
    EXPECT_EQ(text(changed[0], "graduateName"), "硕士");
    EXPECT_EQ(text(changed[0], "eduId"), eduId);
    ask("/resume/edu/delete", { { "userId", kNewUser }, { "eduId", eduId } });
    EXPECT_TRUE(education(kNewUser).empty());
    // Deleting the entry again is refused, because the first deletion left nothing under that id.
    EXPECT_EQ(RequestCall::send("/resume/edu/delete", { { "userId", kNewUser }, { "eduId", eduId } }).code,
              sample::CatalogueAnswers::kNotFoundCode);

    // Work entries and practice entries of a kind alike.
    ask("/resume/work/edit", { { "actionType", "add" }, { "userId", kNewUser }, { "entName", "星河科技有限公司" }, { "position", "实习生" } });
    const auto work = ask("/resume/work/list", { { "userId", kNewUser } });
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(text(work[0], "entName"), "星河科技有限公司");
    // Kind "1" is asked for and nothing of another kind may come. The demo account is used because
    // the new one has no practice entries, as the last check shows.
    const auto practice = ask("/resume/practice/list", { { "userId", kDemoUser }, { "type", "1" } });
    ASSERT_FALSE(practice["list"].empty());
    for (const auto& entry : practice["list"])
        EXPECT_EQ(text(entry, "type"), "1");
    EXPECT_TRUE(ask("/resume/practice/list", { { "userId", kNewUser }, { "type", "" } })["list"].empty());
}

TEST_F(SampleCatalogueTest, TheProfileSkinCoverAndAvatarAreKeptInTheAccountsRecord)
{
    const auto record = [&](const char* userId) { return ask("/join/getBaseInfo", { { "userId", userId } }); };
    // The name the service shows while the account has no real name; once one is saved below,
    // showName follows it.
    EXPECT_EQ(text(record(kNewUser), "showName"), "新同学");
    ask("/personal/baseinfo/edit", { { "userId", kNewUser }, { "realName", "王芳" }, { "gender", "2" }, { "birthDay", "2004-03-08" },
                                     { "phoneNo", "" }, { "email", "wangfang@example.com" }, { "cityCode", "4300000000" },
                                     { "jobIntent", "测试工程师" }, { "jobType", "3" } });
    // One method keeps two settings: type "2" sets the skin and type "1" the background, with mark
    // as the value.
    ask("/travel/setSkin", { { "userId", kNewUser }, { "type", "2" }, { "mark", "3" } });
    ask("/travel/setSkin", { { "userId", kNewUser }, { "type", "1" }, { "mark", "11" } });
    // Read once after the three changes, so that a later one that overwrote the whole record would
    // show as an earlier value lost. The userName is still the sign-in number, although phoneNo
    // was sent empty.
    auto changed = record(kNewUser);
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>> {
             { "realName", "王芳" }, { "showName", "王芳" }, { "email", "wangfang@example.com" }, { "cityCode", "4300000000" },
             { "jobIntent", "测试工程师" }, { "skin", "3" }, { "background", "11" }, { "userName", "13800138001" } })
        EXPECT_EQ(text(changed, key), value) << key;
    // A setting outside its range is refused and changes nothing.
    for (const auto& [type, mark] : { std::pair { "2", "5" }, { "1", "0" }, { "7", "1" } })
        EXPECT_NE(RequestCall::send("/travel/setSkin", { { "userId", kNewUser }, { "type", type }, { "mark", mark } }).code, 2000) << type << mark;
    EXPECT_EQ(text(record(kNewUser), "skin"), "3");

    ask("/personal/ease/avatar", { { "userId", kNewUser } });
    EXPECT_EQ(text(record(kNewUser), "imgUrl"), "");
    // The demo account's record is its own.
    EXPECT_EQ(text(record(kDemoUser), "realName"), "李明");
    EXPECT_EQ(text(record(kDemoUser), "skin"), "1");
    // Without an account there is no record to change. The code 4010 comes back for an empty
    // userId in several of the tests below as well.
    EXPECT_EQ(RequestCall::send("/travel/setSkin", { { "userId", "" }, { "type", "2" }, { "mark", "2" } }).code, 4010);
}

TEST_F(SampleCatalogueTest, FeedbackOpensAThreadInMyFeedbackThatRepliesJoinAndOpeningReads)
{
    const auto threads = [&](const char* userId) {
        return ask("/msg/cusMsgList", { { "userId", userId }, { "beginIndex", "1" }, { "endIndex", "10" } })["messages"];
    };
    // The count comes as text and is compared as text throughout.
    const auto unread = [&](const char* userId) { return text(ask("/msg/msgCount", { { "userId", userId } }), "cusMsgCount"); };
    EXPECT_TRUE(threads(kNewUser).empty());
    EXPECT_EQ(unread(kNewUser), "0");
    // Kept to compare with after the new account has written: the demo account's number of threads
    // must not grow.
    const auto demoThreads = threads(kDemoUser).size();
    EXPECT_EQ(unread(kDemoUser), "1");

    // The scores go with the text, and one of them is left empty: the feedback is taken all the
    // same.
    ask("/personal/feedback", { { "userId", kNewUser }, { "content", "宣讲会地图打不开" }, { "source", "5" }, { "ui", "4" },
                                { "convenience", "3" }, { "speed", "" }, { "abundant", "5" }, { "readablity", "4" } });
    const auto mine = threads(kNewUser);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_FALSE(text(mine[0], "replyContent").empty()) << "the desk acknowledges it";
    EXPECT_EQ(unread(kNewUser), "1");
    const auto id = text(mine[0], "id");
    ask("/user/msgSend", { { "userId", kNewUser }, { "targetId", id }, { "content", "在北京大学的详情页" } });
    // This request names the thread but no account, and it is what marks the reply as read: the
    // count of 1 from before is 0 after it.
    const auto thread = ask("/msg/cusMsgDetail", { { "id", id } });
    EXPECT_EQ(text(thread, "content"), "宣讲会地图打不开");
    EXPECT_EQ(text(thread, "userName"), "我");
    // The acknowledgement and the account's own reply make two messages. The opening text is not
    // among them; it is the thread's content.
    ASSERT_EQ(thread["messages"].size(), 2u);
    EXPECT_EQ(text(thread["messages"][1], "content"), "在北京大学的详情页");
    EXPECT_EQ(text(thread["messages"][1], "userName"), "我");
    EXPECT_EQ(unread(kNewUser), "0") << "opening the thread read its reply";

    // Another account neither sees nor joins the thread; an unknown thread is not found.
    EXPECT_EQ(threads(kDemoUser).size(), demoThreads);
    // The demo account gets the not-found code for a thread that does exist, the same as for an
    // unknown one.
    EXPECT_EQ(RequestCall::send("/user/msgSend", { { "userId", kDemoUser }, { "targetId", id }, { "content", "x" } }).code,
              sample::CatalogueAnswers::kNotFoundCode);
    EXPECT_EQ(RequestCall::send("/msg/cusMsgDetail", { { "id", "1" } }).code, sample::CatalogueAnswers::kNotFoundCode);
    EXPECT_EQ(RequestCall::send("/personal/feedback", { { "userId", "" }, { "content", "x" } }).code, 4010);
    // Asked again after the refusals, to show that the refused reply was not added.
    EXPECT_EQ(ask("/msg/cusMsgDetail", { { "id", id } })["messages"].size(), 2u);
}

TEST_F(SampleCatalogueTest, EachAccountHasItsOwnSystemMessagesEachWithItsOwnDetailAndReadMarks)
{
    const auto list = [&](const char* userId) {
        // The window of 100 is wide enough for the whole list, which is what lets the total be
        // compared with the number of rows.
        return ask("/msg/sysMsgList", { { "userId", userId }, { "beginIndex", "1" }, { "endIndex", "100" } });
    };
    const auto unread = [&](const char* userId) { return text(ask("/msg/msgCount", { { "userId", userId } }), "sysMsgCount"); };
    const auto demo = list(kDemoUser);
    const auto fresh = list(kNewUser);
    EXPECT_GT(demo["messages"].size(), 10u) << "enough to page";
    EXPECT_EQ(demo["total"], demo["messages"].size());
    EXPECT_LT(fresh["messages"].size(), demo["messages"].size());
    EXPECT_TRUE(list("")["messages"].empty());

    std::set<std::string> ids;
    std::set<std::string> contents;
    for (const auto& row : demo["messages"]) {
        // Opening the detail also marks the message as read, so after this loop over the full list
        // the account has nothing unread.
        const auto detail = ask("/msg/sysMsgDetail", { { "userId", kDemoUser }, { "id", text(row, "id") } });
        EXPECT_EQ(text(detail, "auditTime"), text(row, "auditTime"));
        EXPECT_EQ(text(detail, "msgTypeDesc"), text(row, "msgTypeDesc"));
        ids.insert(text(row, "id"));
        contents.insert(text(detail, "content"));
    }
    EXPECT_EQ(ids.size(), demo["messages"].size());
    // Up to two details may repeat the words of another: with 12 messages, at least 10 different
    // texts are needed.
    EXPECT_GT(contents.size(), demo["messages"].size() - 3) << "details of their own";
    EXPECT_EQ(unread(kDemoUser), "0") << "every detail opened";

    // A notice to everyone reaches each account under its own id; reading it is that account's.
    const auto before = unread(kNewUser);
    // Taken from the list fetched before the demo account's messages were opened. Its absence from
    // the demo account's ids shows that the two accounts never share an id here.
    const auto first = text(fresh["messages"][0], "id");
    EXPECT_EQ(ids.count(first), 0u);
    // The request carries only the id. That is enough because the id differs from account to
    // account, and the new account's count falls by exactly one.
    ask("/user/msgReaded", { { "id", first } });
    EXPECT_EQ(std::stoi(unread(kNewUser)), std::stoi(before) - 1);
    EXPECT_EQ(text(list(kNewUser)["messages"][0], "isReaded"), "1");
    // An id from the demo account's list, asked for as the new account, is not found.
    EXPECT_EQ(RequestCall::send("/msg/sysMsgDetail", { { "userId", kNewUser }, { "id", *ids.begin() } }).code,
              sample::CatalogueAnswers::kNotFoundCode);
}

TEST_F(SampleCatalogueTest, TheWebResumeNamesTheAccountItsTicketWasIssuedTo)
{
    // Fetches a web page and not a service method, so it goes through HttpRequest. The ticket is
    // part of the address, and so is the page to open, percent-encoded: %2Fresume%2Fmynewresume is
    // /resume/mynewresume.
    const auto page = [&](const std::string& ticket) {
        auto request = net::HttpRequest::create(service->baseURL() + "/touch/teach/login?ticks=" + ticket + "&s=%2Fresume%2Fmynewresume&iv=1");
        request->startSynchronous();
        EXPECT_EQ(request->responseStatusCode(), 200);
        return request->responseString();
    };
    const auto ticket = [&](const char* userId) { return text(ask("/inviteCode/getTicks", { { "userId", userId } }), "ticks"); };
    const auto demoPage = page(ticket(kDemoUser));
    EXPECT_NE(demoPage.find("李明"), std::string::npos);
    // The page's own marker must be gone, not only the name present: a second marker left unfilled
    // would show to the reader.
    EXPECT_EQ(demoPage.find("{resumeOwner}"), std::string::npos);
    // The name contains markup so that the page has to escape it: <b> must arrive as &lt;b&gt; and
    // be read as text.
    ask("/personal/baseinfo/edit", { { "userId", kNewUser }, { "realName", "王<b>芳" } });
    const auto newPage = page(ticket(kNewUser));
    EXPECT_NE(newPage.find("王&lt;b&gt;芳"), std::string::npos);
    EXPECT_EQ(newPage.find("李明"), std::string::npos);
    EXPECT_NE(ticket(kDemoUser), ticket(kDemoUser)) << "a ticket is not guessable from the last";
    // With an unknown or an empty ticket the page still loads, as page expects status 200, but it
    // does not fall back on the demo account's name.
    for (const std::string& unknown : { std::string("TK20150601demo"), std::string() })
        EXPECT_EQ(page(unknown).find("李明"), std::string::npos) << unknown;
}

// Asks as the client's own request classes do and gives the whole reply body, keys beside
// `data` included.
fnd::Value body(const std::string& method, const fnd::Value& parameter)
{
    // Builds the request by hand from the same parts, enciphered parameter, envelope and post,
    // because RequestCall::send hands back only the data. Members such as isCollected or
    // commentList lie beside it in mobileRespBody.
    auto protocol = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(),
                                                          RequestEnvelope::body(method, RequestEnvelope::encipheredParameter(parameter)));
    protocol->syncPost();
    // The judgement needs to know whether the post itself failed as well as what was replied. If
    // the reply has no body, the function returns an empty Value and the comparisons of the caller
    // fail.
    const auto judged = judgeReply(protocol->error().has_value(), protocol->responseText(), method);
    EXPECT_TRUE(judged.succeeded()) << method << " " << fnd::jsonText(parameter);
    const fnd::Value* found = fnd::member(judged.reply, "mobileRespBody");
    return found ? *found : fnd::Value();
}

TEST_F(SampleCatalogueTest, TravelPostsArticlesAndLecturesEachOpenTheirOwnDetail)
{
    struct Kind {
        const char* list;
        fnd::Value listParameter;
        const char* rows;
        const char* rowId;
        const char* rowName;
        const char* detail;
        const char* idParameter;
        const char* detailName;
    };
    // One row for each kind of content: how to list it, which keys hold a row's id and name, and
    // how its detail is asked for. The id's key in the row must also be in the detail, as the loop
    // reads it from both.
    const Kind kinds[] = {
        { "/travel/jobRecoSearch", fnd::Value::object(), "jobs", "id", "name", "/travel/travelJobDetail", "id", "name" },
        { "/ent/articleList", { { "entId", "33" }, { "type", "1" } }, "entArticles", "articleId", "title", "/ent/articleDetail", "articleId", "title" },
        { "/jobLecture/industryJobList", { { "industryJobCode", "-1" } }, "industryJobList", "jobId", "jobName", "/jobLecture/hotJobDetail", "jobId",
          "jobName" },
    };
    for (const auto& kind : kinds) {
        // A copy, since the table is constant and the window has to be added.
        auto parameter = kind.listParameter;
        parameter["beginIndex"] = "1";
        parameter["endIndex"] = "100";
        const auto rows = ask(kind.list, parameter)[kind.rows];
        ASSERT_GT(rows.size(), 3u) << kind.list;
        std::set<std::string> bodies;
        for (const auto& row : rows) {
            const auto detail = ask(kind.detail, { { kind.idParameter, text(row, kind.rowId) }, { "userId", kDemoUser } });
            EXPECT_EQ(text(detail, kind.detailName), text(row, kind.rowName)) << kind.detail;
            EXPECT_EQ(text(detail, kind.rowId), text(row, kind.rowId)) << kind.detail;
            bodies.insert(fnd::jsonText(detail));
        }
        EXPECT_EQ(bodies.size(), rows.size()) << kind.detail << ": details of their own";
        EXPECT_EQ(RequestCall::send(kind.detail, { { kind.idParameter, "../1" } }).code, sample::CatalogueAnswers::kNotFoundCode);
    }
    // A company's articles are its own; an industry's lectures are of that industry.
    const auto articles = ask("/ent/articleList", { { "entId", "33" }, { "type", "1" } });
    for (const auto& article : articles["entArticles"])
        EXPECT_EQ(text(ask("/ent/articleDetail", { { "articleId", text(article, "articleId") } }), "entId"), "33");
    // A company without articles gets an empty list and not an error.
    EXPECT_TRUE(ask("/ent/articleList", { { "entId", "51205" }, { "type", "1" } })["entArticles"].empty());
    const auto all = ask("/jobLecture/industryJobList", { { "industryJobCode", "-1" } })["industryJobList"];
    // The code "-1" above stands for no choice of industry; "01" must then give some lectures, but
    // fewer.
    const auto internet = ask("/jobLecture/industryJobList", { { "industryJobCode", "01" } })["industryJobList"];
    EXPECT_FALSE(internet.empty());
    EXPECT_LT(internet.size(), all.size());
}

TEST_F(SampleCatalogueTest, FavouritesAndPraisesOfTravelPostsArticlesAndLecturesAreTheAccountsOwn)
{
    // Uses body instead of ask: isCollected and isPraise lie beside the data, while the praise
    // count is inside it.
    const auto travel = [&](const char* userId) { return body("/travel/travelJobDetail", { { "id", "9014" }, { "userId", userId } }); };
    const auto favourites = [&](const char* userId) {
        std::set<std::string> ids;
        const auto reply = ask("/personal/collect", { { "userId", userId }, { "beginIndex", "0" }, { "endIndex", "50" } });
        // Joins the kind and the id, because ids are only meaningful within their kind: "9:9014"
        // is travel post 9014 and "8:6105" is article 6105, as in the table of favourite kinds
        // above.
        for (const auto& entry : reply["collectList"])
            ids.insert(text(entry, "collectType") + ":" + text(entry, "collectId"));
        return ids;
    };
    // The count before the change. The checks go by the difference, so the seeded number may be
    // changed without touching the test.
    const auto praises = fnd::intValue(travel(kNewUser)["data"]["praise"]);
    EXPECT_EQ(travel(kNewUser)["isCollected"], 0);
    ask("/travel/collect", { { "jobId", "9014" }, { "userId", kNewUser } });
    ask("/ent/articleCollect", { { "articleId", "6105" }, { "userId", kNewUser } });
    ask("/ent/articlePraise", { { "targetId", "9014" }, { "type", "3" }, { "userId", kNewUser } });
    EXPECT_EQ(travel(kNewUser)["isCollected"], 1);
    EXPECT_EQ(travel(kNewUser)["isPraise"], 1);
    // The praise is counted for everyone but marked only for the one who gave it: the demo account
    // sees one more and still has isPraise at 0.
    EXPECT_EQ(fnd::intValue(travel(kDemoUser)["data"]["praise"]), praises + 1) << "everyone sees the count";
    EXPECT_EQ(travel(kDemoUser)["isPraise"], 0);
    EXPECT_EQ(travel(kDemoUser)["isCollected"], 0);
    EXPECT_EQ(favourites(kNewUser), (std::set<std::string> { "9:9014", "8:6105" }));
    EXPECT_EQ(text(ask("/ent/articleDetail", { { "articleId", "6105" }, { "userId", kNewUser } }), "isCollect"), "1");
    EXPECT_EQ(text(ask("/ent/articleDetail", { { "articleId", "6105" }, { "userId", "" } }), "isCollect"), "0");
    // The same call withdraws the praise.
    ask("/ent/articlePraise", { { "targetId", "9014" }, { "type", "3" }, { "userId", kNewUser } });
    // Back at the starting count, which shows that the second call took the praise away and did
    // not add another.
    EXPECT_EQ(fnd::intValue(travel(kNewUser)["data"]["praise"]), praises);
    ask("/partTime/cancle", { { "jobId", "9014" }, { "userId", kNewUser }, { "jobType", "9" } });
    // Only the travel post goes; the article stays, so the withdrawal acts on the kind and id it
    // was given and not on the whole list.
    EXPECT_EQ(favourites(kNewUser), (std::set<std::string> { "8:6105" }));

    // A lecture's praise counts for everyone and is marked for its account; a comment joins it.
    const auto lecture = [&](const char* userId) {
        return body("/jobLecture/hotJobDetail", { { "jobId", "3203" }, { "userId", userId }, { "beginIndex", "1" }, { "endIndex", "20" } });
    };
    // Keeps the counts from before the praise and the comment; both replies are expected to carry
    // a count already one higher.
    const auto before = lecture(kNewUser);
    EXPECT_EQ(fnd::intValue(ask("/jobLecture/praise", { { "lectureId", "3203" }, { "userId", kNewUser }, { "praiseType", "1" } })["praiseNum"]),
              fnd::intValue(before["data"]["praiseNum"]) + 1);
    EXPECT_EQ(text(lecture(kNewUser)["data"], "isPraise"), "1");
    EXPECT_EQ(text(lecture(kDemoUser)["data"], "isPraise"), "0");
    const auto sent = ask("/jobLecture/addComment", { { "lectureId", "3203" }, { "commContent", "算法岗要刷多少题？" }, { "userId", kNewUser }, { "lectureType", "4" } });
    EXPECT_EQ(fnd::intValue(sent["commentNum"]), fnd::intValue(before["data"]["commentNum"]) + 1);
    const auto after = lecture(kDemoUser);
    // Read as the demo account, which did not write it: the new comment is at the front of the
    // list for other readers too.
    EXPECT_EQ(text(after["commentList"][0], "commContent"), "算法岗要刷多少题？");
    EXPECT_EQ(fnd::intValue(after["data"]["commentNum"]), fnd::intValue(before["data"]["commentNum"]) + 1);
    EXPECT_NE(text(lecture(kDemoUser)["data"], "jobDesc"),
              text(body("/jobLecture/hotJobDetail", { { "jobId", "3101" }, { "userId", kDemoUser } })["data"], "jobDesc"));
}

// The whole of a list, as the screens page through it.
fnd::Value whole(const std::string& method, fnd::Value parameter)
{
    // Sets the window over whatever the caller gave. The function stands outside the fixture and
    // cannot reach its protected ask, so it sends the request and checks the outcome itself.
    parameter["beginIndex"] = "0";
    parameter["endIndex"] = "1000";
    auto outcome = RequestCall::send(method, parameter);
    EXPECT_TRUE(outcome.succeeded()) << method << ": " << outcome.description;
    return outcome.data;
}

TEST_F(SampleCatalogueTest, TheCentresCountsAreTheRowsOfTheListsTheyOpenBeforeAndAfterAChange)
{
    const auto counts = [](const char* userId) { return ask("/column/userOperaData", { { "userId", userId } }); };
    // Builds an object with the same keys and the same text values as the reply, each counted from
    // the list it stands for. Whole objects are compared, so a key too many or too few on either
    // side fails as well.
    const auto rows = [](const char* userId) {
        const fnd::Value user { { "userId", userId } };
        std::size_t companies = 0;
        const auto subs = whole("/ent/mySubList", user)["subs"];
        // The list also holds subscriptions of other types; only those of type "4" are companies
        // and go into attentionEnt.
        for (const auto& sub : subs)
            companies += text(sub, "type") == "4" ? 1 : 0;
        return fnd::Value { { "attentionEnt", std::to_string(companies) },
                            { "collectionCount", std::to_string(whole("/personal/collect", user)["collectList"].size()) },
                            { "inviteCount", std::to_string(whole("/inviteCode/getInviteRecords", { { "userId", userId }, { "code", "TOVRIS" } })["records"].size()) },
                            { "remindCount", std::to_string(whole("/campusTalk/remindList", user)["campusTalkList"].size()) },
                            { "ndCount", std::to_string(whole("/newresume/candidateList", user)["applyList"].size()) } };
    };
    const auto before = counts(kDemoUser);
    EXPECT_EQ(before, rows(kDemoUser));
    // Zeros on both sides would agree without showing anything, so the demo account must have some
    // applications and invitations.
    EXPECT_GT(fnd::intValue(before["ndCount"]), 0);
    EXPECT_GT(fnd::intValue(before["inviteCount"]), 0);
    EXPECT_EQ(counts(kNewUser), rows(kNewUser));

    // The posting has to be one the demo account's seed neither applied for nor collected, as both
    // counts are expected to rise by one.
    ask("/newresume/applyjob", { { "jobId", "880110" }, { "userId", kDemoUser }, { "resumeId", "" } });
    ask("/job/collect", { { "jobId", "880110" }, { "userId", kDemoUser } });
    const auto after = counts(kDemoUser);
    EXPECT_EQ(after, rows(kDemoUser));
    EXPECT_EQ(fnd::intValue(after["ndCount"]), fnd::intValue(before["ndCount"]) + 1);
    EXPECT_EQ(fnd::intValue(after["collectionCount"]), fnd::intValue(before["collectionCount"]) + 1);
    EXPECT_EQ(counts(kNewUser)["ndCount"], "0") << "another account's applications are its own";
}

TEST_F(SampleCatalogueTest, EachArticleHasItsOwnCommentsAndASentOneIsListedFirstForEveryoneAndCounted)
{
    // The list comes in two orders: hotOrLast "2" gives the latest first and "1" the hot ones,
    // which may be only a part.
    const auto latest = [](const char* articleId, const char* userId) {
        return whole("/ent/articleCommentList", { { "targetId", articleId }, { "targetType", "26" }, { "hotOrLast", "2" }, { "userId", userId } });
    };
    const auto count = [](const char* articleId) { return text(ask("/ent/articleDetail", { { "articleId", articleId }, { "userId", "" } }), "commentCnt"); };
    const auto first = latest("5101", "")["articleComments"];
    ASSERT_FALSE(first.empty());
    // Compares the lists of two articles as texts, so that one shared list served for each article
    // would fail.
    EXPECT_NE(fnd::jsonText(first), fnd::jsonText(latest("5103", "")["articleComments"])) << "comments of their own";
    EXPECT_TRUE(latest("5102", "")["articleComments"].empty());
    EXPECT_EQ(count("5101"), std::to_string(first.size()));
    const auto hot = whole("/ent/articleCommentList", { { "targetId", "5101" }, { "targetType", "26" }, { "hotOrLast", "1" } })["articleComments"];
    ASSERT_FALSE(hot.empty());
    // The position is not compared, because the hot list has an order of its own; each hot comment
    // must be found somewhere in the full list.
    for (const auto& comment : hot)
        EXPECT_TRUE(std::any_of(first.begin(), first.end(), [&](const fnd::Value& c) { return c == comment; })) << "hot ones are the article's";

    const auto sent = ask("/ent/articleComment", { { "articleId", "5101" }, { "commContent", "导师制度怎么报名？" }, { "userId", kNewUser }, { "articleType", "26" } });
    // The reply already gives the new count, so a screen can show it without asking again.
    EXPECT_EQ(text(sent, "commentNum"), std::to_string(first.size() + 1));
    for (const char* reader : { kDemoUser, "" }) {
        const auto now = latest("5101", reader);
        ASSERT_EQ(now["articleComments"].size(), first.size() + 1) << reader;
        EXPECT_EQ(text(now["articleComments"][0], "content"), "导师制度怎么报名？");
        // The name is the writer's in each reading, the demo account's and the signed-out one, and
        // not that of the one who reads.
        EXPECT_EQ(text(now["articleComments"][0], "userName"), "新同学") << "the writer's shown name";
        EXPECT_EQ(text(now, "total"), std::to_string(first.size() + 1));
    }
    EXPECT_EQ(count("5101"), std::to_string(first.size() + 1));
    EXPECT_EQ(count("5102"), "0");
    EXPECT_TRUE(latest("5102", kDemoUser)["articleComments"].empty()) << "another article";

    const auto refused = [](const fnd::Value& parameter) { return RequestCall::send("/ent/articleComment", parameter).code; };
    // Three refusals with three codes: 4000 for an empty text, 4010 for no account and the
    // not-found code for an unknown article. In each, the other values are valid, so the code can
    // only come from the one at fault.
    EXPECT_EQ(refused({ { "articleId", "5101" }, { "commContent", "" }, { "userId", kNewUser } }), 4000);
    EXPECT_EQ(refused({ { "articleId", "5101" }, { "commContent", "好" }, { "userId", "" } }), 4010);
    EXPECT_EQ(refused({ { "articleId", "../5101" }, { "commContent", "好" }, { "userId", kNewUser } }), sample::CatalogueAnswers::kNotFoundCode);
}

TEST_F(SampleCatalogueTest, ACommentIsLikedOnceByEachAccountSignedInOnTheDevice)
{
    // Fetches the list anew at each call, so the number is the one the service has kept and not
    // one remembered from a reply.
    const auto praised = [](const std::string& commentId) {
        const auto comments = whole("/ent/articleCommentList", { { "targetId", "5103" }, { "targetType", "26" }, { "hotOrLast", "2" } })["articleComments"];
        for (const auto& comment : comments) {
            if (text(comment, "id") == commentId)
                return fnd::intValue(comment["praiseTimes"]);
        }
        ADD_FAILURE() << "no comment " << commentId;
        // Written as a long long because it must have the type that intValue returns; a lambda
        // cannot mix the two. No count is negative, so it also cannot pass for one.
        return -1LL;
    };
    // The like names only the comment: the account is the one the device last spoke for.
    const auto signIn = [](const char* userId) { ask("/column/userOperaData", { { "userId", userId } }); };
    const auto like = [](const std::string& commentId) { return RequestCall::send("/ent/praiseComment", { { "commentId", commentId } }); };
    // Takes the second comment of the list, whatever its id is, so the article needs at least two.
    const auto id = text(whole("/ent/articleCommentList", { { "targetId", "5103" }, { "targetType", "26" }, { "hotOrLast", "2" } })["articleComments"][1], "id");
    const auto start = praised(id);

    signIn(kNewUser);
    EXPECT_TRUE(like(id).succeeded());
    EXPECT_EQ(praised(id), start + 1) << "kept after leaving and coming back";
    const auto again = like(id);
    EXPECT_EQ(again.code, 3001);
    EXPECT_EQ(again.description, "您已经赞过这条评论了");
    // The refused like has not counted: one account adds one, however often it tries, and the
    // second account below brings the number to two above the start.
    EXPECT_EQ(praised(id), start + 1);

    signIn(kDemoUser);
    EXPECT_TRUE(like(id).succeeded());
    EXPECT_EQ(praised(id), start + 2);
    // The unknown comment gets the same code as a repeated like, so the two are told apart by the
    // text only.
    EXPECT_EQ(like("999999").code, 3001) << "no such comment";

    // A comment sent during the run is liked like any other.
    ask("/ent/articleComment", { { "articleId", "5103" }, { "commContent", "赞" }, { "userId", kDemoUser }, { "articleType", "26" } });
    // The list is latest first, so index 0 is the comment just sent. It starts without likes, and
    // the one like brings it to 1; the writer may like its own comment.
    const auto sentId = text(whole("/ent/articleCommentList", { { "targetId", "5103" }, { "targetType", "26" }, { "hotOrLast", "2" } })["articleComments"][0], "id");
    EXPECT_TRUE(like(sentId).succeeded());
    EXPECT_EQ(praised(sentId), 1);
}

TEST_F(SampleCatalogueTest, ALectureCommentShowsItsWritersNameToEveryReaderAndTheHallCountsIt)
{
    // Looks at the first lecture of the hall only, which has to stay the same one while the
    // comments below are added.
    const auto hall = [](const char* userId) { return ask("/jobLecture/hotList", { { "userId", userId } })["hotJobLectureList"][0]; };
    const auto lecture = [](const std::string& id, const char* userId) {
        return body("/jobLecture/hotJobDetail", { { "jobId", id }, { "userId", userId }, { "beginIndex", "1" }, { "endIndex", "20" } });
    };
    const auto hot = text(hall(kDemoUser), "lectureId");
    // An empty id would send the rest of the test to no lecture, so it stops here.
    ASSERT_FALSE(hot.empty());
    const auto before = fnd::intValue(hall(kDemoUser)["commentNum"]);
    // The two screens ask different methods for the same number, and they must start out equal for
    // the steps of one and two below to mean anything.
    EXPECT_EQ(before, fnd::intValue(lecture(hot, kDemoUser)["data"]["commentNum"])) << "the hall and the detail agree";

    // A refused comment is neither listed nor counted.
    EXPECT_EQ(RequestCall::send("/jobLecture/addComment", { { "lectureId", hot }, { "commContent", "好" }, { "userId", "" }, { "lectureType", "4" } }).code,
              4010);
    EXPECT_EQ(fnd::intValue(hall(kDemoUser)["commentNum"]), before);

    ask("/jobLecture/addComment", { { "lectureId", hot }, { "commContent", "作品集要准备几份？" }, { "userId", kNewUser }, { "lectureType", "4" } });
    for (const char* reader : { kDemoUser, kNewUser, "" }) {
        // Read in the hall and in the detail, by the writer, by another account and signed out:
        // the number and the writer's name must not depend on who asks.
        EXPECT_EQ(fnd::intValue(hall(reader)["commentNum"]), before + 1) << reader;
        const auto detail = lecture(hot, reader);
        EXPECT_EQ(fnd::intValue(detail["data"]["commentNum"]), before + 1) << reader;
        EXPECT_EQ(text(detail["commentList"][0], "commContent"), "作品集要准备几份？") << reader;
        EXPECT_EQ(text(detail["commentList"][0], "userName"), "新同学") << reader << ": the writer's shown name";
    }
    // The demo account's shows under its own name.
    ask("/jobLecture/addComment", { { "lectureId", hot }, { "commContent", "谢谢分享" }, { "userId", kDemoUser }, { "lectureType", "4" } });
    // The later comment has moved to the front, and the new account reads the demo account's name
    // on it.
    EXPECT_EQ(text(lecture(hot, kNewUser)["commentList"][0], "userName"), "李明");
    EXPECT_EQ(fnd::intValue(hall(kNewUser)["commentNum"]), before + 2);
}

TEST_F(SampleCatalogueTest, TheLectureHallsSubscriptionIsKeptPerAccount)
{
    const auto status = [](const char* userId) { return text(ask("/like/subJoblectureStatus", { { "userId", userId } }), "status"); };
    EXPECT_EQ(status(kNewUser), "0");
    ask("/like/subJobLecture", { { "userId", kNewUser } });
    EXPECT_EQ(status(kNewUser), "1");
    EXPECT_EQ(status(kDemoUser), "0");
    // Asking for the status signed out is allowed and gives "0", while subscribing signed out is
    // refused at the end.
    EXPECT_EQ(status(""), "0");
    ask("/like/unsubJobLecture", { { "userId", kNewUser } });
    EXPECT_EQ(status(kNewUser), "0");
    EXPECT_EQ(RequestCall::send("/like/subJobLecture", { { "userId", "" } }).code, 4010);
}

TEST_F(SampleCatalogueTest, EachActivityHasAPictureOfItsOwnAndOpensWhatItNames)
{
    const auto cards = whole("/travel/activityList", { { "type", "0" } })["activityList"];
    ASSERT_GE(cards.size(), 10u);
    // The router's keywords that open a screen of their own without arguments.
    const std::set<std::string> screens = { "sousuozhiwei", "xuanjianghui", "vantorelhui", "zhaoshixi",      "zhaojianzhi",   "gaoxinzhiwei",
                                            "fujingongzuo", "zhiweidingzhi", "huodongzhuanqu", "zhiweijiangtang", "zhiweiceping" };
    const auto webRoot = SampleService::defaultRoot() / "web";
    std::set<std::string> pictures;
    int articles = 0;
    for (const auto& card : cards) {
        const auto name = text(card, "name");
        const auto picture = text(card, "imgUrl");
        pictures.insert(picture);
        // The last part of the picture's address is its file's name in the images folder: an
        // address ending in /a.png is looked for as a.png. This finds a card whose picture was
        // never put there.
        EXPECT_TRUE(std::filesystem::is_regular_file(webRoot / "images" / picture.substr(picture.rfind('/') + 1))) << picture;

        // A link is a keyword with its arguments, separated by bars. The first field decides which
        // branch checks the rest, and the branches mirror what each kind of link must bring.
        const auto fields = fnd::split(text(card, "iosLink"), "|");
        ASSERT_GE(fields.size(), 2u) << name << ": a link the router acts on";
        const auto& keyword = fields[0];
        if (keyword == "wenzhangxiangqing") {
            ++articles;
            // An article's card carries the article's title as its name, and field 1 is the
            // article's id.
            EXPECT_EQ(text(ask("/ent/articleDetail", { { "articleId", fields[1] } }), "title"), name);
        } else if (keyword == "qiyexiangqing") {
            // Field 1 is the name the page shows, field 2 the company it opens.
            ASSERT_EQ(fields.size(), 3u) << name;
            const auto company = ask("/partTime/entDetail", { { "entId", fields[2] }, { "userId", "" } });
            EXPECT_EQ(text(company, "entName"), fields[1]) << name;
            // Twelve bytes are four Chinese characters in UTF-8, so the card needs only the
            // beginning of the company's name and not its full form.
            EXPECT_NE(name.find(text(company, "entName").substr(0, 12)), std::string::npos) << name << " names its company";
        } else if (keyword == "zhiweixiangqing") {
            ASSERT_EQ(fields.size(), 3u) << name;
            // The result is not used: asking for the detail is the check, since it fails if the
            // posting does not exist.
            detail(fields[2]);
        } else if (keyword == "xuanjianghuixiangqing") {
            ASSERT_EQ(fields.size(), 3u) << name;
            ask("/campusTalk/detail", { { "campusTalkId", fields[2] } });
        } else if (screens.contains(keyword)) {
            // These screens need nothing but their keyword, so a further field would be an
            // argument that no screen reads here.
            EXPECT_EQ(fields.size(), 2u) << name;
        } else {
            // A page of the web root, with the page's five flags and its own title.
            ASSERT_EQ(fields.size(), 6u) << name;
            // Fatal, as the path is cut out after the base address and its slash; a link to
            // another host would be cut at the wrong place.
            ASSERT_TRUE(keyword.starts_with(service->baseURL() + "/")) << name << ": " << keyword;
            const auto path = keyword.substr(service->baseURL().size() + 1);
            EXPECT_TRUE(std::filesystem::is_regular_file(webRoot / path)) << name << ": " << path;
        }
    }
    EXPECT_EQ(pictures.size(), cards.size());
    // At least one card must have gone through the article branch, or its check of titles would
    // never have run.
    EXPECT_GT(articles, 0);
}

TEST_F(SampleCatalogueTest, EachCompanyShowsAPictureOfItsOwn)
{
    // Reads the file behind the address, because two different addresses could still lead to the
    // same picture; comparing the bytes finds that.
    const auto pictureBytes = [](const std::string& url) {
        const auto file = SampleService::defaultRoot() / "web/images" / url.substr(url.rfind('/') + 1);
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << url;
        return fnd::FileManager::defaultManager().textContents(file).value_or("");
    };
    const auto companies = ask("/ent/famousList", { { "type", "" }, { "userId", "" } })["famousEnts"];
    ASSERT_GE(companies.size(), 10u);
    std::set<std::string> urls;
    std::set<std::string> contents;
    for (const auto& company : companies) {
        const auto url = text(company, "entHeadImage");
        const auto page = ask("/partTime/entDetail", { { "entId", text(company, "entId") }, { "userId", "" } });
        EXPECT_EQ(text(page, "descriptionUrl"), url) << "the list and the page show the same picture";
        urls.insert(url);
        contents.insert(pictureBytes(url));
    }
    EXPECT_EQ(urls.size(), companies.size());
    // Counted separately from the addresses above: this one fails when a picture was copied under
    // a second name.
    EXPECT_EQ(contents.size(), companies.size()) << "no two companies share a picture";
}

TEST_F(SampleCatalogueTest, AFirstSignInIsReportedAtTheAccountsFirstSignInOnly)
{
    // Signs in by the telephone number and not the account's id; 13800138001 is the new account's
    // userName.
    const auto signIn = [](const char* userName) {
        return text(ask("/user/login", { { "userName", userName }, { "password", "demo2015" } }), "firstLogin");
    };
    EXPECT_EQ(signIn("13800138001"), "1");
    EXPECT_EQ(signIn("13800138001"), "0");
    // The demo account is not new even at its first sign-in of this run, so its past comes from
    // its seed.
    EXPECT_EQ(signIn("13800138000"), "0");
}

TEST_F(SampleCatalogueTest, AnAccountsReportsAreThoseItFinished)
{
    const auto types = [](const char* userId) {
        std::vector<long long> listed;
        const auto reports = ask("/tec/reportList", { { "userId", userId } })["reports"];
        for (const auto& report : reports)
            listed.push_back(fnd::intValue(report["type"]));
        return listed;
    };
    EXPECT_EQ(types(kDemoUser).size(), 6u);
    EXPECT_TRUE(types(kNewUser).empty());
    // The answers travel as JSON text inside the data member, one level deeper than the parameters
    // of the other methods, and the account's id is in there too.
    const auto submit = [](const fnd::Value& sent) { return RequestCall::send("/tec/submit", { { "data", fnd::jsonText(sent) } }); };
    EXPECT_TRUE(submit({ { "answer", fnd::Value::array() }, { "type", "5" }, { "userId", kNewUser } }).succeeded());
    EXPECT_TRUE(submit({ { "answer", fnd::Value::array() }, { "type", "5" }, { "userId", kNewUser } }).succeeded());
    // The same type was submitted twice, and the report is listed once.
    EXPECT_EQ(types(kNewUser), (std::vector<long long> { 5 })) << "once per type";
    // A type without a test is refused with 4000 and a missing account with 4010. The demo
    // account's six reports are counted again at the end, untouched.
    EXPECT_EQ(submit({ { "type", "9" }, { "userId", kNewUser } }).code, 4000);
    EXPECT_EQ(submit({ { "type", "5" }, { "userId", "" } }).code, 4010);
    EXPECT_EQ(types(kDemoUser).size(), 6u);
}

TEST_F(SampleCatalogueTest, AnAppliedPostingIsMarkedInEveryListOfPostings)
{
    // A recommended posting of the demo account's city and field, which every list below holds.
    const std::string posting = "880105";
    // Applied for before the lists are read, as the marks in them are what is tested.
    ask("/newresume/applyjob", { { "jobId", posting }, { "userId", kDemoUser }, { "resumeId", "" } });
    // {method, parameter, list key, id key}
    struct List {
        const char* method;
        fnd::Value parameter;
        const char* list;
        const char* id;
    };
    const List lists[] = {
        { "/job/search", { { "keyWord", "" }, { "cityCode", "" }, { "workMode", "5" } }, "jobList", "jobId" },
        { "/job/recommand", { { "keyWord", "" } }, "jobList", "jobId" },
        { "/job/jobReco", fnd::Value::object(), "jobList", "jobId" },
        { "/ent/hotJobList", { { "entId", text(detail(posting), "entId") } }, "jobs", "jobId" },
    };
    // Holds the seeded applications as well as the new one, because the lists may contain those
    // postings too and must mark them the same way.
    std::set<std::string> applied;
    const auto records = whole("/newresume/candidateList", { { "userId", kDemoUser } })["applyList"];
    for (const auto& record : records)
        applied.insert(text(record["jobInfo"], "jobId"));
    ASSERT_TRUE(applied.contains(posting));
    for (const auto& list : lists) {
        for (const char* userId : { kDemoUser, kNewUser }) {
            auto parameter = list.parameter;
            parameter["userId"] = userId;
            bool seen = false;
            const auto rows = whole(list.method, parameter)[list.list];
            for (const auto& row : rows) {
                // A row is marked if the demo account asks and has applied for it. The comparison
                // makes a std::string of one side so that the texts are compared and not two
                // pointers.
                const bool marked = userId == std::string(kDemoUser) && applied.contains(text(row, list.id));
                seen = seen || text(row, list.id) == posting;
                EXPECT_EQ(text(row, "isapplied"), marked ? "1" : "0") << list.method << " " << text(row, list.id);
            }
            // Only the demo account's lists have to hold the posting; the new account's
            // recommendations are empty, and then there is no row to check.
            EXPECT_TRUE(seen || userId != std::string(kDemoUser)) << list.method << " lists the posting";
        }
    }
}

TEST_F(SampleCatalogueTest, AFairsDetailIsWrittenForItAndFeedbackNamesTheAccountsOwnApplications)
{
    // Every fair's 详情 is its own: no sentence said twice in it, nor in another fair's once each
    // fair's own names are taken out; its telephone is of its city.
    const std::map<std::string, std::string> areaCodes { { "北京", "010-" }, { "上海", "021-" }, { "广州", "020-" },
                                                         { "武汉", "027-" }, { "成都", "028-" } };
    const auto fairs = whole("/recruit/search", { { "keyWord", "" }, { "cityCode", "" } });
    ASSERT_GT(fairs["recruitList"].size(), 30u);
    std::map<std::string, std::string> saidBy;
    for (const auto& row : fairs["recruitList"]) {
        const auto fair = ask("/recruit/detail", { { "recruitId", text(row, "recruitId") }, { "userId", "" } });
        const auto name = text(fair, "recruitName");
        auto description = text(fair, "recruitDesc");
        // Taking out the fair's own names leaves what a shared pattern would have in common: two
        // fairs with the same sentence around different names become equal here and are caught
        // below.
        for (const char* own : { "recruitName", "university", "source" })
            description = fnd::replaceAll(description, text(fair, own), "");
        std::set<std::string> sentences;
        for (const auto& sentence : fnd::split(description, "。")) {
            const auto said = fnd::trim(sentence);
            if (said.empty())
                continue;
            // Catches a sentence said twice within one fair, after the spaces around it are
            // trimmed.
            EXPECT_TRUE(sentences.insert(said).second) << name << ": " << said;
            // emplace leaves an entry that is already there and returns it, so a sentence met
            // before gives first as false and the name of the fair that said it earlier, which the
            // message then shows.
            const auto [other, first] = saidBy.emplace(said, name);
            EXPECT_TRUE(first || other->second == name) << name << " and " << other->second << " both say: " << said;
        }
        // Fatal, because at would throw for a city without an entry; a fair in a new city needs
        // its area code added to the table.
        ASSERT_TRUE(areaCodes.contains(text(fair, "cityName"))) << name;
        EXPECT_TRUE(text(fair, "telephone").starts_with(areaCodes.at(text(fair, "cityName")))) << name << ": " << text(fair, "telephone");
        EXPECT_FALSE(text(fair, "address").empty()) << name;
    }

    // A message about an application names a posting the account applied for, at its company.
    std::set<std::pair<std::string, std::string>> applied;
    const auto records = ask("/newresume/candidateList", { { "userId", kDemoUser }, { "beginIndex", "1" }, { "endIndex", "100" } });
    for (const auto& record : records["applyList"])
        applied.insert({ text(record["jobInfo"], "entName"), text(record["jobInfo"], "jobName") });
    ASSERT_FALSE(applied.empty());
    int feedback = 0;
    const auto messages = ask("/msg/sysMsgList", { { "userId", kDemoUser }, { "beginIndex", "1" }, { "endIndex", "100" } });
    for (const auto& row : messages["messages"]) {
        if (text(row, "msgTypeDesc") != "投递反馈")
            continue;
        ++feedback;
        const auto content = text(ask("/msg/sysMsgDetail", { { "userId", kDemoUser }, { "id", text(row, "id") } }), "content");
        // One application has to match on both counts, the company's name and the posting's name
        // in its quotation marks. The company of one and the posting of another would not do.
        const bool named = std::any_of(applied.begin(), applied.end(), [&](const auto& application) {
            return content.find(application.first) != std::string::npos
                && content.find("“" + application.second + "”") != std::string::npos;
        });
        EXPECT_TRUE(named) << content;
    }
    EXPECT_GT(feedback, 0);
}

TEST_F(SampleCatalogueTest, ACompanysShowcaseGuidesAndAlbumEachListTheirOwnArticles)
{
    const auto webRoot = SampleService::defaultRoot() / "web";
    // Every row shows a picture of its own and how often it was read.
    std::set<std::string> pictures;
    for (const char* entId : { "41", "33" }) {
        SCOPED_TRACE(entId);
        // Returns the ids listed under a type and checks the rows on the way. With an empty type
        // no type is sent at all, and the picture checks are skipped: those rows were seen under
        // their types already and would fail as repeated.
        const auto ids = [&](const std::string& type) {
            fnd::Value parameter { { "entId", entId }, { "beginIndex", "1" }, { "endIndex", "100" } };
            if (!type.empty())
                parameter["type"] = type;
            std::set<std::string> found;
            const auto reply = ask("/ent/articleList", parameter);
            for (const auto& row : reply["entArticles"]) {
                found.insert(text(row, "articleId"));
                if (type.empty())
                    continue;
                const auto picture = text(row, "picUrl");
                EXPECT_TRUE(std::filesystem::is_regular_file(webRoot / "images" / picture.substr(picture.rfind('/') + 1)))
                    << text(row, "title") << ": " << picture;
                // The set is shared by both companies and the three types, so a picture may appear
                // only once in the whole test.
                EXPECT_TRUE(pictures.insert(picture).second) << text(row, "title") << " shows another row's picture";
                EXPECT_GT(fnd::intValue(row["viewCnt"]), 0) << text(row, "title");
                if (type == "3") {
                    // An album's row is the picture its page shows.
                    const auto page = text(ask("/ent/articleDetail", { { "articleId", text(row, "articleId") } }), "html5");
                    // The quotation marks around the address make this a match of the whole src
                    // value and not of a part of a longer one.
                    EXPECT_NE(page.find("src=\"" + picture + "\""), std::string::npos) << text(row, "title");
                }
            }
            return found;
        };
        const auto showcase = ids("1");
        const auto guides = ids("2");
        const auto album = ids("3");
        EXPECT_GE(showcase.size(), 4u);
        EXPECT_FALSE(guides.empty());
        EXPECT_FALSE(album.empty());
        std::set<std::string> all = showcase;
        for (const auto* kind : { &guides, &album }) {
            // The set starts with the showcase and takes in the other two kinds; an insertion that
            // fails means an article listed under two of them.
            for (const auto& id : *kind)
                EXPECT_TRUE(all.insert(id).second) << id << " listed under two kinds";
        }
        EXPECT_EQ(all, ids("")) << "without a type, every article of the company";
    }
}

TEST_F(SampleCatalogueTest, ATalksRelatedTalksAreOfItsRegionEachUnderANameOfItsOwn)
{
    const auto talks = whole("/campusTalk/search", { { "cityCode", "" }, { "keyWord", "" } })["campusTalkList"];
    ASSERT_GT(talks.size(), 50u);
    std::size_t related = 0;
    for (const auto& row : talks) {
        const auto id = text(row, "campusTalkId");
        // The search rows are not enough here: the region's code is read from the detail, for the
        // talk itself as for the related ones.
        const auto talk = ask("/campusTalk/detail", { { "campusTalkId", id }, { "userId", "" } });
        // The detail lists them under the talk's city, by name alone.
        std::set<std::string> names { text(talk, "campusTalkName") };
        const auto others = whole("/campusTalk/correlation", { { "campusId", id } });
        for (const auto& other : others["campusTalkList"]) {
            ++related;
            // The set of names already holds the talk's own, so a related talk with the same name
            // fails just as two related ones with one name do.
            const auto name = text(other, "campusTalkName");
            const auto detail = ask("/campusTalk/detail", { { "campusTalkId", text(other, "campusTalkId") }, { "userId", "" } });
            EXPECT_EQ(text(detail, "regionCode"), text(talk, "regionCode")) << text(talk, "campusTalkName") << " lists " << name;
            EXPECT_TRUE(names.insert(name).second) << text(talk, "campusTalkName") << " lists two talks named " << name;
        }
    }
    // There must be more related talks than talks, so on average more than one each; a service
    // that returned empty lists would otherwise pass.
    EXPECT_GT(related, talks.size());
}

TEST_F(SampleCatalogueTest, RecommendationsAreOfTheAccountsCityAndFieldItsInterestsFirst)
{
    // The demo account studies computer science in Beijing; its interests are software development
    // ("0101"), in the field of computer jobs ("01").
    const auto city = text(ask("/join/getBaseInfo", { { "userId", kDemoUser } }), "cityCode");
    // Fatal, because the rows are compared with this city: if the seed moved the account, the
    // reason should be plain at once.
    ASSERT_EQ(city, "2000000000");
    const auto rows = ask("/job/jobReco", { { "userId", kDemoUser } })["jobList"];
    ASSERT_GE(rows.size(), 4u);
    // Turns true at the first posting outside the interests and stays so. For functions starting
    // 0101, 0101, 0102 the order is right; one more 0101 after them would fail.
    bool pastInterests = false;
    // One above 100, so that a first match of 100 percent passes the strict comparison. After it
    // each row must be lower than the one before, equal numbers not allowed.
    int lastMatch = 101;
    std::set<bool> kinds;
    for (const auto& row : rows) {
        const auto job = detail(text(row, "jobId"));
        const auto function = text(job, "function");
        EXPECT_EQ(text(job, "regionCode"), city) << text(row, "jobName");
        EXPECT_EQ(function.substr(0, 2), "01") << text(row, "jobName");
        const bool interest = function.starts_with("0101");
        EXPECT_FALSE(interest && pastInterests) << text(row, "jobName") << " comes after postings outside the interests";
        pastInterests = pastInterests || !interest;
        kinds.insert(interest);
        const int match = fnd::intValue(row["percent"]);
        EXPECT_LT(match, lastMatch) << text(row, "jobName");
        lastMatch = match;
    }
    // The set can hold true and false, so a size of 2 means that both kinds came; with only one
    // kind, the check of the order would have nothing to compare.
    EXPECT_EQ(kinds.size(), 2u) << "postings of the interests and of the rest of the field";
    EXPECT_TRUE(ask("/job/jobReco", { { "userId", kNewUser } })["jobList"].empty());
}

// The web view draws no frame's page, so a page that left what it says to one would show nothing there.
TEST(SampleWebPages, NoPageLeavesWhatItShowsToAFrame)
{
    const auto dir = SampleService::defaultRoot() / "web";
    std::size_t pages = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".html")
            continue;
        ++pages;
        auto page = fnd::FileManager::defaultManager().textContents(entry.path()).value_or("");
        // Lower-cased first, since HTML tags may be written in either case. The second search also
        // finds a frameset, which begins with the same letters.
        std::transform(page.begin(), page.end(), page.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(page.find("<iframe"), std::string::npos) << entry.path();
        EXPECT_EQ(page.find("<frame"), std::string::npos) << entry.path();
    }
    EXPECT_GT(pages, 15u);
}

TEST(SampleKeptState, ConcurrentChangesAreAllKept)
{
    // Every account starts as an empty object, so the ids counted at the end can only come from
    // the workers.
    sample::KeptState state([](const std::string&) { return fnd::Value::object(); });
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 8; ++worker) {
        // The state is shared by reference and the worker's number is copied, because the loop
        // changes it while the threads run.
        workers.emplace_back([&state, worker] {
            for (int i = 0; i < 200; ++i)
                state.with(std::to_string(i % 3), [&](fnd::Value& kept) { kept["ids"].push_back(worker * 1000 + i); });
        });
    }
    // The threads use the state by reference, and a thread destroyed while joinable would end the
    // program, so they are joined before the totals are read.
    for (auto& worker : workers)
        worker.join();
    std::size_t total = 0;
    for (const char* user : { "0", "1", "2" })
        total += state.with(user, [](fnd::Value& kept) { return kept["ids"].size(); });
    // Of the numbers 0 to 199, 67, 67 and 66 leave the remainders 0, 1 and 2; eight workers make
    // that 536, 536 and 528, together 1600.
    EXPECT_EQ(total, 8u * 200u);
}

} // namespace
