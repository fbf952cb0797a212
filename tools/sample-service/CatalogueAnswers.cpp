/*
 * Routes a method name to the function that answers it and holds the helpers those functions
 * share. A request is matched against one joined table of rows, and the matching function gets a
 * context made for that request alone, which carries its parameters, user id and the catalogue
 * lists read so far. What accounts change lives in the kept state, which outlasts the context.
 * Functions get catalogue items as copies, extend them into views and reply with those, so the
 * catalogue itself stays unchanged.
 */
#include "tools/sample-service/CatalogueAnswers.h"

#include "tools/sample-service/CatalogueContext.h"
#include "tools/sample-service/SampleData.h"

#include <algorithm>

namespace sample {

namespace {

const AnswerRows& allRows()
{
    // Joined once, on first use, and then shared; C++ makes the initialisation of a local static
    // thread-safe. The rows are searched in this order, so the first match for a method wins.
    static const AnswerRows rows = [] {
        AnswerRows all;
        for (auto&& part : { jobAnswerRows(), companyAnswerRows(), accountAnswerRows(), talkAnswerRows(), resumeAnswerRows(), fairAnswerRows(),
                              profileAnswerRows(), messageAnswerRows(), travelAnswerRows(), lectureAnswerRows(), articleAnswerRows() })
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return rows;
}

} // namespace

// A missing key, a null and an empty text all read as "". A caller that must tell a missing key
// from an empty one needs fnd::member() or hasParam().
std::string textOf(const fnd::Value& object, std::string_view key)
{
    const fnd::Value* value = fnd::member(object, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

bool inRegion(std::string_view code, std::string_view region)
{
    if (region.empty() || region == "9000000000")
        return true;
    // Trailing zeros are filler, so "4301000000" is cut to "4301" and holds each code that starts
    // so. A zero that belongs to a pair is cut as well: "4310000000" gives "431", and the odd
    // length brings back "4310". Without that step "431" would also take in 4311 to 4319.
    auto significant = region.substr(0, region.find_last_not_of('0') + 1);
    // A province's two digits, a city's four: "2000000000" holds "2001...", "4301000000" holds "4301...".
    if (significant.size() % 2 == 1)
        significant = region.substr(0, significant.size() + 1);
    return code.starts_with(significant);
}

std::string provinceOf(std::string_view code)
{
    if (code.size() < 2)
        return std::string(code);
    // Keeps the length of the code and clears everything after the first two digits: "4301000000"
    // becomes "4300000000". A code shorter than two characters is returned as it is above, as its
    // size minus 2 would wrap around.
    return std::string(code.substr(0, 2)) + std::string(code.size() - 2, '0');
}

bool contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

fnd::Value projected(const fnd::Value& from, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    fnd::Value to = fnd::Value::object();
    for (const auto& [replyKey, itemKey] : keys) {
        const fnd::Value* value = fnd::member(from, itemKey);
        // A key the item lacks is still sent, as an empty text, so the reply has the same keys for
        // every item. Values that are there keep their JSON type, unlike with textOf().
        to[replyKey] = value ? *value : fnd::Value("");
    }
    return to;
}

// Returns a reference into `state`, so callers edit the kept list in place. The list is created
// when absent, and a value of another type is replaced by an empty array, which is why read-only
// checks such as keptHas() do not come through here.
fnd::Value& keptList(fnd::Value& state, std::string_view key)
{
    auto& list = state[std::string(key)];
    if (!list.is_array())
        list = fnd::Value::array();
    return list;
}

bool keptHas(const fnd::Value& state, std::string_view key, std::string_view id)
{
    const fnd::Value* list = fnd::member(state, key);
    if (!list || !list->is_array())
        return false;
    return std::any_of(list->begin(), list->end(), [&](const fnd::Value& kept) { return fnd::stringValue(kept) == id; });
}

// Returns whether the state changed, which likeComment() uses to tell a first like from a repeated
// one. The lists it serves hold bare ids, unlike favourites and applications, whose entries are
// objects.
bool keep(fnd::Value& state, std::string_view key, const std::string& id, bool present)
{
    if (id.empty() || keptHas(state, key, id) == present)
        return false;
    auto& list = keptList(state, key);
    if (present) {
        // Newest first, as the lists show them.
        list.insert(list.begin(), id);
        return true;
    }
    fnd::Value kept = fnd::Value::array();
    for (const auto& entry : list) {
        if (fnd::stringValue(entry) != id)
            kept.push_back(entry);
    }
    list = std::move(kept);
    return true;
}

std::vector<fnd::Value> newestFirst(const fnd::Value& items, const std::function<bool(const fnd::Value&)>& keep)
{
    std::vector<fnd::Value> kept;
    for (const auto& item : items) {
        if (keep(item))
            kept.push_back(item);
    }
    // "createTime" is compared as text, so the items must share one sortable format. Items without
    // it go last, and equal times keep the catalogue's order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const fnd::Value& a, const fnd::Value& b) { return textOf(a, "createTime") > textOf(b, "createTime"); });
    return kept;
}

std::string todayText()
{
    return SampleData::expandPlaceholders("{day+0}", {});
}

CatalogueContext::CatalogueContext(const Catalogue& catalogue, KeptState& state, const fnd::Value& parameter,
                                   std::string_view webRoot, NameOf nameOf)
    : catalogue_(catalogue)
    , state_(state)
    , parameter_(parameter)
    , webRoot_(webRoot)
    , nameOf_(std::move(nameOf))
    , userId_(param("userId"))
{
    // "0" is treated like no user id at all, so later code has to test only for an empty one.
    if (userId_ == "0")
        userId_.clear();
}

std::string CatalogueContext::param(std::string_view key) const
{
    return textOf(parameter_, key);
}

bool CatalogueContext::hasParam(std::string_view key) const
{
    return fnd::member(parameter_, key) != nullptr;
}

CatalogueContext::Reply CatalogueContext::answerFor(std::string_view method, fnd::Value parameter)
{
    // The caller's own user id replaces whatever `parameter` holds, so the inner answer is made
    // for the same account. The new context starts with no lists read, and an unknown method
    // becomes a not-found reply here, where answer() returns nothing.
    parameter["userId"] = userId_;
    for (const auto& [name, kind, function] : allRows()) {
        if (name == method && catalogue_.has(kind)) {
            CatalogueContext other(catalogue_, state_, parameter, webRoot_, nameOf_);
            return function(other);
        }
    }
    return notFound("方法", method);
}

std::string CatalogueContext::displayName() const
{
    return nameOf_ && signedIn() ? nameOf_(userId_) : std::string();
}

const fnd::Value& CatalogueContext::items(std::string_view kind)
{
    // Each kind is read once per context and then reused, so one reply is built from a single
    // reading of the file, even when jobView() runs for every row of a list.
    auto found = items_.find(kind);
    if (found == items_.end())
        found = items_.emplace(std::string(kind), catalogue_.items(kind, webRoot_)).first;
    return found->second;
}

fnd::Value CatalogueContext::find(std::string_view kind, std::string_view idKey, std::string_view id)
{
    // textOf() gives an empty text for an item without the key, so an empty id would otherwise
    // match such an item.
    if (id.empty())
        return nullptr;
    for (const auto& item : items(kind)) {
        if (textOf(item, idKey) == id)
            return item;
    }
    return nullptr;
}

fnd::Value CatalogueContext::company(std::string_view entId)
{
    return find("companies", "entId", entId);
}

fnd::Value CatalogueContext::jobView(const fnd::Value& job)
{
    fnd::Value view = job;
    const auto company = this->company(textOf(job, "entId"));
    // The company's values overwrite any the posting has under these keys, so all postings of a
    // company show the same details.
    for (const char* key : { "entName", "entType", "industryType", "entScale", "entLocationFullName", "entDesc", "phoneNo" })
        view[key] = textOf(company, key);
    view["entContactpPerson"] = textOf(company, "contact");
    view["locationDetail"] = textOf(job, "address");
    view["jobType"] = textOf(job, "type");
    view["workMode"] = textOf(job, "type");
    view["regionCode"] = provinceOf(textOf(job, "cityCode"));
    view["regionName"] = textOf(company, "regionName");
    view["descjob"] = textOf(job, "jobDesc");
    view["showContactFlag"] = "1";
    view["isValid"] = "1";
    view["auditStatus"] = "1";
    view["isDoubleChoose"] = "0";
    const auto& jobs = items("jobs");
    const auto entId = textOf(job, "entId");
    // Counts the company's postings other than this one: for a company with four postings each
    // view says "3".
    view["otherJobNum"] = std::to_string(std::count_if(jobs.begin(), jobs.end(), [&](const fnd::Value& other) {
        return textOf(other, "entId") == entId && textOf(other, "jobId") != textOf(job, "jobId");
    }));
    return view;
}

CatalogueContext::Reply CatalogueContext::notFound(std::string_view what, std::string_view id)
{
    return { CatalogueAnswers::kNotFoundCode, "示例服务没有" + std::string(what) + "“" + std::string(id) + "”", nullptr };
}

CatalogueAnswers::CatalogueAnswers(const Catalogue& catalogue, KeptState& state, std::function<std::string(const std::string&)> nameOf)
    : catalogue_(catalogue)
    , state_(state)
    , nameOf_(std::move(nameOf))
{
}

std::optional<CatalogueAnswers::Reply> CatalogueAnswers::answer(std::string_view method, const fnd::Value& parameter,
                                                                std::string_view webRoot) const
{
    for (const auto& [name, kind, function] : allRows()) {
        // The row counts only while the catalogue keeps its kind. Otherwise the search runs on and
        // ends in nullopt, which tells the caller that no answer was made here.
        if (name == method && catalogue_.has(kind)) {
            CatalogueContext context(catalogue_, state_, parameter, webRoot, nameOf_);
            return function(context);
        }
    }
    return std::nullopt;
}

fnd::Value CatalogueAnswers::agree(fnd::Value data, std::string_view webRoot) const
{
    return agreeWithTalks(catalogue_, std::move(data), webRoot);
}

fnd::Value CatalogueAnswers::withKept(std::string_view method, const fnd::Value& parameter, fnd::Value data) const
{
    // Profile changes are laid over this one method's data, and only when the catalogue has
    // account seeds; all other data passes through unchanged.
    if (method != "/join/getBaseInfo" || !catalogue_.has("accounts"))
        return data;
    return withProfileChanges(state_, parameter, std::move(data));
}

} // namespace sample
