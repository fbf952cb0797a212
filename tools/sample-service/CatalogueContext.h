#pragma once

#include "tools/sample-service/CatalogueAnswers.h"

#include <functional>
#include <map>
#include <vector>

namespace sample {

// One request as the catalogue's answers see it: its parameters, its account and the catalogue
// items read for it (each kind read once per request).
class CatalogueContext {
public:
    using Reply = CatalogueAnswers::Reply;

    // How the service names an account (its record's shown name).
    using NameOf = std::function<std::string(const std::string& userId)>;

    CatalogueContext(const Catalogue& catalogue, KeptState& state, const fnd::Value& parameter, std::string_view webRoot,
                     NameOf nameOf = {});

    // The parameter's text; "" when absent.
    std::string param(std::string_view key) const;
    bool hasParam(std::string_view key) const;
    // The signed-in account; "" for a signed-out request (no user id, or "0").
    const std::string& userId() const { return userId_; }
    bool signedIn() const { return !userId_.empty(); }
    const std::string& webRoot() const { return webRoot_; }
    // Every account's state, for the calls that name an item but not its account.
    KeptState& keptState() { return state_; }
    // What another method of the catalogue answers this request's account with `parameter`
    // (its user id added), so that a count is made from the very rows its list shows.
    // REQUIRES: not called inside withState (the state's lock is not re-entrant).
    Reply answerFor(std::string_view method, fnd::Value parameter);
    // The name the account shows to others (a comment's writer); "" when unknown.
    std::string displayName() const;

    const fnd::Value& items(std::string_view kind);
    // The item of a kind by id; null when none.
    fnd::Value find(std::string_view kind, std::string_view idKey, std::string_view id);
    // A job with its company's facts, every member a list or detail reads.
    fnd::Value jobView(const fnd::Value& job);
    fnd::Value company(std::string_view entId);

    // Runs `use` on the account's kept state; a signed-out request gets an empty state that is
    // not kept.
    template<typename Use>
    auto withState(Use&& use)
    {
        if (!signedIn()) {
            fnd::Value none = fnd::Value::object();
            return use(none);
        }
        return state_.with(userId_, std::forward<Use>(use));
    }

    static Reply ok(fnd::Value data = nullptr) { return { 2000, "success", std::move(data) }; }
    // What a change asked without an account answers.
    static Reply signInFirst() { return { 4010, "请先登录", nullptr }; }
    static Reply notFound(std::string_view what, std::string_view id);

private:
    const Catalogue& catalogue_;
    KeptState& state_;
    const fnd::Value& parameter_;
    std::string webRoot_;
    NameOf nameOf_;
    std::string userId_;
    std::map<std::string, fnd::Value, std::less<>> items_;
};

// Shared helpers of the answers.
std::string textOf(const fnd::Value& object, std::string_view key);
// Whether a region code lies inside `region` ("2000000000" holds "2001080000"); the empty
// region and "9000000000" (the whole country) hold every code.
bool inRegion(std::string_view code, std::string_view region);
// The province or municipality of a region code ("2001080000" -> "2000000000").
std::string provinceOf(std::string_view code);
// Whether `text` contains `word` (the empty word is in every text).
bool contains(std::string_view text, std::string_view word);
// A new object of `from`'s members renamed: each pair is {reply key, item key}.
fnd::Value projected(const fnd::Value& from, std::initializer_list<std::pair<const char*, const char*>> keys);
// The ids kept in a list of the state (`state[key]`, an array of texts), made on first use.
fnd::Value& keptList(fnd::Value& state, std::string_view key);
bool keptHas(const fnd::Value& state, std::string_view key, std::string_view id);
// Adds or removes an id of a kept list; true when the list changed.
bool keep(fnd::Value& state, std::string_view key, const std::string& id, bool present);
// The items `keep` takes, the newest "createTime" first.
std::vector<fnd::Value> newestFirst(const fnd::Value& items, const std::function<bool(const fnd::Value&)>& keep);
// Today as the catalogue's dates write it ("yyyy-MM-dd").
std::string todayText();
// Whether the account keeps that item among its favourites ("1" jobs, "2" talks, "3" fairs,
// "8" articles, "9" travel posts) or among its applications.
bool isFavourite(const fnd::Value& state, std::string_view type, std::string_view id);
bool hasApplied(const fnd::Value& state, std::string_view jobId);

using AnswerFunction = std::function<CatalogueAnswers::Reply(CatalogueContext&)>;
// A method, the catalogue kind it answers from, and how.
struct AnswerRow {
    std::string_view method;
    std::string_view kind;
    AnswerFunction answer;
};
using AnswerRows = std::vector<AnswerRow>;
AnswerRows jobAnswerRows();
AnswerRows companyAnswerRows();
AnswerRows accountAnswerRows();
AnswerRows talkAnswerRows();
AnswerRows resumeAnswerRows();
AnswerRows fairAnswerRows();
AnswerRows profileAnswerRows();
AnswerRows messageAnswerRows();
AnswerRows travelAnswerRows();
AnswerRows lectureAnswerRows();
AnswerRows articleAnswerRows();
// The account's record as "/join/getBaseInfo" gives it, with the changes the person made.
fnd::Value withProfileChanges(KeptState& state, const fnd::Value& parameter, fnd::Value record);
fnd::Value agreeWithTalks(const Catalogue& catalogue, fnd::Value data, std::string_view webRoot);

} // namespace sample
