/*
 * Remembers per user id which career talks were deleted and edits later list replies to match.
 * note records: a clear puts the user in cleared_, a delete adds ids to that user's set in
 * removed_. apply reads both under the same mutex and changes the reply it was handed.
 */
#include "tools/sample-service/TalkRemovals.h"

#include <algorithm>

namespace sample {

namespace {

// Requests without a "userId" share one entry, the one under the empty string.
std::string removalUserOf(const fnd::Value& parameter)
{
    const fnd::Value* user = fnd::member(parameter, "userId");
    return user ? fnd::stringValue(*user) : std::string();
}

} // namespace

void TalkRemovals::note(std::string_view method, const fnd::Value& parameter)
{
    if (method == "/campusTalk/recoClear") {
        std::lock_guard lock(mutex_);
        cleared_.insert(removalUserOf(parameter));
        return;
    }
    if (method != "/campusTalk/recoDel")
        return;
    const fnd::Value* ids = fnd::member(parameter, "campustalkids");
    const std::string text = ids ? fnd::stringValue(*ids) : std::string();
    std::lock_guard lock(mutex_);
    auto& removed = removed_[removalUserOf(parameter)];
    // "12,,15" gives "12" and "15": the empty piece between the commas is skipped. After a
    // trailing comma start equals the size, which substr still accepts.
    for (std::size_t start = 0; start <= text.size();) {
        const auto comma = text.find(',', start);
        const auto id = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!id.empty())
            removed.insert(id);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

fnd::Value TalkRemovals::apply(std::string_view method, const fnd::Value& parameter, fnd::Value data) const
{
    if (method != "/campusTalk/recoList" || !data.is_object())
        return data;
    auto* list = data.contains("campusTalkList") ? &data["campusTalkList"] : nullptr;
    if (!list || !list->is_array())
        return data;
    const std::string user = removalUserOf(parameter);
    std::lock_guard lock(mutex_);
    const bool cleared = cleared_.count(user) > 0;
    const auto removed = removed_.find(user);
    if (!cleared && removed == removed_.end())
        return data;
    fnd::Value kept = fnd::Value::array();
    for (const auto& talk : *list) {
        const fnd::Value* id = fnd::member(talk, "campusTalkId");
        // A cleared user may have no entry in removed_, so cleared must be tested before removed
        // is dereferenced.
        if (!cleared && !(id && removed->second.count(fnd::stringValue(*id))))
            kept.push_back(talk);
    }
    // Counted before the list is overwritten: with 3 of 10 talks left out, a total of 40 becomes
    // 37.
    const long long gone = static_cast<long long>(list->size() - kept.size());
    if (const fnd::Value* total = fnd::member(data, "total"))
        data["total"] = std::max(0LL, fnd::intValue(*total) - gone);
    *list = std::move(kept);
    return data;
}

} // namespace sample
