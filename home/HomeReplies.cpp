#include "home/HomeReplies.h"

#include "home/FunctionGridView.h"
#include "model/CareerTalk.h"
#include "model/SearchJob.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <type_traits>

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

// The members a nearby job's row is made of, in the order they are set.
namespace nearby {
enum Member { JobId, JobName, EntName, Address, UpdateTime, MaxSalary, MinSalary, Type, Distance, MemberCount };
}

int nearbySlotOf(std::string_view key)
{
    switch (key.size()) {
    case 4:
        return key == "type" ? nearby::Type : -1;
    case 5:
        return key == "jobId" ? nearby::JobId : -1;
    case 7:
        return key == "jobName" ? nearby::JobName : key == "entName" ? nearby::EntName : key == "address" ? nearby::Address : -1;
    case 8:
        return key == "distance" ? nearby::Distance : -1;
    case 9:
        return key == "maxSalary" ? nearby::MaxSalary : key == "minSalary" ? nearby::MinSalary : -1;
    case 10:
        return key == "updateTime" ? nearby::UpdateTime : -1;
    default:
        return -1;
    }
}

// A member as text for a record's text property: nil (null) when absent or null. Moved out of a
// reply the caller hands over, copied out of one it keeps.
template <class Item>
fnd::Value replyText(Item* value)
{
    if (!value || value->is_null())
        return nullptr;
    if (value->is_string())
        return std::move(*value);
    return fnd::stringValue(*value);
}

// Walks the list itself rather than through leadingItems (a list of 1,000 item pointers made the
// read of a 1,000-job reply about 40 % slower), and each job's members once, rather than looking
// each one up among them. An object's first member of a name is the one read, as a look-up finds.
// A reply handed over is taken apart as it is read: the JSON library frees an object by moving
// its members onto a stack of its own first, slow on a reply not in the cache; cleared here,
// each job's leftovers are freed directly, while its read has them in the cache.
template <class Reply>
std::vector<std::shared_ptr<SearchJob>> readNearbyJobs(Reply& data, std::size_t limit)
{
    constexpr bool kept = std::is_const_v<Reply>;
    using Item = std::conditional_t<kept, const fnd::Value, fnd::Value>;
    using Object = std::conditional_t<kept, const fnd::Value::object_t, fnd::Value::object_t>;
    std::vector<std::shared_ptr<SearchJob>> jobs;
    auto* list = const_cast<Reply*>(fnd::member(data, "jobList"));
    if (!list || !list->is_array())
        return jobs;
    jobs.reserve(std::min(limit, list->size()));
    for (auto& item : *list) {
        if (jobs.size() == limit)
            break;
        Item* found[nearby::MemberCount] = {};
        if (item.is_object()) {
            for (auto& member : item.template get_ref<Object&>()) {
                const int slot = nearbySlotOf(member.first);
                if (slot >= 0 && !found[slot])
                    found[slot] = &member.second;
            }
        }
        auto job = SearchJob::create();
        job->setJobId(replyText(found[nearby::JobId]));
        job->setJobName(replyText(found[nearby::JobName]));
        job->setEntName(replyText(found[nearby::EntName]));
        job->setAddress(replyText(found[nearby::Address]));
        job->setUpdateTime(replyText(found[nearby::UpdateTime]));
        job->setMaxSalary(replyText(found[nearby::MaxSalary]));
        job->setMinSalary(replyText(found[nearby::MinSalary]));
        job->setType(replyText(found[nearby::Type]));
        job->setDistance(HomeReplies::distanceText(found[nearby::Distance] ? *found[nearby::Distance] : fnd::Value()));
        jobs.push_back(std::move(job));
        if constexpr (!kept) {
            if (item.is_object())
                item.template get_ref<Object&>().clear();
            item = nullptr;
        }
    }
    if constexpr (!kept) {
        auto& items = list->template get_ref<fnd::Value::array_t&>();
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(jobs.size()));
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
