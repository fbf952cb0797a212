#include "home/HomeReplies.h"

#include "home/FunctionGridView.h"
#include "model/CareerTalk.h"
#include "model/SearchJob.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

// The items of the array member `key`, at most `limit` of them, read in place in `data`; none
// when it is no array.
std::vector<const fnd::Value*> leadingItems(const fnd::Value& data, std::string_view key, std::size_t limit)
{
    std::vector<const fnd::Value*> items;
    const auto* list = fnd::member(data, key);
    if (!list || !list->is_array())
        return items;
    items.reserve(std::min(limit, list->size()));
    for (const auto& item : *list) {
        if (items.size() == limit)
            break;
        items.push_back(&item);
    }
    return items;
}

// A member as text for a record's text property: nil (null) when absent or null. `Item` is
// const to copy the text out of a reply the caller keeps, non-const to move it out of one the
// caller hands over.
template <class Item>
fnd::Value replyTextMember(Item& item, std::string_view key)
{
    auto* value = const_cast<Item*>(fnd::member(item, key));
    if (!value || value->is_null())
        return nullptr;
    if (value->is_string())
        return std::move(*value);
    return fnd::stringValue(*value);
}

// Walks the list itself rather than through leadingItems: a list of 1,000 item pointers made
// the read of a 1,000-job reply about 40 % slower.
template <class Reply>
std::vector<std::shared_ptr<SearchJob>> readNearbyJobs(Reply& data, std::size_t limit)
{
    std::vector<std::shared_ptr<SearchJob>> jobs;
    auto* list = const_cast<Reply*>(fnd::member(data, "jobList"));
    if (!list || !list->is_array())
        return jobs;
    jobs.reserve(std::min(limit, list->size()));
    for (auto& item : *list) {
        if (jobs.size() == limit)
            break;
        auto job = SearchJob::create();
        job->setJobId(replyTextMember(item, "jobId"));
        job->setJobName(replyTextMember(item, "jobName"));
        job->setEntName(replyTextMember(item, "entName"));
        job->setAddress(replyTextMember(item, "address"));
        job->setUpdateTime(replyTextMember(item, "updateTime"));
        job->setMaxSalary(replyTextMember(item, "maxSalary"));
        job->setMinSalary(replyTextMember(item, "minSalary"));
        job->setType(replyTextMember(item, "type"));
        const auto* distance = fnd::member(item, "distance");
        job->setDistance(HomeReplies::distanceText(distance ? *distance : fnd::Value()));
        jobs.push_back(std::move(job));
    }
    return jobs;
}

std::optional<std::string> optionalText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    if (!value || value->is_null())
        return std::nullopt;
    return fnd::stringValue(*value);
}

} // namespace

std::vector<fnd::Value> HomeReplies::banners(const fnd::Value& data)
{
    std::vector<fnd::Value> banners;
    for (const auto* item : leadingItems(data, "pages", SIZE_MAX))
        if (item->is_object())
            banners.push_back(*item);
    return banners;
}

std::vector<fnd::Value> HomeReplies::highPayJobs(const fnd::Value& data)
{
    std::vector<fnd::Value> jobs;
    for (const auto* item : leadingItems(data, "jobList", kListLimit))
        jobs.push_back(*item);
    return jobs;
}

std::vector<std::shared_ptr<CareerTalk>> HomeReplies::careerTalks(const fnd::Value& data)
{
    std::vector<std::shared_ptr<CareerTalk>> talks;
    for (const auto* entry : leadingItems(data, "campustalks", kListLimit)) {
        const fnd::Value& item = *entry;
        auto talk = std::make_shared<CareerTalk>();
        talk->setCareerTalkId(optionalText(item, "id"));
        talk->setCareerTalkName(optionalText(item, "name"));
        talk->setCityName(optionalText(item, "cityname"));
        if (auto start = optionalText(item, "starttime"))
            talk->setStartTime(FunctionGridView::convertDate(*start));
        talk->setUniversityName(optionalText(item, "universityname"));
        talks.push_back(std::move(talk));
    }
    return talks;
}

std::vector<std::shared_ptr<SearchJob>> HomeReplies::nearbyJobs(const fnd::Value& data, std::size_t limit)
{
    return readNearbyJobs(data, limit);
}

std::vector<std::shared_ptr<SearchJob>> HomeReplies::nearbyJobs(fnd::Value&& data, std::size_t limit)
{
    return readNearbyJobs(data, limit);
}

std::string HomeReplies::distanceText(const fnd::Value& distance)
{
    float kilometres = static_cast<float>(fnd::doubleValue(distance));
    // Keeps the conversions below defined for nonsense values.
    kilometres = std::isfinite(kilometres) ? std::clamp(kilometres, -1e9f, 1e9f) : 0.0f;
    // std::to_chars writes what printf's "%ld" and "%.2f" write, without printf's cost.
    char text[32];
    std::to_chars_result written;
    const char* unit = "千米";
    if (kilometres < 1.0f) {
        written = std::to_chars(text, std::end(text), static_cast<long>(std::trunc(kilometres * 1000.0f)));
        unit = "米";
    } else if (kilometres < 2.0f) {
        written = std::to_chars(text, std::end(text), static_cast<double>(kilometres), std::chars_format::fixed, 2);
    } else {
        written = std::to_chars(text, std::end(text), static_cast<long>(std::trunc(kilometres)));
    }
    return std::string(text, written.ptr).append(unit);
}

std::string HomeReplies::pictureAddress(std::string_view img, std::string_view webRoot)
{
    const auto lower = fnd::toLower(img);
    if (fnd::hasPrefix(lower, "http://") || fnd::hasPrefix(lower, "https://"))
        return std::string(img);
    if (!fnd::hasPrefix(img, "/") || fnd::hasPrefix(img, "//") || webRoot.empty())
        return {};
    while (!webRoot.empty() && webRoot.back() == '/')
        webRoot.remove_suffix(1);
    return std::string(webRoot) + std::string(img);
}
