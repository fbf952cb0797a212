// The job lists and details, answered from the catalogue's jobs and companies.
#include "tools/sample-service/CatalogueContext.h"
#include "tools/sample-service/SampleData.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <utility>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

// Accepts a text only if the whole of it is a finite number: "12.5" gives 12.5, while "", "12km"
// and "inf" give nothing.
std::optional<double> numberIn(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    // A string_view need not end in a null character, which strtod relies on to stop.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Kilometres between two points on the earth.
double kilometres(double lat1, double lng1, double lat2, double lng2)
{
    constexpr double kRadian = std::numbers::pi / 180;
    // The haversine formula, with the degrees turned into radians. Two points one degree of
    // latitude apart come out at about 111.19 km.
    const double a = std::pow(std::sin((lat2 - lat1) * kRadian / 2), 2)
        + std::cos(lat1 * kRadian) * std::cos(lat2 * kRadian) * std::pow(std::sin((lng2 - lng1) * kRadian / 2), 2);
    // Rounding can lift the root slightly above 1, where asin would return NaN; the cap prevents
    // that.
    return 6371 * 2 * std::asin(std::min(1.0, std::sqrt(a)));
}

// "longitude,latitude", as the client sends its position.
std::optional<std::pair<double, double>> position(std::string_view geoCoord)
{
    // The order is swapped on the way out: "116.4,39.9" returns the pair 39.9, 116.4, latitude
    // first. A second comma makes the latter half unreadable as a number, so the whole position is
    // refused.
    auto comma = geoCoord.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto lng = numberIn(geoCoord.substr(0, comma));
    auto lat = numberIn(geoCoord.substr(comma + 1));
    if (!lng || !lat)
        return std::nullopt;
    return std::pair { *lat, *lng };
}

// Both an empty code and "0" mean that the filter is not set.
bool anyCode(std::string_view code)
{
    return code.empty() || code == "0";
}

// The work modes of a "WorkNature" code: "4" is part-time and internship, "5" and "" any.
bool ofWorkMode(std::string_view type, std::string_view workMode)
{
    if (workMode.empty() || workMode == "5")
        return true;
    if (workMode == "4")
        return type == "2" || type == "3";
    return type == workMode;
}

// An empty word matches every posting. Otherwise the word may be in the posting's name, its
// function's name or its company's name; the company is looked up last, only when the first two
// fail.
bool matchesWord(CatalogueContext& context, const fnd::Value& job, std::string_view word)
{
    if (word.empty())
        return true;
    return contains(textOf(job, "jobName"), word) || contains(textOf(job, "functionName"), word)
        || contains(textOf(context.company(textOf(job, "entId")), "entName"), word);
}

// Codes match by prefix, so a short code covers its whole group: "01,0203" accepts the functions
// "0105" and "020301" but not "0204".
bool ofFunctions(const fnd::Value& job, std::string_view competency)
{
    if (competency.empty())
        return true;
    const auto function = textOf(job, "function");
    for (const auto& id : fnd::split(competency, ",")) {
        // Every string starts with an empty one, so an empty entry, as from a stray comma, would
        // let all postings through if it were not skipped.
        if (!id.empty() && function.starts_with(id))
            return true;
    }
    return false;
}

// Whether the job was updated within the last `days` days ("今天" is 1).
bool updatedWithin(const fnd::Value& job, std::string_view days)
{
    const long long count = fnd::intValue(fnd::Value(std::string(days)));
    // Zero or less means no limit on age.
    if (count <= 0)
        return true;
    // Today counts as the first day, hence the minus one: 1 asks for {day-0} and 3 for {day-2}.
    // The dates are then compared as text, which orders them correctly while both are written
    // year, month, day with leading zeros.
    const auto cutoff = SampleData::expandPlaceholders("{day-" + std::to_string(count - 1) + "}", {});
    return textOf(job, "updateTime").substr(0, 10) >= cutoff;
}

std::string distanceText(double km)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", km);
    return text;
}


// Whether the request's account applied to the posting, as every list of postings marks it.
std::string appliedMark(CatalogueContext& context, const fnd::Value& job)
{
    return context.withState([&](const fnd::Value& state) { return hasApplied(state, textOf(job, "jobId")); }) ? "1" : "0";
}

// Recommended postings first, then the newest.
void sortForLists(std::vector<fnd::Value>& jobs)
{
    // The times are compared as text. The stable sort keeps postings that tie in the order they
    // came in.
    std::stable_sort(jobs.begin(), jobs.end(), [](const fnd::Value& a, const fnd::Value& b) {
        const bool topA = textOf(a, "isTop") == "1";
        const bool topB = textOf(b, "isTop") == "1";
        if (topA != topB)
            return topA;
        return textOf(a, "updateTime") > textOf(b, "updateTime");
    });
}

// Filters the catalogue's postings, measures the distance if a position was sent, sorts, and only
// then builds the rows. jobGroups() runs this same search through its path to count postings, so a
// change to the filters or to "total" changes the groups too.
Reply jobSearch(CatalogueContext& context)
{
    const auto keyWord = context.param("keyWord");
    const auto jobNames = context.param("jobNames");
    const auto cityCode = context.param("cityCode");
    const auto workMode = context.param("workMode");
    // The search screen sends the company kind as "salary", the nearby list as "entTypeCode".
    const auto entKind = anyCode(context.param("entTypeCode")) ? context.param("salary") : context.param("entTypeCode");
    const auto industry = context.param("industryCode");
    const auto scale = context.param("entScale");
    const auto updateTime = context.param("updateTime");
    const auto competency = context.param("competency");
    // Without a readable position the distance is not worked out and the range has no effect.
    const auto here = position(context.param("geoCoord"));
    const auto range = numberIn(context.param("range"));

    std::vector<fnd::Value> hits;
    for (const auto& job : context.items("jobs")) {
        const auto company = context.company(textOf(job, "entId"));
        // A posting has to pass all the filters. The two words are tested apart, so one may match
        // the title and the other the company.
        if (!matchesWord(context, job, keyWord) || !matchesWord(context, job, jobNames)
            || !inRegion(textOf(job, "cityCode"), cityCode) || !ofWorkMode(textOf(job, "type"), workMode)
            || (!anyCode(entKind) && textOf(company, "entType") != entKind)
            || (!anyCode(industry) && textOf(company, "industryType") != industry)
            || (!anyCode(scale) && textOf(company, "entScale") != scale) || !updatedWithin(job, updateTime)
            || !ofFunctions(job, competency))
            continue;
        // A copy, because the distance members added below belong to this request and not to the
        // catalogue.
        fnd::Value hit = job;
        if (here) {
            const double km = kilometres(here->first, here->second, job.value("lat", 0.0), job.value("lng", 0.0));
            // A missing, zero or negative range sets no limit; a distance equal to the range is
            // still kept.
            if (range && *range > 0 && km > *range)
                continue;
            // The number is for sorting and the text for the row. Sorted as text, "10.00" would
            // come before "9.00".
            hit["distanceKm"] = km;
            hit["distance"] = distanceText(km);
        }
        hits.push_back(std::move(hit));
    }
    // With a position the nearest come first and being recommended counts for nothing; the usual
    // list order applies only without one.
    if (here) {
        std::stable_sort(hits.begin(), hits.end(), [](const fnd::Value& a, const fnd::Value& b) {
            return a["distanceKm"].get<double>() < b["distanceKm"].get<double>();
        });
    } else {
        sortForLists(hits);
    }
    fnd::Value list = fnd::Value::array();
    context.withState([&](const fnd::Value& state) {
        for (const auto& hit : hits) {
            auto view = context.jobView(hit);
            auto row = projected(view, { { "jobId", "jobId" }, { "jobName", "jobName" }, { "entName", "entName" },
                                         { "entId", "entId" }, { "address", "address" }, { "updateTime", "updateTime" },
                                         { "maxSalary", "maxSalary" }, { "minSalary", "minSalary" }, { "type", "type" },
                                         { "isTop", "isTop" }, { "distance", "distance" } });
            // The state is already at hand, so hasApplied() is asked directly; appliedMark() would
            // enter withState() a second time from inside it.
            row["isapplied"] = hasApplied(state, textOf(hit, "jobId")) ? "1" : "0";
            list.push_back(std::move(row));
        }
    });
    // The items of a braced list are evaluated from left to right, so the size is read before the
    // list is moved away. Keep "total" first here and in the replies below.
    return CatalogueContext::ok({ { "total", list.size() }, { "jobList", std::move(list) } });
}

Reply jobDetail(CatalogueContext& context)
{
    const auto jobId = context.param("jobId");
    // The lookup gives null for an unknown id, which is answered as not found; a known posting is
    // sent as its full view, not cut down to a row.
    auto job = context.find("jobs", "jobId", jobId);
    if (job.is_null())
        return CatalogueContext::notFound("职位", jobId);
    return CatalogueContext::ok(context.jobView(job));
}

// Returns copies of the postings that `keep` accepts, already in list order, so callers may
// reorder them without touching the catalogue.
std::vector<fnd::Value> jobsWhere(CatalogueContext& context, const std::function<bool(const fnd::Value&)>& keep)
{
    std::vector<fnd::Value> jobs;
    for (const auto& job : context.items("jobs")) {
        if (keep(job))
            jobs.push_back(job);
    }
    sortForLists(jobs);
    return jobs;
}

// The day's high-pay postings: the recommended ones, best paid first.
Reply highPay(CatalogueContext& context)
{
    const auto keyWord = context.param("keyWord");
    auto jobs = jobsWhere(context, [&](const fnd::Value& job) {
        return textOf(job, "isTop") == "1" && matchesWord(context, job, keyWord);
    });
    // The pay is compared as a number, since as text "9000" would beat "10000". The postings
    // arrive in list order and the sort is stable, so those with equal pay stay newest first.
    std::stable_sort(jobs.begin(), jobs.end(), [](const fnd::Value& a, const fnd::Value& b) {
        return fnd::intValue(a["minSalary"]) > fnd::intValue(b["minSalary"]);
    });
    fnd::Value list = fnd::Value::array();
    for (const auto& job : jobs) {
        auto row = projected(context.jobView(job), { { "jobId", "jobId" }, { "jobName", "jobName" }, { "entName", "entName" },
                                                     { "minSalary", "minSalary" }, { "maxSalary", "maxSalary" }, { "jobType", "type" },
                                                     { "address", "entLocationFullName" }, { "updateTime", "updateTime" } });
        row["isapplied"] = appliedMark(context, job);
        list.push_back(std::move(row));
    }
    return CatalogueContext::ok({ { "total", list.size() }, { "jobList", std::move(list) } });
}

// The account's recommendations: postings of the region its seed names in the fields of its
// interests (a function's first two digits), those of the interests themselves first, each with
// a match; without interests, every posting of the region.
Reply recommended(CatalogueContext& context)
{
    // Both values are taken in one visit to the state, which is over before appliedMark() below
    // enters withState() for each row.
    const auto [region, interests] = context.withState([](const fnd::Value& state) {
        return std::pair { textOf(state, "recommendRegion"), textOf(state, "interestFunctions") };
    });
    std::string fields;
    // Cuts each interest to its field: "0102,0304" becomes "01,03". With no interests the result
    // is empty, which ofFunctions() takes as no filter.
    for (const auto& id : fnd::split(interests, ","))
        fields += (fields.empty() ? "" : ",") + id.substr(0, 2);
    fnd::Value list = fnd::Value::array();
    // An account without a region gets an empty list and a total of 0, not an error.
    if (!region.empty()) {
        auto jobs = jobsWhere(context, [&](const fnd::Value& job) { return inRegion(textOf(job, "cityCode"), region) && ofFunctions(job, fields); });
        // Moves the postings of the exact interests to the front and keeps the list order within
        // both parts. The rest share only the field.
        std::stable_partition(jobs.begin(), jobs.end(), [&](const fnd::Value& job) { return ofFunctions(job, interests); });
        // The match depends only on the place in the list: 96, 92, 88 and so on, reaching 60 at
        // the tenth posting and staying there.
        int percent = 96;
        for (const auto& job : jobs) {
            auto view = context.jobView(job);
            auto row = projected(view, { { "jobId", "jobId" }, { "jobName", "jobName" }, { "entName", "entName" },
                                         { "minSalary", "minSalary" }, { "maxSalary", "maxSalary" }, { "jobType", "type" },
                                         { "publishTime", "updateTime" }, { "regionCode", "regionCode" },
                                         { "regionName", "regionName" } });
            auto address = textOf(view, "address");
            const auto regionName = textOf(view, "regionName");
            // The region's name is cut from the front of the address, as the row carries it
            // separately. An address that starts otherwise is left whole.
            row["location"] = address.starts_with(regionName) ? address.substr(regionName.size()) : address;
            row["percent"] = std::to_string(percent);
            row["readState"] = "0";
            row["istutor"] = "0";
            row["isapplied"] = appliedMark(context, job);
            percent = std::max(60, percent - 4);
            list.push_back(std::move(row));
        }
    }
    return CatalogueContext::ok({ { "total", list.size() }, { "jobList", std::move(list) } });
}

// Postings like the one named: the same name or function group, the posting itself left out.
std::vector<fnd::Value> similarTo(CatalogueContext& context)
{
    // Works in two passes. The first collects the function groups, the first four characters of
    // the code, of postings titled exactly `key`; the second keeps postings that hold `key` as a
    // word or belong to one of those groups.
    const auto key = context.param("key");
    const auto outJobId = context.param("outJobId");
    std::vector<std::string> groups;
    for (const auto& job : context.items("jobs")) {
        // An empty key collects no groups, and it is tested again below because matchesWord()
        // accepts everything for an empty word. The result is then empty.
        if (!key.empty() && textOf(job, "jobName") == key)
            groups.push_back(textOf(job, "function").substr(0, 4));
    }
    return jobsWhere(context, [&](const fnd::Value& job) {
        if (textOf(job, "jobId") == outJobId)
            return false;
        const auto group = textOf(job, "function").substr(0, 4);
        return (!key.empty() && matchesWord(context, job, key)) || std::find(groups.begin(), groups.end(), group) != groups.end();
    });
}

// Job groups, each with the numberIn of postings that its search lists (a group is searched by its
// name under the request's filters), the most postings first; a name its search finds nothing for
// is left out. The similar-job groups of a posting (the request names the posting, `outJobId`)
// are the titles of the postings like it; the type-ahead's are the posting titles and job
// functions that hold the typed text.
Reply jobGroups(CatalogueContext& context)
{
    const auto key = context.param("key");
    std::vector<std::string> names;
    const auto add = [&](std::string name) {
        // Keeps each name once, in the order first found, which later decides between groups of
        // equal size.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    };
    // The presence of the parameter decides, not its value, so an empty `outJobId` still asks for
    // similar postings.
    if (context.hasParam("outJobId")) {
        for (const auto& job : similarTo(context))
            add(textOf(job, "jobName"));
    } else {
        for (const auto& job : context.items("jobs")) {
            for (const char* member : { "jobName", "functionName" }) {
                // Until something is typed there is nothing to suggest. Title and function name
                // are tested separately, so one posting can add two names.
                if (auto name = textOf(job, member); !key.empty() && contains(name, key))
                    add(std::move(name));
            }
        }
    }
    std::vector<std::pair<long long, std::string>> counted;
    for (auto& name : names) {
        // The name goes in as "jobNames" and the company kind as "salary", which jobSearch() reads
        // when "entTypeCode" is not set.
        const fnd::Value search { { "keyWord", "" },
                                  { "jobNames", name },
                                  { "cityCode", context.param("cityCode") },
                                  { "workMode", context.param("workMode") },
                                  { "salary", context.param("entTypeCode") },
                                  { "competency", context.param("competency") } };
        // Asking the real search, instead of counting here, keeps the number equal to what the
        // person finds on opening the group.
        const auto listed = context.answerFor("/job/search", search);
        const fnd::Value* total = fnd::member(listed.data, "total");
        // An answer without a total counts as 0, so the name is dropped. The name can be moved out
        // here because the search above has finished with it.
        if (const long long count = total ? fnd::intValue(*total) : 0; count > 0)
            counted.emplace_back(count, std::move(name));
    }
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    fnd::Value groups = fnd::Value::array();
    // The count goes out as text, while "total" is a number.
    for (const auto& [count, name] : counted)
        groups.push_back({ { "name", name }, { "count", std::to_string(count) } });
    return CatalogueContext::ok({ { "total", groups.size() }, { "jobgroups", std::move(groups) } });
}

// Gives the similar postings one by one, where jobGroups() gives their titles with counts. The
// members come straight from the posting, so no view is built.
Reply similarJobs(CatalogueContext& context)
{
    fnd::Value groups = fnd::Value::array();
    for (const auto& job : similarTo(context))
        groups.push_back(projected(job, { { "id", "jobId" }, { "name", "jobName" }, { "maxsalary", "maxSalary" } }));
    return CatalogueContext::ok({ { "total", groups.size() }, { "jobgroups", std::move(groups) } });
}

// The words most postings' titles share.
Reply hotKeywords(CatalogueContext& context)
{
    static constexpr const char* kWords[] = { "实习", "兼职", "开发", "运营", "测试", "家教", "会计", "设计", "销售", "数据" };
    std::vector<std::pair<int, std::string>> counted;
    const auto& jobs = context.items("jobs");
    for (const char* word : kWords) {
        // Counts the postings whose title holds the word; a title with two of the words counts for
        // both.
        const int count = static_cast<int>(std::count_if(jobs.begin(), jobs.end(), [&](const fnd::Value& job) {
            return contains(textOf(job, "jobName"), word);
        }));
        if (count > 0)
            counted.emplace_back(count, word);
    }
    // Words with equal counts keep their order in kWords. The counts serve only for sorting and
    // are not sent.
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    fnd::Value keys = fnd::Value::array();
    for (const auto& [count, word] : counted)
        keys.push_back({ { "hotSearchKey", word } });
    return CatalogueContext::ok({ { "hotsearchkeys", std::move(keys) } });
}

// A company without postings, or an unknown one, gives an empty list and not a "not found" answer.
Reply companyJobs(CatalogueContext& context)
{
    const auto entId = context.param("entId");
    fnd::Value list = fnd::Value::array();
    for (const auto& job : jobsWhere(context, [&](const fnd::Value& job) { return textOf(job, "entId") == entId; })) {
        auto row = projected(context.jobView(job), { { "jobId", "jobId" }, { "jobType", "type" }, { "jobName", "jobName" },
                                                     { "entName", "entName" }, { "entAddress", "entLocationFullName" },
                                                     { "minSalary", "minSalary" }, { "maxSalary", "maxSalary" } });
        // The row shows the date the posting itself shows.
        row["inValidTime"] = textOf(job, "updateTime").substr(0, 10);
        row["isapplied"] = appliedMark(context, job);
        list.push_back(std::move(row));
    }
    return CatalogueContext::ok({ { "total", list.size() }, { "jobs", std::move(list) } });
}

// The postings of the signed-in person's interest in the searched region.
Reply interestJobs(CatalogueContext& context)
{
    const auto region = context.param("regionCode");
    fnd::Value list = fnd::Value::array();
    // The whole list is built within one visit to the state, so the marks come from hasApplied()
    // on that state and not from appliedMark().
    context.withState([&](const fnd::Value& state) {
        const auto functions = textOf(state, "interestFunctions");
        // Without this, ofFunctions() would take the empty list of interests as no filter and let
        // every posting of the region in. The return leaves only the lambda; the reply below still
        // goes out, with an empty list.
        if (functions.empty())
            return;
        for (const auto& job : jobsWhere(context, [&](const fnd::Value& job) {
                 return inRegion(textOf(job, "cityCode"), region) && ofFunctions(job, functions);
             })) {
            auto row = projected(context.jobView(job), { { "id", "jobId" }, { "name", "jobName" }, { "entName", "entName" },
                                                         { "address", "regionName" }, { "updateTime", "updateTime" },
                                                         { "maxSalary", "maxSalary" }, { "minSalary", "minSalary" } });
            row["isapplied"] = hasApplied(state, textOf(job, "jobId")) ? "1" : "0";
            list.push_back(std::move(row));
            // Stops at the first three in list order, so "total" is 3 at most and does not tell
            // how many postings matched.
            if (list.size() == 3)
                break;
        }
    });
    return CatalogueContext::ok({ { "total", list.size() }, { "jobList", std::move(list) } });
}

// The part-time and internship lists of the campus screens, by keyword and city.
AnswerFunction kindList(std::string type, std::string prefix, std::string listKey, std::string kindCode)
{
    // Captures by copy, because the returned function outlives the parameters. The prefix builds
    // the names on both sides: "partTime" reads "partTimeKey" and "partTimeCity" and writes
    // "partTimeId" and "partTimeName".
    return [=](CatalogueContext& context) {
        const auto key = context.param(prefix + "Key");
        const auto city = context.param(prefix + "City");
        fnd::Value list = fnd::Value::array();
        for (const auto& job : jobsWhere(context, [&](const fnd::Value& job) {
                 // `type` selects the postings, while `kindCode` is only what the row reports as
                 // "jobType"; the two differ, as "2" and "1" do for part-time.
                 return textOf(job, "type") == type && matchesWord(context, job, key) && inRegion(textOf(job, "cityCode"), city);
             })) {
            auto view = context.jobView(job);
            list.push_back({ { prefix + "Id", textOf(job, "jobId") }, { prefix + "Name", textOf(job, "jobName") },
                             { "entName", textOf(view, "entName") }, { "updateDate", textOf(job, "updateTime").substr(0, 10) },
                             { "jobType", kindCode }, { "isTutor", "0" },
                             { "cityName", textOf(context.company(textOf(job, "entId")), "cityName") },
                             { "cityCode", textOf(job, "cityCode") }, { "isapplied", appliedMark(context, job) } });
        }
        return CatalogueContext::ok({ { "total", list.size() }, { listKey, std::move(list) } });
    };
}

// The batch application's list: the chosen postings that exist, each with its mark.
Reply supportJobs(CatalogueContext& context)
{
    fnd::Value list = fnd::Value::array();
    context.withState([&](const fnd::Value& state) {
        // The rows follow the order of the ids in the request, without the list sorting, and an id
        // the catalogue lacks is skipped without an error.
        for (const auto& id : fnd::split(context.param("jobIds"), ",")) {
            auto job = context.find("jobs", "jobId", id);
            if (job.is_null())
                continue;
            auto view = context.jobView(job);
            // Here the work mode and the applied mark are numbers, whereas the other lists send
            // the mark as the text "1" or "0".
            list.push_back({ { "id", id }, { "name", textOf(job, "jobName") }, { "entName", textOf(view, "entName") },
                             { "address", textOf(job, "address") }, { "workMode", fnd::intValue(fnd::Value(textOf(job, "type"))) },
                             { "applied", hasApplied(state, id) ? 1 : 0 } });
        }
    });
    return CatalogueContext::ok({ { "surplus", 3 }, { "jobList", std::move(list) } });
}

} // namespace

// Ties each request path to its function. The names can mislead: "/job/similar" gives groups and
// "/job/similarJob" single postings, while "/job/recommand" is the high-pay list and
// "/job/jobReco" the account's recommendations. jobGroups() calls "/job/search" by its path, so
// renaming that row means changing it there too.
AnswerRows jobAnswerRows()
{
    return {
        { "/job/search", "jobs", jobSearch },
        { "/job/detail", "jobs", jobDetail },
        { "/job/recommand", "jobs", highPay },
        { "/job/jobReco", "jobs", recommended },
        { "/job/similar", "jobs", jobGroups },
        { "/job/similarJob", "jobs", similarJobs },
        { "/job/hotSearchKeyList", "jobs", hotKeywords },
        { "/ent/hotJobList", "jobs", companyJobs },
        { "/newresume/interestJobs", "jobs", interestJobs },
        { "/newresume/supportJobs", "jobs", supportJobs },
        { "/partTime/search", "jobs", kindList("2", "partTime", "partTimeList", "1") },
        { "/intern/search", "jobs", kindList("3", "intern", "internList", "2") },
    };
}

} // namespace sample
