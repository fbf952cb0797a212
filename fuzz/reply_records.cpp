// Reply records filled from any JSON: every property holds its member's value as the reply gives
// it, a property without a member stays nil, and a record describes itself.
#include "fuzz/FuzzEnvironment.h"
#include "model/CampusTalk.h"
#include "model/EntDetails.h"
#include "model/EntPic.h"
#include "model/FitManJob.h"
#include "model/HotJobLectureList.h"
#include "model/IndustryJob.h"
#include "model/Intern.h"
#include "model/JobComment.h"
#include "model/JobDetail.h"
#include "model/JobDetails.h"
#include "model/PartTime.h"
#include "model/SearchJob.h"
#include "store/JobRecommended.h"

namespace {

// The member that sets a property: the last whose setter name is the property's.
const fnd::Value* memberSetting(const fnd::Value& reply, std::string_view property)
{
    const fnd::Value* found = nullptr;
    auto setter = WXBaseModel::getSetterSelWithAttibuteName(property);
    for (const auto& [member, value] : reply.items()) {
        if (WXBaseModel::getSetterSelWithAttibuteName(member) == setter)
            found = &value;
    }
    return found;
}

void checkRecord(const WXBaseModel& record, const fnd::Value& reply)
{
    for (auto name : record.propertyNames()) {
        const fnd::Value* member = reply.is_object() ? memberSetting(reply, name) : nullptr;
        const fnd::Value* held = record.valueForKey(name);
        if (member) {
            fuzzing::require(held && *held == *member, "a property holds its member's value");
        } else {
            fuzzing::require(held == nullptr, "a property without a member stays nil");
        }
        (void)record.textForKey(name);
    }
    (void)record.description();
}

template <class Record>
void fill(const fnd::Value& reply)
{
    auto record = Record::create(reply);
    checkRecord(*record, reply);
    auto copy = Record::create();
    fnd::Value coder = fnd::Value::object();
    record->encodeWithCoder(coder);
    copy->decodeWithCoder(coder);
    fnd::Value again = fnd::Value::object();
    copy->encodeWithCoder(again);
    fuzzing::requireEqual(again, coder, "a record's coded properties decode equal");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::prepareEnvironment();
    auto reply = fnd::parseJson(fuzzing::text(data, size));
    if (!reply)
        return 0;
    // A list of records is filled element by element, as the screens fill their rows.
    for (const auto& element : reply->is_array() ? *reply : fnd::Value::array({*reply})) {
        fill<CampusTalk>(element);
        fill<EntDetails>(element);
        fill<EntPic>(element);
        fill<FitManJob>(element);
        fill<HotJobLectureList>(element);
        fill<IndustryJob>(element);
        fill<Intern>(element);
        fill<JobComment>(element);
        fill<JobDetail>(element);
        fill<JobDetails>(element);
        fill<PartTime>(element);
        fill<SearchJob>(element);
        fill<JobRecommended>(element);
    }
    return 0;
}
