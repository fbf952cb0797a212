// The account's own record kept per account: the basic profile, the skin, the cover picture and
// the avatar, shown on the next "/join/getBaseInfo" (a sign-in on another day, say); and its
// finished assessments.
#include "tools/sample-service/CatalogueContext.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

constexpr std::string_view kProfile = "profile";

fnd::Value& profileOf(fnd::Value& state)
{
    auto& profile = state[std::string(kProfile)];
    if (!profile.is_object())
        profile = fnd::Value::object();
    return profile;
}

Reply editProfile(CatalogueContext& context)
{
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    context.withState([&](fnd::Value& state) {
        auto& profile = profileOf(state);
        for (const char* key : { "realName", "gender", "birthDay", "phoneNo", "email", "cityCode", "jobIntent", "jobType" })
            profile[key] = context.param(key);
        // The centre greets a person by the name they gave.
        if (!context.param("realName").empty())
            profile["showName"] = context.param("realName");
    });
    return CatalogueContext::ok();
}

// One setting serves both: type "2" the skin ("1" to "4"), type "1" the cover ("1" to "12").
Reply setSkin(CatalogueContext& context)
{
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    const auto type = context.param("type");
    const auto mark = fnd::intValue(fnd::Value(context.param("mark")));
    const bool skin = type == "2";
    if ((!skin && type != "1") || mark < 1 || mark > (skin ? 4 : 12))
        return { 4000, "不支持的设置", nullptr };
    context.withState([&](fnd::Value& state) { profileOf(state)[skin ? "skin" : "background"] = std::to_string(mark); });
    return CatalogueContext::ok();
}

// The upload keeps the sample avatar picture in the record (the client shows its own copy of
// what it sent); the restore empties it.
AnswerFunction setAvatar(bool uploaded)
{
    return [uploaded](CatalogueContext& context) {
        if (!context.signedIn())
            return CatalogueContext::signInFirst();
        const std::string picture = uploaded ? context.webRoot() + "/images/avatar.png" : std::string();
        context.withState([&](fnd::Value& state) { profileOf(state)["imgUrl"] = picture; });
        return CatalogueContext::ok();
    };
}

// The account's finished assessments: those of its seed and those it submitted during the run.
Reply reportList(CatalogueContext& context)
{
    return context.withState([](const fnd::Value& state) {
        const fnd::Value* reports = fnd::member(state, "reports");
        return CatalogueContext::ok({ { "reports", reports && reports->is_array() ? *reports : fnd::Value::array() } });
    });
}

// The answers come as JSON text under "data", which names the account and the report type; the
// report itself reads the same for everyone.
Reply submitAssessment(CatalogueContext& context)
{
    const auto sent = fnd::parseJson(context.param("data")).value_or(fnd::Value::object());
    const auto userId = textOf(sent, "userId");
    const auto type = fnd::intValue(fnd::Value(textOf(sent, "type")));
    if (userId.empty() || userId == "0")
        return CatalogueContext::signInFirst();
    if (type < 1 || type > 6)
        return { 4000, "不支持的测评", nullptr };
    context.keptState().with(userId, [&](fnd::Value& state) {
        auto& reports = keptList(state, "reports");
        fnd::Value kept = fnd::Value::array();
        for (const auto& report : reports) {
            if (fnd::intValue(report.value("type", fnd::Value(0))) != type)
                kept.push_back(report);
        }
        kept.push_back({ { "type", type }, { "hasReport", true },
                         { "finishTime", fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").stringFromDate(fnd::Date::now()) } });
        reports = std::move(kept);
    });
    return CatalogueContext::ok();
}

} // namespace

fnd::Value withProfileChanges(KeptState& state, const fnd::Value& parameter, fnd::Value record)
{
    auto userId = textOf(parameter, "userId");
    if (userId.empty() || userId == "0" || !record.is_object())
        return record;
    state.with(userId, [&](const fnd::Value& kept) {
        if (const fnd::Value* profile = fnd::member(kept, kProfile); profile && profile->is_object()) {
            for (const auto& [key, value] : profile->items())
                record[key] = value;
        }
    });
    return record;
}

AnswerRows profileAnswerRows()
{
    return {
        { "/personal/baseinfo/edit", "accounts", editProfile },
        { "/travel/setSkin", "accounts", setSkin },
        { "personal/upload/avatar", "accounts", setAvatar(true) },
        { "/personal/upload/avatar", "accounts", setAvatar(true) },
        { "/personal/ease/avatar", "accounts", setAvatar(false) },
        { "/tec/reportList", "accounts", reportList },
        { "/tec/submit", "accounts", submitAssessment },
    };
}

} // namespace sample
