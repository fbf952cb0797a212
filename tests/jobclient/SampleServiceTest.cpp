/*
 * Tests a local sample job service from two sides: its parts called directly, such as paging, file
 * choice, web pages, ticket keeping and the checks at start, and the running service asked over a
 * socket by the client's request classes. The SampleServiceTest fixture lays out a small data tree
 * in a temporary folder, starts the service on it and then writes the service's address into the
 * client package, so later client calls land there. Its tests go on changing files under that root
 * while the service runs, and read the effect from replies, from the request log or from the lines
 * collected about broken files. Where time matters, tests set or advance a virtual clock instead
 * of waiting.
 */
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "model/JobComment.h"
#include "model/JobDetail.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HttpRequest.h"
#include "service/JobForumRequest.h"
#include "service/RecommendJobRequest.h"
#include "service/RequestCall.h"
#include "service/UserRequest.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "platform/foundation/Text.h"
#include "tools/sample-service/HostileReplies.h"
#include "tools/sample-service/NearestCity.h"
#include "tools/sample-service/SampleService.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <future>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using sample::SampleData;
using sample::SampleService;

// Replaces whatever the file held, so tests also use it to break a file and to mend it again.
// Folders on the way are made first, because an output stream does not create them.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement; the text is therefore in the
    // file before the next call asks the service to read it.
    std::ofstream(path) << text;
}

// A reader blocked in opening a named pipe under `root` goes on, to the end of an empty pipe.
void letPipeReadersGo(const std::filesystem::path& root)
{
    // With an error code, a root that cannot be opened yields an end iterator, so the loop runs
    // zero times instead of throwing.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
        if (entry.is_fifo(ignored)) {
            // O_NONBLOCK makes this open fail at once when nobody is reading the pipe, where a
            // plain open would block here in turn. When a reader is waiting, the open succeeds,
            // which completes the reader's own open, and the close then gives it the end of the
            // file.
            if (const int writer = ::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
                ::close(writer);
        }
    }
}

// Ids are texts equal to each row's position counted from 1, so an expected window can be read
// straight from its bounds. A count of 0 gives an empty array, not null.
fnd::Value numbered(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({ { "jobId", std::to_string(i) } });
    return list;
}

// Keeps the list's order, so a comparison with the result checks the order of the rows as well as
// which rows are there.
std::vector<std::string> jobIds(const fnd::Value& list)
{
    std::vector<std::string> ids;
    for (const auto& entry : list)
        ids.push_back(fnd::stringValue(entry["jobId"]));
    return ids;
}

// A missing file gives no lines rather than an error, because the first read already fails.
// Callers that take front() or back() rely on a request having been logged before.
std::vector<std::string> logLines(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

TEST(SampleDataPaging, CutsTheWindowTheRequestAsksFor)
{
    struct Case {
        const char* begin;
        const char* end;
        // The ids expected in the window, in order; empty for a window wholly past the end of the
        // list.
        std::vector<std::string> ids;
    };
    // Lists of the client count windows from 0 ("0"-"20", "20"-"40") or from 1 ("1"-"20", "21"-"40").
    const Case cases[] = {
        { "0", "3", { "1", "2", "3" } },
        { "1", "3", { "1", "2", "3" } },
        { "0", "10", { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" } },
        { "10", "20", { "11", "12" } },
        { "11", "20", { "11", "12" } },
        { "4", "6", { "4", "5", "6" } },
        { "20", "40", {} },
        { "21", "40", {} },
    };
    // Twelve rows leave the second page of ten partly filled and a page from 20 or 21 empty. The
    // windows "10"-"20" and "11"-"20" both expect 11 and 12, while "4"-"6" expects 4, 5 and 6, so
    // a begin other than 0 cannot simply be taken as counting from 0.
    auto data = numbered(12);
    for (const auto& row : cases) {
        fnd::Value parameter = { { "beginIndex", row.begin }, { "endIndex", row.end } };
        EXPECT_EQ(jobIds(SampleData::page(data, parameter)), row.ids) << row.begin << "-" << row.end;
        // A list inside the reply's data pages the same way; the other members stay.
        auto paged = SampleData::page({ { "jobList", data }, { "total", 12 } }, parameter);
        // Here the list is a member of an object, so paging has to find it there; total still says
        // 12, the size of the whole list and not of the window.
        EXPECT_EQ(jobIds(paged["jobList"]), row.ids);
        EXPECT_EQ(paged["total"], 12);
    }
    // Lists that count from "startIndex" page the same way.
    EXPECT_EQ(jobIds(SampleData::page(data, { { "startIndex", "11" }, { "endIndex", "30" } })),
              (std::vector<std::string> { "11", "12" }));
    EXPECT_EQ(SampleData::page(data, { { "beginIndex", "1" } }).size(), 12u) << "one bound is no window";
    // A bound that is not a number also leaves the list whole, rather than being taken as 0 and
    // giving a window of two rows.
    EXPECT_EQ(SampleData::page(data, { { "beginIndex", "x" }, { "endIndex", "2" } }).size(), 12u);
}

TEST(SampleDataFiles, NamesNeverLeaveTheirFolder)
{
    SampleData data("/srv/data");
    EXPECT_EQ(data.fileFor("/job/jobReco"), std::filesystem::path("/srv/data/job/jobReco.json"));
    EXPECT_EQ(data.fileFor("/user/login"), std::filesystem::path("/srv/data/user/login.json"));
    // The refused names cover an empty name, a bare slash, dot segments, an empty segment, a space
    // and a backslash. A refusal is an empty result, so a caller has to test it before using the
    // path.
    for (const char* name : { "", "/", "/../accounts", "/job/../../etc/passwd", "/job//search", "/job/./search",
                              "/job/se arch", "/job\\search" })
        EXPECT_FALSE(data.fileFor(name)) << name;

    sample::WebRoot web("/srv/web");
    // An address that ends in a slash stands for the index.html of that folder, while one that
    // names a file maps to it directly.
    EXPECT_EQ(web.fileFor("/touch/zt/zdlm/"), std::filesystem::path("/srv/web/touch/zt/zdlm/index.html"));
    EXPECT_EQ(web.fileFor("/about.html"), std::filesystem::path("/srv/web/about.html"));
    for (const char* path : { "/../secret.html", "/a/../../b", "/a/<b>" })
        EXPECT_FALSE(web.fileFor(path)) << path;
    // A page that has no file names its address, escaped.
    auto page = web.page("/x/<script>");
    // Both checks are needed: finding the escaped form alone would also pass for a page that
    // repeated the address raw somewhere else.
    EXPECT_NE(page.body.find("&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
}

// The files of one method's folder, and the file each request is answered from.
TEST(SampleDataChoice, TheFileThatFitsTheRequestAnswers)
{
    auto dir = testing_support::tempDir() / "data";
    // Each file holds its own name as data, so the answer itself tells which file was chosen.
    auto marked = [](const char* file) { return fnd::jsonText({ { "file", file } }); };
    // Two of these are near misses: indexListOld shares only the beginning of the method's name,
    // and one file ends in .txt instead of .json. The marker written into indexList.by-userId.json
    // is replaced just below by a real table.
    for (const char* file : { "indexList.json", "indexList.regionCode=2000000000.json",
                              "indexList.regionCode=2000000000,userId=7.json", "indexList.userId=7.json",
                              "indexList.keyWord=%E5%8C%97%E4%BA%AC.json", "indexList.keyWord=.json",
                              "indexList.by-userId.json", "indexListOld.regionCode=9.json", "indexList.regionCode=9.txt",
                              "detail.userId=1.json" })
        writeFile(dir / "campusTalk" / file, marked(file));
    // A table maps the text of the parameter in its name to the data for that text. The "*" entry
    // serves other texts and also a request that lacks the parameter, as the row with an empty
    // object shows.
    writeFile(dir / "campusTalk/indexList.by-userId.json",
              R"({"8": {"file": "table 8"}, "*": {"file": "table other"}})");
    writeFile(dir / "campusTalk/detail.by-campusTalkId.json", R"({"5": {"file": "talk 5"}})");
    writeFile(dir / "campusTalk/detail.json", marked("detail.json"));
    // In a table of whole bodies each entry brings its own "data" and may set keys beside it. Talk
    // 6 is only here and talk 5 only in the plain table, so a text missing from one table of a
    // parameter must still be found in the other.
    writeFile(dir / "campusTalk/detail.by-campusTalkId.body.json", R"({"6": {"data": {"file": "body 6"}, "isSub": "1"}})");

    struct Case {
        const char* method;
        fnd::Value parameter;
        // The marker expected in the answer: a file's name, or the text held by a table's entry.
        const char* file;
    };
    // The rows run from the strongest match to the weakest. For talk 5 with userId 1,
    // detail.userId=1.json wins although the table has an entry for 5; with userId 2 that
    // condition fails and the table answers "talk 5"; talk 7 is in neither table and gets
    // detail.json.
    const Case cases[] = {
        { "/campusTalk/indexList", { { "regionCode", "2000000000" } }, "indexList.regionCode=2000000000.json" },
        // The most conditions win; a condition on a parameter the request lacks never holds.
        { "/campusTalk/indexList", { { "regionCode", "2000000000" }, { "userId", "7" } },
          "indexList.regionCode=2000000000,userId=7.json" },
        { "/campusTalk/indexList", { { "userId", "7" } }, "indexList.userId=7.json" },
        // Numbers compare as their text; names and values may be percent-encoded.
        { "/campusTalk/indexList", { { "regionCode", 2000000000 } }, "indexList.regionCode=2000000000.json" },
        { "/campusTalk/indexList", { { "keyWord", "北京" }, { "userId", "8" } }, "indexList.keyWord=%E5%8C%97%E4%BA%AC.json" },
        { "/campusTalk/indexList", { { "keyWord", "" }, { "userId", "8" } }, "indexList.keyWord=.json" },
        // Then the table, by the text or "*"; then the plain file.
        { "/campusTalk/indexList", { { "userId", "8" } }, "table 8" },
        { "/campusTalk/indexList", { { "userId", "9" } }, "table other" },
        { "/campusTalk/indexList", fnd::Value::object(), "table other" },
        { "/campusTalk/detail", { { "campusTalkId", "5" }, { "userId", "2" } }, "talk 5" },
        { "/campusTalk/detail", { { "campusTalkId", "6" } }, "body 6" },
        { "/campusTalk/detail", { { "campusTalkId", "7" } }, "detail.json" },
        { "/campusTalk/detail", { { "campusTalkId", "5" }, { "userId", "1" } }, "detail.userId=1.json" },
        // A value is only ever compared, never made into a path.
        { "/campusTalk/detail", { { "campusTalkId", "../indexList" } }, "detail.json" },
    };
    SampleData data(dir);
    for (const auto& row : cases) {
        // The content of a plain file arrives under "data" in the body, so one check serves plain
        // files, tables and whole bodies alike.
        auto body = data.bodyFor(row.method, row.parameter);
        ASSERT_TRUE(body) << row.method << " " << fnd::jsonText(row.parameter);
        EXPECT_EQ((*body)["data"]["file"], row.file) << fnd::jsonText(row.parameter);
    }
    // A whole body keeps the keys beside data.
    EXPECT_EQ((*data.bodyFor("/campusTalk/detail", { { "campusTalkId", "6" } }))["isSub"], "1");
    EXPECT_FALSE(data.bodyFor("/campusTalk/none", fnd::Value::object()));
    // A table without the text and without "*" leaves the choice to the plain file, or to nothing.
    std::filesystem::remove(dir / "campusTalk/detail.json");
    // The SampleData object was made before detail.json was removed, so the choice has to follow
    // changes in the folder between calls. The fixture's tests depend on the same thing when they
    // rewrite files under a running service.
    EXPECT_FALSE(data.bodyFor("/campusTalk/detail", { { "campusTalkId", "7" } }));
    // A chosen file that is not JSON is broken, rather than passing for another file or for none.
    writeFile(dir / "campusTalk/indexList.regionCode=1.json", "{broken");
    // A plain try block is used because the exception's path is checked as well as its type. The
    // added failure is reached only if nothing was thrown.
    try {
        data.bodyFor("/campusTalk/indexList", { { "regionCode", "1" } });
        ADD_FAILURE() << "a broken file answered";
    } catch (const sample::DataFile::Broken& broken) {
        EXPECT_EQ(broken.path, dir / "campusTalk/indexList.regionCode=1.json");
    }
    // Plain and whole-body files of the same method: the whole body comes first.
    writeFile(dir / "user/login.json", R"({"userId": "1"})");
    writeFile(dir / "user/login.body.json", R"({"data": {"userId": "2"}, "firstLogin": "1"})");
    // Only the "data" part comes back, so firstLogin is absent here. A userId of "1" would mean
    // that the plain file had been taken.
    EXPECT_EQ(data.dataFor("/user/login"), (fnd::Value { { "userId", "2" } }));
}

TEST(SampleDataChoice, PlaceholdersBecomeTheServiceAddressAndDaysFromToday)
{
    // The last day of a year makes {day+1} cross a month and a year at once. Noon in UTC falls on
    // the same date in time zones up to eleven hours either side, so the expected days do not hang
    // on the machine's zone.
    testing_support::virtualClock()->setNow(1798718400); // 2026-12-31 12:00 UTC
    EXPECT_EQ(SampleData::expandPlaceholders(R"({"url": "{webRoot}/touch/a", "start": "{day+1} 14:30:00"})",
                                             "http://127.0.0.1:8080"),
              R"({"url": "http://127.0.0.1:8080/touch/a", "start": "2027-01-01 14:30:00"})");
    // 2026 has 365 days, so going back 365 from 31 December lands on 31 December 2025, and 31 days
    // forward is the last day of January 2027. An empty web root does not disturb the days.
    EXPECT_EQ(SampleData::expandPlaceholders("{day+0}|{day-365}|{day+31}", ""), "2026-12-31|2025-12-31|2027-01-31");
    // Other braces stay as they are.
    for (const char* text : { "{", "{}", "{day}", "{day+}", "{day+x}", "{day*1}", "{webroot}", "{{day+1" })
        EXPECT_EQ(SampleData::expandPlaceholders(text, "W").find_first_of("W2"), std::string::npos) << text;
}

// A page of the web root that a screen lays over the whole screen keeps a link of its own that
// leaves it ("返回" or "关闭"), and so does every page its links lead to; the guide's pages show in
// their tab above the tab bar, and the QQ stand-in's under the sign-in screen's bar.
TEST(SampleWebRoot, EveryPageOverTheScreenAndEachItLeadsToKeepsAWayBack)
{
    const auto dir = SampleService::defaultRoot() / "web";
    const sample::WebRoot web(dir);
    // A course of a posting: an address without a file of its own.
    std::vector<std::string> pending { "/touch/zt/pxpd/js/1" };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const auto path = "/" + entry.path().lexically_relative(dir).generic_string();
        // These prefixes only keep pages from being starting points. One of them that another page
        // links to is still visited and has to show a way back.
        if (entry.path().extension() == ".html" && !path.starts_with("/touch/zt/zdlm/") && !path.starts_with("/oauth2.0/")
            && !path.starts_with("/user/login3/"))
            pending.push_back(path);
    }
    // Guards against a wrong or empty folder, with which the loop below would pass having checked
    // next to nothing. One address is seeded by hand, so at least fifteen pages must have come
    // from the folder.
    ASSERT_GT(pending.size(), 15u);
    // Group 1 is the link's address and group 2 its text. The text may not contain "<", so a link
    // whose words are wrapped in a further element does not match and does not count as a way
    // back.
    const std::regex link(R"re(<a\s[^>]*href="([^"]*)"[^>]*>([^<]*)</a>)re");
    std::set<std::string> seen;
    while (!pending.empty()) {
        // The address is copied before pop_back(), which would leave a reference to it dangling.
        const auto path = pending.back();
        pending.pop_back();
        // Pages link to each other in circles; remembering the visited addresses is what ends the
        // loop.
        if (!seen.insert(path).second)
            continue;
        const auto page = web.page(path);
        ASSERT_EQ(page.status, 200) << path;
        bool wayBack = false;
        for (std::sregex_iterator found(page.body.begin(), page.body.end(), link), end; found != end; ++found) {
            const std::string address = (*found)[1];
            const auto text = fnd::trim((*found)[2].str());
            // The text and the address must both fit in the same link; a "返回" that leads to
            // another page does not count. Once found, the result stays true through the links
            // that follow.
            wayBack = wayBack || ((text == "返回" || text == "关闭") && (address == "objc://back" || address == "javascript:jobclient.finish()"));
            // Only addresses on this web root are followed, and "//" would begin another host's.
            // Query and fragment are cut off, so "/a?x=1#top" is visited as "/a"; with neither
            // present the whole address is taken.
            if (address.starts_with("/") && !address.starts_with("//"))
                pending.push_back(address.substr(0, address.find_first_of("?#")));
        }
        EXPECT_TRUE(wayBack) << path << " has no link of its own back";
    }
}

TEST(SampleHostileReplies, EachModeBendsTheDataAndKeepsTheEnvelope)
{
    using Mode = sample::HostileReplies::Mode;
    // The reply has a number, a list of two rows and a list nested in the first row, so each mode
    // finds something to bend and the nested list shows how deep it goes.
    const auto plain = loopback::Reply::success(
        { { "total", 2 }, { "list", { { { "jobName", "算法工程师" }, { "tags", { "a" } } }, { { "jobName", "x" } } } } });
    sample::HostileReplies hostile;
    // With no mode set there is nothing to bend, which is told by an empty result rather than by a
    // copy of the reply.
    EXPECT_FALSE(hostile.bend(plain, "/job/search"));
    EXPECT_FALSE(sample::HostileReplies::modeNamed("loud"));

    struct Case {
        const char* name;
        // Checks the bent data alone; the loop below looks at the envelope around it, which is the
        // same for these modes.
        std::function<void(const fnd::Value& data)> holds;
    };
    const Case cases[] = {
        { "wrong-types", [](const fnd::Value& data) {
             EXPECT_TRUE(data["total"].is_string());
             // An ASSERT here leaves only this lambda, and it keeps the line below from indexing a
             // value that is not an object. The list has become an object keyed by position, with
             // a text in place of the row.
             ASSERT_TRUE(data["list"].is_object());
             EXPECT_EQ(data["list"]["0"], "[object]");
         } },
        { "nulls", [](const fnd::Value& data) {
             EXPECT_TRUE(data["total"].is_null());
             // Only the values inside turn null. The list and its rows stay, which is why the row
             // can still be reached by index.
             EXPECT_TRUE(data["list"][0]["jobName"].is_null());
         } },
        { "empty-lists", [](const fnd::Value& data) {
             EXPECT_EQ(data["list"], fnd::Value::array());
             EXPECT_EQ(data["total"], 2);
         } },
        { "long-lists", [](const fnd::Value& data) {
             ASSERT_EQ(data["list"].size(), sample::HostileReplies::kLongListRows);
             // Index 9999 is odd, and "x" belongs to the second of the two plain rows, which fits
             // rows repeated in turn. The size is asserted first, since this index needs a list of
             // at least 10000.
             EXPECT_EQ(data["list"][9999]["jobName"], "x");
             // Only the outermost list grows.
             EXPECT_EQ(data["list"][0]["tags"].size(), 1u);
         } },
        { "long-texts", [](const fnd::Value& data) {
             const auto& text = data["list"][1]["jobName"].get_ref<const std::string&>();
             EXPECT_TRUE(fnd::isValidUtf8(text));
             // size() counts bytes, which in UTF-8 are never fewer than the characters. The
             // validity check before it makes sure that lengthening "x" did not cut a character in
             // half.
             EXPECT_GE(text.size(), sample::HostileReplies::kLongTextCharacters);
         } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The same object serves all rows, so setting a mode has to replace the one before.
        // Without a method's name the mode applies to the method asked for below.
        hostile.setMode(*sample::HostileReplies::modeNamed(testCase.name));
        auto bent = hostile.bend(plain, "/job/search");
        ASSERT_TRUE(bent);
        auto envelope = fnd::parseJson(bent->body());
        ASSERT_TRUE(envelope);
        // The reply still claims success, so a client that looks only at the code goes on to read
        // the bent data.
        EXPECT_EQ((*envelope)["mobileRespHeader"]["respCode"], loopback::Reply::kSuccessCode);
        testCase.holds((*envelope)["mobileRespBody"]["data"]);
    }

    hostile.setMode(Mode::BadBytes, "/job/search");
    EXPECT_FALSE(hostile.bend(plain, "/job/detail")) << "only the named method";
    auto bent = hostile.bend(plain, "/job/search");
    ASSERT_TRUE(bent);
    // Invalid UTF-8 would make the body useless to a JSON parser, so this mode is checked on the
    // raw text and stands outside the table above.
    EXPECT_FALSE(fnd::isValidUtf8(bent->body()));
    EXPECT_NE(bent->body().find("respCode\":2000"), std::string::npos) << bent->body();
}

TEST(SampleCityLookup, TheNearestCityOfTheTableAnswers)
{
    // The table that ships with the service is read, not one made for the test, so editing
    // cities.json can change what these rows find.
    auto text = fnd::FileManager::defaultManager().textContents(SampleService::defaultRoot() / "cities.json");
    ASSERT_TRUE(text);
    auto cities = fnd::parseJson(*text);
    ASSERT_TRUE(cities);
    struct Case {
        fnd::Value parameter;
        const char* city; // "" for no answer
    };
    // Coordinates may be texts or numbers. A text must be a number from end to end: "29.5x" gets
    // no answer instead of being read as 29.5. The city member may also name a province, as 湖北省
    // does for 30.6, 114.3.
    const Case cases[] = {
        { { { "lat", "29.560000" }, { "lng", "106.550000" } }, "重庆市" },
        { { { "lat", "39.900000" }, { "lng", "116.400000" } }, "北京市" },
        { { { "lat", "31.3" }, { "lng", "121.5" } }, "上海市" },
        { { { "lat", "39.1" }, { "lng", "117.1" } }, "天津市" },
        { { { "lat", 30.6 }, { "lng", 114.3 } }, "湖北省" },
        { { { "lat", "34.2" }, { "lng", "108.9" } }, "陕西省" },
        { { { "lat", "23.1" }, { "lng", "113.3" } }, "广东省" },
        { { { "lat", "未知" }, { "lng", "未知" } }, "" },
        { { { "lat", "" }, { "lng", "106.5" } }, "" },
        { { { "lat", "29.5x" }, { "lng", "106.5" } }, "" },
    };
    for (const auto& row : cases) {
        auto answer = sample::NearestCity::lookup(*cities, row.parameter);
        // No answer is turned into an empty text, so one comparison covers the rows with a city
        // and those without.
        EXPECT_EQ(answer ? fnd::stringValue((*answer)["city"]) : std::string(), row.city) << fnd::jsonText(row.parameter);
    }
    EXPECT_FALSE(sample::NearestCity::lookup(fnd::Value::array(), { { "lat", "1" }, { "lng", "1" } }));
}

TEST(RequestLogMasking, SecretsNeverReachTheLog)
{
    // The nested object checks that masking goes below the top level, and userName and keep check
    // that it leaves other members readable, since a log with all values masked would be of little
    // use.
    fnd::Value parameter = { { "userName", "13800138000" }, { "password", "s3cret!" },
                             { "nested", { { "newPassword", "x" }, { "keep", "y" } } }, { "validCode", "1234" } };
    auto masked = sample::RequestLog::masked(parameter);
    EXPECT_EQ(masked["userName"], "13800138000");
    EXPECT_EQ(masked["password"], "***");
    EXPECT_EQ(masked["nested"]["newPassword"], "***");
    EXPECT_EQ(masked["nested"]["keep"], "y");
    EXPECT_EQ(masked["validCode"], "***");
}

// The sample service over a real socket, asked by the client's own request classes.
class SampleServiceTest : public testing::Test {
protected:
    // The files are written before the service starts, and the client package after it, once
    // baseURL() belongs to a running service. A failed start is a fatal failure in SetUp, so
    // googletest skips the test's body instead of letting it run against nothing.
    void SetUp() override
    {
        root = testing_support::tempDir() / "sample";
        // The account's userId is the one in getBaseInfo.json, so a sign-in as 10001 and the
        // profile fetched after it speak of the same person.
        writeFile(root / "accounts.json", R"([{"userName": "13800138000", "password": "demo2015", "userId": "10001"}])");
        writeFile(root / "data/join/getBaseInfo.json", R"({"userId": "10001", "userName": "13800138000", "realName": "李明"})");
        writeFile(root / "data/resume/edu/list.json", R"({"list": [{"school": "北京大学"}]})");
        // Gives the tests a call that succeeds without carrying data, used to see whether the
        // service still answers and to count requests.
        writeFile(root / "data/logs/adds.json", "null");
        writeFile(root / "web/touch/zt/zdlm/index.html", "<html><head><title>求职指导</title></head></html>");
        auto settings = SampleService::Settings::inFolder(root);
        settings.cipherKey = testing_support::kTestCipherKey;
        settings.logFile = root / "requests.log";
        // The service may call this while the test's own thread reads the lines, hence the lock on
        // both sides. It captures the fixture, so it must not be called once the fixture is gone.
        settings.onBrokenFile = [this](const std::string& line) {
            std::lock_guard lock(saidMutex);
            said.push_back(line);
        };
        service = std::make_unique<SampleService>(settings);
        ASSERT_TRUE(service->start());
        testing_support::writeClientPackage({ { "serviceRoot", service->baseURL() }, { "webRoot", service->baseURL() } });
    }

    // The lines said of broken files so far.
    std::vector<std::string> saidLines()
    {
        // Returns a copy made under the lock, so the caller can go through the lines while the
        // service may add more.
        std::lock_guard lock(saidMutex);
        return said;
    }

    std::filesystem::path root;
    std::unique_ptr<SampleService> service;
    std::mutex saidMutex;
    std::vector<std::string> said;
};

// A file broken while the service runs answers its calls with the service's error naming it, so
// that the client shows an error rather than an empty list or a refused password; the log says it
// once, by its path and the parser's words, however often it is read.
TEST_F(SampleServiceTest, ADataFileFoundBrokenIsSaidOnceAndItsCallsAnswerTheServicesError)
{
    // Stops before the column number, which differs with the text; the lines are compared only by
    // how they begin.
    const std::string cut = "is not JSON (parse error at line 1, column ";
    // jobs.json is there twice on purpose, read by two methods: the second row must get the same
    // error but add no line. The number of lines after the rows is therefore 1, 1, 2, 3, 4.
    const struct {
        const char* file;
        const char* text;
        const char* method;
        fnd::Value parameter;
        std::string said; // how the log's line goes on after the file's path
    } cases[] = {
        { "data/catalogue/jobs.json", R"([{"jobId": "1", "title": )", "/job/recommand", fnd::Value::object(), cut },
        { "data/catalogue/jobs.json", R"([{"jobId": "1", "title": )", "/job/search", { { "keyWord", "Java" } }, cut },
        { "data/catalogue/fairs.json", R"("no fairs")", "/recruit/search", fnd::Value::object(),
          "is neither a list of items nor a table of them by id;" },
        { "data/resume/edu/list.json", R"({"list": [)", "/resume/edu/list", { { "userId", "10001" } }, cut },
        { "accounts.json", R"([{"userName": "13800138000", "password": "demo2015", )", "/user/login",
          { { "userName", "13800138000" }, { "password", "demo2015" } }, cut },
    };
    std::set<std::string> files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        writeFile(root / c.file, c.text);
        // Replies name a file relative to the data folder, and 5 is the length of "data/":
        // "data/catalogue/jobs.json" is named "catalogue/jobs.json", while accounts.json outside
        // that folder keeps its name. The log's line gives the full path.
        const std::string name = std::string(c.file).starts_with("data/") ? std::string(c.file).substr(5) : c.file;
        // The second call reads the same broken file again; it must fail in the same way and stay
        // silent in the log.
        for (int call = 0; call < 2; ++call) {
            const auto outcome = RequestCall::send(c.method, c.parameter);
            EXPECT_EQ(outcome.kind, RequestCall::Outcome::Kind::ServiceError);
            EXPECT_EQ(outcome.code, SampleService::kBrokenDataCode);
            EXPECT_NE(outcome.description.find("“" + name + "”"), std::string::npos) << outcome.description;
        }
        // False for a file that an earlier row has already broken. The last line then still
        // belongs to that row, so only the number of lines is checked.
        const bool first = files.insert(c.file).second;
        const auto lines = saidLines();
        ASSERT_EQ(lines.size(), files.size()) << "one line for each file, however often read";
        if (first) {
            // Finding the text at position 0 makes this a check of how the line begins.
            EXPECT_EQ(lines.back().find("sample-service: " + (root / c.file).string() + " " + c.said), 0u) << lines.back();
        }
    }
    // The first line is the one for jobs.json, whose text stops in the middle of an object.
    EXPECT_NE(saidLines().front().find("unexpected end of input"), std::string::npos) << "the parser's words";
    // Mended, it answers again.
    writeFile(root / "accounts.json", R"([{"userName": "13800138000", "password": "demo2015", "userId": "10001"}])");
    // The service was not restarted, so a file once found broken must be read afresh and not stay
    // marked as broken.
    EXPECT_EQ(RequestCall::send("/user/login", { { "userName", "13800138000" }, { "password", "demo2015" } }).data["userId"], "10001");
}

// A file is looked at before it is read: one that is no plain file or is past the size bound is
// broken while the service runs as at start, answered at once with the service's error and said
// once; nothing waits for a pipe's writer or fills the memory, and the service answers on. A page
// that reads broken data answers the same words as a server error.
TEST_F(SampleServiceTest, AFileThatIsNoPlainOneOrPastItsBoundIsBrokenWhileRunning)
{
    namespace fs = std::filesystem;
    // The page has a placeholder for the owner's name, so serving it makes the service read that
    // user's data; the last row breaks the file it comes from.
    writeFile(root / "web/resume/mynewresume/index.html", "<p>{resumeOwner}</p>");
    // Taken while all files are still whole; the row that loads a page needs a valid ticket after
    // accounts.json has been broken.
    const auto ticket = fnd::stringValue(RequestCall::send("/inviteCode/getTicks", { { "userId", "10001" } }).data["ticks"]);
    ASSERT_FALSE(ticket.empty());
    // mkfifo fails on a path that exists, so the plain file goes first. The folder has to be there
    // already, which holds for the two files this is used on, because SetUp wrote both.
    const auto pipe = [](const fs::path& path) {
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    };
    // The rows name five different files, and the files broken earlier stay broken. The check of
    // the number of lines below builds on both.
    const struct {
        const char* file;
        std::function<void(const fs::path&)> breaks;
        const char* method; // a service call, or "GET " and a page's address
        fnd::Value parameter;
        const char* said; // how the log's line goes on after the file's path
    } cases[] = {
        { "data/resume/edu/list.json", pipe, "/resume/edu/list", { { "userId", "10001" } }, "is not a plain file (a named pipe);" },
        { "data/catalogue/jobs.json",
          [](const fs::path& path) {
              // The fixture has no catalogue folder, and a link does not create one. Reading
              // /dev/zero would not come to an end, so the answer has to come from what kind of
              // file it is.
              fs::create_directories(path.parent_path());
              fs::create_symlink("/dev/zero", path);
          },
          "/job/search",
          { { "keyWord", "Java" } }, "is not a plain file (a character device);" },
        { "data/catalogue/fairs.json",
          [](const fs::path& path) {
              writeFile(path, "[");
              // One byte past the bound is the smallest size to be refused. A lone "[" would not
              // parse either, but the expected words speak of the size, so the size has to be
              // judged before the content.
              fs::resize_file(path, sample::DataFile::kMaxBytes + 1);
          },
          "/recruit/search", fnd::Value::object(), "is past the size bound (" },
        { "accounts.json", [](const fs::path& path) { writeFile(path, "[]"); }, "/user/login",
          { { "userName", "13800138000" }, { "password", "demo2015" } }, "is not a list of accounts (it holds none);" },
        { "data/join/getBaseInfo.json", pipe, "GET /resume/mynewresume", fnd::Value::object(), "is not a plain file (a named pipe);" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        c.breaks(root / c.file);
        const std::string name = std::string(c.file).starts_with("data/") ? std::string(c.file).substr(5) : c.file;
        for (int call = 0; call < 2; ++call) {
            if (std::string_view(c.method).starts_with("GET ")) {
                // Adding 4 steps over "GET ", which leaves the page's address to follow the
                // service's.
                auto page = net::HttpRequest::create(service->baseURL() + (c.method + 4) + "?ticks=" + ticket);
                page->startSynchronous();
                // A server error is still an answer: error() stays unset, and the failure shows in
                // the status code.
                ASSERT_FALSE(page->error());
                EXPECT_EQ(page->responseStatusCode(), 500);
                EXPECT_NE(page->responseString().find("“" + name + "”已损坏"), std::string::npos) << page->responseString();
                continue;
            }
            const auto outcome = RequestCall::send(c.method, c.parameter);
            EXPECT_EQ(outcome.kind, RequestCall::Outcome::Kind::ServiceError);
            EXPECT_EQ(outcome.code, SampleService::kBrokenDataCode);
            EXPECT_NE(outcome.description.find("“" + name + "”"), std::string::npos) << outcome.description;
        }
        // Were the service held on the pipe, the row would fail alone.
        letPipeReadersGo(root);
        const auto lines = saidLines();
        // The place of the row in the table, counted from 1, is the number of lines due, as each
        // row adds one: after the third row there are three. Reordering rows is harmless, but a
        // second row for the same file would break this count.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(&c - cases + 1)) << "one line for each file, however often read";
        EXPECT_EQ(lines.back().find("sample-service: " + (root / c.file).string() + " " + c.said), 0u) << lines.back();
        EXPECT_TRUE(RequestCall::send("/logs/adds", fnd::Value::object()).succeeded()) << "the service answers on";
    }
}

TEST_F(SampleServiceTest, ListsComeFromDataFilesPagedAndInTheSuccessEnvelope)
{
    // Twenty-five rows against windows of twenty give one full page and a rest of five. The list
    // sits inside the data object, so only that member may be cut and total stays 25 for the
    // client.
    writeFile(root / "data/job/recommand.json", fnd::jsonText({ { "jobList", numbered(25) }, { "total", 25 } }));
    auto first = RecommendJobRequest::searchRecommendJobs({ { "keyWord", "" }, { "beginIndex", "1" }, { "endIndex", "20" } });
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["jobList"].size(), 20u);
    EXPECT_EQ((*first)["total"], 25);
    auto second = RecommendJobRequest::searchRecommendJobs({ { "keyWord", "" }, { "beginIndex", "21" }, { "endIndex", "40" } });
    ASSERT_TRUE(second);
    EXPECT_EQ(jobIds((*second)["jobList"]), (std::vector<std::string> { "21", "22", "23", "24", "25" }));
}

TEST_F(SampleServiceTest, ALectureDetailPagesTheCommentsBesideItsData)
{
    fnd::Value comments = fnd::Value::array();
    for (int i = 1; i <= 25; ++i)
        comments.push_back({ { "userName", "u" + std::to_string(i) }, { "commContent", "c" } });
    // The comments stand beside "data" and not in it, so the windows have to be applied to the
    // rest of the body too.
    writeFile(root / "data/jobLecture/hotJobDetail.body.json",
              fnd::jsonText({ { "data", { { "jobId", "7" } } }, { "commentList", comments } }));
    auto names = [](const JobForumRequest::HotJobDetail& detail) {
        std::vector<std::string> seen;
        for (const auto& comment : detail.commentList)
            seen.push_back(comment->textForKey("userName"));
        return seen;
    };
    auto first = JobForumRequest::HotJobDetailIDUserIDBeginIndexEndIndex("7", 0, "1", "20");
    ASSERT_TRUE(first.hotJob);
    EXPECT_EQ(first.commentList.size(), 20u);
    EXPECT_EQ(names(JobForumRequest::HotJobDetailIDUserIDBeginIndexEndIndex("7", 0, "21", "40")),
              (std::vector<std::string> { "u21", "u22", "u23", "u24", "u25" }));
}

TEST_F(SampleServiceTest, ALecturesCommentsOfTheRunComeFirstAndAreCounted)
{
    // The file gives a count of 25 but holds one comment, so the test can tell a number taken from
    // the file and raised from one obtained by counting the list.
    writeFile(root / "data/jobLecture/hotJobDetail.body.json",
              fnd::jsonText({ { "data", { { "jobId", "1" }, { "commentNum", "25" } } },
                              { "commentList", { { { "userName", "李明" }, { "commContent", "好" } } } } }));
    // The stored answer counts as the one for the first comment of the run: it is passed on as 13,
    // and the second comment gets 14.
    writeFile(root / "data/jobLecture/addComment.json", R"({"commentNum": "13"})");
    std::vector<std::string> counts;
    auto token = fnd::NotificationCenter::defaultCenter().addObserverForName(
        JobForumRequest::kCommentNumChargeNotification, [&](const fnd::Notification& note) {
            // The cast is unchecked and rests on this notification carrying an fnd::Value. The
            // counts are compared right after the two calls, so each notification has to be
            // delivered before its call returns.
            counts.push_back(fnd::stringValue(*std::static_pointer_cast<fnd::Value>(note.object)));
        });
    for (const char* text : { "很有用", "谢谢" })
        ASSERT_TRUE(JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType(text, "3201", "10001", "4"));
    EXPECT_EQ(counts, (std::vector<std::string> { "13", "14" }));

    auto detail = JobForumRequest::HotJobDetailIDUserIDBeginIndexEndIndex("3201", 10001, "1", "20");
    ASSERT_TRUE(detail.hotJob);
    // The file says jobId 1, yet the reply must carry the id asked for, so one file can serve all
    // lectures.
    EXPECT_EQ(detail.hotJob->textForKey("jobId"), "3201") << "the lecture asked for";
    // 25 from the file plus the two comments made in this run.
    EXPECT_EQ(detail.hotJob->textForKey("commentNum"), "27");
    std::vector<std::string> texts;
    for (const auto& comment : detail.commentList)
        texts.push_back(comment->textForKey("commContent"));
    // The run's comments stand newest first, ahead of the one from the file.
    EXPECT_EQ(texts, (std::vector<std::string> { "谢谢", "很有用", "好" }));
    EXPECT_EQ(JobForumRequest::HotJobDetailIDUserIDBeginIndexEndIndex("3202", 0, "1", "20").commentList.size(), 1u)
        << "another lecture";
}

TEST_F(SampleServiceTest, ARequestIsAnsweredFromTheFileOfItsRegion)
{
    writeFile(root / "data/campusTalk/indexList.json", R"({"campustalks": [{"cityname": "上海"}]})");
    writeFile(root / "data/campusTalk/indexList.regionCode=2000000000.json",
              R"({"campustalks": [{"cityname": "北京", "url": "{webRoot}/touch/talk"}]})");
    auto beijing = RequestCall::send("/campusTalk/indexList", { { "regionCode", "2000000000" } });
    ASSERT_TRUE(beijing.succeeded());
    EXPECT_EQ(beijing.data["campustalks"][0]["cityname"], "北京");
    // The placeholder in a data file becomes the address of the service that is running, which is
    // not known when the file is written.
    EXPECT_EQ(beijing.data["campustalks"][0]["url"], service->baseURL() + "/touch/talk");
    // No file names this region, so the plain file answers.
    auto other = RequestCall::send("/campusTalk/indexList", { { "regionCode", "4300000000" } });
    ASSERT_TRUE(other.succeeded());
    EXPECT_EQ(other.data["campustalks"][0]["cityname"], "上海");

    // A whole body reaches the client beside data.
    writeFile(root / "data/campusTalk/isSub.body.json", R"({"data": null, "isSub": "1"})");
    // The request is handed to the service directly, without the socket, because the test needs
    // the whole reply and RequestCall's outcome is used here only for its data.
    loopback::ReceivedRequest request;
    request.httpMethod = "POST";
    request.serviceMethod = "/campusTalk/isSub";
    request.parameter = fnd::Value { { "userId", "10001" } };
    auto reply = fnd::parseJson(service->answer(request).reply.body());
    ASSERT_TRUE(reply);
    // Comparing the whole object also shows that nothing was added beside the two keys, and that a
    // null "data" is passed on as null instead of being left out.
    EXPECT_EQ((*reply)["mobileRespBody"], (fnd::Value { { "data", nullptr }, { "isSub", "1" } }));
}

TEST_F(SampleServiceTest, TheCityLookupAnswersTheNearestCityAndElseItsDataFile)
{
    // Both files are written after the service has started and still have to count. The first
    // point looked up lies 0.04 and 0.05 degrees from 重庆市, the second 0.1 and 0.4 from 北京市, so
    // each has one clear nearest city.
    writeFile(root / "cities.json", R"([{"lat": 39.9, "lng": 116.4, "city": "北京市"}, {"lat": 29.56, "lng": 106.55, "city": "重庆市"}])");
    // Used only when the coordinates are not numbers; a lookup that succeeds takes precedence over
    // this file.
    writeFile(root / "data/user/getlocationbycoord.json", R"({"city": "全国"})");
    auto lookup = [](const char* lat, const char* lng) {
        auto outcome = RequestCall::send("/user/getlocationbycoord", { { "lng", lng }, { "lat", lat } });
        EXPECT_TRUE(outcome.succeeded());
        return fnd::stringValue(outcome.data["city"]);
    };
    EXPECT_EQ(lookup("29.600000", "106.500000"), "重庆市");
    EXPECT_EQ(lookup("40.000000", "116.000000"), "北京市");
    EXPECT_EQ(lookup("未知", "未知"), "全国");
}

TEST_F(SampleServiceTest, OffItFailsEveryRequestAsATransportFailureUntilOnAgain)
{
    // The same call is sent in both states, so the difference in outcome can come only from the
    // switch.
    const auto send = [] { return RequestCall::send("/join/getBaseInfo", { { "userId", "10001" } }); };
    service->setOffline(true);
    // A transport failure differs from a service error: the client is to find no usable reply at
    // all, rather than one carrying an error code.
    EXPECT_EQ(send().kind, RequestCall::Outcome::Kind::TransportFailed);
    service->setOffline(false);
    auto answered = send();
    ASSERT_TRUE(answered.succeeded());
    EXPECT_EQ(answered.data["realName"], "李明");
}

TEST_F(SampleServiceTest, TheDemoAccountSignsInAndAWrongPasswordIsRefused)
{
    auto session = UserDataManager::create();
    // A refused sign-in returns the service's code negated and a successful one the user's id, so
    // the sign alone tells them apart.
    EXPECT_EQ(session->userLoginWithUserNamePassword("13800138000", "wrong123"), -SampleService::kWrongPasswordCode);
    EXPECT_EQ(UserDataManager::sharedUserDataManager()->getErrMsg(), SampleService::kWrongPasswordText);
    EXPECT_FALSE(session->isLogin());

    EXPECT_EQ(session->userLoginWithUserNamePassword("13800138000", "demo2015"), 10001);
    EXPECT_TRUE(session->isLogin());
    EXPECT_EQ(session->getUserData()["realName"], "李明");
    // The profile and the education list come from the fixture's data files, which shows that the
    // session has more than its id after signing in.
    EXPECT_EQ(session->getUserEduData()["list"][0]["school"], "北京大学");

    // The log has one line per request, the password masked.
    auto lines = logLines(root / "requests.log");
    // Two sign-ins and at least one fetch of data must have been logged by now. Stopping here also
    // keeps front() below from being called on an empty list.
    ASSERT_GE(lines.size(), 3u);
    auto first = fnd::parseJson(lines.front());
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["method"], "/user/login");
    EXPECT_EQ((*first)["parameter"]["password"], "***");
    EXPECT_EQ((*first)["code"], SampleService::kWrongPasswordCode);
    // The first line is the refused sign-in, so the right password could only show in later ones;
    // that is why the raw text of all lines is searched.
    for (const auto& line : lines)
        EXPECT_EQ(line.find("demo2015"), std::string::npos) << line;
}

TEST_F(SampleServiceTest, AMethodWithoutDataIsAnsweredWithAnErrorThatNamesIt)
{
    auto outcome = RequestCall::send("/job/nothingHere", fnd::Value::object());
    EXPECT_EQ(outcome.kind, RequestCall::Outcome::Kind::ServiceError);
    // A method without data has a code of its own, so it can be told from one whose data is
    // broken.
    EXPECT_EQ(outcome.code, SampleService::kNoDataCode);
    EXPECT_NE(outcome.description.find("/job/nothingHere"), std::string::npos);
    // A data file holding null answers success without data (statistics calls).
    EXPECT_TRUE(RequestCall::send("/logs/adds", fnd::Value::object()).succeeded());
}

TEST_F(SampleServiceTest, UploadsAreAcceptedAndLoggedWithoutTheirContent)
{
    auto picture = fnd::Sandbox::tmp() / "head.jpg";
    // A known size and a single repeated letter make both checks on the log simple: the size must
    // be 300, and a run of that letter would betray the content.
    writeFile(picture, std::string(300, 'J'));
    UserRequest::userUploadAvatar({ { "userId", "10001" }, { "file", picture.string() } });

    auto request = service->loopback().lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/personal/upload/avatar");
    auto line = fnd::parseJson(logLines(root / "requests.log").back());
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)["code"], 2000);
    // The checks inside the loop run only for a part named "file". Without this flag a log entry
    // that lacked the part would pass.
    bool fileLogged = false;
    for (const auto& part : (*line)["parts"]) {
        if (part["name"] == "file") {
            fileLogged = true;
            EXPECT_EQ(part["size"], 300);
            EXPECT_EQ(part["fileName"], "head.jpg");
        }
    }
    EXPECT_TRUE(fileLogged);
    EXPECT_EQ(logLines(root / "requests.log").back().find("JJJJ"), std::string::npos);
}

TEST_F(SampleServiceTest, TheWebRootServesItsPagesAndAPageForAnyOtherAddress)
{
    // Returns the body even when the status is wrong, because the checks inside do not end the
    // test; the caller's own check still runs and adds its message.
    auto get = [&](const std::string& path, int status = 200) {
        auto request = net::HttpRequest::create(service->baseURL() + path);
        request->startSynchronous();
        EXPECT_FALSE(request->error()) << path;
        EXPECT_EQ(request->responseStatusCode(), status) << path;
        return request->responseString();
    };
    EXPECT_NE(get("/touch/zt/zdlm/").find("<title>求职指导</title>"), std::string::npos);
    // No file exists for this address, yet the status is 200 and the page names the address, so
    // links inside the client do not end in an error.
    EXPECT_NE(get("/touch/job/detail.html").find("/touch/job/detail.html"), std::string::npos);
    EXPECT_NE(get("/resume/oldresume").find("示例页面"), std::string::npos);
    // A picture that is not there is missing, not a page.
    get("/images/none.png", 404);

    // The ticketed sign-in shows the page "s" names on this web root, and itself for any other.
    for (const char* query : { "?ticks=T1&s=/touch/zt/zdlm/&iv=320", "?ticks=T1&s=%2Ftouch%2Fzt%2Fzdlm%2F%3Ftype%3D1" })
        EXPECT_NE(get(std::string("/touch/teach/login") + query).find("<title>求职指导</title>"), std::string::npos) << query;
    // Here "s" is empty, absent, the address of another host, or a path without its leading slash.
    // None of them names a page of this web root, so the sign-in page shows itself.
    for (const char* query : { "?ticks=T1&s=&iv=320", "?ticks=T1", "?s=//other.example/touch/zt/zdlm/", "?s=touch/zt/zdlm/" })
        EXPECT_NE(get(std::string("/touch/teach/login") + query).find("<p>/touch/teach/login</p>"), std::string::npos) << query;
    // An address that climbs out of the web folder is answered with 404, and the accounts file
    // that lies just above that folder must not show in the body.
    EXPECT_EQ(get("/touch/teach/login?s=/../accounts.json", 404).find("demo2015"), std::string::npos);
}

// What `look` returns, looked for on a thread of its own without CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH (capabilities are each thread's own), so that a folder made unreadable cannot
// be listed even when the tests run as root. A look that blocks (a named pipe under `root` opened
// to wait for a writer) fails the row, and a writer that comes and goes lets it go, so that the
// row fails alone.
template<typename Look>
auto lookedAtAlone(const std::filesystem::path& root, Look look) -> decltype(look())
{
    // The promise carries the result out of the thread, and its future can be waited on with a
    // limit, which joining a thread does not offer.
    std::promise<decltype(look())> found;
    auto result = found.get_future();
    std::thread looking([&] {
        // Version 3 of this interface spreads the capabilities over two 32-bit words, hence the
        // array of two. The pid of 0 means the calling thread.
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[2] {};
        EXPECT_EQ(::syscall(SYS_capget, &header, data), 0);
        // The capability's number divided by 32 picks the word and the remainder the bit. These
        // two are 1 and 2, so bits 1 and 2 of the first word are cleared. For a user without them
        // the bits are clear already and nothing changes.
        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
            data[capability / 32].effective &= ~(1u << (capability % 32));
        EXPECT_EQ(::syscall(SYS_capset, &header, data), 0);
        found.set_value(look());
    });
    // Far beyond the milliseconds the look takes, however loaded the machine.
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the look at the data blocked";
        // Has to come before the join: a thread still blocked on opening a pipe would not end, and
        // the join would wait along with it.
        letPipeReadersGo(root);
    }
    looking.join();
    return result.get();
}

// What the service needs before it answers at all is checked at start: the first broken part is
// named with its cause, the system's words or the parser's; whole data passes, the tree's own too.
TEST(SampleDataAtStart, ABrokenAccountsFileOrDataFolderIsNamedWithItsCause)
{
    namespace fs = std::filesystem;
    const auto tree = SampleService::brokenData(SampleService::Settings::inFolder(SampleService::defaultRoot()));
    // The message is built only when the check fails, that is, only when there is a value to
    // dereference.
    EXPECT_FALSE(tree) << SampleService::saidOf(*tree);
    // Each row starts from a whole folder and breaks one thing in it. Each cause is a pattern for
    // the full text, so brackets are escaped and numbers that may change are matched loosely.
    const struct {
        const char* name;
        std::function<void(const fs::path& root)> breaks;
        const char* broken; // under the root; "" for none
        const char* cause;  // a regular expression
    } cases[] = {
        { "whole", [](const fs::path&) {}, "", "" },
        { "accounts cut short", [](const fs::path& root) { writeFile(root / "accounts.json", R"([{"userName": "138)"); },
          "accounts.json", R"(is not JSON \(parse error at line 1, column [0-9]+: .*missing closing quote.*\))" },
        { "accounts empty", [](const fs::path& root) { writeFile(root / "accounts.json", ""); }, "accounts.json",
          R"(is not JSON \(parse error at line 1, column 1: .*unexpected end of input.*\))" },
        { "accounts not a list", [](const fs::path& root) { writeFile(root / "accounts.json", R"({"userName": "1"})"); },
          "accounts.json", "is not a list of accounts .*" },
        { "accounts a folder",
          [](const fs::path& root) {
              fs::remove(root / "accounts.json");
              fs::create_directory(root / "accounts.json");
          },
          "accounts.json", R"(is not a plain file \(a folder\))" },
        // Looked at before it is read: none of these blocks the start or fills the memory.
        { "accounts a named pipe",
          [](const fs::path& root) {
              fs::remove(root / "accounts.json");
              ASSERT_EQ(::mkfifo((root / "accounts.json").c_str(), 0600), 0);
          },
          "accounts.json", R"(is not a plain file \(a named pipe\))" },
        { "accounts a link to /dev/zero",
          [](const fs::path& root) {
              fs::remove(root / "accounts.json");
              fs::create_symlink("/dev/zero", root / "accounts.json");
          },
          "accounts.json", R"(is not a plain file \(a character device\))" },
        { "accounts past the size bound", [](const fs::path& root) { fs::resize_file(root / "accounts.json", sample::DataFile::kMaxBytes + 1); },
          "accounts.json", R"(is past the size bound \([0-9]+ bytes; at most [0-9]+\))" },
        { "accounts none", [](const fs::path& root) { writeFile(root / "accounts.json", " [ ] "); }, "accounts.json",
          R"(is not a list of accounts \(it holds none\))" },
        { "accounts with a password that is no text",
          [](const fs::path& root) {
              // The first account is whole, so the message has to find its way to the second;
              // accounts are counted from 1 in it.
              writeFile(root / "accounts.json", R"([{"userName": "13800138000", "password": "demo2015", "userId": "10001"},
                                                   {"userName": "13800138001", "password": 2015, "userId": "10002"}])");
          },
          "accounts.json", R"(is not a list of accounts \(account 2 has no text "password"\))" },
        { "accounts with an open id that is no text",
          [](const fs::path& root) {
              // An open id may be missing, as in the fixture's account, but one that is present
              // must be a text.
              writeFile(root / "accounts.json", R"([{"userName": "1", "password": "p", "userId": "1", "qqOpenId": ["Q"]}])");
          },
          "accounts.json", R"(is not a list of accounts \(account 1 has "qqOpenId" that is not a text\))" },
        { "a data file a named pipe", [](const fs::path& root) { ASSERT_EQ(::mkfifo((root / "data/catalogue/talks.json").c_str(), 0600), 0); },
          "data/catalogue/talks.json", R"(is not a plain file \(a named pipe\))" },
        { "a data file a link to /dev/zero", [](const fs::path& root) { fs::create_symlink("/dev/zero", root / "data/catalogue/talks.json"); },
          "data/catalogue/talks.json", R"(is not a plain file \(a character device\))" },
        { "a data file past the size bound",
          [](const fs::path& root) { fs::resize_file(root / "data/catalogue/jobs.json", sample::DataFile::kMaxBytes + 1); },
          "data/catalogue/jobs.json", R"(is past the size bound \([0-9]+ bytes; at most [0-9]+\))" },
        { "a data file at the size bound", [](const fs::path& root) { fs::resize_file(root / "data/catalogue/jobs.json", sample::DataFile::kMaxBytes); },
          "", "" },
        { "cities a named pipe", [](const fs::path& root) { ASSERT_EQ(::mkfifo((root / "cities.json").c_str(), 0600), 0); }, "cities.json",
          R"(is not a plain file \(a named pipe\))" },
        { "accounts a link to nothing",
          [](const fs::path& root) {
              // Unlike the row for a missing file, the name is still there and only its target is
              // gone, so the cause is the system's error and not "is missing".
              fs::remove(root / "accounts.json");
              fs::create_symlink(root / "gone.json", root / "accounts.json");
          },
          "accounts.json", R"(cannot be read \(No such file or directory\))" },
        { "accounts missing", [](const fs::path& root) { fs::remove(root / "accounts.json"); }, "accounts.json", "is missing" },
        { "data a file",
          [](const fs::path& root) {
              fs::remove_all(root / "data");
              writeFile(root / "data", "");
          },
          "data", R"(cannot be listed \(Not a directory\))" },
        { "data a link to nothing",
          [](const fs::path& root) {
              fs::remove_all(root / "data");
              fs::create_symlink(root / "gone", root / "data");
          },
          "data", R"(cannot be listed \(No such file or directory\))" },
        { "data a link to itself",
          [](const fs::path& root) {
              fs::remove_all(root / "data");
              // The link names itself, so following it runs into the system's limit on links.
              fs::create_symlink(root / "data", root / "data");
          },
          "data", R"(cannot be listed \(Too many levels of symbolic links\))" },
        { "data missing", [](const fs::path& root) { fs::remove_all(root / "data"); }, "data", "is missing" },
        // Looked at by a thread without the powers that let root read any folder.
        { "a folder in data that cannot be listed",
          [](const fs::path& root) { fs::permissions(root / "data/catalogue", fs::perms::none); }, "data/catalogue",
          R"(cannot be listed \(Permission denied\))" },
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A numbered folder for each row keeps what one row broke out of the next.
        const auto root = testing_support::tempDir() / ("start-" + std::to_string(++made));
        writeFile(root / "accounts.json", R"([{"userName": "13800138000", "password": "demo2015", "userId": "10001"}])");
        // The row that stretches this file exactly to the size bound leaves zero bytes after the
        // "[]", and still expects no complaint: at start a data file is judged by its kind and
        // size, not by its content.
        writeFile(root / "data/catalogue/jobs.json", "[]");
        c.breaks(root);
        const auto broken = lookedAtAlone(root, [&] { return SampleService::brokenData(SampleService::Settings::inFolder(root)); });
        std::error_code ignored;
        // Makes the folder usable again after the row that took all its permissions. In rows where
        // it does not exist the error is dropped.
        fs::permissions(root / "data/catalogue", fs::perms::owner_all, fs::perm_options::add, ignored);
        // An empty text stands for a folder that must pass, and then there is no path or cause to
        // compare.
        if (!*c.broken) {
            EXPECT_FALSE(broken) << SampleService::saidOf(*broken);
            continue;
        }
        // Each row says its own: one that passes for whole leaves the others to run.
        EXPECT_TRUE(broken);
        if (!broken)
            continue;
        EXPECT_EQ(broken->path, root / c.broken);
        EXPECT_TRUE(std::regex_match(broken->cause, std::regex(c.cause))) << broken->cause;
    }

    // Said in one line, whatever the folder's name holds.
    const sample::DataFile::Broken odd { "/srv/sample\nfolder\x1b[2J/accounts.json", "is not JSON (x)" };
    // The line break and the escape character come out as visible text, so one broken file remains
    // one line of the log and cannot steer a terminal.
    EXPECT_EQ(SampleService::saidOf(odd), "/srv/sample\\nfolder\\x1b[2J/accounts.json is not JSON (x)");
}

// Every file under `root`, with its contents.
std::map<std::string, std::string> filesUnder(const std::filesystem::path& root)
{
    // Keyed by the path relative to the root, so comparing two of these maps shows files added,
    // removed or changed in content.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Folders are not recorded, so a new empty folder would not count as a difference.
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(root).string()] = std::string(std::istreambuf_iterator<char>(file), {});
    }
    return files;
}

TEST(SampleServiceState, WhatAccountsDoIsKeptWithoutWritingIntoTheDataFolder)
{
    const auto root = testing_support::tempDir() / "kept";
    // The copies below need their target's parent folder to exist.
    std::filesystem::create_directories(root);
    std::filesystem::copy(SampleService::defaultRoot() / "data", root / "data", std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(SampleService::defaultRoot() / "accounts.json", root / "accounts.json");
    // Taken before the service starts, so that anything it wrote while starting would show as a
    // difference too.
    const auto before = filesUnder(root);
    auto settings = SampleService::Settings::inFolder(root);
    settings.cipherKey = testing_support::kTestCipherKey;
    SampleService service(settings);
    ASSERT_TRUE(service.start());
    testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() }, { "webRoot", service.baseURL() } });

    // Calls that change something for an account: applying, collecting, subscribing, commenting,
    // praising and editing the profile, after a sign-in as the user 10002 on whose behalf most of
    // them act.
    const std::pair<const char*, fnd::Value> changes[] = {
        { "/user/login", { { "userName", "13800138001" }, { "password", "demo2015" } } },
        { "/newresume/applyjob", { { "jobId", "880110" }, { "userId", "10002" }, { "resumeId", "" } } },
        { "/job/collect", { { "jobId", "880110" }, { "userId", "10002" } } },
        { "/like/subEnt", { { "entId", "41" }, { "userId", "10002" } } },
        { "/like/subJobLecture", { { "userId", "10002" } } },
        { "/ent/articleComment", { { "articleId", "5101" }, { "commContent", "好" }, { "userId", "10002" }, { "articleType", "26" } } },
        { "/ent/praiseComment", { { "commentId", "510101" } } },
        { "/jobLecture/addComment", { { "lectureId", "3203" }, { "commContent", "好" }, { "userId", "10002" }, { "lectureType", "4" } } },
        { "/personal/baseinfo/edit", { { "userId", "10002" }, { "realName", "王小明" } } },
    };
    for (const auto& [method, parameter] : changes)
        EXPECT_TRUE(RequestCall::send(method, parameter).succeeded()) << method;
    // Shows that the service did take the changes in. Without this, one that ignored them would
    // pass the comparison of files below.
    EXPECT_EQ(fnd::stringValue(RequestCall::send("/column/userOperaData", { { "userId", "10002" } }).data["ndCount"]), "1") << "kept";
    // Stopped before the comparison, so a write made on the way out would be caught as well.
    service.stop();
    EXPECT_EQ(filesUnder(root), before);
}

TEST(SampleTalkRemovals, DeletedTalksLeaveThatUsersCareerTalksForTheRun)
{
    fnd::Value talks = fnd::Value::array();
    for (const char* id : { "1", "2", "3", "4" })
        talks.push_back({ { "campusTalkId", id } });
    const fnd::Value data{ { "total", 4 }, { "campusTalkList", talks } };
    const auto ids = [](const fnd::Value& reply) {
        std::vector<std::string> shown;
        for (const auto& talk : reply["campusTalkList"])
            shown.push_back(fnd::stringValue(talk["campusTalkId"]));
        return shown;
    };

    sample::TalkRemovals removals;
    // The ids of several talks arrive as one text parted by commas, so "2,3" must remove two
    // talks.
    removals.note("/campusTalk/recoDel", { { "userId", "7" }, { "campustalkids", "2,3" } });
    const auto seven = removals.apply("/campusTalk/recoList", { { "userId", "7" }, { "beginIndex", "1" } }, data);
    EXPECT_EQ(ids(seven), (std::vector<std::string>{ "1", "4" }));
    // The total follows the removals, 4 less 2, so that it agrees with the list shown.
    EXPECT_EQ(seven["total"], 2);
    // Nothing has been noted for user 8 yet, so the data must come back unchanged, total included.
    EXPECT_EQ(removals.apply("/campusTalk/recoList", { { "userId", "8" } }, data), data) << "another user's list";
    EXPECT_EQ(removals.apply("/campusTalk/remindList", { { "userId", "7" } }, data), data) << "the reminders stay";

    // Clearing names no ids: the whole list goes for this user, and the total drops to 0 with it.
    removals.note("/campusTalk/recoClear", { { "userId", "8" } });
    const auto eight = removals.apply("/campusTalk/recoList", { { "userId", "8" } }, data);
    EXPECT_TRUE(eight["campusTalkList"].empty());
    EXPECT_EQ(eight["total"], 0);
}

// A page left open keeps its ticket by using it; the others go, the least recently used first
// and each once it has lain unused for the idle time.
TEST(SampleTickets, AreKeptBoundedWhileATicketInUseStaysValid)
{
    using sample::TicketBook;
    auto* clock = testing_support::virtualClock();
    ASSERT_NE(clock, nullptr);
    TicketBook book;
    const auto inUse = book.issue("10001");
    const auto unused = book.issue("10002");
    EXPECT_NE(inUse, unused);
    // Three times the limit is issued, so older tickets have to give way. Asking for the owner
    // counts as a use and moves the ticket to the front; doing so once in 50 keeps it only while
    // kKept is larger than 50.
    for (std::size_t i = 0; i < 3 * TicketBook::kKept; ++i) {
        book.issue("10003");
        if (i % 50 == 0) {
            ASSERT_EQ(book.owner(inUse), "10001") << "after " << i << " tickets more";
        }
    }
    EXPECT_EQ(book.size(), TicketBook::kKept);
    EXPECT_EQ(book.owner(inUse), "10001");
    // This ticket was not used after it was issued, so it was among the first to go. A lost ticket
    // and one that was not issued at all both give an empty owner.
    EXPECT_EQ(book.owner(unused), "");
    EXPECT_EQ(book.owner("TK-never-issued"), "");

    // One second short of the limit, twice over. The second check comes almost two idle times
    // after the ticket was last used in the loop, and passes only because the first check renewed
    // it.
    clock->advance(TicketBook::kIdleSeconds - 1);
    EXPECT_EQ(book.owner(inUse), "10001");
    clock->advance(TicketBook::kIdleSeconds - 1);
    EXPECT_EQ(book.owner(inUse), "10001") << "used within its idle time, as a page reloaded";
    // Issuing a ticket also clears out the lapsed ones, leaving the one in use and this new one.
    const auto fresh = book.issue("10004");
    EXPECT_EQ(book.size(), 2u) << "the tickets unused for the idle time are gone";
    // Exactly the idle time is already too long: a ticket holds for less than kIdleSeconds after
    // its last use. The size of 0 below shows that lapsed tickets are dropped and not merely
    // refused.
    clock->advance(TicketBook::kIdleSeconds);
    EXPECT_EQ(book.owner(inUse), "");
    EXPECT_EQ(book.owner(fresh), "");
    EXPECT_EQ(book.size(), 0u);
}

} // namespace

TEST_F(SampleServiceTest, TheWebSignInShowsTheTicketsOwnerWhileTheTicketLives)
{
    // The placeholder is filled with the name from the ticket owner's profile, 李明 in the fixture's
    // data.
    writeFile(root / "web/resume/mynewresume/index.html", "<p>{resumeOwner}</p>");
    auto issued = RequestCall::send("/inviteCode/getTicks", { { "userId", "10001" } });
    ASSERT_TRUE(issued.succeeded());
    const auto ticket = fnd::stringValue(issued.data["ticks"]);
    ASSERT_FALSE(ticket.empty());
    // Each load goes through the ticketed sign-in with the same ticket, so loading the page is
    // itself the use that renews the ticket's idle time.
    const auto resume = [&] {
        auto request = net::HttpRequest::create(service->baseURL() + "/touch/teach/login?ticks=" + ticket + "&s=/resume/mynewresume");
        request->startSynchronous();
        EXPECT_FALSE(request->error());
        return request->responseString();
    };
    EXPECT_NE(resume().find("李明"), std::string::npos);
    testing_support::virtualClock()->advance(sample::TicketBook::kIdleSeconds - 1);
    EXPECT_NE(resume().find("李明"), std::string::npos) << "the page left open and loaded again";
    // The full idle time has passed since the last load, so the same address now shows the request
    // to sign in instead of the name.
    testing_support::virtualClock()->advance(sample::TicketBook::kIdleSeconds);
    EXPECT_NE(resume().find("请先登录"), std::string::npos) << "a lapsed ticket names nobody";
}

// A day of requests holds no more than a minute's: the latest sixteen, the count of them all, and
// every one in the log file.
TEST_F(SampleServiceTest, KeepsTheLatestSixteenRequestsAndCountsThemAll)
{
    // The number in each request tells later which ones were kept: of 0 to 19 the first four fall
    // out, leaving 4 at the front and 19 at the back.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(RequestCall::send("/logs/adds", { { "n", std::to_string(i) } }).succeeded());
    const auto kept = service->loopback().requests();
    ASSERT_EQ(kept.size(), 16u);
    EXPECT_EQ(service->loopback().requestCount(), 20u);
    EXPECT_EQ(fnd::stringValue(kept.front().parameter.value_or(fnd::Value())["n"]), "4");
    EXPECT_EQ(fnd::stringValue(kept.back().parameter.value_or(fnd::Value())["n"]), "19");
    // The log is not bound by the limit of sixteen: one line for each request, the dropped ones
    // included.
    EXPECT_EQ(logLines(root / "requests.log").size(), 20u);
}

TEST_F(SampleServiceTest, QQAccountsAreAnsweredFromTheAccountsAndThoseMadeDuringTheRun)
{
    // Replaces the fixture's accounts while the service runs. Only the first account has an open
    // id, and only the second is marked as not yet signed in.
    writeFile(root / "accounts.json", R"([
        {"userName": "13800138000", "password": "demo2015", "userId": "10001", "qqOpenId": "QQ-A"},
        {"userName": "13800138001", "password": "demo2015", "userId": "10002", "firstLogin": "1"}])");
    // The first sign-in of an account says so; others do not.
    EXPECT_EQ(UserRequest::userLoginWithUserNamePassword("13800138001", "demo2015"), 10002);
    EXPECT_EQ(Common::stringFromUserDefaults(UserRequest::kFirstLoginKey), "1");
    EXPECT_EQ(UserRequest::userLoginWithUserNamePassword("13800138000", "demo2015"), 10001);
    // The second sign-in has to overwrite the "1" left by the first; a value merely left alone
    // would make this account look new as well.
    EXPECT_EQ(Common::stringFromUserDefaults(UserRequest::kFirstLoginKey), "0");

    // The second argument tells what the first one is: "3" goes with an open id here and "1" with
    // a phone number.
    EXPECT_EQ(UserRequest::checkIsRegistedType("QQ-A", "3"), 1);
    EXPECT_EQ(UserRequest::checkIsRegistedType("QQ-B", "3"), 0);
    EXPECT_EQ(UserRequest::checkIsRegistedType("13800138001", "1"), 1);
    EXPECT_EQ((*UserRequest::getQQInformation("QQ-A"))["userId"], "10001");
    // An unknown open id is answered with a value that lacks userId, so callers must look for the
    // key and not only for an answer.
    EXPECT_FALSE(UserRequest::getQQInformation("QQ-B")->contains("userId"));

    // Binding needs the account's password; the bound number then signs in.
    EXPECT_LT(UserRequest::bindUserPasswordOpenId("13800138001", "wrong", "QQ-B"), 0);
    EXPECT_EQ(UserRequest::bindUserPasswordOpenId("13800138001", "demo2015", "QQ-B"), 1);
    // accounts.json does not mention QQ-B, so the answer comes from the binding made during the
    // run.
    EXPECT_EQ((*UserRequest::getQQInformation("QQ-B"))["userId"], "10002");

    // A registration makes an account of its own, once.
    EXPECT_EQ(UserRequest::qqRegister("QQ-C"), 1);
    // The same open id a second time is refused with -1, so a repeated registration does not make
    // a second account.
    EXPECT_EQ(UserRequest::qqRegister("QQ-C"), -1);
    const auto made = UserRequest::getQQInformation("QQ-C");
    ASSERT_TRUE(made && made->contains("userId"));
    EXPECT_NE((*made)["userId"], "10001");
    // The new account must be found by its id too, and with its own id in the reply, although the
    // fixture's getBaseInfo.json says 10001.
    EXPECT_EQ((*UserRequest::getUserDataWithUserId(fnd::intValue((*made)["userId"])))["userId"], (*made)["userId"]);
}

TEST_F(SampleServiceTest, APhoneBoundDuringTheRunCountsFromThenForThatAccountOnly)
{
    // The stored answer says that the account has no phone, which the client turns into a negative
    // result. It goes on answering for accounts that nothing was bound to.
    writeFile(root / "data/join/isPhoneAccount.json", R"({"status": 0})");
    EXPECT_LT(UserRequest::CheckIsPhoneUser("10002"), 0);
    // Success is 0 for this call, whereas the check that follows it reports a bound phone as 1.
    EXPECT_EQ(UserRequest::updateUserPassportWithPhoneWithCode("10002", "13912345678", "123456"), 0);
    EXPECT_EQ(UserRequest::CheckIsPhoneUser("10002"), 1);
    EXPECT_LT(UserRequest::CheckIsPhoneUser("10003"), 0);
}
